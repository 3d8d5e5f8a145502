#pragma once
// Small self-running components: an object that copies another's place, a scrolling texture, a
// notifier of an object's destruction, a marker, and the typed asset load of an asset bundle.

#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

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

// The least asset bundle: named, typed assets until unloaded.
class AssetBundleWrapper {
public:
    template <class T>
    void Add(std::string name, std::shared_ptr<T> asset) {
        _assets[{std::move(name), std::type_index(typeid(T))}] = std::move(asset);
    }
    // Null once unloaded, or when the bundle has no asset of that name and type.
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& assetName) const {
        if (_unloaded) {
            return nullptr;
        }
        auto it = _assets.find({assetName, std::type_index(typeid(T))});
        return it == _assets.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    void Unload() {
        _unloaded = true;
        _assets.clear();
    }
    bool Unloaded() const { return _unloaded; }

private:
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> _assets;
    bool _unloaded = false;
};

}  // namespace Modules
