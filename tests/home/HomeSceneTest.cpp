/*
 * Drives the real home screen through the fixture and checks what the player would see: faces,
 * popups, badges, animations and the scene that follows. Most tests prepare Store() and the
 * preferences first and then open home, since home reads them during its set-up; later changes
 * need an explicit refresh call. Timed tests use OpenTimed, which measures events against the
 * moment set-up ran, and the others use OpenHome and Settle. Calls that leave home are read from
 * the events list.
 */
#include "home/HomeFixture.h"

namespace HomeTesting {
namespace {

// Adds timing to the fixture: OpenTimed fills setupAt and seen, and Delay reads them.
class HomeScreen : public HomeTest {
protected:
    // The battle-point chest collecting since yesterday.
    void Collecting(std::int32_t points) {
        // An open time in the past is what makes the chest collect; one in the future leaves it
        // closed.
        Store().Player.BattleChestOpenDatetime = kNow.AddDays(-1).ToString();
        Store().Player.BattlePoint = points;
    }
    // Opens home with the reward stepping 10 ms frames, noting when the set-up ran and when each
    // event and the first flying icon were first seen, for `seconds` after the set-up.
    void OpenTimed(std::optional<BattleReward> reward, double seconds) {
        HomeScene::Go(std::move(reward));
        // At most 400 frames of 0.01 s, so 4 s cover both the change of scene and the time watched
        // after set-up.
        for (int i = 0; i < 400; ++i) {
            engine.Step(0.01f);
            const double t = engine.GetTime().TimeSinceStart();
            HomeScene* home = HomeScene::Instance();
            // The player's name appearing in its text marks the set-up as done. The check on
            // setupAt keeps the first such moment.
            if (home != nullptr && home->UserNameText && home->UserNameText->GetText() == "Alba" && setupAt < 0) setupAt = t;
            // emplace leaves an existing key alone, so the whole list can be offered on each frame
            // and the first sighting stands.
            for (const auto& e : events) seen.emplace(e, t);
            if (home != nullptr && home->FlyingIconCount() > 0) seen.emplace("icons", t);
            if (setupAt >= 0 && t - setupAt > seconds) break;
        }
    }
    // Gives seconds from set-up to the first sighting, or -1 for something not seen, which fails
    // the EXPECT_NEAR checks below.
    double Delay(const std::string& what) const {
        const auto it = seen.find(what);
        return it == seen.end() ? -1 : it->second - setupAt;
    }
    // Slot numbers start at 1 and the views at index 0.
    ChestSlotObject& SlotView(int slotNo) { return *HomeScene::Instance()->ChestSlotObjects[static_cast<std::size_t>(slotNo - 1)]; }
    void PressBattle() {
        HomeScene::Instance()->BattleButton->Click();
        Frames(3);
    }

    // Negative means set-up has not been seen yet; a test that calls OpenTimed again has to put it
    // back.
    double setupAt = -1;
    std::map<std::string, double> seen;
};

// Gold comes at 0.1 s and the point icons at 1.0 s, so watching for 1.3 s catches both. The
// tolerance of 0.025 s is two and a half of the 0.01 s frames.
TEST_F(HomeScreen, ABattleRewardFliesGoldThenBattlePointsAndPlaysTheArrivalOnce) {
    Collecting(140);
    Store().ChestSlots[1] = Slot(2);
    Store().SetGold(500);
    BattleReward reward;
    reward.Gold = 30;
    reward.BonusGold = 10;
    reward.BattlePoint = 40;
    reward.ChestId = 101;
    reward.ChestSlotNo = 2;
    OpenTimed(reward, 1.3);
    // Gold and bonus gold arrive as one amount, 30 + 10 = 40, next to the stored 500.
    EXPECT_NEAR(Delay("gold 500 +40"), 0.1, 0.025);
    EXPECT_NEAR(Delay("icons"), 1.0, 0.025);
    EXPECT_TRUE(Plays(SlotView(2).Animator.Get(), "Book_Get"));
    // A status change redraws the slots; the view then shows the lock state, which proves the
    // arrival is not played again.
    Store().InvokeOnChestSlotStatusChanged();
    EXPECT_TRUE(Plays(SlotView(2).Animator.Get(), "Book_Lock"));
}

TEST_F(HomeScreen, WithoutGoldTheBattlePointsFlyAfterATenthOfASecond) {
    Collecting(140);
    BattleReward reward;
    reward.BattlePoint = 40;
    OpenTimed(reward, 0.3);
    // With no gold in the reward the count-up must not be called at all, not even with zeros.
    EXPECT_EQ(Count("gold 0 +0"), 0);
    EXPECT_NEAR(Delay("icons"), 0.1, 0.025);
    // The gauge starts from the points before the battle.
    EXPECT_LE(HomeScene::Instance()->CachedBattlePoint, 140);
}

// The stored league 1 against the player's 2 makes the rise. It suppresses the rest of the reward:
// no gold event, no icons and no arrival animation on slot 1, although the reward has all three.
TEST_F(HomeScreen, ALeagueRiseShowsOnlyTheLeaguePopupAndStoresTheLeague) {
    PlayerPrefs::SetLeagueDetailsDisplayedLeague(1);
    Store().Player.League = 2;
    Collecting(140);
    Store().ChestSlots[0] = Slot(1);
    BattleReward reward;
    reward.Gold = 30;
    reward.BattlePoint = 40;
    reward.ChestSlotNo = 1;
    // Longer than the 1.0 s at which icons fly in a normal reward, so their absence means
    // something.
    OpenTimed(reward, 1.5);
    Settle();
    auto* league = dynamic_cast<Progress::LeagueDetailsDialogScene*>(Top());
    ASSERT_NE(league, nullptr);
    EXPECT_TRUE(league->IsLeagueUp);
    EXPECT_EQ(Controller().PopupStack().size(), 1u);
    EXPECT_EQ(PlayerPrefs::LeagueDetailsDisplayedLeague(), 2);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(seen.count("icons"), 0u);
    EXPECT_TRUE(Plays(SlotView(1).Animator.Get(), "Book_Lock"));
}

// No version has been stored yet, so there is nothing to compare with: home records rr-7 and shows
// no result, even though a reward is present.
TEST_F(HomeScreen, TheFirstVisitOpensNoPopupAndRecordsTheRankingRewardVersion) {
    JS::DataHash hash = Store().DataHash();
    hash.RankingReward = "rr-7";
    Store().SetDataHash(hash);
    PlayerData::RankingRewardEntry reward;
    reward.Ranking = 3;
    reward.RewardGem = 10;
    Store().RankingReward = reward;
    OpenHome();
    Settle();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_EQ(PlayerPrefs::TopLeagueResultLastReceivedVersion(), "rr-7");
}

// The stored rr-6 differs from the server's rr-7, so the result opens, and rr-7 is recorded so
// that the next comparison finds no change.
TEST_F(HomeScreen, ANewRankingRewardVersionOpensTheTopLeagueResultOnce) {
    PlayerPrefs::SetTopLeagueResultLastReceivedVersion("rr-6");
    JS::DataHash hash = Store().DataHash();
    hash.RankingReward = "rr-7";
    Store().SetDataHash(hash);
    PlayerData::RankingRewardEntry reward;
    reward.Ranking = 3;
    reward.RewardGold = 500;
    Store().RankingReward = reward;
    OpenHome();
    Settle();
    auto* result = dynamic_cast<Progress::TopLeagueResultDialogScene*>(Top());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->RankingReward.RewardGold, 500);
    EXPECT_EQ(PlayerPrefs::TopLeagueResultLastReceivedVersion(), "rr-7");
}

// All four slots hold a chest in the data, so the empty faces on slots 2 to 4 come from the
// tutorial state alone.
TEST_F(HomeScreen, BeforeTheSecondTutorialBattleIsOverOnlySlotOneShowsItsChest) {
    for (int i = 0; i < 4; ++i) Store().ChestSlots[static_cast<std::size_t>(i)] = Slot(i + 1);
    PlayerPrefs::SetTutorialState(TutorialManager::Value(TutorialManager::Status::SecondBattleWin));
    OpenHome();
    EXPECT_TRUE(Shows(SlotView(1).LockObject));
    for (int n = 2; n <= 4; ++n) EXPECT_TRUE(Shows(SlotView(n).EmptyObject)) << n;
    PlayerPrefs::SetTutorialState(TutorialManager::Value(TutorialManager::Status::SecondBattleFinished));
    // The changed state has no effect on the views until the slots are updated.
    HomeScene::Instance()->UpdateChestSlot();
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(Shows(SlotView(n).LockObject)) << n;
}

TEST_F(HomeScreen, FourFullSlotsWarnOnceThenGoToMatching) {
    for (int i = 0; i < 4; ++i) Store().ChestSlots[static_cast<std::size_t>(i)] = Slot(i + 1);
    OpenHome();
    PressBattle();
    EXPECT_EQ(TopDialog(), "BattleBookMaximumPossession");
    // Showing the warning clears this flag, which is why the second press below goes straight on.
    EXPECT_FALSE(PlayerPrefs::IsVisibleChestFullDialog());
    dynamic_cast<CommonDialogTemplate*>(Top())->OnCloseButton();
    Settle();
    EXPECT_EQ(CurrentSceneType(), "HomeScene");
    PressBattle();
    Settle();
    EXPECT_EQ(CurrentSceneType(), "MatchingScene");
}

// Two ways for the point chest to take nothing more: open for 60 s but already at 2000 points, or
// not opening for another 3600 s. With no battle rewards left and four full slots, either one
// brings up the warning.
TEST_F(HomeScreen, NoRewardsLeftWithAFullOrClosedPointChestWarnsAndTheSecondButtonStillMatches) {
    struct Case {
        const char* name;
        double openInSeconds;
        std::int32_t points;
    };
    for (const Case c : {Case{"full", -60, 2000}, Case{"closed", 3600, 0}}) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i) Store().ChestSlots[static_cast<std::size_t>(i)] = Slot(i + 1);
        Store().SetTodayRemainingBattleRewardCount(0);
        Store().Player.BattleChestOpenDatetime = kNow.AddSeconds(c.openInSeconds).ToString();
        Store().Player.BattlePoint = c.points;
        OpenHome();
        PressBattle();
        EXPECT_EQ(TopDialog(), "BattleMaximumPossession");
        // The second button goes on to matching, whereas closing a dialog leaves the player at
        // home.
        dynamic_cast<CommonDialogTemplate*>(Top())->OnSecondButton();
        Settle();
        EXPECT_EQ(CurrentSceneType(), "MatchingScene");
    }
}

TEST_F(HomeScreen, ACollectingPointChestLetsAFullBattleGoStraightToMatching) {
    for (int i = 0; i < 4; ++i) Store().ChestSlots[static_cast<std::size_t>(i)] = Slot(i + 1);
    Store().SetTodayRemainingBattleRewardCount(0);
    // Turns off the one-time warning about four full slots, which would otherwise stop the first
    // press.
    PlayerPrefs::SetIsVisibleChestFullDialog(false);
    // One point below the 2000 that counts as full in the test above.
    Collecting(1999);
    OpenHome();
    PressBattle();
    Settle();
    EXPECT_EQ(CurrentSceneType(), "MatchingScene");
}

TEST_F(HomeScreen, AnUnfinishedTutorialsBattleButtonStartsTheSecondTutorialBattle) {
    PlayerPrefs::SetTutorialState(TutorialManager::Value(TutorialManager::Status::CardLevelUpFinished));
    OpenHome();
    PressBattle();
    // The hook only records the call, so home is still the current scene afterwards.
    EXPECT_EQ(Count("com battle 1"), 1);
    EXPECT_EQ(CurrentSceneType(), "HomeScene");
}

TEST_F(HomeScreen, TheMissionBadgeCountsReachedStagesOfMissionsOneToTwelve) {
    // A stage counts when it comes after the received one and its goal is met, so the arguments
    // are id, last stage received and progress.
    auto mission = [](std::int32_t id, std::int32_t received, std::int32_t achieved) {
        JS::PlayerMission m;
        m.MissionId = id;
        m.ReceivedStage = received;
        m.AchievementCount = achieved;
        return m;
    };
    // 1: stage 1 reached; 2: no stage 3; 4: stage 2 not reached; 13: reached but not counted.
    Store().PlayerMission = {mission(1, 0, 1), mission(2, 2, 99), mission(4, 1, 2), mission(13, 0, 5)};
    HomeScene& home = OpenHome();
    // The badge is the parent of its number text, so it is the parent that home switches on and
    // off.
    eng::GameObject& badge = home.MissionBadgeText->GetGameObject().GetTransform().Parent()->GetGameObject();
    EXPECT_TRUE(badge.ActiveSelf());
    EXPECT_EQ(home.MissionBadgeText->GetText(), "1");
    // Mission 13 has progress but lies outside one to twelve, so the count drops to zero and the
    // badge hides.
    Store().PlayerMission = {mission(13, 0, 5)};
    home.ShowMisstionBadge();
    EXPECT_FALSE(badge.ActiveSelf());
}

TEST_F(HomeScreen, APresentEndingWithinADayLightsNoMenuBadge) {
    // Moves the last information check ten years ahead; together with the current ranking
    // schedule's id below, this leaves the present as the thing under test.
    PlayerPrefs::SetInformationLastCheckDateTime(kNow.AddYears(10).ToString());
    // The sample data may have no schedule for this time, and then there is no id to store.
    if (const auto* schedule = MasterData::Instance()->RankingScheduleList()->GetCurrentData(kNow)) {
        PlayerPrefs::SetRankingScheduleId(schedule->RankingScheduleId);
    }
    PlayerData::PresentEntry present;
    present.Status = 1;
    // The limit is 24 hours: 23 hours keeps the badge dark and 25 hours lights it.
    present.EndDatetime = kNow.AddHours(23).ToString();
    Store().Present = {present};
    HomeScene& home = OpenHome();
    EXPECT_FALSE(home.PresentBadgeObj->ActiveSelf());
    Store().Present[0].EndDatetime = kNow.AddHours(25).ToString();
    // Badges are worked out again when the scene is shown, so the changed end time needs this
    // call.
    home.OnSceneShowEvent();
    EXPECT_TRUE(home.PresentBadgeObj->ActiveSelf());
}

TEST_F(HomeScreen, SlotsOutsideOneToFourFromTheServerAreSkippedWithALogLine) {
    // Slot 2 comes last, after two bad entries, so the test also shows that a view is chosen by
    // slot number and not by position in the list.
    Store().ChestSlots = {Slot(0), Slot(1), Slot(5), Slot(2)};
    OpenHome();
    EXPECT_TRUE(Shows(SlotView(1).LockObject));
    EXPECT_TRUE(Shows(SlotView(2).LockObject));
    // The space after the number keeps a longer slot number from matching.
    EXPECT_EQ(LogsContaining("chest slot 0 "), 1);
    EXPECT_EQ(LogsContaining("chest slot 5 "), 1);
}

TEST_F(HomeScreen, UnreadableServerDatesShowTheLockedOrEmptyFaceAndAreLoggedOnce) {
    Store().ChestSlots[0] = Slot(1, 101, "tomorrow");
    // Well formed but impossible, as February has no 31st; the other two texts are no dates at
    // all.
    Store().Player.LastTimeOpenBonusChest = "2026-02-31 10:00:00";
    Store().Player.BattleChestOpenDatetime = "not a date";
    HomeScene& home = OpenHome();
    EXPECT_TRUE(Shows(SlotView(1).LockObject));
    // The name is the sign that set-up ran on past the bad dates.
    EXPECT_EQ(home.UserNameText->GetText(), "Alba");
    for (const auto* o : {&home.BonusChestReadyObject, &home.BonusChestOpenObject, &home.BonusChestOpenDoubleObject,
                          &home.BattlePointChestWaitObject, &home.BattlePointChestReadyObject, &home.BattlePointChestOpenObject}) {
        EXPECT_FALSE(Shows(*o)) << (*o)->Name();
    }
    // The battle button reads the open time as none: no warning, straight to matching.
    home.UpdateTimer();
    // Reads the same texts again; the counts of one below show that a repeat is not logged.
    home.UpdateTimer();
    EXPECT_EQ(LogsContaining("\"not a date\""), 1);
    EXPECT_EQ(LogsContaining("\"2026-02-31 10:00:00\""), 1);
    PressBattle();
    Settle();
    EXPECT_EQ(CurrentSceneType(), "MatchingScene");
}

TEST_F(HomeScreen, LeavingDuringSetUpOrWithIconsInFlightRunsNothingOfHomeAfterwards) {
    // 0.05 s falls before the gold at 0.1 s, while its call is still pending, and 1.2 s falls
    // after the icons start at 1.0 s.
    for (const double leaveAfter : {0.05, 1.2}) {
        SCOPED_TRACE(leaveAfter);
        // Both passes share the fixture, so what OpenTimed recorded in the first has to be
        // cleared.
        events.clear();
        seen.clear();
        setupAt = -1;
        Collecting(140);
        Store().SetGold(500);
        BattleReward reward;
        reward.Gold = 30;
        reward.BattlePoint = 40;
        OpenTimed(reward, leaveAfter);
        ASSERT_NE(HomeScene::Instance(), nullptr);
        if (leaveAfter > 1) {
            EXPECT_GT(HomeScene::Instance()->FlyingIconCount(), 0u);
        }
        // Home plays on under the closing cover; from its end nothing of it may run.
        TitleScreen::Go();
        // Steps until home is gone, for at most 2 s, since leaving takes several frames.
        for (int i = 0; i < 200 && HomeScene::Instance() != nullptr; ++i) Frames(1, 0.01f);
        EXPECT_EQ(HomeScene::Instance(), nullptr);
        const std::size_t eventsAtLeave = events.size();
        // 40 frames of 0.1 s give 4 s, longer than home's delays measured in these tests, so a
        // call left behind would show up.
        Frames(40);
        EXPECT_EQ(events.size(), eventsAtLeave);
        // The player data outlives the scene, so a handler left on it would later run for a home
        // that no longer exists.
        EXPECT_TRUE(Store().OnPlayerStatusChanged.Empty());
        EXPECT_TRUE(Store().OnChestSlotStatusChanged.Empty());
        EXPECT_TRUE(Store().OnMissionListChanged.Empty());
    }
}

TEST_F(HomeScreen, TheFootersHomeButtonOpensThisScreenThroughItsBoundLauncher) {
    // Registering home bound it.
    ASSERT_TRUE(MenuServices::Current().OpenHome);
    MenuServices::Home();
    Settle();
    EXPECT_EQ(CurrentSceneType(), "HomeScene");
    EXPECT_EQ(HomeScene::Instance()->UserNameText->GetText(), "Alba");
}

// Both lookups go through the current instance and give null without one, so callers have to check
// before using the result.
TEST_F(HomeScreen, TheCameraAndTheFirstBookAreReachableOnlyWhileHomeIsLoaded) {
    EXPECT_EQ(HomeScene::GetHomeSceneCamera(), nullptr);
    EXPECT_EQ(HomeScene::GetBook1OpenRect(), nullptr);
    HomeScene& home = OpenHome();
    EXPECT_EQ(HomeScene::GetHomeSceneCamera(), home.SceneCanvasCamera.Get());
    ASSERT_NE(HomeScene::GetBook1OpenRect(), nullptr);
    EXPECT_EQ(HomeScene::GetBook1OpenRect()->GetGameObject().Name(), "Book1_Open");
    // The tutorial overlay reaches both through its hooks, bound when home registered.
    auto& tutorial = Tutorial::TutorialServices::Current();
    EXPECT_EQ(tutorial.HomeSceneCamera(), home.SceneCanvasCamera.Get());
    EXPECT_EQ(tutorial.HomeBook1Rect(), HomeScene::GetBook1OpenRect());
}

TEST_F(HomeScreen, TheMenuButtonOpensTheMenuDialog) {
    HomeScene& home = OpenHome();
    home.MenuButton->Click();
    Settle();
    // The cast checks the popup's type as well as its presence, as it gives null for another popup
    // and for none.
    EXPECT_NE(dynamic_cast<Menu::MenuDialogScene*>(Top()), nullptr);
}

}  // namespace
}  // namespace HomeTesting
