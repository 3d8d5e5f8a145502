#pragma once
// Counted input locks under text keys. While any lock is held the blocking layer is shown; a
// lock that asks for it shows the loading indicator once its moment (local 100-ns ticks) has
// strictly passed. The layer and indicator change only in the refresh, which runs after every
// block and release and once per frame; the per-frame pass first drops every lock whose owner
// object has been destroyed, so a screen that goes mid-request cannot leave the interface blocked.

#include "frame/ZorvaneStandaloneInputModule.h"
#include "platform/engine/Component.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/GameObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {

struct LockObject {
    std::string Key;
    // -1: this lock never shows the loading indicator.
    std::int64_t AnimationStartTick = -1;
    int Counter = 0;
    bool HasOwner = false;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> Owner;

    // "Key={0} AnimationStartTick={1} Counter={2} Owner={3}", the owner's name or "<NONE>".
    std::string ToString() const;
};

// The loading indicator's mark: turns its object once per loop of the indicator's state, so it
// turns while shown and stands still (with its object) while hidden.
class LoadingMark : public Platform::Engine::Cloneable<LoadingMark> {
public:
    // Root-scene content.
    Platform::Engine::ObjectRef<Platform::Engine::Animator> Animation;

protected:
    // After the animator's step.
    void LateUpdate() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(Animation); }
};

class InputMask : public Platform::Engine::Cloneable<InputMask> {
public:
    static constexpr const char* LoadingAnimationState = "Loading_A";

    // Root-scene content.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> InputMaskCanvas;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> LoadingObject;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> LoadingAnimator;
    Platform::Engine::ObjectRef<ZorvaneStandaloneInputModule> InputModule;

    void BlockInput(std::string_view key, bool hasOwner = false, const Platform::Engine::GameObject* owner = nullptr);
    // startTick -1 means now.
    void BlockInputWithAnimation(std::string_view key, std::int64_t startTick, bool hasOwner = false,
                                 const Platform::Engine::GameObject* owner = nullptr);
    void BlockInputInternal(std::string_view key, std::int64_t animationStartTick, bool hasOwner,
                            const Platform::Engine::GameObject* owner);
    // A key with no lock is ignored.
    void UnblockInput(std::string_view key);
    bool Blocked() const { return _EnabledInputMask; }
    bool LoadingShown() const { return _EnabledShowAnimation; }
    void AllInputMaskDisable();

    const std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>>* InputWhiteList() const;
    void SetInputWhiteList(const std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>>* list);

    const std::map<std::string, LockObject, std::less<>>& Debug_GetInputMaskKeys() const { return _InputMaskKeys; }

    void RefreshBlockInput();

protected:
    void Update() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    std::map<std::string, LockObject, std::less<>> _InputMaskKeys;
    bool _EnabledInputMask = false;
    bool _EnabledShowAnimation = false;
};

}  // namespace Modules
