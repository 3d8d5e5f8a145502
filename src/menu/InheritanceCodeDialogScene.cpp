/*
 * Shows, takes in and requests account inheritance codes through three popups and one request
 * flow. Issuing starts with a click, which leads through a check for a stored user id and a choice
 * dialog to the server request; a code in the answer opens the display popup. The input popup
 * passes what was typed to a single waiting callback, and serial numbers tie that callback to the
 * popup opened for it. The confirm popup only reports which button was chosen. Codes are grouped
 * for display and stripped of blanks on input, so the caller gets the plain form.
 */
#include "menu/InheritanceCodeDialogScene.h"

#include "frame/CommonDialog.h"
#include "frame/menu/MenuServices.h"
#include "frame/DialogContent.h"
#include "prefs/PlayerPrefs.h"
#include "schema/PlayerAccount.h"
#include "webapi/EndpointCatalogue.h"
#include "webapi/EndpointWrapper.h"

#include <utility>

namespace Modules::Menu {

namespace {

// Expects a text key and shows the text found for it. Finished text, such as the code itself, must
// be set on the widget directly.
void SetText(const eng::ObjectRef<eng::Text>& widget, std::string_view key) {
    if (eng::Text* text = widget.Get()) {
        text->SetText(MenuServices::GetText(key));
    }
}

}  // namespace

// Puts one blank between groups of four and none at the ends: "ABCDEFGHIJ" becomes "ABCD EFGH IJ",
// and an empty code stays empty. It counts bytes, so a multi-byte character could be split.
std::string GroupInheritanceCode(std::string_view code) {
    static constexpr std::size_t GroupSize = 4;
    std::string grouped;
    for (std::size_t at = 0; at < code.size(); at += GroupSize) {
        if (at > 0) {
            grouped += ' ';
        }
        // substr stops at the end of the code, so a short last group needs no case of its own.
        grouped += code.substr(at, GroupSize);
    }
    return grouped;
}

// Undoes the grouping, so a code typed as it was shown, "ABCD EFGH", comes out as "ABCDEFGH". Only
// the plain space is dropped; tabs and other kinds of white space stay.
std::string RemoveBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') {
            out += c;
        }
    }
    return out;
}

// ---- InheritanceCodeDialogScene --------------------------------------------------------------------

std::shared_ptr<PopupHandler> InheritanceCodeDialogScene::Popup(std::string code) {
    // Set before the popup is opened, because PopupSetup takes no argument and reads the code from
    // here.
    _code = std::move(code);
    return Popup0Arg<InheritanceCodeDialogScene>::Popup();
}

void InheritanceCodeDialogScene::Awake() {
    Cloneable::Awake();
    if (eng::Button* button = ConfirmButton.Get()) {
        _confirm = button->OnClick().Connect([this] { OnClickConfirmButton(); });
    }
}

void InheritanceCodeDialogScene::PopupSetup() {
    SetText(Title, "Dialog_Inheriting");
    SetText(CaptionText, "Dialog_Inheriting");
    SetText(ConfirmButtonText, "Common_Ok");
    if (eng::Text* text = InheritanceCode.Get()) {
        text->SetText(GroupInheritanceCode(_code));
    }
}

void InheritanceCodeDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(InheritanceCode);
    map.Remap(Title);
    map.Remap(CaptionText);
    map.Remap(ConfirmButtonText);
    map.Remap(ConfirmButton);
}

void InheritanceCodeDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<InheritanceCodeDialogScene>(e, "InheritanceCodeDialog", b);
        const int title = b.Layout().TitleFontSize;
        const int text = b.Layout().TextFontSize;
        popup.Title = &b.Label("Title", {640, 60}, {0, 160}, title);
        popup.CaptionText = &b.Label("Caption", {640, 60}, {0, 80}, text);
        popup.InheritanceCode = &b.Label("Code", {640, 80}, {0, -10}, title);
        eng::Text* label = nullptr;
        popup.ConfirmButton = &b.CloseButton("ConfirmButton", {240, 70}, {0, -150}, &label);
        popup.ConfirmButtonText = label;
    });
}

// ---- InheritanceCodeInputDialogScene ---------------------------------------------------------------

std::shared_ptr<PopupHandler> InheritanceCodeInputDialogScene::Popup(InheritanceCodeInputDelegate callback) {
    // One request may wait at a time. While one does, the new callback is dropped without being
    // called and null is returned, so the caller must test the result.
    if (_waiting) {
        return nullptr;
    }
    _waiting = std::move(callback);
    // Numbers the request, so that a closing popup can tell its own callback from that of a later
    // request.
    ++_waitingSerial;
    return Popup0Arg<InheritanceCodeInputDialogScene>::Popup();
}

void InheritanceCodeInputDialogScene::Awake() {
    Cloneable::Awake();
    if (eng::Button* button = ConfirmButton.Get()) {
        _confirm = button->OnClick().Connect([this] { OnClickConfirmButton(); });
    }
    if (eng::Button* button = CancelButton.Get()) {
        _cancel = button->OnClick().Connect([this] { OnClickCancelButton(); });
    }
}

void InheritanceCodeInputDialogScene::PopupSetup() {
    // Ties this popup to the newest request; PopupTerminate compares the two numbers.
    _servedSerial = _waitingSerial;
    SetText(Title, "Dialog_Inheriting");
    SetText(CaptionText, "Inheriting_CodeInput");
    SetText(ConfirmButtonText, "Common_Ok");
    SetText(CancelButtonText, "Common_Cancel");
    if (eng::InputField* field = InheritanceCodeInputField.Get()) {
        // Starts blank, so text left in the field cannot be confirmed by mistake as a new entry.
        field->SetText("");
    }
}

// A missing button counts as hidden.
bool InheritanceCodeInputDialogScene::CancelButtonVisible() const {
    const eng::Button* button = CancelButton.Get();
    return button != nullptr && button->GetGameObject().ActiveSelf();
}

// Touches the button only when its state really changes; without a button the call does nothing.
void InheritanceCodeInputDialogScene::SetCancelButtonVisible(bool visible) {
    eng::Button* button = CancelButton.Get();
    if (button != nullptr && button->GetGameObject().ActiveSelf() != visible) {
        button->GetGameObject().SetActive(visible);
    }
}

// Reports at most once per request: a second click finds no waiting callback and only closes the
// popup.
void InheritanceCodeInputDialogScene::Answer(bool confirmed, const std::string& code) {
    // Released before the call, so the caller may ask for a code again from inside it.
    InheritanceCodeInputDelegate callback = std::move(_waiting);
    // A moved-from function may still hold a target, so it is emptied explicitly; Popup would
    // otherwise take the request as still waiting.
    _waiting = nullptr;
    if (callback) {
        callback(confirmed, code);
    }
}

void InheritanceCodeInputDialogScene::OnClickConfirmButton() {
    const eng::InputField* field = InheritanceCodeInputField.Get();
    // A missing field is treated as an empty entry. An empty code is still reported as confirmed,
    // so judging it is left to the callback.
    const std::string code = RemoveBlanks(field != nullptr ? field->GetText() : std::string());
    // Answered before closing: if closing came first and ended the popup at once, PopupTerminate
    // would drop the callback unanswered.
    Answer(true, code);
    ClosePopup();
}

void InheritanceCodeInputDialogScene::OnClickCancelButton() {
    // The flag is what tells cancelling from a confirmed empty entry, since both pass an empty
    // code.
    Answer(false, std::string());
    ClosePopup();
}

// Suppose this popup serves request 1. If its callback asks again, the waiting serial becomes 2,
// the numbers differ and the new callback is kept. If it closes unanswered, both are still 1 and
// the callback is dropped.
void InheritanceCodeInputDialogScene::PopupTerminate() {
    // Gone without an answer (every popup closed at once on the way back to the title): the
    // callback it was opened for is let go unanswered, so a later Popup opens again.
    if (_waiting && _waitingSerial == _servedSerial) {
        _waiting = nullptr;
    }
}

// Every widget field set in Register is listed here, the captions as well as the buttons; a new
// one has to be added too.
void InheritanceCodeInputDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(InheritanceCodeInputField);
    map.Remap(Title);
    map.Remap(CaptionText);
    map.Remap(ConfirmButtonText);
    map.Remap(CancelButtonText);
    map.Remap(ConfirmButton);
    map.Remap(CancelButton);
}

void InheritanceCodeInputDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<InheritanceCodeInputDialogScene>(e, "InheritanceCodeInputDialog", b);
        const int title = b.Layout().TitleFontSize;
        const int text = b.Layout().TextFontSize;
        popup.Title = &b.Label("Title", {640, 60}, {0, 160}, title);
        popup.CaptionText = &b.Label("Caption", {640, 60}, {0, 80}, text);
        popup.InheritanceCodeInputField = &b.Field("InputField", {480, 70}, {0, -10});
        // Each button call stores its own caption here, so the pointer is copied to the popup's
        // field before the next call replaces it.
        eng::Text* label = nullptr;
        popup.ConfirmButton = &b.Button("ConfirmButton", {240, 70}, {140, -150}, &label);
        popup.ConfirmButtonText = label;
        popup.CancelButton = &b.CloseButton("CancelButton", {240, 70}, {-140, -150}, &label);
        popup.CancelButtonText = label;
    });
}

// ---- InheritanceCodeConfirmDialogScene -------------------------------------------------------------

void InheritanceCodeConfirmDialogScene::Awake() {
    Cloneable::Awake();
    if (eng::Button* button = AppleButton.Get()) {
        _apple = button->OnClick().Connect([this] { AppleButtonOnClick(); });
    }
    if (eng::Button* button = OtherButton.Get()) {
        _other = button->OnClick().Connect([this] { OtherButtonOnClick(); });
    }
    if (eng::Button* button = CloseButton.Get()) {
        _close = button->OnClick().Connect([this] { CloseButtonOnClick(); });
    }
}

// Closes first, so the action can open a following dialog after this one has been told to close.
// The input popup does it the other way round. With no action set, the popup just closes.
void InheritanceCodeConfirmDialogScene::Report(ButtonCode code) {
    ClosePopup();
    if (_resultAction) {
        _resultAction(code);
    }
}

void InheritanceCodeConfirmDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(AppleButton);
    map.Remap(OtherButton);
    map.Remap(CloseButton);
}

void InheritanceCodeConfirmDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<InheritanceCodeConfirmDialogScene>(e, "InheritanceCodeConfirmDialog", b);
        // These captions are set while building and not kept in fields, so each text must be set
        // before the next button call overwrites the pointer.
        eng::Text* label = nullptr;
        popup.AppleButton = &b.Button("AppleButton", {280, 70}, {-160, -60}, &label);
        label->SetText(MenuServices::GetText("Inheriting_iosChoice"));
        popup.OtherButton = &b.Button("OtherButton", {280, 70}, {160, -60}, &label);
        label->SetText(MenuServices::GetText("Inheriting_OtherChoice"));
        popup.CloseButton = &b.CloseButton("CloseButton", {70, 70}, {300, 170}, &label);
        label->SetText("X");
    });
}

// ---- InheritanceCodeIssuing ------------------------------------------------------------------------

void InheritanceCodeIssuing::InheritanceCodeOnClick() {
    const std::optional<std::string> userId = PlayerPrefs::GameServiceUserId();
    // Captures nothing and gets the dialog as an argument, so copies of it stay valid in callbacks
    // that run after this method has returned.
    auto closing = [](PopupBase& dialog, ButtonCode) { dialog.ClosePopup(); };
    // A missing and an empty id are treated alike: the player sees the sign-in dialog and no code
    // is requested.
    if (!userId || userId->empty()) {
        CommonDialog::InheritingGooglePlaySignIn(closing);
        return;
    }
    CommonDialog::InheritingiosChoice([closing](PopupBase& dialog, ButtonCode code) {
        // Closed before the switch, so the choice dialog goes away whichever button was pressed.
        dialog.ClosePopup();
        switch (code) {
            // Only the second choice goes on to the server; the first ends in an explanation.
            case ButtonCode::FirstButton:
                CommonDialog::InheritingGooglePlayExplanatory(closing);
                break;
            case ButtonCode::SecondButton:
                SendTransferCodeCreate();
                break;
            case ButtonCode::CloseButton:
                break;
        }
    });
}

void InheritanceCodeIssuing::SendTransferCodeCreate() {
    namespace JS = Zorvane::JsonSchema;
    // Data opens the display popup, and the handed-over reason without data opens its own dialog.
    // For any other failure nothing is shown from here.
    auto onFinished = [](Platform::Http::RequestState, const Platform::Http::HttpResponse*,
                         JS::PlayerTransferCodeCreateResponse* data, const std::optional<std::string>& reason) {
        if (data != nullptr) {
            InheritanceCodeDialogScene::Popup(data->Code);
        } else if (reason && *reason == HandedOver) {
            CommonDialog::InheritingHandedOver([](PopupBase& dialog, ButtonCode) { dialog.ClosePopup(); });
        }
        // Returned in every case, so the caller of this handler gets the same result for a failure
        // as for a code.
        return ResponseBehaviour::Success;
    };
    // The lambda uses locals by reference and moves onFinished away, so it relies on being run
    // once and before this method returns.
    EndpointWrapper::TrySend("InheritanceCodeIssuing", [&] {
        // The reason passed along here is the one onFinished compares with, so the two must stay
        // the same.
        PlayerTransferCodeCreateAPI::SendDirect(nullptr, std::move(onFinished), true, false,
                                                std::vector<std::string>{HandedOver}, false,
                                                PlayerTransferCodeCreateAPI::DefaultAnimationDelay);
    });
}

}  // namespace Modules::Menu
