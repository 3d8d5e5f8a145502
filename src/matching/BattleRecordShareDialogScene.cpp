/*
 * Lets the player edit a message and send a replay with it. PopupSetup stores the replay's id and
 * kind and loads a default message, which the touch keyboard can replace; after either,
 * MessageError decides whether the share button is enabled and which reason it carries. The kind
 * picks one of two senders, and the result comes to the static OnShared. That method works from
 * captured values and finds the store, the list screen and the dialog through their singletons, so
 * it does not need the sending dialog to be still open.
 */
#include "matching/BattleRecordShareDialogScene.h"

#include "foundation/TextLength.h"
#include "frame/GenericWidgets.h"
#include "frame/LiteralText.h"
#include "frame/SceneController.h"
#include "frame/menu/MenuServices.h"
#include "matching/BattleRecordManager.h"
#include "matching/BattleRecordScene.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/InputField.h"
#include "prefs/PlayerPrefs.h"
#include "webapi/BattleWrappers.h"
#include "webapi/EndpointWrapper.h"

#include <algorithm>

namespace Modules::Matching {

namespace {

constexpr eng::Color Blue{0, 0, 1, 1};
constexpr eng::Color Red{1, 0, 0, 1};

// The next code point of UTF-8 text; a broken sequence counts as one byte of no kind.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte give the sequence length: 0xE3 >> 4 is 0xE, so three bytes. A
    // stray continuation byte such as 0x81 matches no pattern and falls to length 1.
    const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is also consumed one byte at a time. The index
    // moves on in every case, so a caller's loop ends, and U+FFFD is not white space, so broken
    // text does not count as blank.
    if (length == 1 || i + length > text.size()) {
        ++i;
        return b < 0x80 ? b : 0xFFFD;
    }
    // The mask removes the length marker from the lead byte; each further byte adds six bits. For
    // E3 80 80 the mask is 0x7F >> 3 = 0x0F, which leaves 3, then 0xC0, then 0x3000, the
    // ideographic space that IsWhiteSpace accepts.
    char32_t c = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    return c;
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Also true for empty text, which is why MessageError tests for emptiness first and can give it a
// message of its own.
bool IsWhiteSpaceOnly(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (!IsWhiteSpace(NextCodePoint(text, i))) return false;
    }
    return true;
}

// The count is in UTF-16 code units, the same measure MessageError uses, so a character outside
// the basic plane, such as most emoji, counts as two.
std::string CounterText(std::string_view message) {
    return MenuServices::Format("Common_Fraction", {std::to_string(Common::Utf16Length(message)),
                                                    std::to_string(BattleRecordShareDialogScene::MaxShareMessageLength)});
}

}  // namespace

// Only the object references are copied. The click connections capture the source's this, so they
// stay behind and Awake makes new ones for the copy.
BattleRecordShareDialogScene::BattleRecordShareDialogScene(const BattleRecordShareDialogScene& o)
    : Cloneable(o), MessageText(o.MessageText), ShareButton(o.ShareButton), InputLengthText(o.InputLengthText),
      MessageInputButton(o.MessageInputButton), CloseButton(o.CloseButton) {}

void BattleRecordShareDialogScene::Awake() {
    Cloneable::Awake();
    if (eng::GameObject* share = ShareButton.Get()) {
        if (auto* button = share->GetComponent<eng::Button>()) _share = button->OnClick().Connect([this] { ShareButtonOnClick(); });
    }
    if (eng::Button* input = MessageInputButton.Get()) _input = input->OnClick().Connect([this] { ShareMessageInputButtonOnClick(); });
    if (eng::Button* close = CloseButton.Get()) _close = close->OnClick().Connect([this] { CloseButtonOnClick(); });
}

// The copied references still name the source's objects until they are remapped here. A new
// reference field needs an entry both here and in the copy constructor.
void BattleRecordShareDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(MessageText);
    map.Remap(ShareButton);
    map.Remap(InputLengthText);
    map.Remap(MessageInputButton);
    map.Remap(CloseButton);
}

std::string BattleRecordShareDialogScene::MessageError(std::string_view message) {
    if (message.empty()) return MenuServices::GetText("Record_RecommendedMessageError02");
    if (IsWhiteSpaceOnly(message)) return MenuServices::GetText("Record_RecommendedMessageError01");
    // The limit itself is allowed: 128 units pass, 129 are refused.
    if (Common::Utf16Length(message) > MaxShareMessageLength) {
        return MenuServices::Format("Common_ToastCharacters", {std::to_string(MaxShareMessageLength)});
    }
    return {};
}

void BattleRecordShareDialogScene::PopupSetup(std::int32_t battleId, bool isLocal) {
    _BattleId = battleId;
    _IsLocal = isLocal;
    _message = MenuServices::GetText("Record_RecommendedMessage");
    ShowMessage();
    if (eng::Text* counter = InputLengthText.Get()) counter->SetText(CounterText(_message));
    UpdateShareButton();
}

void BattleRecordShareDialogScene::ShowMessage() { SetLiteralText(MessageText.Get(), _message); }

void BattleRecordShareDialogScene::UpdateShareButton() {
    const std::string error = MessageError(_message);
    if (eng::GameObject* button = ShareButton.Get()) {
        // An empty error enables the button. The error is stored even when empty, so the reason
        // left by an earlier message does not linger.
        Common::ButtonHandler::SetCustomEnable(*button, error.empty(), true);
        Common::ButtonHandler::SetCustomErrorMessage(*button, error);
    }
}

void BattleRecordShareDialogScene::ShareMessageInputButtonOnClick() { StartRoutine(ShareMessageInput()); }

eng::Routine BattleRecordShareDialogScene::ShareMessageInput() {
    auto& keyboard = GetEngine().Extension<eng::TouchScreenKeyboard>();
    keyboard.Open(_message);
    // Polled once per frame until the player finishes or cancels. Cancelling keeps the old
    // message, counter and button state.
    while (keyboard.GetStatus() != eng::TouchScreenKeyboard::Status::Done &&
           keyboard.GetStatus() != eng::TouchScreenKeyboard::Status::Canceled) {
        co_await eng::NextFrame{};
    }
    if (keyboard.GetStatus() == eng::TouchScreenKeyboard::Status::Canceled) co_return;
    // Text over the limit is accepted into the dialog so that the player can see and shorten it;
    // the red counter and the disabled button mark it instead.
    _message = keyboard.Text();
    ShowMessage();
    if (eng::Text* counter = InputLengthText.Get()) {
        counter->SetText(CounterText(_message));
        // Set on both outcomes, so the counter returns to its normal colour once the text is short
        // enough.
        counter->SetColor(Common::Utf16Length(_message) > MaxShareMessageLength ? CounterOverColor : CounterColor);
    }
    UpdateShareButton();
}

void BattleRecordShareDialogScene::ShareButtonOnClick() {
    eng::GameObject* button = ShareButton.Get();
    // This is where the message rules are enforced for sending: the code below passes _message on
    // without testing it again, so the enable state must be updated whenever the message changes.
    if (button == nullptr || !Common::ButtonHandler::GetCustomEnable(*button)) return;
    const std::int32_t id = _BattleId;
    const bool isLocal = _IsLocal;
    // Refused before it is sent: the replay is not shared, so it stays on offer.
    if (id < 1 || !EndpointWrapper::IsLogon()) {
        ShowToast(MenuServices::GetText("Record_ToastAlreadySingle"), Red);
        ClosePopup();
        return;
    }
    // The id and kind are captured by value and the dialog is not, since the answer may come after
    // the popup has closed.
    auto done = [id, isLocal](bool ok) { OnShared(id, isLocal, ok); };
    if (isLocal) {
        BattleReplayLocalShare::Send(id, _message, std::move(done));
    } else {
        BattleReplayRecommendShare::Send(id, _message, std::move(done));
    }
}

void BattleRecordShareDialogScene::OnShared(std::int32_t battleId, bool isLocal, bool ok) {
    // Sent: accepted, or refused as shared before ("500_6").
    if (BattleRecordManager* store = BattleRecordManager::Instance()) {
        // Marked before the list screen is told of the change below, so that a list reading the
        // store at that point finds the new state.
        isLocal ? store->AddSharingLocalRecord(battleId) : store->AddSharingRecommendRecord(battleId);
    }
    if (ok) {
        PlayerPrefs::SetBattleReplayLastSharingDateTime(PlayerPrefs::UtcDateTimeString());
        ShowToast(MenuServices::GetText("Record_ToastSingle"), Blue);
    } else {
        ShowToast(MenuServices::GetText("Record_ToastAlreadySingle"), Red);
    }
    if (BattleRecordScene* screen = BattleRecordScene::Instance()) screen->BattleRecordStatusChanged();
    if (BattleRecordShareDialogScene* dialog = Instance()) dialog->ClosePopup();
}

void BattleRecordShareDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        // Clamped to 0 because a negative layer would make the shift for the camera's culling mask
        // undefined.
        const int layer = std::max(0, e.NameToLayer(SceneController::Active0LayerName));
        auto on = [layer](eng::GameObject& go) -> eng::GameObject& {
            go.SetLayer(layer);
            return go;
        };
        eng::GameObject& root = on(e.CreateGameObject("BattleRecordShareDialogRoot"));
        eng::Transform& r = root.GetTransform();
        // Content first, so the popup finds it when it wakes.
        eng::GameObject& cameraObject = on(e.CreateGameObject("Camera", &r));
        auto& camera = cameraObject.AddComponent<eng::Camera>();
        camera.SetDepth(static_cast<float>(SceneController::SceneUIFrontDepth));
        camera.SetCullingMask(1u << layer);
        eng::GameObject& window = on(e.CreateGameObject("Window", &r));
        eng::Transform& w = window.GetTransform();
        auto& message = on(e.CreateGameObject("MessageText", &w)).AddComponent<eng::Text>();
        auto& input = on(e.CreateGameObject("MessageInputButton", &w)).AddComponent<eng::Button>();
        auto& counter = on(e.CreateGameObject("InputLengthText", &w)).AddComponent<eng::Text>();
        counter.SetColor(BattleRecordShareDialogScene::CounterColor);
        eng::GameObject& share = on(e.CreateGameObject("ShareButton", &w));
        share.AddComponent<eng::Button>();
        share.AddComponent<Common::ButtonHandler>();
        eng::GameObject& close = on(e.CreateGameObject("CloseButton", &w));
        auto& closeButton = close.AddComponent<eng::Button>();
        close.AddComponent<Common::CloseButtonKeyInvoker>();

        // The references are filled in after the component is added. Awake connects only the
        // buttons whose references are set by the time it runs, and skips the others without an
        // error.
        auto& popup = root.AddComponent<BattleRecordShareDialogScene>();
        popup.RootCamera = &camera;
        popup.AnimationObject = &window;
        popup.MessageText = &message;
        popup.MessageInputButton = &input;
        popup.InputLengthText = &counter;
        popup.ShareButton = &share;
        popup.CloseButton = &closeButton;
    });
}

}  // namespace Modules::Matching
