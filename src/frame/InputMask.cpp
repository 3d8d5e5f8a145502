/*
 * Keeps counted locks in a map and derives the blocking layer and the loading indicator from it.
 * Blocking, releasing and the per-frame pass change the map and then call RefreshBlockInput, which
 * compares the wanted state with two stored flags and touches the scene objects only where they
 * differ. AllInputMaskDisable bypasses that step and resets the flags itself. LoadingMark works
 * apart from the locks, reading only its animator.
 */
#include "frame/InputMask.h"

#include "platform/engine/Engine.h"

#include <cmath>

namespace Modules {

namespace eng = Platform::Engine;

void LoadingMark::LateUpdate() {
    const eng::Animator* animator = Animation.Get();
    if (animator == nullptr || animator->LayerCount() == 0) {
        return;
    }
    // Only the fraction of the loop count matters: 2.25 turns leave 0.25, which gives an angle of
    // -90 degrees.
    const float turns = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    // Clockwise, as a screen's z turns with negative angles.
    GetTransform().SetLocalEulerAngles(eng::Vector3{0, 0, -360 * (turns - std::floor(turns))});
}

std::string LockObject::ToString() const {
    std::string owner = "<NONE>";
    if (HasOwner) {
        const eng::GameObject* o = Owner.Get();
        // "null" marks a lock that was taken with an owner whose object is no longer there, unlike
        // "<NONE>" for a lock without one.
        owner = o != nullptr ? o->Name() : "null";
    }
    return "Key=" + Key + " AnimationStartTick=" + std::to_string(AnimationStartTick) +
           " Counter=" + std::to_string(Counter) + " Owner=" + owner;
}

void InputMask::BlockInput(std::string_view key, bool hasOwner, const eng::GameObject* owner) {
    BlockInputInternal(key, -1, hasOwner, owner);
}

void InputMask::BlockInputWithAnimation(std::string_view key, std::int64_t startTick, bool hasOwner,
                                        const eng::GameObject* owner) {
    // Must be replaced here, because BlockInputInternal reads -1 as a lock that never shows the
    // indicator.
    if (startTick == -1) {
        startTick = GetEngine().LocalTicks();
    }
    BlockInputInternal(key, startTick, hasOwner, owner);
}

void InputMask::BlockInputInternal(std::string_view key, std::int64_t animationStartTick, bool hasOwner,
                                   const eng::GameObject* owner) {
    auto it = _InputMaskKeys.find(key);
    if (it != _InputMaskKeys.end()) {
        // A key already held keeps the owner of its first block; the owner passed now is ignored.
        // For the moment, stored 500 and new 300 give 300, stored 500 and new 800 keep 500, and
        // stored -1 takes 800.
        LockObject& lock = it->second;
        if (lock.AnimationStartTick != animationStartTick) {
            // The earliest moment wins; a new -1 never clears a stored moment.
            if (lock.AnimationStartTick < 0) {
                lock.AnimationStartTick = animationStartTick;
            } else if (animationStartTick >= 0 && animationStartTick < lock.AnimationStartTick) {
                lock.AnimationStartTick = animationStartTick;
            }
        }
    } else {
        LockObject lock;
        lock.Key = std::string(key);
        lock.AnimationStartTick = animationStartTick;
        lock.HasOwner = hasOwner;
        lock.Owner = owner;
        it = _InputMaskKeys.emplace(lock.Key, std::move(lock)).first;
    }
    ++it->second.Counter;
    RefreshBlockInput();
}

void InputMask::UnblockInput(std::string_view key) {
    auto it = _InputMaskKeys.find(key);
    if (it == _InputMaskKeys.end()) {
        return;
    }
    // Two blocks under one key need two releases before the lock goes.
    if (--it->second.Counter <= 0) {
        _InputMaskKeys.erase(it);
    }
    RefreshBlockInput();
}

// Drops all locks whatever their counters, so a release that arrives later finds no key and does
// nothing. LoadingObject is left as it is; the next block forces its state in the refresh.
void InputMask::AllInputMaskDisable() {
    _InputMaskKeys.clear();
    _EnabledInputMask = false;
    _EnabledShowAnimation = false;
    if (auto* canvas = InputMaskCanvas.Get()) {
        canvas->SetActive(false);
    }
}

const std::vector<eng::ObjectRef<eng::GameObject>>* InputMask::InputWhiteList() const {
    const auto* module = InputModule.Get();
    return module != nullptr ? module->EventWhiteList() : nullptr;
}

void InputMask::SetInputWhiteList(const std::vector<eng::ObjectRef<eng::GameObject>>* list) {
    if (auto* module = InputModule.Get()) {
        module->SetEventWhiteList(list);
    }
}

void InputMask::RefreshBlockInput() {
    const std::size_t count = _InputMaskKeys.size();
    const std::int64_t now = GetEngine().LocalTicks();
    bool show = false;
    for (const auto& [key, lock] : _InputMaskKeys) {
        if (lock.AnimationStartTick >= 0 && lock.AnimationStartTick < now) {
            show = true;
            break;
        }
    }
    const bool enable = count > 0;
    if (_EnabledInputMask != enable) {
        if (auto* canvas = InputMaskCanvas.Get()) {
            canvas->SetActive(enable);
        }
        // Forces the indicator step below to apply its state after every change of the layer.
        _EnabledShowAnimation = !show;
        _EnabledInputMask = enable;
        if (enable) {
            // Reached only when the first lock arrives, not for further keys while input is
            // already blocked.
            if (auto* module = InputModule.Get()) {
                module->CancelTouchEvents();
            }
        }
    }
    // When the last lock goes, show is false and the flag was just forced to true, so the
    // indicator is switched off here even if it was never shown.
    if (show != _EnabledShowAnimation) {
        if (auto* loading = LoadingObject.Get()) {
            loading->SetActive(show);
        }
        if (show) {
            if (auto* animator = LoadingAnimator.Get()) {
                animator->Play(LoadingAnimationState);
            }
        }
        _EnabledShowAnimation = show;
    }
}

void InputMask::Update() {
    for (auto it = _InputMaskKeys.begin(); it != _InputMaskKeys.end();) {
        // The whole lock goes, however many blocks its Counter still holds.
        if (it->second.HasOwner && !it->second.Owner) {
            _InputMaskKeys.erase(it);
            it = _InputMaskKeys.begin();  // the walk starts again after each removal
        } else {
            ++it;
        }
    }
    // Needed even when no lock was dropped, since a start moment can pass without any block or
    // release.
    RefreshBlockInput();
}

void InputMask::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(InputMaskCanvas);
    map.Remap(LoadingObject);
    map.Remap(LoadingAnimator);
    map.Remap(InputModule);
}

}  // namespace Modules
