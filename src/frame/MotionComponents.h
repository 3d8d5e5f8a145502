#pragma once
// Small self-running components: an object that copies another's place, a scrolling texture, a
// notifier of an object's destruction and a marker.

#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace Modules {

// Copies the target's world position and rotation once per frame.
class TransformFollower : public Platform::Engine::Cloneable<TransformFollower> {
public:
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _target;

protected:
    void Update() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_target); }
};

// Per-renderer shader values, so the shared material stays unchanged.
struct MaterialPropertyBlock {
    std::map<std::string, std::array<float, 4>, std::less<>> vectors;
};

// The least renderer: the property block last set on it.
class FrameRenderer : public Platform::Engine::Cloneable<FrameRenderer> {
public:
    void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock = block; }
    MaterialPropertyBlock propertyBlock;
};

// Scrolls the main texture by its speeds (texture widths per second), offsets wrapped into 0..1.
class UVScroll : public Platform::Engine::Cloneable<UVScroll> {
public:
    static constexpr const char* MainTexST = "_MainTex_ST";
    float ScrollSpeedX = 0.1f;
    float ScrollSpeedY = 0.1f;

protected:
    void Start() override;
    void Update() override;

private:
    Platform::Engine::ObjectRef<FrameRenderer> _CachedRenderer;
    MaterialPropertyBlock _MaterialPropertyBlock;
};

// Raises Destroyed with its object once, when destroyed, then drops every listener.
class DestroyNotifier : public Platform::Engine::Cloneable<DestroyNotifier> {
public:
    DestroyNotifier() : _destroyed(std::make_unique<Modules::Common::Event<Platform::Engine::GameObject&>>()) {}
    DestroyNotifier(const DestroyNotifier& other)
        : Cloneable(other), _destroyed(std::make_unique<Modules::Common::Event<Platform::Engine::GameObject&>>()) {}
    // The notifier on `target`, added when missing.
    static DestroyNotifier& Get(Platform::Engine::GameObject& target);
    Modules::Common::Event<Platform::Engine::GameObject&>& Destroyed() { return *_destroyed; }

protected:
    void OnDestroy() override;

private:
    std::unique_ptr<Modules::Common::Event<Platform::Engine::GameObject&>> _destroyed;
};

// A marker without behaviour.
class SlowFrameChecker : public Platform::Engine::Cloneable<SlowFrameChecker> {};

}  // namespace Modules
