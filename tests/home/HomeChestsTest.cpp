/*
 * Plays the bonus chest, the battle point chest and the opening of chests on the home screen.
 * Times are set relative to kNow in the store before OpenHome, then clock and frames move on;
 * battle points arrive as flying icons that raise CachedBattlePoint and the gauge. The opening
 * tests script the /treasure_open answer, tap, and pump until the reveal has contents, after which
 * the views show what that answer holds.
 */
#include "home/HomeFixture.h"

namespace HomeTesting {
namespace {

class HomeChests : public HomeTest {
protected:
    void Pass(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
            clock.Advance(Common::TimeSpan::FromSeconds(0.1));
            engine.Step(0.1f);
        }
    }
    // Lists the points in child order; each child of this parent has to carry a CountUpAnimation.
    std::vector<std::int32_t> IconPoints(HomeScene& home) {
        std::vector<std::int32_t> points;
        for (eng::Transform* child : home.BattlePointCurentUpParent->GetTransform().Children()) {
            points.push_back(child->GetGameObject().GetComponent<Common::CountUpAnimation>()->Point);
        }
        return points;
    }
    // The peer reads one command per line.
    static std::string OneLine(std::string text) {
        std::string out;
        // Stays on from a line break to the first character that is not a space, so the
        // indentation of the raw strings goes while spaces inside a line are kept.
        bool skip = false;
        for (char c : text) {
            if (c == '\n') {
                skip = true;
                continue;
            }
            if (skip && c == ' ') continue;
            skip = false;
            out += c;
        }
        return out;
    }
    // Turns the slider's fraction back into points: 0.05 of the limit of 2000 reads as 100.
    float Gauge(HomeScene& home) { return home.BattlePointChestSlider->Value() * BattlePointLimit; }
};

TEST_F(HomeChests, TheBonusChestWaitsFourHoursAndHoldsAtMostTwo) {
    struct Case {
        double secondsSinceLast;
        int shown;  // 0 waiting, 1 one, 2 two
    };
    // One chest per four hours: 14,400 s gives one and 28,800 s two, while 14,399 s still waits.
    // The stock is 0, so elapsed time alone decides here.
    for (const Case c : {Case{14'399, 0}, Case{14'400, 1}, Case{28'800, 2}}) {
        SCOPED_TRACE(c.secondsSinceLast);
        Store().Player.StockBonusChest = 0;
        Store().Player.LastTimeOpenBonusChest = kNow.AddSeconds(-c.secondsSinceLast).ToString();
        HomeScene& home = OpenHome();
        EXPECT_EQ(Shows(home.BonusChestReadyObject), c.shown == 0);
        EXPECT_EQ(Shows(home.BonusChestOpenObject), c.shown == 1);
        EXPECT_EQ(Shows(home.BonusChestOpenDoubleObject), c.shown == 2);
        const char* states[] = {"BookBonus_Idle", "BookBonus_Open1", "BookBonus_Open2"};
        EXPECT_TRUE(Plays(home._leftContentsAnimator.Get(), states[c.shown]));
        if (c.shown == 0) {
            // One second is left, and the countdown shows one more than that.
            EXPECT_EQ(home.BonusChestCountingText->Value(), 2);
        }
        TitleScreen::Go();
        Settle();
    }
}

TEST_F(HomeChests, TheBonusCountdownAtItsLimitShowsTheChest) {
    Store().Player.LastTimeOpenBonusChest = kNow.AddSeconds(-14'398).ToString();
    HomeScene& home = OpenHome();
    EXPECT_TRUE(Shows(home.BonusChestReadyObject));
    Pass(4);
    EXPECT_TRUE(Shows(home.BonusChestOpenObject));
}

// The point chest has two stages: it waits 30 s, shown as 31, and then collects points from
// 0/2000. A tap gives a different toast in each stage, and the waiting bonus chest has a third.
TEST_F(HomeChests, TheWaitingAndCollectingChestsTellTheirStateByToast) {
    Store().Player.LastTimeOpenBonusChest = kNow.ToString();
    Store().Player.BattleChestOpenDatetime = kNow.AddSeconds(30).ToString();
    HomeScene& home = OpenHome();
    EXPECT_TRUE(Shows(home.BattlePointChestWaitObject));
    EXPECT_EQ(home.BattlePointChestCountingText->Value(), 31);
    home.ReadyBonusChestButton->Click();
    home.WaitBattlePointChestButton->Click();
    Pass(32);
    EXPECT_TRUE(Shows(home.BattlePointChestReadyObject));
    EXPECT_EQ(home.BattlePointChestSliderText->GetText(), "0/2000");
    home.ReadyBattlePointChestButton->Click();
    EXPECT_EQ(events, (std::vector<std::string>{"toast Home_BookAcquisition({0})", "toast Home_DictionaryAcquisition({0})",
                                                 "toast Home_DictionaryNoAcquisition({0})"}));
}

TEST_F(HomeChests, BattlePointsFlyInIconsAndTheGaugeNeverShowsMoreThanTheRealValue) {
    Store().Player.BattleChestOpenDatetime = kNow.AddDays(-1).ToString();
    Store().Player.BattlePoint = 100;
    BattleReward reward;
    reward.BattlePoint = 99;
    HomeScene& home = OpenHome(reward);
    // The store's 100 already includes the 99 just won, so the display starts at 100 - 99 = 1 and
    // the icons bring the rest.
    EXPECT_EQ(home.CachedBattlePoint, 1);
    for (int i = 0; i < 30 && home.FlyingIconCount() == 0; ++i) Frames(1, 0.02f);
    // 99 over 5 icons is 19 with 4 left over, and the first icon takes the rest: 23 + 4 x 19 = 99.
    EXPECT_EQ(IconPoints(home), (std::vector<std::int32_t>{23, 19, 19, 19, 19}));
    // The bound of 600 frames, or 10 s, turns an icon that does not land into a failed check
    // instead of an endless loop. The extra 0.001 below allows for float rounding.
    for (int i = 0; i < 600 && home.FlyingIconCount() > 0; ++i) {
        Frames(1, 1.0f / 60);
        EXPECT_LE(Gauge(home), 100.001f);
        EXPECT_LE(home.CachedBattlePoint, 100);
    }
    EXPECT_EQ(home.FlyingIconCount(), 0u);
    EXPECT_EQ(home.CachedBattlePoint, 100);
    EXPECT_EQ(home.BattlePointChestSliderText->GetText(), "100/2000");
    EXPECT_EQ(Count("se Se_UIBattlePoint_AcqSeredt"), 5);
}

TEST_F(HomeChests, ThePointsThatReachTheLimitTurnTheChestFull) {
    Store().Player.BattleChestOpenDatetime = kNow.AddDays(-1).ToString();
    Store().Player.BattlePoint = 1990;
    HomeScene& home = OpenHome();
    // The store gets the new total first because the display is held to the real value; with 1990
    // still there, the landing icons could not raise it.
    Store().Player.BattlePoint = 2030;
    home.SetupCountUpAnimation(2030, 40);
    EXPECT_EQ(IconPoints(home).size(), 5u);
    for (int i = 0; i < 600 && home.FlyingIconCount() > 0; ++i) {
        Frames(1, 1.0f / 60);
        // Shared evenly, 40 points on 5 icons are 8 each: 1990, 1998, 2006. The limit is thus
        // crossed in mid-flight, and the chest has to switch in that same frame, not after the
        // last icon.
        EXPECT_EQ(Shows(home.BattlePointChestOpenObject), home.CachedBattlePoint >= 2000);
    }
    EXPECT_EQ(home.CachedBattlePoint, 2030);
    EXPECT_TRUE(Shows(home.BattlePointChestOpenObject));
    EXPECT_TRUE(Plays(home._leftContentsAnimator.Get(), "BookDictionary_Open", 1));
}

// With no icons to bring the points, the display must take the store's 40 directly; starting from
// 40 - 40 = 0 would leave it stuck there.
TEST_F(HomeChests, AReturnWhileThePointChestStillWaitsFliesNoIcons) {
    Store().Player.BattleChestOpenDatetime = kNow.AddHours(1).ToString();
    Store().Player.BattlePoint = 40;
    BattleReward reward;
    reward.BattlePoint = 40;
    HomeScene& home = OpenHome(reward);
    Frames(5);
    EXPECT_EQ(home.FlyingIconCount(), 0u);
    EXPECT_EQ(home.CachedBattlePoint, 40);
}

TEST_F(HomeChests, AReadySlotOpensTheRevealFirstThenTheServersSlotsRefreshTheViews) {
    StartQueue();
    // Slot 1 holds a ready chest and slot 2 is empty; the answer turns this round, so the final
    // checks pass only if the views took over the server's slots.
    Store().ChestSlots = {Slot(1, 101, kNow.AddSeconds(-5).ToString()), Slot(2, std::nullopt)};
    server->Script("/treasure_open", OneLine(R"([{"extra":{"chest":{"gold":250,"gem":0,"experience":2,"cards":[]},
        "player":{"id":42,"name":"Alba","league":1,"rating_point":120,"free_gold":250},
        "chest_slots":[{"slot_no":1,"player_chest_slot_id":null,"chest_id":null,"league":null,"chest_type":null,"release_datetime":"","is_video":false},
                       {"slot_no":2,"player_chest_slot_id":9002,"chest_id":102,"league":1,"chest_type":2,"release_datetime":"","is_video":false}],
        "cards":[]}}])"));
    HomeScene& home = OpenHome();
    ASSERT_TRUE(Shows(home.ChestSlotObjects[0]->OpenObject));
    home.ChestSlotObjects[0]->OpenButton->Click();
    // The reveal is asked for before the request leaves.
    EXPECT_TRUE(Controller().IsBusy() || Controller().QueueCount() > 0 || !Controller().PopupStack().empty());
    EXPECT_EQ(server->Count("/treasure_open"), 0);
    ASSERT_TRUE(PumpUntil([&] {
        auto* reveal = Chest::ChestOpenDialogScene::Instance();
        return reveal != nullptr && reveal->HasContents();
    }));
    auto* reveal = Chest::ChestOpenDialogScene::Instance();
    EXPECT_EQ(reveal->ChestType(), 1);
    EXPECT_EQ(reveal->GoldCount(), 250);
    EXPECT_EQ(server->Count("/treasure_open"), 1);
    EXPECT_TRUE(Shows(home.ChestSlotObjects[0]->EmptyObject));
    EXPECT_TRUE(Shows(home.ChestSlotObjects[1]->LockObject));
}

TEST_F(HomeChests, TheBonusChestOpensAgainstTheServerAndRefreshes) {
    StartQueue();
    // The last opening was just an hour ago, so the chest on show comes from the stock of 1. The
    // answer sets the stock to 0 and the last opening to now, which puts the view back to waiting.
    Store().Player.StockBonusChest = 1;
    Store().Player.LastTimeOpenBonusChest = kNow.AddHours(-1).ToString();
    server->Script("/treasure_open", OneLine(R"([{"extra":{"chest":{"gold":10,"gem":0,"experience":0,"cards":[]},
        "player":{"id":42,"name":"Alba","league":1,"rating_point":120,"free_gold":10,"stock_bonus_chest":0,
                  "last_time_open_bonus_chest":")" + kNow.ToString() + R"("},
        "chest_slots":[],"cards":[]}}])"));
    HomeScene& home = OpenHome();
    ASSERT_TRUE(Shows(home.BonusChestOpenObject));
    home.OpenBonusChestButton->Click();
    ASSERT_TRUE(PumpUntil([&] {
        auto* reveal = Chest::ChestOpenDialogScene::Instance();
        return reveal != nullptr && reveal->HasContents();
    }));
    EXPECT_EQ(Chest::ChestOpenDialogScene::Instance()->ChestType(), 9);
    EXPECT_EQ(Chest::ChestOpenDialogScene::Instance()->GoldCount(), 10);
    EXPECT_TRUE(Shows(home.BonusChestReadyObject));
}

}  // namespace
}  // namespace HomeTesting
