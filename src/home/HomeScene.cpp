/*
 * Fills the home screen from the stored player data and keeps it current. SceneSetup binds the
 * buttons, starts the purchaser and the guild connection, schedules the reward animations,
 * subscribes to data and time changes and runs the refreshers once. After that, events call the
 * refreshers again, until SceneTerminate drops the subscriptions and timers. The battle-point
 * gauge is drawn from CachedBattlePoint rather than from the stored points, so after a battle it
 * can start below them and climb as the flying icons land.
 */
#include "home/HomeScene.h"

#include "actions/PlayerUtilities.h"
#include "chest/ChestDialogs.h"
#include "foundation/Log.h"
#include "frame/CommonDialog.h"
#include "frame/menu/HeaderRight.h"
#include "frame/menu/MenuServices.h"
#include "guild/GuildManager.h"
#include "guild/GuildSetting.h"
#include "home/HomeServices.h"
#include "masterdata/MasterData.h"
#include "menu/MenuDialogScene.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "progress/ProgressDialogs.h"
#include "services/Purchaser.h"
#include "services/TimeManager.h"
#include "tutorial/TutorialManager.h"

#include <algorithm>

namespace Modules::Home {

namespace JS = Zorvane::JsonSchema;
using Tutorial::TutorialManager;

namespace {

// Null until the manager exists and holds data, so callers check the result. It is looked up anew
// in each handler rather than kept across events.
PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

// A player without a league counts as league 1, so the comparison with the last displayed league
// has a number to work on.
std::int32_t CurrentLeague(const PlayerData& store) { return store.Player.League.value_or(1); }

// The matching screen belongs to an area beside this one, which this screen opens by name only.
constexpr std::string_view MatchingSceneTypeName = "MatchingScene";

void OpenMatching() {
    if (SceneController* controller = SceneController::Instance()) controller->ChangeScene(MatchingSceneTypeName, {});
}

}  // namespace

// Copies only the references to views and buttons. Subscriptions, timers, the built emblem and the
// cached points belong to one running screen and are left out. The copied references still name
// the source's objects until RemapReferences runs, so a new view field has to be added in both
// places.
HomeScene::HomeScene(const HomeScene& o)
    : Cloneable(o), UserNameText(o.UserNameText), LeaguePointText(o.LeaguePointText), GuildIconImage(o.GuildIconImage),
      GuildNameText(o.GuildNameText), PresentBadgeObj(o.PresentBadgeObj), EmblemParentTransform(o.EmblemParentTransform),
      ChestSlotObjects(o.ChestSlotObjects), MissionBadgeText(o.MissionBadgeText), MissionDescription(o.MissionDescription),
      _DebugButton(o._DebugButton), SceneCanvasCamera(o.SceneCanvasCamera), Book1_Open(o.Book1_Open),
      BonusChestReadyObject(o.BonusChestReadyObject), BonusChestOpenObject(o.BonusChestOpenObject),
      BonusChestOpenDoubleObject(o.BonusChestOpenDoubleObject), BonusChestCountingText(o.BonusChestCountingText),
      BattlePointChestWaitObject(o.BattlePointChestWaitObject), BattlePointChestReadyObject(o.BattlePointChestReadyObject),
      BattlePointChestOpenObject(o.BattlePointChestOpenObject), BattlePointChestCountingText(o.BattlePointChestCountingText),
      BattlePointChestSlider(o.BattlePointChestSlider), BattlePointChestSliderText(o.BattlePointChestSliderText),
      BattlePointCurentUpParent(o.BattlePointCurentUpParent), BattlePointCountUpObject(o.BattlePointCountUpObject),
      _leftContentsAnimator(o._leftContentsAnimator), BattleButton(o.BattleButton), MenuButton(o.MenuButton),
      PlayerDetailButton(o.PlayerDetailButton), LeagueDetailButton(o.LeagueDetailButton), MissionButton(o.MissionButton),
      OpenBonusChestButton(o.OpenBonusChestButton), ReadyBonusChestButton(o.ReadyBonusChestButton),
      OpenBattlePointChestButton(o.OpenBattlePointChestButton), WaitBattlePointChestButton(o.WaitBattlePointChestButton),
      ReadyBattlePointChestButton(o.ReadyBattlePointChestButton) {}

// Swaps each copied reference for its counterpart in the map. A field left out here would keep the
// clone driving the views of the object it was copied from.
void HomeScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(UserNameText);
    map.Remap(LeaguePointText);
    map.Remap(GuildIconImage);
    map.Remap(GuildNameText);
    map.Remap(PresentBadgeObj);
    map.Remap(EmblemParentTransform);
    for (auto& slot : ChestSlotObjects) map.Remap(slot);
    map.Remap(MissionBadgeText);
    map.Remap(MissionDescription);
    map.Remap(_DebugButton);
    map.Remap(SceneCanvasCamera);
    map.Remap(Book1_Open);
    map.Remap(BonusChestReadyObject);
    map.Remap(BonusChestOpenObject);
    map.Remap(BonusChestOpenDoubleObject);
    map.Remap(BonusChestCountingText);
    map.Remap(BattlePointChestWaitObject);
    map.Remap(BattlePointChestReadyObject);
    map.Remap(BattlePointChestOpenObject);
    map.Remap(BattlePointChestCountingText);
    map.Remap(BattlePointChestSlider);
    map.Remap(BattlePointChestSliderText);
    map.Remap(BattlePointCurentUpParent);
    map.Remap(BattlePointCountUpObject);
    map.Remap(_leftContentsAnimator);
    for (auto* b : {&BattleButton, &MenuButton, &PlayerDetailButton, &LeagueDetailButton, &MissionButton, &OpenBonusChestButton,
                    &ReadyBonusChestButton, &OpenBattlePointChestButton, &WaitBattlePointChestButton,
                    &ReadyBattlePointChestButton}) {
        map.Remap(*b);
    }
}

// Static, so callers need no home object of their own; the answer is null while no home screen
// exists.
eng::Camera* HomeScene::GetHomeSceneCamera() {
    HomeScene* home = Instance();
    return home != nullptr ? home->SceneCanvasCamera.Get() : nullptr;
}

eng::RectTransform* HomeScene::GetBook1OpenRect() {
    HomeScene* home = Instance();
    return home != nullptr ? home->Book1_Open.Get() : nullptr;
}

// ---- set-up ----

void HomeScene::SetupPurchaser() {
    Purchaser* purchaser = HomeServices::PurchaserOrNull();
    // Home is set up again on later visits, so a purchaser that is ready or still starting is left
    // alone with its product list intact.
    if (purchaser == nullptr || purchaser->IsInitialized() || purchaser->Isinitializing()) return;
    // An earlier start may have filled the list without succeeding; clearing it keeps a retry from
    // listing the products twice.
    purchaser->ConsumableProducts.clear();
    if (MasterData* master = MasterData::Instance()) {
        auto add = [&](const auto& row) {
            // The iOS code fills the first two fields and the Android code the third; a missing
            // code becomes an empty string.
            const std::string ios = row.IosItemCode.value_or(std::string());
            purchaser->ConsumableProducts.push_back({ios, ios, row.AndroidItemCode.value_or(std::string())});
        };
        if (master->ShopGemsList()) {
            for (const auto& row : master->ShopGemsList()->List) add(row);
        }
        if (master->ShopPacksList()) {
            for (const auto& row : master->ShopPacksList()->List) add(row);
        }
    }
    // Comes after the list is filled from both shop tables. Without master data it still runs,
    // with no products listed.
    purchaser->Initialize();
}

void HomeScene::SetupGuild() {
    PlayerData* store = Store();
    if (store == nullptr) return;
    const auto& chat = store->ChatEngine;
    // Without a chat address and a guild number of at least 1 there is nothing to connect to, and
    // the card requests kept in the preferences are emptied.
    if (!chat || chat->Url.empty() || chat->GuildId < 1) {
        PlayerPrefs::SetGuildCardRequests({});
        return;
    }
    Guild::GuildManager* guild = HomeServices::GuildManagerOrNull();
    // A connection that is open or being made is kept, so coming back to home does not connect a
    // second time.
    if (guild != nullptr && !guild->IsConnecting() && !guild->IsActive()) guild->Connect(chat->GuildId, chat->Url, false);
}

void HomeScene::SceneSetup(std::optional<BattleView::BattleReward> reward) {
    _givenReward = reward;
    if (_DebugButton) _DebugButton->SetActive(false);
    BindButtons();
    SetupPurchaser();
    SetupGuild();

    PlayerData* store = Store();
    // Without player data this falls back to league 1, the same value an unset league gives.
    const std::int32_t currentLeague = store != nullptr ? CurrentLeague(*store) : 1;
    // Nothing stored reads as the player's league, so a first visit shows no league-up.
    const std::int32_t displayedLeague = PlayerPrefs::GetInt(PlayerPrefs::PrefsKeyLeagueDetailsDisplayedLeague, currentLeague);
    // The gauge starts from the stored points; -1 marks them as unknown, and
    // UpdateBattlePointChest replaces it once it can.
    CachedBattlePoint = store != nullptr ? store->Player.BattlePoint : -1;

    // A pending league-up takes precedence: the slot animation, gold count-up, flying points and
    // review prompt are all skipped, and the league dialog opens further down instead.
    if (reward && displayedLeague >= currentLeague) {
        // Must be set before UpdateChestSlot runs below, which hands it to the matching slot view
        // and then resets it.
        RewardAnimeSlotNo = reward->ChestSlotNo.value_or(RewardChestNothing);
        const std::int32_t gold = reward->Gold + reward->BonusGold;
        if (gold > 0) {
            HeaderRight::GoldStartPosition = {};
            eng::ObjectRef<HomeScene> self = this;
            // The gold total is read when the timer fires, not now, so the count-up ends on the
            // amount stored at that moment. The self check drops the callback if home has gone
            // meanwhile.
            _timers.push_back(eng::Engine::Current()->After(GoldCountUpDelay, this, [self, gold] {
                PlayerData* s = Store();
                if (self && s != nullptr) HomeServices::HeaderGoldCountUp(s->Gold(), gold);
            }));
        }
        // A gauge that is already full has nothing to climb to, so the icons fly only while the
        // stored points are below the limit.
        if (store != nullptr && store->Player.BattlePoint < BattlePointLimit) {
            const std::int32_t actual = store->Player.BattlePoint;
            // The stored points already include the reward. With 1250 stored and 50 won, the gauge
            // is drawn at 1200 first, and the icons bring it back to 1250.
            CachedBattlePoint = actual - reward->BattlePoint;
            UpdateBattlePointChest();
            // The wait depends on whether a gold count-up was scheduled, so that the two
            // animations are timed against each other.
            SetupCountUpAnimationDelay(static_cast<float>(gold > 0 ? BattlePointDelayAfterGold : BattlePointDelayWithoutGold), actual,
                                       reward->BattlePoint);
        }
        SetupStoreReviewIfNeeded(*reward);
    }

    // When a countdown runs out, the chest is worked out again from the clock, which switches it
    // to its next state without waiting for a time event.
    if (BonusChestCountingText) _subscriptions.push_back(BonusChestCountingText->OnCountLimit().Connect([this] { UpdateBonusChest(); }));
    if (BattlePointChestCountingText) {
        _subscriptions.push_back(BattlePointChestCountingText->OnCountLimit().Connect([this] { UpdateBattlePointChest(); }));
    }
    if (store != nullptr) {
        // These handlers capture a bare this, so the connections are held in _subscriptions and
        // dropped in SceneTerminate.
        _subscriptions.push_back(store->OnPlayerStatusChanged.Connect([this] { UpdatePlayerInfo(); }));
        _subscriptions.push_back(store->OnMissionListChanged.Connect([this] { ShowMisstionBadge(); }));
        _subscriptions.push_back(store->OnChestSlotStatusChanged.Connect([this] { UpdateChestSlot(); }));
    }
    if (TimeManager* time = HomeServices::TimeManagerOrNull()) _subscriptions.push_back(time->OnTimeChanged.Connect([this] { UpdateTimer(); }));

    UpdatePlayerInfo();
    Guild::GuildManager* guild = HomeServices::GuildManagerOrNull();
    // The guild manager may be absent or hold no guild yet; UpdateGuildInfo then falls back to the
    // guild in the player data.
    UpdateGuildInfo(guild != nullptr ? guild->Guild() : nullptr);
    UpdateBattlePointChest();
    UpdateBonusChest();
    UpdateChestSlot();
    UpdateMenuBadge();
    ShowMisstionBadge();
    _subscriptions.push_back(OnSceneShow.Connect([this] { OnSceneShowEvent(); }));

    // The new league is stored along with the popup, so it shows once per rise. A drop leaves the
    // stored value alone: displayed 5 and current 4 shows nothing, and neither does climbing back
    // to 5.
    if (displayedLeague < currentLeague) {
        PlayerPrefs::SetLeagueDetailsDisplayedLeague(currentLeague);
        Progress::LeagueDetailsDialogScene::Popup(true);
    }
    if (PlayerPrefs::FirstTimeMissionList() == 0 && MissionDescription) MissionDescription->SetActive(true);

    const std::string stored = PlayerPrefs::TopLeagueResultLastReceivedVersion();
    const std::string current = store != nullptr ? store->DataHash().RankingReward.value_or(std::string()) : std::string();
    // With no version stored, the current one is only noted as the starting point and no result is
    // shown.
    if (stored.empty()) {
        // The version is stored only when a result is shown. A changed hash without a ranking or
        // with no gems or gold leaves the old version, so the next set-up checks again.
        PlayerPrefs::SetTopLeagueResultLastReceivedVersion(current);
    } else if (stored != current && store != nullptr && store->RankingReward && store->RankingReward->Ranking &&
               (store->RankingReward->RewardGem > 0 || store->RankingReward->RewardGold > 0)) {
        PlayerPrefs::SetTopLeagueResultLastReceivedVersion(current);
        Progress::TopLeagueResultDialogScene::Popup(*store->RankingReward);
    }
}

void HomeScene::SceneTerminate() {
    // The connections go first, because their handlers use this directly and must not run once the
    // screen is being taken down.
    _subscriptions.clear();
    _buttons.clear();
    // Disposes the delayed gold and battle-point starts that may still be pending, rather than
    // leaving them to fire after home has closed.
    for (auto& timer : _timers) timer.Dispose();
    _timers.clear();
}

void HomeScene::BindButtons() {
    // Dropping the old connections first keeps a repeated set-up from running a handler twice per
    // click.
    _buttons.clear();
    auto bind = [this](eng::ObjectRef<eng::Button>& button, void (HomeScene::*handler)()) {
        // A button missing from the layout is skipped, and its handler simply stays unconnected.
        if (button) _buttons.push_back(button->OnClick().Connect([this, handler] { (this->*handler)(); }));
    };
    bind(BattleButton, &HomeScene::OnBattleStart);
    bind(MenuButton, &HomeScene::MenuButtonOnClick);
    bind(PlayerDetailButton, &HomeScene::PlayerDetailButtonOnClick);
    bind(LeagueDetailButton, &HomeScene::LeagueDetailButtonOnClick);
    bind(MissionButton, &HomeScene::MissionButtonOnClick);
    bind(OpenBonusChestButton, &HomeScene::OpenBonusChestButtonOnClick);
    bind(ReadyBonusChestButton, &HomeScene::ReadyBonusChestButtonOnClick);
    bind(OpenBattlePointChestButton, &HomeScene::OpenBattlePointChestButtonOnClick);
    bind(WaitBattlePointChestButton, &HomeScene::WaitBattlePointChestButtonOnClick);
    bind(ReadyBattlePointChestButton, &HomeScene::ReadyBattlePointChestButtonOnClick);
}

// ---- refreshers ----

void HomeScene::UpdatePlayerInfo() {
    PlayerData* store = Store();
    if (store == nullptr) return;
    const JS::Player& player = store->Player;
    if (UserNameText) UserNameText->SetText(player.Name);
    if (LeaguePointText) LeaguePointText->SetText(std::to_string(player.RatingPoint));
    // Unset, zero and negative leagues are all drawn as league 1.
    const std::int32_t league = player.League && *player.League >= 1 ? *player.League : 1;
    // The emblem is rebuilt only when the league changes or none is there; a plain rating change
    // just updates the existing one below.
    if (league != _CurrentLeague || !_Emblem) {
        if (_Emblem) eng::Engine::Current()->Destroy(_Emblem->GetGameObject());
        // Cleared before loading, so that if the asset or its parent is missing no destroyed
        // emblem is used below and the next refresh tries again.
        _Emblem = nullptr;
        _CurrentLeague = league;
        if (auto asset = Common::EmblemAssetLoader::LoadEmblem(league); asset && asset->Template && EmblemParentTransform) {
            eng::GameObject& copy = eng::Engine::Current()->Instantiate(*asset->Template, &EmblemParentTransform->GetTransform());
            // The fresh copy is given its layer before the emblem is filled in.
            SetupLayer(copy);
            _Emblem = copy.GetComponent<Common::Emblem>();
        }
    }
    if (_Emblem) _Emblem->SetUI(player.RatingPoint, true);
}

void HomeScene::UpdateGuildInfo(const JS::GlobalGuild* guild) {
    PlayerData* store = Store();
    // Without a guild from the caller, the one in the player data is used, but only if the player
    // has a guild number. Otherwise the name shows the unassigned text.
    if (guild == nullptr && store != nullptr && store->Player.GuildId) guild = &store->Guild;
    if (GuildNameText) GuildNameText->SetText(guild != nullptr ? guild->Name : MenuServices::GetText("Player_GuildUnassigned"));
    // With no guild, or an icon number below 1, the sprite already on the image stays.
    if (guild != nullptr && guild->Icon > 0 && GuildIconImage) GuildIconImage->SetSprite(Guild::GuildSetting::GetIconSprite(guild->Icon));
}

void HomeScene::UpdateChestSlot() {
    PlayerData* store = Store();
    if (store == nullptr) return;
    // Until the second tutorial battle is finished only slot 1 shows its content; the others are
    // drawn without a slot.
    const bool onlyFirst = !TutorialManager::IsTutorialFinished() &&
                           TutorialManager::CurrentStatus() < TutorialManager::Value(TutorialManager::Status::SecondBattleFinished);
    // The list may change under a view's refresh (a slot event): walk a copy.
    const std::vector<JS::ChestSlot> slots = store->ChestSlots;
    for (const JS::ChestSlot& slot : slots) {
        // Slot numbers start at 1 and the views at index 0, so slot 3 uses index 2. The check
        // keeps a number outside that range from indexing past the array.
        if (slot.SlotNo < 1 || slot.SlotNo > static_cast<std::int32_t>(ChestSlotObjects.size())) {
            Common::Log::Warning("chest slot " + std::to_string(slot.SlotNo) + " from the server has no view; skipped");
            continue;
        }
        ChestSlotObject* view = ChestSlotObjects[static_cast<std::size_t>(slot.SlotNo - 1)].Get();
        if (view == nullptr) continue;
        if (onlyFirst && slot.SlotNo > 1) {
            view->SetUI(nullptr, false);
        } else {
            // The second argument is true only for the slot the battle just filled, which asks its
            // view for the reward animation.
            view->SetUI(&slot, slot.SlotNo == RewardAnimeSlotNo);
        }
    }
    // Reset after one pass, because this refresher also runs on time changes and would otherwise
    // replay the animation.
    RewardAnimeSlotNo = RewardChestNothing;
}

void HomeScene::UpdateMenuBadge() {
    if (!PresentBadgeObj) return;
    // The lambda returns at the first reason to show the badge, so the later checks run only if
    // the earlier ones found nothing.
    PresentBadgeObj->SetActive([] {
        PlayerData* store = Store();
        const Common::DateTime now = PlayerPrefs::UtcDateTime();
        if (store != nullptr) {
            for (const auto& present : store->Present) {
                if (present.Status != 1) continue;
                const auto end = Common::DateTime::TryParse(present.EndDatetime);
                // A present counts only with more than a day left: one ending in 30 hours lights
                // the badge, one ending in 20 hours does not. An unreadable end date does not
                // count.
                if (end && end->AddDays(-1) > now) return true;
            }
        }
        MasterData* master = MasterData::Instance();
        if (master != nullptr && master->RankingScheduleList()) {
            // A running ranking schedule counts as news until its number matches the one kept in
            // the preferences.
            if (const auto* schedule = master->RankingScheduleList()->GetCurrentData(now);
                schedule != nullptr && schedule->RankingScheduleId != PlayerPrefs::RankingScheduleId()) {
                return true;
            }
        }
        if (store != nullptr) {
            for (const auto& info : store->Information) {
                if (info.Type == 1) return true;
            }
        }
        if (master != nullptr && master->InformationList()) {
            const std::string text = PlayerPrefs::InformationLastCheckDateTime();
            // If the last check time is missing or unreadable, notices started within the past
            // year count as new.
            const Common::DateTime lastCheck = Common::DateTime::TryParse(text).value_or(now.AddYears(-1));
            for (const auto& item : master->InformationList()->List) {
                if (item.StartDateTime > lastCheck) return true;
            }
        }
        return false;
    }());
}

void HomeScene::ShowMisstionBadge() {
    PlayerData* store = Store();
    MasterData* master = MasterData::Instance();
    int count = 0;
    if (store != nullptr && master != nullptr && master->MissionStageList()) {
        for (std::int32_t id = 1; id <= 12; ++id) {
            const auto mission = std::find_if(store->PlayerMission.begin(), store->PlayerMission.end(),
                                              [id](const auto& m) { return m.MissionId == id; });
            if (mission == store->PlayerMission.end()) continue;
            // Looks at the stage after the last one received: with ReceivedStage 2 it compares the
            // achievements with stage 3. A mission with no further stage has no row and is not
            // counted.
            const auto* stage = master->MissionStageList()->GetByStage(id, mission->ReceivedStage + 1);
            if (stage != nullptr && mission->AchievementCount >= stage->AchievementCount) ++count;
        }
    }
    if (!MissionBadgeText) return;
    // The text's parent is switched rather than the text alone, so what surrounds the number
    // appears and disappears with it.
    eng::Transform* parent = MissionBadgeText->GetGameObject().GetTransform().Parent();
    if (count < 1) {
        if (parent != nullptr) parent->GetGameObject().SetActive(false);
        return;
    }
    MissionBadgeText->SetText(std::to_string(count));
    if (parent != nullptr) parent->GetGameObject().SetActive(true);
}

void HomeScene::UpdateTimer() {
    // Each call works from the stored dates and the current time instead of counting down, so late
    // or skipped ticks add up to no error.
    UpdateBattlePointChest();
    UpdateBonusChest();
    UpdateChestSlot();
}

void HomeScene::UpdateBonusChest() {
    PlayerData* store = Store();
    if (store == nullptr) return;
    const auto last = _bonusReader.Read(store->Player.LastTimeOpenBonusChest);
    // An empty or unreadable date leaves the chest views as they are.
    if (!last) return;
    const Common::DateTime now = PlayerPrefs::UtcDateTime();
    // The stored stock is only the count at the last opening; what has accrued since then is added
    // here from the clock. With stock 0 and five hours passed, one period of four hours is
    // complete and n is 1.
    const std::int32_t n = BonusChestRule::Available(store->Player.StockBonusChest, *last, now);
    if (BonusChestReadyObject) BonusChestReadyObject->SetActive(n == 0);
    if (BonusChestOpenObject) BonusChestOpenObject->SetActive(n == 1);
    if (BonusChestOpenDoubleObject) BonusChestOpenDoubleObject->SetActive(n == 2);
    const int layer = static_cast<int>(LeftContentsAnimeLayer::BookBonus);
    if (_leftContentsAnimator && n == 1) _leftContentsAnimator->Play(BookBonus_Open1, layer);
    if (_leftContentsAnimator && n == 2) _leftContentsAnimator->Play(BookBonus_Open2, layer);
    // The countdown runs only with no chest to open and aims at the first one, one period after
    // the last opening. With that opening at 10:00:00 and now 13:59:58, 2 seconds remain and the
    // text starts at 3.
    if (n <= 0 && BonusChestCountingText) {
        BonusChestCountingText->SetValue(
            CountdownSeconds(last->AddSeconds(static_cast<double>(BonusChestRule::SecondsPerChest)), now));
        BonusChestCountingText->StartCount();
    }
}

void HomeScene::UpdateBattlePointChest() {
    PlayerData* store = Store();
    if (store == nullptr) return;
    const auto open = _battlePointReader.Read(store->Player.BattleChestOpenDatetime);
    if (!open) return;
    const Common::DateTime now = PlayerPrefs::UtcDateTime();
    // Before this moment only the wait view shows. After it, the cached points choose between the
    // ready view below the limit and the open view from the limit up.
    const bool opened = now >= *open;
    if (BattlePointChestOpenObject) BattlePointChestOpenObject->SetActive(opened && CachedBattlePoint >= BattlePointLimit);
    if (BattlePointChestReadyObject) BattlePointChestReadyObject->SetActive(opened && CachedBattlePoint < BattlePointLimit);
    if (BattlePointChestWaitObject) BattlePointChestWaitObject->SetActive(!opened);
    if (!opened) {
        if (BattlePointChestCountingText) {
            BattlePointChestCountingText->SetValue(CountdownSeconds(*open, now));
            BattlePointChestCountingText->StartCount();
        }
        // The gauge is left untouched while the chest is waiting.
        return;
    }
    // A negative cache means the points are unknown, at set-up without player data or after the
    // chest was opened, so the stored points are taken over.
    if (CachedBattlePoint < 0) CachedBattlePoint = store->Player.BattlePoint;
    if (CachedBattlePoint < BattlePointLimit) {
        // The cast comes before the division, which as integers would give 0 for anything below
        // the limit; 500 points give 0.25.
        if (BattlePointChestSlider) BattlePointChestSlider->SetValue(static_cast<float>(CachedBattlePoint) / BattlePointLimit, false);
        if (BattlePointChestSliderText) {
            BattlePointChestSliderText->SetText(
                MenuServices::Format("Common_Fraction", {std::to_string(CachedBattlePoint), std::to_string(BattlePointLimit)}));
        }
    } else if (_leftContentsAnimator) {
        _leftContentsAnimator->Play(BookDictionary_Open, static_cast<int>(LeftContentsAnimeLayer::BookDictionary));
    }
}

// ---- battle points ----

void HomeScene::SetupCountUpAnimationDelay(float wait, std::int32_t actualPoint, std::int32_t additionalPoint) {
    // The timer holds a reference instead of a bare this and checks it before use. The timer is
    // also kept in _timers, so SceneTerminate can cancel it.
    eng::ObjectRef<HomeScene> self = this;
    _timers.push_back(eng::Engine::Current()->After(wait, this, [self, actualPoint, additionalPoint] {
        if (self) self->SetupCountUpAnimation(actualPoint, additionalPoint);
    }));
}

bool HomeScene::CanCollectBattlePoints(std::optional<Common::DateTime> open) const {
    // Points can be collected from the opening moment itself onwards. A missing or unreadable date
    // answers no, and so does a cache at the limit.
    return open && !(PlayerPrefs::UtcDateTime() < *open) && CachedBattlePoint < BattlePointLimit;
}

bool HomeScene::CheckCountUpLeaguePoint() {
    PlayerData* store = Store();
    if (store == nullptr) return false;
    // Judges by CachedBattlePoint, so the caller has to set that to the points it wants tested
    // beforehand.
    return CanCollectBattlePoints(_battlePointReader.Read(store->Player.BattleChestOpenDatetime));
}

void HomeScene::SetupCountUpAnimation(std::int32_t actualPoint, std::int32_t additionalPoint) {
    // Goes back to the points before the reward, since the check below reads the cache and the
    // gauge has to start there.
    CachedBattlePoint = actualPoint - additionalPoint;
    if (!CheckCountUpLeaguePoint()) {
        UpdateBattlePointChest();
        CachedBattlePoint = actualPoint;
        return;
    }
    if (!BattlePointChestSlider || !BattlePointChestSlider->GetGameObject().ActiveInHierarchy() || additionalPoint < 1) return;
    // Collects the shares whose icon cannot be built, which happens when the template, its parent
    // or its animation component is missing.
    std::int32_t missingPoints = 0;
    std::int32_t missingCount = 0;
    const std::vector<std::int32_t> icons = SplitBattlePoints(additionalPoint);
    eng::Engine& engine = *eng::Engine::Current();
    eng::ObjectRef<HomeScene> self = this;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        auto* count = BattlePointCountUpObject ? BattlePointCountUpObject->GetComponent<Common::CountUpAnimation>() : nullptr;
        if (!BattlePointCountUpObject || !BattlePointCurentUpParent || count == nullptr) {
            missingPoints += icons[i];
            ++missingCount;
            continue;
        }
        eng::GameObject& copy = engine.Instantiate(*BattlePointCountUpObject, &BattlePointCurentUpParent->GetTransform());
        auto* animation = copy.GetComponent<Common::CountUpAnimation>();
        animation->Point = icons[i];
        // Later icons wait longer, in equal steps, so they set off one after another instead of
        // together.
        animation->StartDelayTime = IconDelayTurns * static_cast<std::int32_t>(i);
        // Each icon reports its own share when it ends, and that is what moves the gauge. The icon
        // may outlast home, hence the check on self.
        animation->OnCountUpObjectDestroy = [self](std::int32_t points) {
            if (self) self->OnCountUpLeaguePoint(points);
        };
        // Switched on last, when the share, delay and callback are already in place.
        copy.SetActive(true);
    }
    // Shares without an icon are credited at once, as nothing will report them later. With 1250
    // actual and 120 won there are 10 icons of 12: the cache starts at 1130 and reaches 1250 as
    // they land, or is 1250 straight away if none could be built.
    CachedBattlePoint = actualPoint - additionalPoint + missingPoints;
    if (missingPoints > 0) {
        Common::Log::Error("SetupCountUpAnimation errorGold=" + std::to_string(missingPoints) +
                           " errorCount=" + std::to_string(missingCount));
    }
    UpdateBattlePointChest();
}

void HomeScene::OnCountUpLeaguePoint(std::int32_t addPoint) {
    HomeServices::Se("Se_UIBattlePoint_AcqSeredt");
    PlayerData* store = Store();
    const std::int32_t real = store != nullptr ? store->Player.BattlePoint : CachedBattlePoint + addPoint;
    // The stored points are the ceiling: at 1230 an icon of 12 would give 1242, but with 1240
    // stored the gauge stops at 1240. Without player data the plain sum stands.
    CachedBattlePoint = std::min(real, CachedBattlePoint + addPoint);
    UpdateBattlePointChest();
}

std::size_t HomeScene::FlyingIconCount() const {
    if (!BattlePointCurentUpParent) return 0;
    std::size_t n = 0;
    for (eng::Transform* child : BattlePointCurentUpParent->GetTransform().Children()) {
        // An icon whose removal is requested can still be listed as a child, so it is left out of
        // the count.
        if (!child->GetGameObject().IsDestroyRequested()) ++n;
    }
    return n;
}

// ---- review ----

void HomeScene::SetupStoreReviewIfNeeded(const BattleView::BattleReward& battleReward) {
    PlayerData* store = Store();
    MasterData* master = MasterData::Instance();
    std::optional<std::int32_t> chestType;
    if (master != nullptr && master->ChestList()) {
        // A chest without a master row leaves the type empty, which StoreReviewIsDue answers with
        // no.
        if (const auto* row = master->ChestList()->GetByChestId(battleReward.ChestId)) chestType = row->ChestType;
    }
    // Missing player data passes status 0, which is never due. The call can also raise the stored
    // chest count, so it is made once for each reward.
    if (StoreReviewIsDue(battleReward, store != nullptr ? store->ReviewStatus() : 0, chestType, PlayerPrefs::UtcDateTime())) {
        // The answer only writes preferences and opens links, so it holds after home has gone too.
        StoreReviewDialog::Popup(&HomeScene::OnStoreReviewResult);
    }
}

void HomeScene::OnStoreReviewResult(StoreReviewDialogResultCode code) {
    using Status = PlayerPrefs::StoreReviewStatus;
    switch (code) {
        // The status, count and request time are stored before the review is requested. The count
        // starts again from 0, so the next chest counted makes it 1.
        case StoreReviewDialogResultCode::Review:
            PlayerPrefs::SetStoreReviewStatusValue(Status::Request);
            PlayerPrefs::SetStoreReviewGetBookCount(0);
            PlayerPrefs::SetStoreReviewLastRequestedDateTimeString(PlayerPrefs::UtcDateTimeString());
            HomeServices::RequestStoreReview();
            break;
        case StoreReviewDialogResultCode::Deny: PlayerPrefs::SetStoreReviewStatusValue(Status::Deny); break;
        // Choosing contact also stores Deny, which stops later prompts, and then opens the inquiry
        // link.
        case StoreReviewDialogResultCode::Contact:
            PlayerPrefs::SetStoreReviewStatusValue(Status::Deny);
            HomeServices::OpenLink(MenuServices::GetText("Inquiry_Uri"), true);
            break;
        case StoreReviewDialogResultCode::Later: PlayerPrefs::SetStoreReviewStatusValue(Status::Later); break;
    }
}

// ---- buttons ----

void HomeScene::OnBattleStart() {
    // During the tutorial the button starts the scripted second battle and passes over the
    // maintenance and chest checks below.
    if (!TutorialManager::IsTutorialFinished()) {
        TutorialManager::StartSecondBattle();
        return;
    }
    if (HomeServices::BanBattleForMaintenance()) return;
    PlayerData* store = Store();
    if (store == nullptr) return;
    // Full means that each slot holds a chest; an empty slot list counts as full too.
    const bool allFull = std::all_of(store->ChestSlots.begin(), store->ChestSlots.end(), [](const JS::ChestSlot& s) { return s.ChestId.has_value(); });
    auto onResult = [](PopupBase& dialog, ButtonCode code) {
        dialog.ClosePopup();
        // Only the second button goes on to matching; another answer just closes the dialog.
        if (code == ButtonCode::SecondButton) OpenMatching();
    };
    if (!store->Player.BattleChestOpenDatetime.empty()) {
        const auto open = _battlePointReader.Read(store->Player.BattleChestOpenDatetime);
        // Warns when a battle would bring nothing: no rewarded battles left today, no free slot
        // and no points to collect. It appears at each such press, unlike the dialog below.
        if (store->TodayRemainingBattleRewardCount() == 0 && allFull && !CanCollectBattlePoints(open)) {
            CommonDialog::BattleMaximumPossession(onResult);
            return;
        }
    }
    if (allFull && PlayerPrefs::IsVisibleChestFullDialog()) {
        CommonDialog::BattleBookMaximumPossession(onResult);
        // Switched off once shown, so the next press with full slots goes straight to matching,
        // unless the preference is set again.
        PlayerPrefs::SetIsVisibleChestFullDialog(false);
        return;
    }
    OpenMatching();
}

void HomeScene::MenuButtonOnClick() { Menu::MenuDialogScene::Popup(); }

void HomeScene::PlayerDetailButtonOnClick() {
    PlayerData* store = Store();
    if (store == nullptr) return;
    Progress::PlayerDetailDialogArgs args;
    args.PlayerData = store->CreatePlayerData();
    // The guild is added only if the manager holds one; otherwise the dialog opens without it.
    if (Guild::GuildManager* guild = HomeServices::GuildManagerOrNull(); guild != nullptr && guild->Guild() != nullptr) {
        args.GlobalGuild = *guild->Guild();
    }
    // The guild manager keeps no member list yet.
    args.ShowGuildButton = true;
    Progress::PlayerDetailDialogScene::Popup(std::move(args));
}

void HomeScene::LeagueDetailButtonOnClick() { Progress::LeagueDetailsDialogScene::Popup(false); }

void HomeScene::MissionButtonOnClick() {
    PlayerData* store = Store();
    Progress::MissionDialogScene::Popup(store != nullptr ? store->PlayerMission : std::vector<JS::PlayerMission>{});
    // Marks the list as seen, so SceneSetup no longer shows the description on later visits; the
    // line below hides it for this one.
    PlayerPrefs::SetFirstTimeMissionList(1);
    if (MissionDescription && MissionDescription->ActiveSelf()) MissionDescription->SetActive(false);
}

void HomeScene::OpenBonusChestButtonOnClick() {
    // The reveal dialog opens before the request is sent, and the callback fills it with the gems,
    // gold and cards once they arrive.
    auto reveal = Chest::ChestOpenDialogScene::Popup(9);
    eng::ObjectRef<HomeScene> self = this;
    PlayerUtilities::OpenLoginBonusChest([reveal, self](std::int32_t gem, std::int32_t gold, std::int32_t,
                                                        const std::map<std::int32_t, std::int32_t>* cards) {
        // The dialog and home can each be gone by the time the answer comes, so they are checked
        // separately.
        if (reveal) reveal->SetupAfterChestOpenAPI(gem, gold, cards);
        if (self) self->UpdateBonusChest();
    });
}

void HomeScene::OpenBattlePointChestButtonOnClick() {
    auto reveal = Chest::ChestOpenDialogScene::Popup(4);
    eng::ObjectRef<HomeScene> self = this;
    PlayerUtilities::OpenBattlePointChest([reveal, self](std::int32_t gem, std::int32_t gold, std::int32_t,
                                                         const std::map<std::int32_t, std::int32_t>* cards) {
        if (reveal) reveal->SetupAfterChestOpenAPI(gem, gold, cards);
        if (self) {
            // Forgets the points shown before the opening. Otherwise the refresher would keep
            // drawing the old full gauge instead of reading the stored points again.
            self->CachedBattlePoint = -1;
            self->UpdateBattlePointChest();
        }
    });
}

void HomeScene::ReadyBonusChestButtonOnClick() {
    HomeServices::ShowToast(MenuServices::GetText("Home_BookAcquisition"), eng::Color::White());
}
void HomeScene::WaitBattlePointChestButtonOnClick() {
    HomeServices::ShowToast(MenuServices::GetText("Home_DictionaryAcquisition"), eng::Color::White());
}
// No request is sent here: the points are still short of the limit, so the player only gets a
// message.
void HomeScene::ReadyBattlePointChestButtonOnClick() {
    HomeServices::ShowToast(MenuServices::GetText("Home_DictionaryNoAcquisition"), eng::Color::White());
}

void HomeScene::BindHomeLauncher() {
    // Opens home without a reward, so SceneSetup skips the battle animations and the review check.
    MenuServices::Current().OpenHome = [] { HomeScene::Go(std::nullopt); };
}

void HomeScene::BindTutorialAccessors() {
    auto& tutorial = Tutorial::TutorialServices::Current();
    // Each accessor looks home up when it is called, not when it is bound, so binding can come
    // before home exists; until then the camera and the rectangle are null.
    tutorial.HomeSceneCamera = [] { return static_cast<const eng::Camera*>(GetHomeSceneCamera()); };
    tutorial.HomeBook1Rect = [] { return GetBook1OpenRect(); };
    tutorial.OpenNameEntryDialog = [] { Progress::NameEntryDialogScene::Popup(); };
}

}  // namespace Modules::Home
