/*
 * Drives the menu bar: its show and hide animations, the selected button, the scene changes its
 * buttons start and the badges on them. Selection, visibility and the last button animation are
 * static, so Show and Hide work on them even without a footer, and Start applies the visibility it
 * finds. A button press selects at once through BeginOpen and raises a flag that keeps
 * OnSceneLoaded from selecting again. Badges are fed by SetBadge, by saved preferences and player
 * data, and by a timed guild request check in Update.
 */
#include "frame/menu/Footer.h"

#include "frame/SceneController.h"
#include "frame/menu/MenuCommon.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/Engine.h"
#include "prefs/PlayerPrefs.h"

#include <algorithm>

namespace Modules {

using namespace Menu;

namespace {

constexpr int DeactiveAllID = Footer::_ButtonIDs[5];

// 99 still shows as "99", while 100 becomes "99+".
std::string BadgeCount(std::int32_t value) { return value > 99 ? std::string("99+") : std::to_string(value); }

// Switches a badge only when its state changes.
void Switch(const eng::ObjectRef<eng::GameObject>& badge, bool active) {
    if (eng::GameObject* o = badge.Get(); o != nullptr && o->ActiveSelf() != active) {
        o->SetActive(active);
    }
}

// Passes badge changes from the player data side to the current footer. Both calls do nothing
// while no footer exists, so the host itself needs no state.
class FooterBadgeHost final : public PlayerDataHost {
public:
    void SetBadge(BadgeTarget target, bool active, std::int32_t value) override {
        Footer::SetBadge(target, active, value);
    }
    void UpdateShopBadge() override {
        if (Footer* footer = Footer::Instance()) {
            footer->UpdateShopBadge();
        }
    }
};

}  // namespace

PlayerDataHost& Footer::BadgeHost() {
    static FooterBadgeHost host;
    return host;
}

void Footer::ResetStatics() {
    SelectedSceneName.clear();
    _Visible = false;
    _lastAnimationID.reset();
}

Common::DateTime Footer::Now() const { return Common::DateTime::FromTicks(GetEngine().LocalTicks()); }

void Footer::Start() {
    _lastAnimationID.reset();
    _IsFooterButtonClick = false;
    // Show or Hide may have run before this footer existed, so the first animation follows the
    // static flag.
    if (_Visible) {
        PlayAnimation(_ShowID);
    } else {
        PlayToEnd(Animator, _HideID);
    }
    _sceneLoaded.connection = GetEngine().SceneLoaded().Connect(
        [this](eng::Scene& scene, eng::LoadSceneMode) { OnSceneLoaded(scene.Name()); });
    NextCheckBadgeUpdate = Now() + Common::TimeSpan::FromSeconds(CheckBadgeInterval);
}

void Footer::Update() {
    const Common::DateTime now = Now();
    if (NextCheckBadgeUpdate < now) {
        CheckGuildRequestBadge();
        // Counted from now rather than from the missed deadline, so a long stall is followed by
        // one check, not a burst of them.
        NextCheckBadgeUpdate = now + Common::TimeSpan::FromSeconds(CheckBadgeInterval);
    }
}

// The handler captures this, so it must be disconnected before the footer is gone.
void Footer::UserOnDestroy() { _sceneLoaded.connection.Disconnect(); }

void Footer::RemapReferences(const Platform::Engine::ReferenceMap& map) {
    map.Remap(Animator);
    map.Remap(MenuAnimator);
    map.Remap(ShopBadge);
    map.Remap(DeckBadge);
    map.Remap(DeckBadgeText);
    map.Remap(DeckNewBadge);
    map.Remap(GuildChatBadge);
    map.Remap(GuildChatBadgeText);
    map.Remap(GuildRequestBadge);
    map.Remap(GuildBattleBadge);
}

void Footer::OnSceneLoaded(const std::string& sceneName) {
    // After a footer press BeginOpen has already selected the button, and selecting it again would
    // play its animation twice. The flag covers one load only.
    if (!_IsFooterButtonClick) {
        SetButtons(&sceneName);
    }
    _IsFooterButtonClick = false;
    CheckGuildRequestBadge();
}

void Footer::SetButtons(const std::string* sceneName) {
    if (sceneName == nullptr) {
        return;
    }
    const auto it = std::find(ButtonSceneNames.begin(), ButtonSceneNames.end(), *sceneName);
    // A scene without a button of its own leaves the previous selection standing.
    if (it == ButtonSceneNames.end()) {
        return;
    }
    SelectedSceneName = *sceneName;
    // The name's position picks the animation, so both arrays must keep the same order, which is
    // also that of FooterElements as BeginOpen indexes by it.
    PlayMenuAnimation(_ButtonIDs[static_cast<std::size_t>(it - ButtonSceneNames.begin())]);
    UpdateShopBadge();
    UpdateDeckBadge();
    UpdateGuildBadge();
}

void Footer::PlayMenuAnimation(int state) {
    // The all-off state is played but not remembered, so Show can bring back the last button's
    // animation after a Hide.
    if (state != DeactiveAllID) {
        _lastAnimationID = state;
    }
    PlayNow(MenuAnimator, state, 0);
}

void Footer::PlayAnimation(int state) {
    if (eng::Animator* a = Animator.Get()) {
        a->Play(state);
        a->Advance(0);
    }
}

bool Footer::BeginOpen(FooterElements button) {
    const std::string name(ButtonSceneNames[static_cast<std::size_t>(button)]);
    SetButtons(&name);
    const SceneController* controller = SceneController::Instance();
    // Pressing the button of the open scene refreshes selection and badges but starts nothing. The
    // click flag must stay down here, since no load follows to clear it and the next unrelated one
    // would skip its selection.
    if (controller != nullptr && controller->CurrentScene() && controller->CurrentScene()->Name == name) {
        return false;
    }
    MenuServices::Se(_se_button);
    _IsFooterButtonClick = true;
    return true;
}

void Footer::OnOpenHomeScene() {
    if (BeginOpen(FooterElements::Home)) {
        MenuServices::Home();
    }
}

void Footer::OnOpenDeckScene() {
    if (BeginOpen(FooterElements::Deck)) {
        MenuServices::Deck();
    }
}

void Footer::OnOpenShopScene() {
    if (BeginOpen(FooterElements::Shop)) {
        MenuServices::Shop(ShopElements::Card);
        SetBadge(BadgeTarget::Shop, false, 0);
    }
}

void Footer::OnOpenGuildScene() {
    if (BeginOpen(FooterElements::Guild)) {
        // The chat badge is hidden while the guild is selected anyway; clearing the count keeps it
        // from coming back when another scene is chosen.
        GuildMessageNum = 0;
        UpdateGuildBadge();
        MenuServices::Guild();
    }
}

void Footer::OnOpenBattleRecordScene() {
    if (BeginOpen(FooterElements::BattleRecord)) {
        MenuServices::BattleRecord(RecordType::Single);
    }
}

void Footer::Show() {
    if (_Visible) {
        return;
    }
    _Visible = true;
    if (Footer* footer = Instance()) {
        footer->PlayAnimation(_ShowID);
        // Empty until a button has been selected since Start; then there is nothing to restore.
        if (_lastAnimationID) {
            footer->PlayMenuAnimation(*_lastAnimationID);
        }
        footer->UpdateShopBadge();
        footer->UpdateDeckBadge();
        footer->UpdateGuildBadge();
    }
}

void Footer::Hide() {
    if (!_Visible) {
        return;
    }
    _Visible = false;
    if (Footer* footer = Instance()) {
        footer->PlayMenuAnimation(DeactiveAllID);
        footer->PlayAnimation(_HideID);
    }
}

void Footer::SetBadge(BadgeTarget target, bool active, std::int32_t value) {
    Footer* footer = Instance();
    if (footer == nullptr) {
        return;
    }
    switch (target) {
        case BadgeTarget::Shop:
            if (SelectedSceneName != SceneController::ShopSceneName) {
                footer->SetShopBadge(active);
            }
            break;
        case BadgeTarget::Deck: {
            const std::string text = BadgeCount(value);
            footer->SetDeckBadge(active, &text);
            break;
        }
        case BadgeTarget::DeckNew:
            footer->SetDeckNewBadge(active);
            break;
        case BadgeTarget::Home:
        case BadgeTarget::BattleRecord:
            break;
        case BadgeTarget::GuildChat:
            // Message counts add up over calls: 2 and then 3 show as 5. With the guild selected
            // the total drops to 0 instead. The active argument plays no part for this target.
            if (SelectedSceneName != SceneController::GuildSceneName) {
                footer->GuildMessageNum += value;
            } else {
                footer->GuildMessageNum = 0;
            }
            footer->UpdateGuildBadge();
            break;
        case BadgeTarget::GuildRequest:
            footer->IsExistsGuildRequest = active;
            footer->UpdateGuildBadge();
            break;
        case BadgeTarget::GuildBattle:
            footer->IsExistsGuildBattle = active;
            footer->UpdateGuildBadge();
            break;
    }
}

void Footer::SetShopBadge(bool active) {
    SetActive(ShopBadge, active && SelectedSceneName != SceneController::ShopSceneName);
}

// A null text keeps the label as it is.
void Footer::SetDeckBadge(bool active, const std::string* text) {
    SetActive(DeckBadge, active);
    if (text != nullptr) {
        SetText(DeckBadgeText, *text);
    }
}

void Footer::SetDeckNewBadge(bool active) {
    SetActive(DeckNewBadge, active);
    // The new-card badge replaces the count badge. Switching it off does not bring the count back;
    // UpdateDeckBadge works that out again.
    if (active) {
        SetActive(DeckBadge, false);
    }
}

void Footer::UpdateBadge() {
    UpdateShopBadge();
    UpdateDeckBadge();
    UpdateGuildBadge();
}

void Footer::UpdateShopBadge() {
    // Equal dates leave the badge untouched. While the shop is selected, SetShopBadge turns this
    // true into a hide.
    if (PlayerPrefs::LocalDateString() != PlayerPrefs::CardShopLastDate()) {
        SetShopBadge(true);
    }
}

// New cards come before the upgrade count. Otherwise each card is weighed against the full gold on
// its own, nothing being set aside between cards: with 500 gold, two ready cards costing 400 each
// count as 2.
void Footer::UpdateDeckBadge() {
    const std::string empty;
    if (!PlayerPrefs::NewCardIdList().empty()) {
        SetDeckNewBadge(true);
        SetDeckBadge(false, &empty);
        return;
    }
    SetDeckNewBadge(false);
    std::int32_t count = 0;
    PlayerData* store = Store();
    const MasterData* master = MasterData::Instance();
    const auto* levels = master != nullptr ? master->CardLevelInfoList().get() : nullptr;
    if (store != nullptr && levels != nullptr) {
        const std::int32_t gold = store->Gold();
        for (const auto& card : store->Cards()) {
            const CardInfo* info = store->GetCardByCardId(card.CardId);
            // A requirement below 1 would be met by any number of copies, so such a card is left
            // out rather than counted as ready.
            if (info == nullptr || info->NumberToNextLevel < 1 || info->Count() < info->NumberToNextLevel) {
                continue;
            }
            const auto* next = levels->Get(static_cast<std::int64_t>(info->Def->Level) + 1,
                                           static_cast<std::int64_t>(info->Def->RarityId));
            // No row for the next level at this rarity means there is no price to compare, so the
            // card is not counted.
            if (next != nullptr && gold >= next->Rarity.GoldQuantity) {
                ++count;
            }
        }
    }
    if (count >= 1) {
        // Plain digits here: only counts reported through SetBadge are capped.
        const std::string text = std::to_string(count);
        SetDeckBadge(true, &text);
    } else {
        SetDeckBadge(false, &empty);
    }
}

bool Footer::CheckBelongToGuild() {
    const PlayerData* store = Store();
    return store != nullptr && store->Player.GuildId.has_value();
}

// At most one of the three badges is lit, in the order battle, request, chat, and none outside a
// guild. With a battle, a request and 3 messages only the battle shows; once its flag clears, the
// request takes its place.
void Footer::UpdateGuildBadge() {
    const bool belong = CheckBelongToGuild();
    const bool battle = belong && IsExistsGuildBattle;
    const bool request = !battle && belong && IsExistsGuildRequest;
    const bool chat = !battle && !request && belong && GuildMessageNum >= 1 &&
                      SelectedSceneName != SceneController::GuildSceneName;
    Switch(GuildBattleBadge, battle);
    Switch(GuildRequestBadge, request);
    Switch(GuildChatBadge, chat);
    if (chat) {
        SetText(GuildChatBadgeText, BadgeCount(GuildMessageNum));
    }
}

void Footer::CheckGuildRequestBadge() {
    // Worked out afresh on each check, so the result replaces a value set earlier through
    // SetBadge. It stays false without a guild or without the donation constants.
    IsExistsGuildRequest = false;
    const bool belong = CheckBelongToGuild();
    if (belong) {
        // Membership was only found through an existing store, so it is used here without a null
        // test.
        const std::string& last = Store()->Player.LastGuildCardRequestDatetime;
        // No request made so far means there is no wait to sit out.
        if (last.empty()) {
            IsExistsGuildRequest = true;
        } else if (const auto requested = Common::DateTime::TryParse(last)) {
            const MasterData* master = MasterData::Instance();
            const auto* constants = master != nullptr ? master->DonationConstList().get() : nullptr;
            if (constants != nullptr) {
                const auto wait = Common::TimeSpan::FromSeconds(constants->GetData().WaitTime);
                // With a WaitTime of 3600, a request made at 10:00 lights the badge just after
                // 11:00; at exactly 11:00 it is still dark.
                IsExistsGuildRequest = *requested + wait < PlayerPrefs::UtcDateTime();
            }
        }
        // A time that cannot be read shows no request badge rather than failing every check.
    }
    // A battle keeps its priority over the request here as well, though the flag itself stays set
    // for the next UpdateGuildBadge.
    Switch(GuildRequestBadge, IsExistsGuildRequest && !IsExistsGuildBattle && belong);
}

}  // namespace Modules
