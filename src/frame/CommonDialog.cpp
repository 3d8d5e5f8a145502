/*
 * Opens message boxes by copying a prototype dialog, filling the copy and handing it to the scene
 * controller as a popup. A key is looked up as a table row; the row, its values and the callback
 * travel in a set-up function that runs once the controller asks for the popup. The copy keeps row
 * and values, so a language change can rebuild its texts, while a dialog made from ready arguments
 * stays as it was. Button presses all pass through one report step, and the web request host at
 * the end uses the same path.
 */
#include "frame/CommonDialog.h"

#include "frame/FrameServices.h"
#include "frame/SceneController.h"
#include "localization/CompositeFormat.h"
#include "localization/LocalizedStrings.h"
#include "masterdata/MasterData.h"
#include "platform/engine/Engine.h"
#include "prefs/PlayerPrefs.h"

#include <algorithm>
#include <exception>

namespace Modules {

namespace eng = Platform::Engine;
using Zorvane::JsonSchema::Dialog;
using Zorvane::JsonSchema::DialogType;

namespace {

// Non-owning pointers, added in Awake and removed in OnDestroy; Refresh walks this list.
std::vector<CommonDialogTemplate*>& LiveDialogs() {
    static std::vector<CommonDialogTemplate*> live;
    return live;
}

// A bound service has the final word: its null is returned as it is, without trying the master
// data. With neither service nor master data the result is null, and the opener gives up.
const Dialog* FindDialog(std::string_view name) {
    const auto& find = CommonDialogServices::Current().FindDialog;
    if (find) {
        return find(name);
    }
    const MasterData* data = MasterData::Instance();
    return data != nullptr ? data->DialogList()->GetByName(name) : nullptr;
}

std::string Locale() {
    const auto& locale = CommonDialogServices::Current().Locale;
    return locale ? locale() : PlayerPrefs::Locale();
}

std::string Text(std::string_view key) {
    const auto& text = CommonDialogServices::Current().Text;
    return text ? text(key) : Zorvane::Common::LocalizedStrings::Instance().Get(key);
}

Zorvane::Common::LocalizerRegistry* Registry() {
    const auto& registry = CommonDialogServices::Current().Registry;
    if (registry) {
        return registry();
    }
    // HasInstance is asked first, so a missing string table gives null and the dialog opens
    // without being registered.
    return Zorvane::Common::LocalizedStrings::HasInstance() ? &Zorvane::Common::LocalizedStrings::Instance().Localizers()
                                                            : nullptr;
}

void Show(eng::Component* widget, bool show) {
    if (widget != nullptr) {
        widget->GetGameObject().SetActive(show);
    }
}

void SetText(eng::Text* widget, const std::string& text) {
    if (widget != nullptr) {
        widget->SetText(text);
    }
}

}  // namespace

CommonDialogServices& CommonDialogServices::Current() {
    static CommonDialogServices services;
    return services;
}

// "Need {0}" with the value "50" gives "Need 50". A formatting exception ends here, so a faulty
// row still shows its raw text instead of stopping the dialog's set-up.
std::optional<std::string> SafeFormat(const std::optional<std::string>& text, std::span<const std::string> values) {
    if (!text) {
        return std::nullopt;
    }
    std::vector<Zorvane::Common::FormatArg> args;
    args.reserve(values.size());
    for (const std::string& v : values) {
        args.emplace_back(v);
    }
    try {
        return Zorvane::Common::CompositeFormat(*text, std::span<const Zorvane::Common::FormatArg>(args));
    } catch (const std::exception&) {
        return text;  // not a format for these values: shown as written
    }
}

// ---- CommonDialogTemplate

CommonDialogTemplate::CommonDialogTemplate(const CommonDialogTemplate& other)
    : Cloneable(other),
      ILocalizer(),
      ScrollRect(other.ScrollRect),
      TitleText(other.TitleText),
      MainText(other.MainText),
      Button1Text(other.Button1Text),
      Button2_1Text(other.Button2_1Text),
      Button2_2Text(other.Button2_2Text),
      Button1(other.Button1),
      Button2_1(other.Button2_1),
      Button2_2(other.Button2_2),
      CloseButton(other.CloseButton) {}

// The copy constructor takes over the prototype's references; the map then turns them into the
// copy's own widgets. A new widget field needs a line in both places.
void CommonDialogTemplate::RemapReferences(const eng::ReferenceMap& map) {
    PopupBase::RemapReferences(map);
    map.Remap(ScrollRect);
    map.Remap(TitleText);
    map.Remap(MainText);
    map.Remap(Button1Text);
    map.Remap(Button2_1Text);
    map.Remap(Button2_2Text);
    map.Remap(Button1);
    map.Remap(Button2_1);
    map.Remap(Button2_2);
    map.Remap(CloseButton);
}

void CommonDialogTemplate::Awake() { LiveDialogs().push_back(this); }

// Undoes what Awake and the set-up did before the base class runs: the list entry, the
// registration and the click handlers all refer to this object and must not outlive it.
void CommonDialogTemplate::OnDestroy() {
    auto& live = LiveDialogs();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    _registration.Reset();
    _connections.clear();
    PopupBase::OnDestroy();
}

void CommonDialogTemplate::BindButtons() {
    // A second set-up of the same copy keeps the first handlers; connecting again would report one
    // press twice.
    if (!_connections.empty()) {
        return;
    }
    if (auto* b = Button1.Get()) {
        _connections.push_back(b->OnClick().Connect([this] { OnFirstButton(); }));
    }
    if (auto* b = Button2_1.Get()) {
        // The left button of a pair reports the same code as the single button, so a callback can
        // treat FirstButton as acceptance in both layouts.
        _connections.push_back(b->OnClick().Connect([this] { OnFirstButton(); }));
    }
    if (auto* b = Button2_2.Get()) {
        _connections.push_back(b->OnClick().Connect([this] { OnSecondButton(); }));
    }
    if (auto* b = CloseButton.Get()) {
        _connections.push_back(b->OnClick().Connect([this] { OnCloseButton(); }));
    }
}

void CommonDialogTemplate::SetupAsCopy(ResultDelegate r, const Dialog& dialog, std::vector<std::string> args) {
    GetGameObject().SetActive(true);
    _Dialog = dialog;
    _Args = std::move(args);
    // Without this reset SetupUI would show the texts of an earlier set-up instead of building
    // them from the new row.
    _Arguments.reset();
    _ResultDelegate = std::move(r);
    BindButtons();
    // Registered once per copy; the registry can then call Localize, which rebuilds the texts.
    if (!_registration.Active()) {
        if (auto* registry = Registry()) {
            _registration = registry->AddDialog(*this);
        }
    }
    SetupUI();
}

void CommonDialogTemplate::SetupAsCopy(ResultDelegate r, CommonDialogArg arg) {
    GetGameObject().SetActive(true);
    // With the arguments already present, SetupUI skips the row and the locale and goes straight
    // to the widgets.
    _Arguments = std::move(arg);
    _ResultDelegate = std::move(r);
    BindButtons();
    SetupUI();
}

// _Arguments acts as a cache: if present it is shown, if empty it is first built from the stored
// row, and with neither the widgets stay untouched.
void CommonDialogTemplate::SetupUI() {
    if (!_Arguments) {
        if (!_Dialog) {
            return;
        }
        // Read at every build, not once at opening, so a rebuild after a language change picks the
        // other columns.
        const bool ja = Locale() == PlayerPrefs::LocaleJapanese;
        const Dialog& d = *_Dialog;
        CommonDialogArg arg;
        arg.TitleText = SafeFormat(ja ? d.TitleJa : d.TitleEn, _Args).value_or("");
        arg.MainText = SafeFormat(ja ? d.TextJa : d.TextEn, _Args).value_or("");
        arg.FirstButtonText = SafeFormat(ja ? d.Button1Ja : d.Button1En, _Args).value_or("");
        arg.SecondButtonText = SafeFormat(ja ? d.Button2Ja : d.Button2En, _Args).value_or("");
        arg.EnableCloseButton = d.EnableCloseButton;
        arg.IsError = d.IsError;
        arg.IsErrorLayer = d.IsErrorLayer;
        // Confirm is the one type with two buttons; any other type shows the single button.
        arg.IsTwoButton = d.Type == DialogType::Confirm;
        _Arguments = std::move(arg);
    }
    CommonDialogArg& a = *_Arguments;
    // An absent or empty label falls back to the string table. It is stored in the arguments, so
    // Arguments() returns the label actually shown, and a rebuild fetches it again in the new
    // language.
    if (a.FirstButtonText.empty()) {
        a.FirstButtonText = Text("Common_Ok");
    }
    if (a.IsTwoButton && a.SecondButtonText.empty()) {
        a.SecondButtonText = Text("Common_Cancel");
    }
    SetText(TitleText.Get(), a.TitleText);
    SetText(MainText.Get(), a.MainText);
    Show(CloseButton.Get(), a.EnableCloseButton);
    // The single button and the pair are mutually exclusive, and only the visible layout gets its
    // labels.
    Show(Button1.Get(), !a.IsTwoButton);
    Show(Button2_1.Get(), a.IsTwoButton);
    Show(Button2_2.Get(), a.IsTwoButton);
    if (a.IsTwoButton) {
        SetText(Button2_1Text.Get(), a.FirstButtonText);
        SetText(Button2_2Text.Get(), a.SecondButtonText);
    } else {
        SetText(Button1Text.Get(), a.FirstButtonText);
    }
    // Other titles keep the colour they were copied with.
    if (a.IsError) {
        if (auto* title = TitleText.Get()) {
            title->SetColor(ErrorTitleColor);
        }
    }
    IsErrorLayer = a.IsErrorLayer;
}

void CommonDialogTemplate::Report(ButtonCode code) {
    if (!_ResultDelegate) {
        ClosePopup();
        return;
    }
    // A copy: the callback may close and destroy this dialog.
    ResultDelegate callback = _ResultDelegate;
    callback(*this, code);
}

void CommonDialogTemplate::OnFirstButton() { Report(ButtonCode::FirstButton); }
void CommonDialogTemplate::OnSecondButton() { Report(ButtonCode::SecondButton); }

void CommonDialogTemplate::OnCloseButton() {
    const bool hadCallback = static_cast<bool>(_ResultDelegate);
    Report(ButtonCode::CloseButton);
    if (hadCallback) {
        _Arguments.reset();
    }
}

// Counts as the close button only while that button is visible and enabled. With EnableCloseButton
// false it is hidden, so a click outside does nothing and the player must choose a button.
void CommonDialogTemplate::OnClickBackground() {
    const eng::Button* close = CloseButton.Get();
    if (close != nullptr && close->GetGameObject().ActiveInHierarchy() && close->Enabled()) {
        OnCloseButton();
    }
}

void CommonDialogTemplate::Refresh() {
    // Loops over a copy of the list, so a dialog added during the refresh cannot invalidate the
    // iterators.
    const std::vector<CommonDialogTemplate*> live = LiveDialogs();
    for (CommonDialogTemplate* dialog : live) {
        dialog->RefreshInternal();
    }
}

void CommonDialogTemplate::RefreshInternal() {
    if (!_Dialog) {
        return;  // built from a ready record: its texts stay
    }
    // Emptying the cache forces SetupUI to format again; _Args is still held, so the same values
    // go into the other language's text.
    _Arguments.reset();
    SetupUI();
}

void CommonDialogTemplate::Unload() { GetEngine().Destroy(GetGameObject()); }

std::string CommonDialogTemplate::ToString() const {
    const eng::Text* title = TitleText.Get();
    return "Dialog(" + (title != nullptr ? title->GetText() : std::string()) + ")";
}

// Walks from this object up to the root, putting each name in front: "/Box", then "/Root/Box", and
// with the scene "Main" the result is "Main/Root/Box".
std::string CommonDialogTemplate::NodePath() const {
    std::string path;
    for (const eng::Transform* t = &GetGameObject().GetTransform(); t != nullptr; t = t->Parent()) {
        path = "/" + t->GetGameObject().Name() + path;
    }
    return GetGameObject().GetScene().Name() + path;
}

// ---- Template

std::shared_ptr<PopupHandler> Template::Popup(ResultDelegate r, std::string_view dialogName, std::vector<std::string> args) {
    const Dialog* dialog = FindDialog(dialogName);
    if (dialog == nullptr) {
        return nullptr;
    }
    return Popup(std::move(r), *dialog, std::move(args));
}

std::shared_ptr<PopupHandler> Template::Popup(ResultDelegate r, const Dialog& dialog, std::vector<std::string> args) {
    // Captures the row by value, so the set-up does not depend on the caller's reference. The
    // lambda is not mutable, so each run copies its captures into the dialog and leaves them
    // intact.
    return PopupInternal([r = std::move(r), dialog, args = std::move(args)](Modules::CommonDialogTemplate& copy) {
        copy.SetupAsCopy(r, dialog, args);
    });
}

std::shared_ptr<PopupHandler> Template::Popup(ResultDelegate r, CommonDialogArg arg) {
    return PopupInternal([r = std::move(r), arg = std::move(arg)](Modules::CommonDialogTemplate& copy) {
        copy.SetupAsCopy(r, arg);
    });
}

// Null here means there is no scene controller. The set-up itself runs in the function passed to
// PopupDialog, with the new copy as its argument.
std::shared_ptr<PopupHandler> Template::PopupInternal(std::function<void(Modules::CommonDialogTemplate&)> setup) {
    SceneController* controller = SceneController::Instance();
    if (controller == nullptr) {
        return nullptr;
    }
    return controller->PopupDialog(CommonDialogTemplate::TypeName, [setup = std::move(setup)](PopupHandler& handle) {
        Template* holder = Template::Instance();
        if (holder == nullptr || holder->CommonDialogTemplate.Get() == nullptr) {
            // The prototype is looked up only when the controller runs this function, after the
            // opener's own null checks, so its absence is reported by an exception.
            throw std::logic_error("no template dialog prototype");
        }
        eng::Engine& engine = holder->GetEngine();
        Modules::CommonDialogTemplate& copy =
            engine.Instantiate(*holder->CommonDialogTemplate.Get(), &holder->GetTransform());
        // The dialog is filled before the handle receives it, so whoever takes it from the handle
        // finds texts, buttons and layer in place.
        setup(copy);
        handle.SetPopupObject(&copy);
    });
}

std::span<const std::string_view> CommonDialog::Names() {
#define ZV_COMMON_DIALOG_NAME(name) std::string_view(#name),
    // Expands the same list that generates the openers, so keys and functions cannot drift apart.
    // The array is static because the returned span only points to it.
    static constexpr std::string_view names[] = {ZV_COMMON_DIALOG_NAMES(ZV_COMMON_DIALOG_NAME)};
#undef ZV_COMMON_DIALOG_NAME
    return names;
}

// ---- FrameWebAPIHost

bool FrameWebAPIHost::OpenDialog(std::string_view name, std::function<void(ButtonCode)> onButton) {
    // True means that a popup was requested, not that a button was pressed. With an unknown key or
    // no controller the result is false and onButton is not called, so the caller must go on by
    // itself.
    auto handle = Template::Popup(
        [onButton = std::move(onButton)](PopupBase& dialog, ButtonCode code) {
            dialog.ClosePopup();
            if (onButton) {
                onButton(code);
            }
        },
        name, {});
    return handle != nullptr;
}

void FrameWebAPIHost::GoTitle() {
    // A bound service replaces the scene change entirely; with neither service nor controller the
    // call does nothing.
    if (const auto& goTitle = FrameServices::Current().GoTitle) {
        goTitle();
        return;
    }
    if (SceneController* controller = SceneController::Instance()) {
        controller->ChangeScene(SceneController::TitleSceneTypeName, nullptr);
    }
}

void FrameWebAPIHost::BlockInput(std::string_view key, std::int64_t animationStartTicks) {
    SceneController* controller = SceneController::Instance();
    InputMask* mask = controller != nullptr ? controller->InputMask.Get() : nullptr;
    if (mask == nullptr) {
        return;
    }
    // A negative start selects the plain block: -1 gives no animation, while 0 is a valid start
    // time.
    if (animationStartTicks >= 0) {
        mask->BlockInputWithAnimation(key, animationStartTicks);
    } else {
        mask->BlockInput(key);
    }
}

// Skips a missing controller or mask just as BlockInput does, so callers can pair the two calls
// without checking for either.
void FrameWebAPIHost::UnblockInput(std::string_view key) {
    SceneController* controller = SceneController::Instance();
    if (InputMask* mask = controller != nullptr ? controller->InputMask.Get() : nullptr) {
        mask->UnblockInput(key);
    }
}

}  // namespace Modules
