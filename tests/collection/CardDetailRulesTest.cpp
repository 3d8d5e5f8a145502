// The card detail's and the level-up's texts and rows, on hand-made definitions.

#include "collection/CardDetailRules.h"

#include <gtest/gtest.h>

namespace {

namespace Col = Modules::Collection;
using Param = Modules::Common::CardSetting::CardParameter;

// Keys read back as themselves; a filled text as key(values).
Col::CardTexts KeyTexts() {
    Col::CardTexts t;
    t.Text = [](const std::string& key) { return key; };
    // Values are joined by commas, so Common_Fraction with 4 and 10 reads Common_Fraction(4,10)
    // and a test can see both the key and what was filled in.
    t.Format = [](const std::string& key, const std::vector<std::string>& values) {
        std::string s = key + "(";
        for (std::size_t i = 0; i < values.size(); ++i) s += (i ? "," : "") + values[i];
        return s + ")";
    };
    return t;
}

TEST(CardDetailRules, NumbersReadInTheShortFormAndRoundHalvesToEven) {
    // Seven significant digits are kept, so five thirds ends in a rounded 7, and a whole number
    // has no decimal point.
    EXPECT_EQ(Col::FloatText(5.0f / 3.0f), "1.666667");
    EXPECT_EQ(Col::FloatText(120), "120");
    EXPECT_EQ(Col::FloatText(0.5), "0.5");
    // 0.25 is exact in binary and lies halfway between 0.2 and 0.3, so it shows the tie rule: the
    // even digit wins, where rounding half up would give 0.3.
    EXPECT_EQ(Col::RoundOneDecimal(0.25), 0.2);
    EXPECT_EQ(Col::RoundOneDecimal(4.5), 4.5);
    // A turn is a hundredth of a second.
    EXPECT_FLOAT_EQ(Col::TurnToSeconds(150), 1.5f);
}

TEST(CardDetailRules, UpgradeFormAndRangeTexts) {
    const auto texts = KeyTexts();
    // The gain is added only when the flag is set, a next value exists and it is higher; the three
    // lines after this drop one condition each.
    EXPECT_EQ(Col::UpgradeForm(100, 125, true), "100 <color=#FF7E00>+25</color>");
    EXPECT_EQ(Col::UpgradeForm(100, 100, true), "100");  // no gain: the value alone
    EXPECT_EQ(Col::UpgradeForm(100, 125, false), "100");
    EXPECT_EQ(Col::UpgradeForm(100, std::nullopt, true), "100");
    EXPECT_EQ(Col::AttackRangeText(3, texts), "Card_Proximity");
    // The range is divided by 3 for display: 5 / 3 reads 1.666667. A range of 3 reads as a word
    // instead of 1.
    EXPECT_EQ(Col::AttackRangeText(5, texts), "1.666667");
}

TEST(CardDetailRules, TheUpgradeBlockFollowsCopiesGoldAndTheNextRow) {
    const auto texts = KeyTexts();
    // Copies decide CanLevelUp and gold only the red price: 499 of 500 gold still gives true,
    // while 4 of 10 copies gives false. An empty `gold` stands for the highest level, with no next
    // row and so a dash for the price. Counts past 99999 are cut to 99999+.
    const struct {
        const char* name;
        Modules::Common::CardRecord record;
        std::optional<std::int32_t> gold;
        std::int64_t playerGold;
        bool canLevelUp;
        bool red;
        std::string price;
        std::string count;
        std::string message;
        bool badge;
    } cases[] = {
        {"highest level", {2, 13, 40, 0}, std::nullopt, 99999, false, false, " - ", "Common_Fraction(40,CardDeck_Max)",
         "Card_ToastCharacterLevelMax", false},
        {"gold short", {2, 3, 10, 10}, 500, 499, true, true, "500", "Common_Fraction(10,10)", "Card_GoldShortage", true},
        {"copies short", {2, 3, 4, 10}, 500, 9999, false, false, "500", "Common_Fraction(4,10)", "Card_CharacterShortage(10)", true},
        {"more than shown", {2, 3, 100000, 10}, 500, 9999, true, false, "500", "Common_Fraction(99999+,10)", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The experience of 8 is passed only together with a price, since a card at its highest
        // level has neither.
        const auto b = Col::UpgradeBlockOf(c.record, c.gold, c.gold ? std::optional<std::int32_t>(8) : std::nullopt, c.playerGold, true, texts);
        EXPECT_EQ(b.CanLevelUp, c.canLevelUp);
        EXPECT_EQ(b.PriceRed, c.red);
        EXPECT_EQ(b.PriceLabel, c.price);
        EXPECT_EQ(b.CountLabel, c.count);
        EXPECT_EQ(b.DisabledMessage, c.message);
        EXPECT_EQ(!b.ExperienceLabel.empty(), c.badge);
    }
    EXPECT_EQ(Col::UpgradeBlockOf({2, 3, 5, 4}, 500, 8, 9999, true, texts).BarValue, 1.25f);  // 5 of 4: a full gauge
    EXPECT_EQ(Col::UpgradeBlockOf({2, 3, 5, 4}, 500, 8, 9999, true, texts).ExperienceLabel, "CardDeck_Upgrade +8");
    // With the flag off the experience label stays empty, even with copies and gold in hand.
    EXPECT_TRUE(Col::UpgradeBlockOf({2, 3, 5, 4}, 500, 8, 9999, false, texts).ExperienceLabel.empty());
}

TEST(CardDetailRules, TheBalloonSitsBesideItsRow) {
    // Row 3 keeps the balloon's background upright, while row 0 turns it by 180 degrees. Rows
    // outside the table, such as 6 and -1, give an empty optional instead of a place.
    const auto above = Col::BalloonPlaceOf(3);
    ASSERT_TRUE(above);
    EXPECT_EQ(above->InfoY, 70);
    EXPECT_EQ(above->BackgroundY, -20);
    EXPECT_EQ(above->BackgroundRotationX, 0);
    EXPECT_EQ(Col::BalloonPlaceOf(0)->BackgroundRotationX, 180);
    EXPECT_FALSE(Col::BalloonPlaceOf(6));
    EXPECT_FALSE(Col::BalloonPlaceOf(-1));
    EXPECT_EQ(Col::StarBarIcon("damage"), Param::Damage);
    EXPECT_EQ(Col::StarBarIcon("effect range"), Param::EffectRange);
    // A name without an icon of its own falls back to the hit point icon.
    EXPECT_EQ(Col::StarBarIcon("attack range"), Param::HitPoint);
    EXPECT_EQ(Col::StarBarIcon(""), Param::HitPoint);
}

TEST(CardDetailRules, LevelUpRowsReadTheRiseAndTheRunningTimeInSeconds) {
    const auto texts = KeyTexts();
    EXPECT_EQ(Col::LevelUpRowTexts("MasterData_hit_point", 120, 132, texts), std::make_pair(std::string("120(+12)\u2192"), std::string("132")));
    // Running time is held in turns, so each number is divided by 100: 450 reads 4.5, 500 reads 5
    // and the rise of 50 reads +0.5, outside the seconds text.
    EXPECT_EQ(Col::LevelUpRowTexts("MasterData_running_time", 450, 500, texts),
              std::make_pair(std::string("Common_Seconds(4.5)(+0.5)\u2192"), std::string("Common_Seconds(5)")));
}

TEST(CardDetailRules, MotionsRunThroughTheDetailRowsNames) {
    Zorvane::JsonSchema::CardDetail detail;
    detail.CardDetailFirstMotionName = "Moving";
    detail.CardDetailSecondMotionName = "Attacking";
    // Motion 0 is Idling and needs no name from the row, but it does need the row: a null detail
    // gives an empty name even for 0. Numbers without a name set give an empty name too.
    EXPECT_EQ(Col::MotionName(&detail, 0), "Idling");
    EXPECT_EQ(Col::MotionName(&detail, 1), "Moving");
    EXPECT_EQ(Col::MotionName(&detail, 2), "Attacking");
    EXPECT_EQ(Col::MotionName(&detail, 3), "");
    EXPECT_EQ(Col::MotionName(&detail, 6), "");
    EXPECT_EQ(Col::MotionName(nullptr, 0), "");
}

TEST(CardDetailRules, TheSwipeTiltsWithinItsRangeAndAFirstStillDragMovesNothing) {
    Col::SwipeState s;
    s.Reset(200);
    s.Begin(100, 300);
    s.Drag(100, 300);  // a first drag of 0
    EXPECT_EQ(s.MoveY, 0);
    EXPECT_EQ(s.Yaw, 200);
    // The tilt takes a fifth of the way down, 50 / 5 = 10, and the turn takes the way left in
    // full, 200 + 10 = 210.
    s.Drag(90, 250);  // down 50 and left 10
    EXPECT_FLOAT_EQ(s.MoveY, 10);
    EXPECT_FLOAT_EQ(s.Yaw, 210);
    s.Drag(90, -1000);  // far down
    EXPECT_FLOAT_EQ(s.MoveY, 30);
    s.Drag(90, 2000);  // far up
    EXPECT_FLOAT_EQ(s.MoveY, 0);
    s.End();
    // End clears the remembered pointer position but keeps the yaw, so the model stays turned
    // after the finger lifts.
    EXPECT_EQ(s.BeforX, 0);
    EXPECT_FLOAT_EQ(s.Yaw, 210);  // the turn stays
}

}  // namespace
