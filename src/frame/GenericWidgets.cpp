/*
 * Connects scene widgets to the events that drive them and fetches what they need from one shared
 * WidgetServices at the moment of use. Components find their siblings in Awake, or connect their
 * authored buttons in Start; clicks and changes then reach OnClick, OnSwitch or SetTips, which
 * check the component's own state before acting. ToggleBehavior needs Awake before Setup, since
 * Setup works on the references cached there. Both kinds of spline move meet in Run, which builds
 * the control list and hands it to PathTween.
 */
#include "frame/GenericWidgets.h"

#include "frame/PopupMessage.h"
#include "frame/SceneController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/PathTween.h"

#include <random>

namespace Modules::Common {

namespace eng = Platform::Engine;

// Built on the first call; the widgets read the hooks at each use, so one bound later takes effect
// from the next use.
WidgetServices& WidgetServices::Current() {
    static WidgetServices services;
    return services;
}

namespace {

// One gathering list for every handler, so a material change allocates nothing once warm.
std::vector<eng::Image*>& ListsCache() {
    static std::vector<eng::Image*> cache = [] {
        std::vector<eng::Image*> v;
        v.reserve(100);
        return v;
    }();
    return cache;
}

// The bound hook wins over the scene controller's toasts; with neither present the message is
// dropped.
void ShowWhite(const std::string& message) {
    auto& services = WidgetServices::Current();
    if (services.ShowWhiteMessage) {
        services.ShowWhiteMessage(message);
        return;
    }
    if (auto* controller = SceneController::Instance()) {
        if (auto* toasts = controller->PopupMessageController.Get()) {
            toasts->Popup(message, Platform::Engine::Color::White());
        }
    }
}

// Needs a count of at least 1, because the distribution's upper bound is count - 1; Setup calls it
// only for a list with tips.
int RandomIndex(int count) {
    auto& services = WidgetServices::Current();
    if (services.RandomIndex) {
        return services.RandomIndex(count);
    }
    // Seeded once, on the first unbound use, from the low 32 bits of the clock; without an engine
    // the seed is 0, so the sequence is the same in each run.
    static std::mt19937 random(static_cast<std::uint32_t>(eng::Engine::Current() ? eng::Engine::Current()->UtcTicks() : 0));
    return std::uniform_int_distribution<int>(0, count - 1)(random);
}

}  // namespace

// ---- ButtonHandler

void ButtonHandler::Awake() {
    if (auto* button = GetComponent<eng::Button>()) {
        _click = button->OnClick().Connect([this] { OnClick(); });
    }
}

void ButtonHandler::SetCustomEnable(eng::GameObject& go, bool enabled, bool recursive) {
    if (auto* h = go.GetComponent<ButtonHandler>()) {
        h->SetCustomEnableInternal(enabled, recursive);
    }
}

bool ButtonHandler::GetCustomEnable(const eng::GameObject& go) {
    const auto* h = go.GetComponent<ButtonHandler>();
    return h != nullptr && h->CustomEnabled();
}

void ButtonHandler::SetCustomErrorMessage(eng::GameObject& go, std::string message) {
    if (auto* h = go.GetComponent<ButtonHandler>()) {
        h->SetCustomErrorMessageInternal(std::move(message));
    }
}

void ButtonHandler::SetSilentDisable(eng::GameObject& go) {
    if (auto* h = go.GetComponent<ButtonHandler>()) {
        h->SilentDisable();
    }
}

void ButtonHandler::ApplyMaterial(eng::GameObject& root, const std::shared_ptr<eng::Material>& m, bool recursive) {
    if (!recursive) {
        if (auto* image = root.GetComponent<eng::Image>()) {
            image->SetMaterial(m);
        }
        return;
    }
    auto& list = ListsCache();
    root.GetComponentsInChildren<eng::Image>(false, list);
    for (auto* image : list) {
        image->SetMaterial(m);
    }
    // Leaves no image pointers behind in the shared list, while its capacity stays for the next
    // gathering.
    list.clear();
}

void ButtonHandler::SetCustomEnableInternal(bool enabled, bool recursive) {
    // A repeated state changes nothing: the first disabling frame stays, and a different recursive
    // flag alone does not reach the children.
    if (enabled == _CustomEnabled) {
        return;
    }
    _CustomEnabled = enabled;
    // Stays null when enabling, so the images are given a null material and not one remembered
    // from before.
    std::shared_ptr<eng::Material> material;
    if (!enabled) {
        // OnClick compares against this frame, so that a click in the very frame of disabling
        // still counts as made on an enabled button.
        _CustomDisabledFrame = GetEngine().GetTime().FrameCount();
        material = WidgetServices::Current().DisabledMaterial;
    }
    ApplyMaterial(GetGameObject(), material, recursive);
}

void ButtonHandler::SilentDisable() {
    if (_SilentDisabled) {
        return;
    }
    _CustomDisabledFrame = GetEngine().GetTime().FrameCount();
    // Nothing in this class sets this back to false; enabling through SetCustomEnable leaves it as
    // it is.
    _SilentDisabled = true;
    ApplyMaterial(GetGameObject(), WidgetServices::Current().DisabledMaterial, true);
}

void ButtonHandler::OnClick() {
    const long long frame = GetEngine().GetTime().FrameCount();
    // Disabled silently in frame 120, a click in frame 120 still plays its sound, while one in
    // frame 121 ends here with neither sound nor message.
    if (_SilentDisabled && frame > _CustomDisabledFrame) {
        return;
    }
    auto& services = WidgetServices::Current();
    if (!AudioId.empty() && services.PlaySe) {
        services.PlaySe(AudioId, 1, 0);
    }
    // The sound has already played by now, so a custom-disabled button still clicks audibly.
    // Disabled in frame 120, it shows its message from frame 121 on.
    if (_CustomEnabled || frame == _CustomDisabledFrame) {
        return;
    }
    std::string message = _CustomDisabledMessage;
    // The message set from code wins; the localization key is looked up only when that message is
    // empty, and again for each click.
    if (message.empty() && !DisabledLocalizationKey.empty() && services.LocalizedText) {
        message = services.LocalizedText(DisabledLocalizationKey);
    }
    if (!message.empty()) {
        ShowWhite(message);
    }
}

// ---- ToggleBehavior

void ToggleBehavior::Awake() {
    _chchedToggle = GetComponent<eng::Toggle>();
    _chchedAnimator = GetComponent<eng::Animator>();
}

void ToggleBehavior::Setup(bool isOn) {
    // On a repeated Setup an earlier listener is already connected; storing the state first makes
    // OnSwitch drop a change event that carries this same value.
    _lastIsOn = isOn;
    if (auto* toggle = _chchedToggle.Get()) {
        toggle->SetIsOn(isOn, false);
        _listeners.push_back(toggle->OnValueChanged().Connect([this](bool on) { OnSwitch(on); }));
    }
    if (auto* animator = _chchedAnimator.Get()) {
        animator->Play(isOn ? IdlingOn : IdlingOff, -1, 0);
    }
}

bool ToggleBehavior::IsOn() const {
    const auto* toggle = _chchedToggle.Get();
    return toggle != nullptr && toggle->IsOn();
}

void ToggleBehavior::OnSwitch(bool isOn) {
    // Also covers several listeners from repeated Setup calls: the first one stores the new state,
    // the others return here, and the event is raised once per change.
    if (isOn == _lastIsOn) {
        return;
    }
    _lastIsOn = isOn;
    if (auto* animator = _chchedAnimator.Get()) {
        animator->Play(isOn ? SwitchOn : SwitchOff, -1, 0);
    }
    _onSwitch.Invoke(isOn);
}

// ---- TipsBehaviour

void TipsBehaviour::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_tipsText);
    map.Remap(_leftButton);
    map.Remap(_rightButton);
}

void TipsBehaviour::Start() {
    Setup();
    if (auto* left = _leftButton.Get()) {
        _left = left->OnClick().Connect([this] { SetTips(false); });
    }
    if (auto* right = _rightButton.Get()) {
        _right = right->OnClick().Connect([this] { SetTips(true); });
    }
}

void TipsBehaviour::Setup() {
    if (_isSetup) {
        return;
    }
    auto& services = WidgetServices::Current();
    try {
        _tipsStrings = services.LoadTips ? services.LoadTips() : std::vector<std::string>{};
    } catch (const std::exception& e) {
        GetEngine().GetLog().Warning(std::string("TipsBehaviour: the tips could not be loaded: ") + e.what());
        _tipsStrings.clear();
        // Leaves _isSetup false, so the next SetTips tries the load again. An empty list that
        // loaded without error does count as set up and is not read again.
        return;
    }
    const int count = static_cast<int>(_tipsStrings.size());
    _switchCount = count > 0 ? RandomIndex(count) : 0;
    if (count > 0) {
        Show();
    }
    _isSetup = true;
}

void TipsBehaviour::SetTips(bool isNext) {
    // A retry that succeeds here shows a random tip first, and the step below then moves on from
    // it at once.
    if (!_isSetup) {
        Setup();
    }
    const auto count = static_cast<std::int32_t>(_tipsStrings.size());
    if (count == 0) {
        return;
    }
    // Wraps at both ends: with 3 tips, next from index 2 gives 0, and previous from index 0 gives
    // 2.
    _switchCount = isNext ? (_switchCount + 1 >= count ? 0 : _switchCount + 1)
                          : (_switchCount - 1 < 0 ? count - 1 : _switchCount - 1);
    Show();
}

void TipsBehaviour::Show() {
    if (auto* text = _tipsText.Get()) {
        // Both callers make sure the list is not empty and the index lies within it; at() would
        // throw otherwise.
        text->SetText(_tipsStrings.at(static_cast<std::size_t>(_switchCount)));
    }
}

// ---- CloseButtonKeyInvoker

void CloseButtonKeyInvoker::Awake() { _closeButton = GetComponent<eng::Button>(); }

void CloseButtonKeyInvoker::InvokeButton() {
    if (auto* button = _closeButton.Get()) {
        button->Click();
    }
}

// ---- SplinePathMove

std::vector<eng::Vector3> SplinePathMove::ControlList(bool local) const {
    std::vector<eng::Vector3> points;
    const PathMoveDataHolder* holder = _dataHolder.Get();
    static const std::vector<eng::ObjectRef<eng::GameObject>> none;
    const auto& pathPoints = holder ? holder->PathPointList() : none;
    points.reserve(pathPoints.size());
    // Points whose object is gone are skipped, so the path runs through the remaining ones.
    for (const auto& ref : pathPoints) {
        if (const auto* o = ref.Get()) {
            const auto& t = o->GetTransform();
            points.push_back(local ? t.LocalPosition() : t.Position());
        }
    }
    auto controls = eng::CatmullRomPath::ControlPointsThrough(points);
    // Entry 0 only shapes the curve's start and entry 1 is the first point passed through, so both
    // take the stored position. With 3 placed points there are 5 entries, and entries 2 to 4 stay
    // as placed.
    if (_overriteBeginPos && controls.size() >= 2) {
        controls[0] = *_overriteBeginPos;
        controls[1] = *_overriteBeginPos;
    }
    return controls;
}

void SplinePathMove::Move(eng::GameObject& go, float time, std::function<void()> onComplete, bool isOverriteBeginPos) {
    Run(go, time, std::move(onComplete), isOverriteBeginPos, false);
}

void SplinePathMove::MoveLocal(eng::GameObject& go, float time, std::function<void()> onComplete,
                               bool isOverriteBeginPos) {
    Run(go, time, std::move(onComplete), isOverriteBeginPos, true);
}

void SplinePathMove::Run(eng::GameObject& go, float time, std::function<void()> onComplete, bool isOverriteBeginPos,
                         bool local) {
    // Must come before ControlList below, which reads the stored position; it is taken in the same
    // space, local or world, as the path points.
    if (isOverriteBeginPos) {
        const auto& t = go.GetTransform();
        _overriteBeginPos = local ? t.LocalPosition() : t.Position();
    }
    const PathMoveDataHolder* holder = _dataHolder.Get();
    eng::PathTween::Start(go, ControlList(local), time, holder ? holder->EaseCurve() : eng::AnimationCurve(),
                          std::move(onComplete), local);
}

}  // namespace Modules::Common
