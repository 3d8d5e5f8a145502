/*
 * Checks the tutorial's progress logic without engine or screens, on a preference store in memory.
 * A test puts a status and a step in place, calls one of TutorialManager's hooks, and looks at the
 * status, the step and the number of re-evaluations that follow. The hooks are empty until Install
 * fills them, and several empty themselves once used, so tests that loop over cases install them
 * anew each time. Hooks and service tables are static, which is why the fixture resets them both
 * before and after each test.
 */
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialTriggerHandlers.h"

#include "battle_view/scene/BattleSceneServices.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/FrameServices.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Modules::PlayerPrefs;
using Modules::BattleView::BattleSceneServices;
using Modules::Tutorial::TutorialManager;
using Modules::Tutorial::TutorialServices;
using Modules::Tutorial::TutorialTriggerHandlers;
using Status = TutorialManager::Status;

// A constant answer, as these tests don't depend on the server.
class PrefsHost final : public Modules::PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

class TutorialManagerTest : public ::testing::Test {
protected:
    // The preferences are attached before anything touches the status, and the destructor detaches
    // them last, after the hooks and services are emptied.
    TutorialManagerTest() {
        PlayerPrefs::Attach(store, clock, host);
        ResetAll();
    }
    ~TutorialManagerTest() override {
        ResetAll();
        PlayerPrefs::Detach();
    }
    // Clears what lives in statics and would leak into the next test; the stored status is left
    // out because each test has its own store.
    static void ResetAll() {
        TutorialManager::ClearHooks();
        TutorialManager::SetCurrentStatusDetail(0);
        TutorialServices::Reset();
        Modules::FrameServices::Reset();
        BattleSceneServices::Reset();
    }
    // The overlay's handlers in the hooks, counting re-evaluations.
    void Install() {
        // The callback captures the fixture, so it must not outlive it: the destructor drops it
        // through ResetAll.
        TutorialTriggerHandlers::Install([this] { ++reevaluations; });
    }
    // Status before step, because setting the status puts the step back to 0.
    void Enter(std::int32_t status, std::int32_t step) {
        TutorialManager::SetCurrentStatus(status);
        TutorialManager::SetCurrentStatusDetail(step);
    }

    Platform::PrefStore::MemoryPrefStore store;
    Modules::Common::ManualClock clock;
    PrefsHost host;
    int reevaluations = 0;
};

// The rows sit on both sides of each limit. Negative values all read as -1 and count as finished,
// so a stored -7 gives -1. The first battle counts as finished from 8193 on, not yet at 8192, the
// second from 28673 on, and the whole tutorial from 65536 on.
TEST_F(TutorialManagerTest, TheStoredStatusDecidesThePredicatesAndAnAbsentKeyCountsAsFinished) {
    EXPECT_EQ(TutorialManager::CurrentStatus(), -1);
    struct {
        std::int32_t stored;
        std::int32_t status;
        bool finished, firstBattle, secondBattle;
    } const cases[] = {
        {-1, -1, true, true, true},         {-7, -1, true, true, true},        {0, 0, false, false, false},
        {4096, 4096, false, false, false},  {8192, 8192, false, false, false}, {8193, 8193, false, true, false},
        {28672, 28672, false, true, false}, {28673, 28673, false, true, true}, {65535, 65535, false, true, true},
        {65536, 65536, true, true, true},   {70000, 70000, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PlayerPrefs::SetTutorialState(c.stored);
        EXPECT_EQ(TutorialManager::CurrentStatus(), c.status);
        EXPECT_EQ(TutorialManager::IsTutorialFinished(), c.finished);
        EXPECT_EQ(TutorialManager::IsFirstBattleFinished(), c.firstBattle);
        EXPECT_EQ(TutorialManager::IsSecondBattleFinished(), c.secondBattle);
    }
}

TEST_F(TutorialManagerTest, SettingTheStatusStoresItAtOnceAndResetsTheStepEvenToTheSameValue) {
    TutorialManager::SetCurrentStatus(Status::ChestOpenFinished);
    // Nothing here asks for a save, so the entry found in the store was written by the setter
    // itself.
    EXPECT_EQ(store.Saved().size(), 1u);
    EXPECT_EQ(PlayerPrefs::TutorialState(), 20480);
    TutorialManager::SetCurrentStatusDetail(5);
    TutorialManager::SetCurrentStatus(Status::ChestOpenFinished);
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 0);
}

// With the handlers installed, 4096 at step 2 would react to a card use, to 500 points and to a
// win, so unchanged values show that empty hooks are simply passed over.
TEST_F(TutorialManagerTest, WithoutTheOverlayEveryHookDoesNothing) {
    Enter(4096, 2);
    TutorialManager::InvokeOnUseCardRequested();
    TutorialManager::InvokeOnPlayerPointUpdate(500);
    TutorialManager::InvokeOnBattleWin();
    TutorialManager::InvokeOnNameEntryFinished();
    TutorialManager::InvokeOnUserPolicyAgreed();
    TutorialManager::InvokeOnBattleStartAnimeFinished();
    EXPECT_EQ(TutorialManager::CurrentStatus(), 4096);
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 2);
}

TEST_F(TutorialManagerTest, AFinishedTutorialEmptiesAllHooksOnTheFirstCallAndNoHookReacts) {
    Install();
    TutorialManager::InvokeOnBattleWin();  // nothing stored: -1, finished
    EXPECT_EQ(TutorialManager::CurrentStatus(), -1);
    // Back in a status where every hook would react: none does now.
    Enter(4096, 2);
    TutorialManager::InvokeOnUseCardRequested();
    TutorialManager::InvokeOnPlayerPointUpdate(500);
    TutorialManager::InvokeOnBattleWin();
    TutorialManager::InvokeOnUserPolicyAgreed();
    EXPECT_EQ(TutorialManager::CurrentStatus(), 4096);
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 2);
    EXPECT_EQ(reevaluations, 0);
}

// The last win comes at 4096 again, where the first one led to 8192. That it now changes nothing
// shows that the second win emptied the hook.
TEST_F(TutorialManagerTest, TheFirstWinKeepsTheWinHookAndTheSecondEmptiesIt) {
    Install();
    Enter(4096, 6);
    TutorialManager::InvokeOnBattleWin();
    EXPECT_EQ(TutorialManager::CurrentStatus(), 8192);
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 0);
    Enter(20481, 3);
    TutorialManager::InvokeOnBattleWin();
    EXPECT_EQ(TutorialManager::CurrentStatus(), 28672);
    Enter(4096, 0);
    TutorialManager::InvokeOnBattleWin();
    EXPECT_EQ(TutorialManager::CurrentStatus(), 4096);
}

// The step is set to 1 and must stay 1: even storing the same status again would have put it back
// to 0, so this check also catches a needless write.
TEST_F(TutorialManagerTest, AWinOutsideTheTwoTutorialBattlesChangesNothing) {
    for (const std::int32_t status : {0, 8192, 8193, 28672, 28673, 36864}) {
        SCOPED_TRACE(status);
        Install();
        Enter(status, 1);
        TutorialManager::InvokeOnBattleWin();
        EXPECT_EQ(TutorialManager::CurrentStatus(), status);
        EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 1);
    }
    Install();
    // The counterpart to 8193 in the loop: one higher, the status already counts as the second
    // battle, and a win leads to 28672.
    Enter(8194, 0);
    TutorialManager::InvokeOnBattleWin();
    EXPECT_EQ(TutorialManager::CurrentStatus(), 28672);
}

// The step is set to a fixed value, not counted up: at 4096 it becomes 4 from step 1 as well as
// from 3, and at 20481 it becomes 5. With 8193 the update uses up the hook and re-evaluates once,
// yet leaves the step at 0.
TEST_F(TutorialManagerTest, PointsBelow82DoNothingAndTheFirstUpdateAtOrAbove82MovesTheStepOnce) {
    struct {
        std::int32_t status, step, points, stepAfter;
        bool used;
    } const cases[] = {
        {4096, 3, 81, 3, false},  {4096, 3, 82, 4, true},  {4096, 1, 300, 4, true}, {4096, 4, 82, 4, true},
        {20481, 4, 81, 4, false}, {20481, 4, 82, 5, true}, {20481, 5, 90, 5, true}, {8193, 0, 82, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " step " + std::to_string(c.step) + " points " + std::to_string(c.points));
        Install();
        reevaluations = 0;
        Enter(c.status, c.step);
        TutorialManager::InvokeOnPlayerPointUpdate(c.points);
        EXPECT_EQ(TutorialManager::CurrentStatusDetail(), c.stepAfter);
        EXPECT_EQ(reevaluations, c.used ? 1 : 0);
        // Once used the hook does nothing until the overlay puts its handler back.
        TutorialManager::SetCurrentStatusDetail(0);
        TutorialManager::InvokeOnPlayerPointUpdate(200);
        // After 81 points the hook is still in place, so 200 points now move step 0 to 4 or 5,
        // depending on the battle. Where it was used before, the step stays 0.
        EXPECT_EQ(TutorialManager::CurrentStatusDetail(), c.used ? 0 : (c.status == 4096 ? 4 : 5));
    }
}

// A card use at step 1 neither counts nor uses up the hook, which is why the one at step 2 still
// moves on to 3. After that the hook is gone, and going back to step 2 has no effect.
TEST_F(TutorialManagerTest, AnyPlayersCardUseAtTheFirstBattlesSecondStepCountsOnce) {
    Install();
    Enter(4096, 1);
    TutorialManager::InvokeOnUseCardRequested();
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 1);
    TutorialManager::SetCurrentStatusDetail(2);
    // The battle manager calls the hook after the computer opponent's card use as well.
    BattleSceneServices::Current().OnUseCardRequested = [] { TutorialManager::InvokeOnUseCardRequested(); };
    BattleSceneServices::UseCardRequested();
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 3);
    EXPECT_EQ(reevaluations, 1);
    TutorialManager::SetCurrentStatusDetail(2);
    TutorialManager::InvokeOnUseCardRequested();
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 2);
}

// Three calls but two re-evaluations: the call at step 1 finds nothing to do. The hook stays in
// place, so a return to step 0 leads to 1 again.
TEST_F(TutorialManagerTest, TheStartAnimationHookMovesTheSecondBattleToStepOneAndStays) {
    Install();
    Enter(20481, 0);
    TutorialManager::InvokeOnBattleStartAnimeFinished();
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 1);
    TutorialManager::InvokeOnBattleStartAnimeFinished();
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 1);
    TutorialManager::SetCurrentStatusDetail(0);
    TutorialManager::InvokeOnBattleStartAnimeFinished();
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 1);
    EXPECT_EQ(reevaluations, 2);
}

// The terms lead to 36864 from each status in the list, even from the higher 37120. The name entry
// moves 28673 to 32768 and leaves the others alone.
TEST_F(TutorialManagerTest, NameEntryMovesOnlyFromTheNameStepAndTheTermsFromAnyUnfinishedStatus) {
    for (const std::int32_t status : {0, 4096, 20482, 28673, 37120}) {
        SCOPED_TRACE(status);
        Install();
        Enter(status, 2);
        TutorialManager::InvokeOnNameEntryFinished();
        EXPECT_EQ(TutorialManager::CurrentStatus(), status == 28673 ? 32768 : status);
        TutorialManager::InvokeOnUserPolicyAgreed();
        EXPECT_EQ(TutorialManager::CurrentStatus(), 36864);
        // Both emptied their hooks.
        Enter(28673, 0);
        TutorialManager::InvokeOnUserPolicyAgreed();
        TutorialManager::InvokeOnNameEntryFinished();
        // The name hook is emptied only by a call that had an effect. Begun at 28673, it was used
        // up and the status stays; begun elsewhere, it is still there and now moves 28673 to
        // 32768.
        EXPECT_EQ(TutorialManager::CurrentStatus(), status == 28673 ? 28673 : 32768);
    }
}

TEST_F(TutorialManagerTest, TheLaunchersOpenTheComputerBattleScreenWithTheTutorialBattleTypes) {
    std::vector<std::string> logs;
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel, std::string_view line) { logs.emplace_back(line); });
    // No opener is set at this point, so the launch comes down to a single log line.
    TutorialManager::StartFirstBattle();
    EXPECT_EQ(logs.size(), 1u);
    // The sink refers to the local vector and has to go before that does.
    Modules::Common::Log::SetSink({});
    std::vector<std::int32_t> opened;
    TutorialServices::Current().OpenComBattleMatchingScene = [&](std::int32_t type) { opened.push_back(type); };
    TutorialManager::StartFirstBattle();
    TutorialManager::StartSecondBattle();
    EXPECT_EQ(opened, (std::vector<std::int32_t>{0, 1}));
}

TEST_F(TutorialManagerTest, BoundHooksAnswerTheFrameAndTheBattleScreenFromTheTutorial) {
    // With nothing bound the battle screen is told that the first battle is over.
    EXPECT_TRUE(BattleSceneServices::FirstBattleFinished());
    Modules::Tutorial::BindTutorialHooks();
    // Two links are needed: the binding leads from the service tables to TutorialManager's hooks,
    // and Install puts the handlers behind those. With either one absent, the points below would
    // not move the step.
    Install();
    Enter(4096, 3);
    EXPECT_FALSE(Modules::FrameServices::Current().IsTutorialFinished());
    EXPECT_FALSE(BattleSceneServices::FirstBattleFinished());
    BattleSceneServices::PlayerPointUpdate(120);
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 4);
    BattleSceneServices::BattleWin();
    EXPECT_EQ(TutorialManager::CurrentStatus(), 8192);
    Enter(20481, 0);
    BattleSceneServices::BattleStartAnimeFinished();
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 1);
    TutorialManager::SetCurrentStatus(Status::TutorialFinished);
    EXPECT_TRUE(Modules::FrameServices::Current().IsTutorialFinished());
    EXPECT_TRUE(BattleSceneServices::FirstBattleFinished());
    Modules::Tutorial::UnbindTutorialHooks();
    // Without call parentheses these check that the function objects themselves are empty again,
    // not what they would answer.
    EXPECT_FALSE(Modules::FrameServices::Current().IsTutorialFinished);
    EXPECT_FALSE(BattleSceneServices::Current().OnBattleWin);
}

}  // namespace
