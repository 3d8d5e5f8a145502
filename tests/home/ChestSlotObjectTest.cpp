/*
 * Follows the chest slot views on the home screen through empty, locked, unlocking and open. Tests
 * fill the store's ChestSlots before OpenHome and read a view's active object, texts and animator
 * state. Later changes to the store reach the views when InvokeOnChestSlotStatusChanged is raised,
 * while a countdown that runs out refreshes its own view.
 */
#include "home/HomeFixture.h"

namespace HomeTesting {
namespace {

class ChestSlots : public HomeTest {
protected:
    // Slot numbers start at 1 and the list at 0, so a slotNo of 0 would index outside the list.
    ChestSlotObject& View(int slotNo) { return *HomeScene::Instance()->ChestSlotObjects[static_cast<std::size_t>(slotNo - 1)]; }
    // Moves the server clock and the frames together.
    void Pass(double seconds) {
        // Pass(12) makes 120 steps of 0.1 s; a remainder below 0.1 s is cut off.
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
            clock.Advance(Common::TimeSpan::FromSeconds(0.1));
            engine.Step(0.1f);
        }
    }
    bool IsStartUnlock(int slotNo) { return View(slotNo).Animator->GetBool(ChestSlotObject::IsStartUnlockParameter); }
};

// Parts that are zero are left out: 3 hours show no minutes, 90 minutes show both parts, and 59
// seconds stand alone.
TEST_F(ChestSlots, ALockedChestShowsItsWaitTimeAndLeague) {
    Store().ChestSlots = {Slot(1, 102), Slot(2, 106), Slot(3, 107), Slot(4, std::nullopt)};
    OpenHome();
    EXPECT_EQ(View(1).LockTimeText->GetText(), "Common_Hour(3)");
    EXPECT_EQ(View(2).LockTimeText->GetText(), "Common_Hour(1)Common_Minute(30)");
    EXPECT_EQ(View(3).LockTimeText->GetText(), "Common_Seconds(59)");
    EXPECT_EQ(View(1).LockLeagueText->GetText(), "League_LeagueNumber(1)");
    EXPECT_EQ(View(1).LockChestImage->GetSprite()->name, "Chest2");
    EXPECT_TRUE(Shows(View(4).EmptyObject));
}

TEST_F(ChestSlots, AChestWithoutAMasterRowOrWithMissingFieldsShowsEmpty) {
    // A slot lacking its league is treated as empty instead of showing a locked chest with gaps;
    // 999 is the id without a master row.
    JS::ChestSlot noLeague = Slot(2);
    noLeague.League.reset();
    Store().ChestSlots = {Slot(1, 999), noLeague};
    OpenHome();
    EXPECT_TRUE(Shows(View(1).EmptyObject));
    EXPECT_TRUE(Shows(View(2).EmptyObject));
}

TEST_F(ChestSlots, LockedSlotsStayQuietWhileAnotherUnlocksAndTheCountdownTurnsItReady) {
    Store().ChestSlots = {Slot(1), Slot(2), Slot(3, 101, kNow.AddSeconds(10).ToString()), Slot(4, std::nullopt)};
    OpenHome();
    EXPECT_TRUE(Plays(View(1).Animator.Get(), "Book_LockQuiet"));
    EXPECT_TRUE(Plays(View(2).Animator.Get(), "Book_LockQuiet"));
    EXPECT_TRUE(Shows(View(3).ReadyObject));
    EXPECT_TRUE(Plays(View(3).Animator.Get(), "Book_Ready"));
    // The countdown starts one above the 10 seconds left, and the 12 seconds passed below run
    // beyond it.
    EXPECT_EQ(View(3).ReadyCountingText->Value(), 11);
    EXPECT_EQ(View(3).ReadyGemText->Value(), 11);

    Pass(12);
    EXPECT_TRUE(Shows(View(3).OpenObject));
    EXPECT_TRUE(Plays(View(3).Animator.Get(), "Book_Open"));
    // Only the third view refreshed itself; the others follow at their next refresh.
    EXPECT_TRUE(Plays(View(1).Animator.Get(), "Book_LockQuiet"));
    Store().InvokeOnChestSlotStatusChanged();
    EXPECT_TRUE(Plays(View(1).Animator.Get(), "Book_Lock"));
    EXPECT_TRUE(Plays(View(2).Animator.Get(), "Book_Lock"));
}

TEST_F(ChestSlots, AnArrivalSaysWhetherItMayStartUnlocking) {
    // Slot 2 is first empty, then unlocking for another 60 seconds; in the second case the
    // arriving chest may not start, so its flag is off. The return to the title lets the next
    // OpenHome start afresh.
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another);
        Store().ChestSlots = {Slot(1), another ? Slot(2, 101, kNow.AddSeconds(60).ToString()) : Slot(2, std::nullopt)};
        BattleReward reward;
        reward.ChestId = 101;
        reward.ChestSlotNo = 1;
        OpenHome(reward);
        EXPECT_TRUE(Plays(View(1).Animator.Get(), "Book_Get"));
        EXPECT_EQ(IsStartUnlock(1), !another);
        TitleScreen::Go();
        Settle();
    }
}

TEST_F(ChestSlots, TheTutorialsChestStepsFollowTheFirstSlot) {
    PlayerPrefs::SetTutorialState(TutorialManager::Value(TutorialManager::Status::FirstBattleFinished));
    Store().ChestSlots = {Slot(1)};
    OpenHome();
    View(1).LockButton->Click();
    Settle();
    auto* dialog = dynamic_cast<Chest::ChestDialog*>(Top());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->ChestSlot());
    EXPECT_EQ(dialog->ChestSlot()->SlotNo, 1);
    EXPECT_FALSE(dialog->ShopChest());
    EXPECT_EQ(Count("step 2"), 1);
    dialog->_closeButton->Click();
    Settle();

    // Unlocked meanwhile, step 4 waits for the chest to be ready.
    TutorialManager::SetCurrentStatusDetail(4);
    // A release time 1 s in the past makes the slot ready, which moves the tutorial from step 4 to
    // 5; the tap on the open chest then brings step 6.
    Store().ChestSlots = {Slot(1, 101, kNow.AddSeconds(-1).ToString())};
    Store().InvokeOnChestSlotStatusChanged();
    EXPECT_TRUE(Shows(View(1).OpenObject));
    EXPECT_EQ(Count("step 5"), 1);
    View(1).OpenButton->Click();
    EXPECT_EQ(Count("step 6"), 1);
}

TEST_F(ChestSlots, TheVideoMarkShowsOnlyWithTheVideoSettingOn) {
    JS::ChestSlot video = Slot(1);
    video.IsVideo = true;
    Store().ChestSlots = {video};
    PlayerPrefs::SetSettingVideoAdd(false);
    OpenHome();
    EXPECT_FALSE(View(1).VideoIconImage->GetGameObject().ActiveSelf());
    PlayerPrefs::SetSettingVideoAdd(true);
    // The slot itself did not change, so the event is raised to make the view refresh and read the
    // new setting.
    Store().InvokeOnChestSlotStatusChanged();
    EXPECT_TRUE(View(1).VideoIconImage->GetGameObject().ActiveSelf());
}

}  // namespace
}  // namespace HomeTesting
