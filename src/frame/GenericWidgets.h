#pragma once
// Small components that screens and dialogs place in their scenes: the click sound and "disabled"
// message of buttons, an animated on/off switch, the loading-tips panel, the back-key hook that
// presses a dialog's close button, and movement along a spline through placed points.
// What they need from other subsystems (sounds, texts, the tips list, the disabled material, the
// toast) comes through WidgetServices; an unbound hook is skipped.

#include "assets/PathMoveDataHolder.h"
#include "foundation/Event.h"
#include "frame/PopupBase.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/tween/AnimationCurve.h"
#include "platform/engine/Transform.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Common {

struct WidgetServices {
    std::function<void(const std::string& id, float volume, float pan)> PlaySe;
    std::function<std::string(const std::string& key)> LocalizedText;
    // A white toast; unbound: the toast controller of the scene controller, when there is one.
    std::function<void(const std::string& message)> ShowWhiteMessage;
    // The tips of the current language; may throw when the list cannot be read.
    std::function<std::vector<std::string>()> LoadTips;
    // An index in 0 .. count - 1; unbound: a generator seeded from the engine clock.
    std::function<int(int count)> RandomIndex;
    // The frame controller's material for disabled buttons.
    std::shared_ptr<Platform::Engine::Material> DisabledMaterial;
    static WidgetServices& Current();
};

class ButtonHandler : public Platform::Engine::Cloneable<ButtonHandler> {
public:
    // Editor data.
    std::string AudioId = "Se_UICommon_Button0";
    std::string DisabledLocalizationKey;

    // Each does nothing on an object without a handler.
    static void SetCustomEnable(Platform::Engine::GameObject& go, bool enabled, bool recursive);
    // False without a handler.
    static bool GetCustomEnable(const Platform::Engine::GameObject& go);
    static void SetCustomErrorMessage(Platform::Engine::GameObject& go, std::string message);
    static void SetSilentDisable(Platform::Engine::GameObject& go);

    bool CustomEnabled() const { return _CustomEnabled; }
    void SetCustomEnableInternal(bool enabled, bool recursive);
    void SetCustomErrorMessageInternal(std::string message) { _CustomDisabledMessage = std::move(message); }
    // Runs for every click on the button (connected to the button on the same object).
    void OnClick();

    ButtonHandler() = default;
    ButtonHandler(const ButtonHandler& o)
        : Cloneable(o), AudioId(o.AudioId), DisabledLocalizationKey(o.DisabledLocalizationKey),
          _CustomDisabledMessage(o._CustomDisabledMessage) {}

protected:
    void Awake() override;

private:
    void SilentDisable();
    static void ApplyMaterial(Platform::Engine::GameObject& root, const std::shared_ptr<Platform::Engine::Material>& m,
                              bool recursive);

    std::string _CustomDisabledMessage;
    long long _CustomDisabledFrame = 0;
    bool _CustomEnabled = true;
    bool _SilentDisabled = false;
    Modules::Common::Connection _click;
};

class ToggleBehavior : public Platform::Engine::Cloneable<ToggleBehavior> {
public:
    static constexpr const char* IdlingOn = "ToggleIdlingON";
    static constexpr const char* IdlingOff = "ToggleIdlingOFF";
    static constexpr const char* SwitchOn = "ToggleSwitchON";
    static constexpr const char* SwitchOff = "ToggleSwitchOFF";

    // Raised with the new state when the switch changes.
    Modules::Common::Event<bool>& OnSwitchEvent() { return _onSwitch; }
    // Adds one more change listener on each call, as the scenes expect a single call.
    void Setup(bool isOn);
    bool IsOn() const;
    void OnSwitch(bool isOn);

    ToggleBehavior() = default;
    ToggleBehavior(const ToggleBehavior& o) : Cloneable(o), _lastIsOn(o._lastIsOn) {}

protected:
    void Awake() override;

private:
    Modules::Common::Event<bool> _onSwitch;
    Platform::Engine::ObjectRef<Platform::Engine::Toggle> _chchedToggle;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _chchedAnimator;
    bool _lastIsOn = false;
    std::vector<Modules::Common::Connection> _listeners;
};

class TipsBehaviour : public Platform::Engine::Cloneable<TipsBehaviour> {
public:
    // Editor data.
    Platform::Engine::ObjectRef<Platform::Engine::Text> _tipsText;
    Platform::Engine::ObjectRef<Platform::Engine::Button> _leftButton;
    Platform::Engine::ObjectRef<Platform::Engine::Button> _rightButton;

    // Once: loads the tips and shows one at random; a failed load leaves it to a later call.
    void Setup();
    void SetTips(bool isNext);
    bool IsSetup() const { return _isSetup; }
    std::int32_t SwitchCount() const { return _switchCount; }

    TipsBehaviour() = default;
    TipsBehaviour(const TipsBehaviour& o)
        : Cloneable(o), _tipsText(o._tipsText), _leftButton(o._leftButton), _rightButton(o._rightButton) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

protected:
    void Start() override;

private:
    void Show();

    std::vector<std::string> _tipsStrings;
    std::int32_t _switchCount = 0;
    bool _isSetup = false;
    Modules::Common::Connection _left;
    Modules::Common::Connection _right;
};

// The click catcher on a dialog's dimmed background: a tap outside the dialog goes to its popup.
class DialogBackgroundBlocker : public Platform::Engine::Cloneable<DialogBackgroundBlocker>,
                                public Platform::Engine::IPointerClickHandler {
public:
    // The dialog whose background this is (scene content).
    Platform::Engine::ObjectRef<PopupBase> _PopupObject;

    void OnClicked() {
        if (PopupBase* popup = _PopupObject.Get()) {
            popup->OnClickBackground();
        }
    }
    void OnPointerClick(Platform::Engine::PointerEventData&) override { OnClicked(); }
    PopupBase* PopupObjectForDebug() const { return _PopupObject.Get(); }

    DialogBackgroundBlocker() = default;
    DialogBackgroundBlocker(const DialogBackgroundBlocker& o)
        : Cloneable(o), IPointerClickHandler(), _PopupObject(o._PopupObject) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_PopupObject); }
};

class CloseButtonKeyInvoker : public Platform::Engine::Cloneable<CloseButtonKeyInvoker> {
public:
    Platform::Engine::Button* CloseButton() const { return _closeButton.Get(); }
    // Runs the close button's click listeners when there is one.
    void InvokeButton();

protected:
    void Awake() override;

private:
    Platform::Engine::ObjectRef<Platform::Engine::Button> _closeButton;
};

class SplinePathMove : public Platform::Engine::Cloneable<SplinePathMove> {
public:
    // The path's data, a component authored with the scene content; without one nothing moves far.
    Platform::Engine::ObjectRef<PathMoveDataHolder> _dataHolder;

    void Move(Platform::Engine::GameObject& go, std::function<void()> onComplete, bool isOverriteBeginPos) {
        Move(go, HolderMoveTime(), std::move(onComplete), isOverriteBeginPos);
    }
    void Move(Platform::Engine::GameObject& go, float time, std::function<void()> onComplete, bool isOverriteBeginPos);
    void MoveLocal(Platform::Engine::GameObject& go, std::function<void()> onComplete, bool isOverriteBeginPos) {
        MoveLocal(go, HolderMoveTime(), std::move(onComplete), isOverriteBeginPos);
    }
    void MoveLocal(Platform::Engine::GameObject& go, float time, std::function<void()> onComplete,
                   bool isOverriteBeginPos);
    // The n + 2 control entries of a move from `begin` (world or local points).
    std::vector<Platform::Engine::Vector3> ControlList(bool local) const;
    std::optional<Platform::Engine::Vector3> OverriteBeginPos() const { return _overriteBeginPos; }

    SplinePathMove() = default;
    SplinePathMove(const SplinePathMove& o) : Cloneable(o), _dataHolder(o._dataHolder), _overriteBeginPos(o._overriteBeginPos) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_dataHolder); }

private:
    float HolderMoveTime() const {
        const PathMoveDataHolder* holder = _dataHolder.Get();
        return holder ? holder->MoveTime() : 0;
    }
    void Run(Platform::Engine::GameObject& go, float time, std::function<void()> onComplete, bool isOverriteBeginPos,
             bool local);
    std::optional<Platform::Engine::Vector3> _overriteBeginPos;
};

}  // namespace Modules::Common
