/*
 * Builds, wires and runs the popups that lead a player into a free-battle room. Register gives the
 * engine a function that creates a popup's widgets and stores them in its reference fields;
 * PopupSetup later fills in the texts and connects the clicks through those same fields. Creating
 * and joining share one request path: CreateRoom sends the request, and a successful reply goes to
 * OpenRoom, which enters the room screen as host or guest. Functions bound in
 * FreeBattleSceneServices replace the default request and toast.
 */
#include "matching/FreeBattlePopups.h"

#include "frame/CommonDialog.h"
#include "frame/DialogContent.h"
#include "frame/PopupMessage.h"
#include "frame/SceneController.h"
#include "frame/menu/MenuServices.h"
#include "matching/BattleLoader.h"
#include "matching/FreeBattleMatchingScene.h"
#include "webapi/BattleWrappers.h"
#include "webapi/Utilities.h"

namespace Modules::Matching {

namespace JS = Zorvane::JsonSchema;
using CoreType = BattleCore::BattleCoreConstants::BattleType;

namespace {

// "/battle_create" under the input lock, or through the screens' bound web API.
void CreateRoom(JS::BattleCreateRequest request, std::function<void(const JS::BattleCreateResponse&)> onCreated,
                std::function<void()> onNotFound) {
    // A bound web API replaces the default send completely, including its input lock argument, so
    // exactly one of the two paths sends the request.
    if (const auto& f = FreeBattleSceneServices::Current().WebApi) {
        f().Create(std::move(request), std::move(onCreated), std::move(onNotFound));
        return;
    }
    BattleCreate::Send(std::move(request), std::move(onCreated), std::move(onNotFound), true);
}

// The room screen for the reply, every popup closed first.
void OpenRoom(bool isHost, const JS::BattleCreateResponse& response) {
    // Without a controller there are no popups to close here, and the room screen is still opened.
    if (SceneController* controller = SceneController::Instance()) controller->CloseAllPopups();
    FreeBattleMatchingScene::Go(isHost, response);
}

void Toast(const std::string& message, eng::Color color) {
    if (const auto& f = FreeBattleSceneServices::Current().Toast) {
        f(message, color);
        return;
    }
    // With no bound toast and no controller or message popup, the message is dropped silently.
    if (SceneController* controller = SceneController::Instance(); controller != nullptr && controller->PopupMessageController) {
        controller->PopupMessageController->Popup(message, color);
    }
}

// A reference without a button yields an empty connection, so a popup that lacks one of its
// widgets still sets up and simply has no handler for it.
Common::Connection Bind(const eng::ObjectRef<eng::Button>& button, std::function<void()> onClick) {
    eng::Button* b = button.Get();
    return b != nullptr ? b->OnClick().Connect(std::move(onClick)) : Common::Connection();
}

eng::Button& LabelledButton(DialogBuilder& b, const std::string& name, eng::Vector2 size, eng::Vector2 offset,
                            const std::string& text) {
    // The builder hands the label back through this pointer, which is used without a check, so
    // Button has to fill it in.
    eng::Text* label = nullptr;
    eng::Button& button = b.Button(name, size, offset, &label);
    label->SetText(text);
    return button;
}

// The window's title and its close button.
template <class P>
P& Begin(eng::Engine& e, const std::string& name, DialogBuilder& b, std::string_view titleKey) {
    P& popup = DialogBuilder::Begin<P>(e, name, b);
    b.Label("Title", {560, 60}, {0, 160}, b.Layout().TitleFontSize).SetText(MenuServices::GetText(titleKey));
    eng::Text* label = nullptr;
    // P must have a reachable field named CloseButton. The room creation popup calls its field
    // _closeButton and therefore builds its title and close button itself.
    popup.CloseButton = &b.CloseButton("CloseButton", {60, 60}, {310, 175}, &label);
    label->SetText("X");
    return popup;
}

}  // namespace

// ---- Menu.

void FreeBattleMenuDialogScene::PopupSetup() {
    _create = Bind(CreateRoomButton, [this] { CreateRoomButtonOnClick(); });
    _join = Bind(JoinRoomButton, [this] { JoinRoomButtonOnClick(); });
    _close = Bind(CloseButton, [this] { CloseButtonOnClick(); });
}

// False means the room is not offered to the guild, so the popup opened here hides its guild text
// and sends IsGuildFree as false.
void FreeBattleMenuDialogScene::CreateRoomButtonOnClick() { FreeBattleSettingDialogScene::Popup(false); }
void FreeBattleMenuDialogScene::JoinRoomButtonOnClick() { FreeBattleInputNumberDialogScene::Popup(); }

// The copy constructor copies the references unchanged, and this step passes them through the map.
// A new widget field needs a line in both places, or a copied popup loses it or keeps pointing at
// the source's widget.
void FreeBattleMenuDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(CreateRoomButton);
    map.Remap(JoinRoomButton);
    map.Remap(CloseButton);
}

void FreeBattleMenuDialogScene::Register(eng::Engine& engine) {
    // The registered name is derived from TypeName, so changing that constant also changes the
    // name the popup is registered under.
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = Begin<FreeBattleMenuDialogScene>(e, "FreeBattleMenuDialog", b, "Dialog_ImitationFight");
        popup.CreateRoomButton = &LabelledButton(b, "CreateRoomButton", {280, 90}, {-160, -20}, MenuServices::GetText("RoomCreate_RoomCreate"));
        popup.JoinRoomButton = &LabelledButton(b, "JoinRoomButton", {280, 90}, {160, -20}, MenuServices::GetText("RoomCreate_RoomJoin"));
    });
}

// ---- Room creation.

void FreeBattleSettingDialogScene::PopupSetup(bool isGuild) {
    // Set in both directions, because the text is built without regard to the flag and its
    // visibility is decided only here.
    if (eng::GameObject* text = _guildText.Get()) text->SetActive(isGuild);
    // The guild flag is captured by value, so both battle buttons keep the choice this popup was
    // opened with; they differ only in the second argument.
    _single = Bind(_singleButton, [this, isGuild] { GotoBattle(isGuild, true); });
    _tag = Bind(_tagButton, [this, isGuild] { GotoBattle(isGuild, false); });
    _rule = Bind(_ruleButton, [] { FreeBattleRuleDialogScene::Popup(); });
    _close = Bind(_closeButton, [this] { ClosePopup(); });
}

void FreeBattleSettingDialogScene::GotoBattle(bool isGuild, bool isSingle) {
    // Checked before the request is built, so nothing is sent while battles are barred and the
    // popup stays as it is.
    if (Utilities::CheckBanBattleForMaintenance()) return;
    JS::BattleCreateRequest request;
    // The number counts all places in the room, not those of one side: 2 for one against one, 4
    // for two against two.
    request.BattleType = APIUtilities::ToBattleType(CoreType::Free, isSingle ? 2 : 4);
    request.IsGuildFree = isGuild;
    // A room that is not found has nothing to open.
    CreateRoom(std::move(request), [](const JS::BattleCreateResponse& response) { OpenRoom(true, response); }, [] {});
}

void FreeBattleSettingDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(_singleButton);
    map.Remap(_tagButton);
    map.Remap(_ruleButton);
    map.Remap(_closeButton);
    map.Remap(_guildText);
}

void FreeBattleSettingDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<FreeBattleSettingDialogScene>(e, "FreeBattleSettingDialog", b);
        b.Label("Title", {560, 60}, {0, 160}, b.Layout().TitleFontSize).SetText(MenuServices::GetText("RoomCreate_VsMatter"));
        eng::Text* label = nullptr;
        popup._closeButton = &b.CloseButton("CloseButton", {60, 60}, {310, 175}, &label);
        label->SetText("X");
        popup._singleButton = &LabelledButton(b, "SingleButton", {240, 90}, {-140, 20}, "1 vs 1");
        popup._tagButton = &LabelledButton(b, "TagButton", {240, 90}, {140, 20}, "2 vs 2");
        popup._ruleButton = &LabelledButton(b, "RuleButton", {240, 60}, {0, -110}, MenuServices::GetText("RoomCreate_SpecialRule"));
        eng::Text& guild = b.Label("GuildText", {560, 40}, {0, 100}, b.Layout().TextFontSize);
        guild.SetText(MenuServices::GetText("RoomCreate_GuildMessage"));
        // The object is stored rather than the text component, since PopupSetup switches the whole
        // object on or off.
        popup._guildText = &guild.GetGameObject();
    });
}

// ---- Number pad.

void FreeBattleInputNumberDialogScene::PopupSetup() {
    // Setup starts from an empty pad and shows it at once, so the display reads five dashes before
    // the first key.
    _pad.Clear();
    ShowNumber();
    for (std::int32_t digit = 0; digit < 10; ++digit) {
        // The array index is the digit itself, which Register must respect when it fills
        // NumberButtons. The digit is captured by value, so a handler keeps its own number after
        // the loop moves on.
        _digits[static_cast<std::size_t>(digit)] =
            Bind(NumberButtons[static_cast<std::size_t>(digit)], [this, digit] { NumberButtonOnClick(digit); });
    }
    _delete = Bind(DeleteButton, [this] { DeleteButtonOnClick(); });
    _joinRoom = Bind(JoinRoomButton, [this] { JoinRoomButtonOnClick(); });
    _close = Bind(CloseButton, [this] { CloseButtonOnClick(); });
}

// The pad does not report its changes, so code that edits it has to call this afterwards or the
// display goes stale.
void FreeBattleInputNumberDialogScene::ShowNumber() {
    if (eng::Text* text = InputNumberText.Get()) text->SetText(_pad.Text());
}

void FreeBattleInputNumberDialogScene::NumberButtonOnClick(std::int32_t digit) {
    _pad.Digit(digit);
    ShowNumber();
}

void FreeBattleInputNumberDialogScene::DeleteButtonOnClick() {
    _pad.Delete();
    ShowNumber();
}

void FreeBattleInputNumberDialogScene::JoinRoomButtonOnClick() {
    // The maintenance check comes before the length check, so while battles are barred an
    // incomplete number gives no red toast.
    if (Utilities::CheckBanBattleForMaintenance()) return;
    if (!_pad.IsComplete()) {
        Toast(MenuServices::GetText("RoomCreate_NoNumber"), eng::Color{1, 0, 0, 1});
        return;
    }
    JS::BattleCreateRequest request;
    // The number travels as text, which keeps leading zeros: 00123 is sent as five characters. The
    // battle type and guild flag are left at their defaults, unlike when creating a room.
    request.MatchmakeToken = _pad.Text();
    // Neither callback captures the popup, so a reply that arrives after it has closed does not
    // touch it. On success, false enters the room as a guest; if the room is not found, the typed
    // digits stay in the pad.
    CreateRoom(
        std::move(request), [](const JS::BattleCreateResponse& response) { OpenRoom(false, response); },
        // The pad stays open for another number.
        [] { ShowFreeBattleDialog("BattleMatchingRoomNotFound", [](ButtonCode) {}); });
}

void FreeBattleInputNumberDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(InputNumberText);
    for (auto& button : NumberButtons) map.Remap(button);
    map.Remap(DeleteButton);
    map.Remap(JoinRoomButton);
    map.Remap(CloseButton);
}

void FreeBattleInputNumberDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = Begin<FreeBattleInputNumberDialogScene>(e, "FreeBattleInputNumberDialog", b, "RoomCreate_RoomJoin");
        popup.InputNumberText = &b.Label("InputNumberText", {300, 60}, {0, 100}, b.Layout().TitleFontSize);
        // Digits 1..9 in three rows, then 0 between delete and join.
        for (std::int32_t digit = 0; digit < 10; ++digit) {
            // Places run left to right, three to a row. Digit 5 has place 4, column 1 and row 1,
            // which gives (0, -20). Digit 0 takes place 10, column 1 and row 3, which gives (0,
            // -140), level with delete and join.
            const int place = digit == 0 ? 10 : digit - 1;
            const eng::Vector2 at{static_cast<float>(-110 + 110 * (place % 3)), static_cast<float>(40 - 60 * (place / 3))};
            popup.NumberButtons[static_cast<std::size_t>(digit)] =
                &LabelledButton(b, "Number" + std::to_string(digit), {100, 50}, at, std::to_string(digit));
        }
        popup.DeleteButton = &LabelledButton(b, "DeleteButton", {100, 50}, {-110, -140}, "<");
        popup.JoinRoomButton = &LabelledButton(b, "JoinRoomButton", {100, 50}, {110, -140}, MenuServices::GetText("RoomCreate_RoomJoin"));
    });
}

// ---- Room number and rules.

void FreeBattleNumberDialogScene::PopupSetup(std::string roomNumber) {
    if (eng::Text* text = NumberText.Get()) text->SetText(roomNumber);
    _close = Bind(CloseButton, [this] { CloseButtonOnClick(); });
}

void FreeBattleNumberDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(NumberText);
    map.Remap(CloseButton);
}

void FreeBattleNumberDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = Begin<FreeBattleNumberDialogScene>(e, "FreeBattleNumberDialog", b, "Dialog_RoomNumber");
        // Built without text; PopupSetup writes the room number it receives.
        popup.NumberText = &b.Label("NumberText", {400, 100}, {0, 0}, 64);
    });
}

void FreeBattleRuleDialogScene::PopupSetup() {
    // Read anew at each setup, so the levels shown are those the loader returns when the popup
    // opens.
    const UnitModels::GameDesignFrontEndConstants c = BattleLoader::DesignConstants();
    if (eng::Text* text = RuleText.Get()) {
        // The values are passed by position, player level first and then the unit levels from
        // normal to ultra rare, so their order has to match the placeholders in the localized
        // text.
        text->SetText(MenuServices::Format(
            "SpecialRules_Description",
            {std::to_string(c.FreeBattlePlayerLevel), std::to_string(c.FreeBattleNormalUnitLevel),
             std::to_string(c.FreeBattleRareUnitLevel), std::to_string(c.FreeBattleSuperRareUnitLevel),
             std::to_string(c.FreeBattleUltraRareUnitLevel)}));
    }
    _close = Bind(CloseButton, [this] { CloseButtonOnClick(); });
}

void FreeBattleRuleDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(RuleText);
    map.Remap(CloseButton);
}

void FreeBattleRuleDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = Begin<FreeBattleRuleDialogScene>(e, "FreeBattleRuleDialog", b, "Dialog_SpecialRules");
        popup.RuleText = &b.Label("RuleText", {620, 220}, {0, -10}, b.Layout().TextFontSize);
    });
}

// The popups open one another: the menu leads to room creation and the number pad, and room
// creation leads to the rules. Leaving one out here would leave the button that opens it without
// registered content.
void RegisterFreeBattlePopups(eng::Engine& engine) {
    FreeBattleMenuDialogScene::Register(engine);
    FreeBattleSettingDialogScene::Register(engine);
    FreeBattleInputNumberDialogScene::Register(engine);
    FreeBattleNumberDialogScene::Register(engine);
    FreeBattleRuleDialogScene::Register(engine);
}

}  // namespace Modules::Matching
