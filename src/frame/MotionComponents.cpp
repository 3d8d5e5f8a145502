/*
 * Gives engine objects small self-running behaviours: two work anew each frame from Update, the
 * scroller through a renderer looked up once in Start, and the notifier acts only when its object
 * is destroyed.
 */
#include "frame/MotionComponents.h"

#include "platform/engine/Engine.h"

#include <cmath>

namespace Modules {

namespace eng = Platform::Engine;

void TransformFollower::Update() {
    if (const eng::GameObject* target = _target.Get()) {
        eng::Transform& own = GetTransform();
        own.SetPosition(target->GetTransform().Position());
        own.SetRotation(target->GetTransform().Rotation());
    }
}

void UVScroll::Start() { _CachedRenderer = GetComponent<FrameRenderer>(); }

void UVScroll::Update() {
    FrameRenderer* renderer = _CachedRenderer.Get();
    if (renderer == nullptr) {
        return;
    }
    const double t = GetEngine().GetTime().TimeSinceStart();
    // Floor rounds down, so a negative speed also lands in 0..1: -0.25 gives 0.75. The fraction is
    // taken in double before narrowing, which keeps the scroll smooth at large times.
    auto wrap = [](double v) { return static_cast<float>(v - std::floor(v)); };
    _MaterialPropertyBlock.vectors[MainTexST] = {1, 1, wrap(t * ScrollSpeedX), wrap(t * ScrollSpeedY)};
    renderer->SetPropertyBlock(_MaterialPropertyBlock);
}

DestroyNotifier& DestroyNotifier::Get(eng::GameObject& target) {
    // Reusing the existing component lets separate callers share one event.
    if (auto* existing = target.GetComponent<DestroyNotifier>()) {
        return *existing;
    }
    return target.AddComponent<DestroyNotifier>();
}

void DestroyNotifier::OnDestroy() {
    // A fresh event first: listeners added by the handlers are dropped too.
    auto event = std::exchange(_destroyed, std::make_unique<Modules::Common::Event<eng::GameObject&>>());
    event->Invoke(GetGameObject());
}

}  // namespace Modules
