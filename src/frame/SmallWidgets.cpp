/*
 * Sizes a gauge's rectangle from its value and removes one-shot effects when they are over. The
 * animation widget polls its animator each Update, while the particle widget schedules a single
 * delayed removal in Start from a duration set beforehand.
 */
#include "frame/SmallWidgets.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/ParticleSystem.h"

#include <algorithm>

namespace Modules::Common {

namespace eng = Platform::Engine;

void MaskSlider::SetValue(float v) {
    // The inner max keeps the bounds ordered, as std::clamp requires; a MaxValue below MinValue
    // pins the value to MinValue.
    _value = std::clamp(v, MinValue, std::max(MinValue, MaxValue));
    // The width is proportional to value over MaxValue, not to the position between the limits:
    // with limits 50 and 200 and Width 100, a value of 50 gives 25.
    float w = MaxValue > 0 ? _value * Width / MaxValue : Width;
    if (w <= 0) {
        w = 1;
    } else if (w > Width) {
        w = Width;
    }
    if (_cachedrectTrans.Get() == nullptr) {
        _cachedrectTrans = GetComponent<eng::RectTransform>();
    }
    if (auto* rect = _cachedrectTrans.Get()) {
        rect->SetSizeDelta({w, rect->SizeDelta().y});
    }
}

void OneShotAnimeObject::Awake() {
    if (_cachedAnimator.Get() == nullptr) {
        _cachedAnimator = GetComponent<eng::Animator>();
    }
}

void OneShotAnimeObject::Update() {
    auto* animator = _cachedAnimator.Get();
    if (animator == nullptr || _destroyRequested || animator->LayerCount() == 0) {
        return;
    }
    if (animator->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1) {
        // Stops a second Destroy request if Update runs again before the object is gone.
        _destroyRequested = true;
        GetEngine().Destroy(GetGameObject());
    }
}

void OneShotParticleObject::OnValidate() {
    float longest = 0;
    for (const auto* system : GetGameObject().GetComponentsInChildren<eng::ParticleSystem>(true)) {
        longest = std::max(longest, system->duration);
    }
    _duration = longest;
}

void OneShotParticleObject::Start() {
    // The delay is fixed here, so a later SetDuration does not move it.
    GetEngine().After(static_cast<double>(_duration) + DestroyMargin, this, [this] { GetEngine().Destroy(*this); });
}

}  // namespace Modules::Common
