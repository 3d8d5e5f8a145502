/*
 * Checks the estimated number of plays of a card, the factor for units a card generates while it
 * runs, and the totals a whole deck adds up to. The fixture loads a battle first, because test
 * cards are copies of a card from its first player's deck. The two static formulas are tried alone
 * against tables of cases, then a hand-made deck goes through AddPlayer to show plays, sorties and
 * shared names combined.
 */
#include "BattleSceneFixture.h"

#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_view/units/UnitPoolEstimate.h"

namespace BattleViewTest {
namespace {

using Modules::BattleView::UnitPoolEstimate;
using Zorvane::JsonSchema::CardType;

// Cards are built from master rows only; the sample battle's first card is the mould.
class UnitPoolEstimateTest : public BattleSceneFixture {
protected:
    void SetUp() override { LoadAndSetup({}, false); }
    // Fields other than these three keep the mould's values, so a test that relies on a name or
    // sortie count must set it itself.
    core::CardDef Card(CardType type, std::int32_t cost, std::int32_t runningTurn = 0) {
        core::CardDef card = *manager->GetBackEnd()->Player(0).Deck.CardDefList.front();
        card.Type = type;
        card.Cost = cost;
        card.RunningTurn = runningTurn;
        return card;
    }
};

TEST_F(UnitPoolEstimateTest, PlaysFollowTheCycleAndABuildingsRunningTime) {
    struct Case {
        CardType Type;
        std::int32_t Cost;
        std::int32_t Base;
        std::int32_t RunningTurn;
        std::int32_t Plays;
    };
    // Cost and base add up to the cycle. For a building the cycle is tripled: cost 4 on base 6
    // gives 30, and 4000 / 100 + 10 = 50 goes into it once. With zero costs the cycle is 1, so 50
    // / 3 gives 16.
    for (const Case c : {
             Case{CardType::UnitGround, 3, 6, 0, 3},    // cycle 9: 20 / 9 rounded up
             Case{CardType::UnitAir, 10, 10, 0, 1},     // cycle 20
             Case{CardType::Spell, 1, 0, 0, 20},        // cycle 1
             Case{CardType::Building, 4, 6, 4000, 1},   // (40 + 10) / 30
             Case{CardType::Building, 10, 10, 4000, 1}, // 50 / 60 = 0, raised to 1
             Case{CardType::Building, 2, 3, 9000, 6},   // (90 + 10) / 15
             // All costs 0: a cycle of at least 1 instead of a division by zero.
             Case{CardType::UnitGround, 0, 0, 0, 20},
             Case{CardType::Building, 0, 0, 4000, 16},
         }) {
        SCOPED_TRACE(std::to_string(c.Cost) + "+" + std::to_string(c.Base) + " type " +
                     std::to_string(static_cast<int>(c.Type)));
        EXPECT_EQ(UnitPoolEstimate::Plays(Card(c.Type, c.Cost, c.RunningTurn), c.Base), c.Plays);
    }
}

TEST_F(UnitPoolEstimateTest, GeneratedUnitsFollowTheIntervalAndNoneForAnIntervalOfZeroOrLess) {
    struct Case {
        std::int32_t Running;
        std::int32_t Interval;
        std::int32_t K;
    };
    // 2000 / 500 = 4 and 1000 / 300 = 3 match whole division, but 4000 / 500 expects 6 rather than
    // 8, so the factor is not simply the quotient.
    for (const Case c : {Case{4000, 500, 6}, Case{2000, 500, 4}, Case{1000, 300, 3}, Case{4000, 0, 0},
                         Case{4000, -100, 0}, Case{0, 500, 0}}) {
        SCOPED_TRACE(std::to_string(c.Running) + "/" + std::to_string(c.Interval));
        EXPECT_EQ(UnitPoolEstimate::GeneratingFactor(c.Running, c.Interval), c.K);
    }
}

TEST_F(UnitPoolEstimateTest, ADeckAddsItsUnitsByEstimateAndItsSpellsOncePerAppearance) {
    // A copy, so emptying its lists leaves the loaded battle's player as it was.
    core::PlayerInfo player = manager->GetBackEnd()->Player(0);
    player.GeneratingCards.clear();
    player.DeathGeneratingCards.clear();
    std::vector<core::CardDef> cards;
    const std::int32_t costs[8] = {1, 1, 2, 2, 3, 4, 5, 5};
    for (int i = 0; i < 8; ++i) {
        cards.push_back(Card(i == 6 || i == 7 ? CardType::Spell : CardType::UnitGround, costs[i]));
        cards.back().DevUnitName = i == 7 ? "Unit6" : "Unit" + std::to_string(i);
        cards.back().SortieCount = i == 4 ? 3 : 1;
        cards.back().DevCardName = "Card" + std::to_string(i);
    }
    // A card without a card name is left out of the estimate.
    cards[5].DevCardName.reset();
    // The deck holds pointers into the vector, so it is filled only after the last push_back,
    // which could have moved the cards.
    player.Deck.CardDefList.clear();
    for (const auto& card : cards) {
        player.Deck.CardDefList.push_back(&card);
    }
    UnitPoolEstimate estimate;
    estimate.AddPlayer(player, true);
    ASSERT_EQ(estimate.Units().size(), 5u);
    // Cost 3 among cheapest 1, 1, 2, 2: cycle 9, 3 plays, 3 sorties.
    EXPECT_EQ(estimate.Units()[4].Name, "Unit4");
    EXPECT_EQ(estimate.Units()[4].Total, 9);
    EXPECT_TRUE(estimate.Units()[4].IsEnemy);
    EXPECT_EQ(estimate.Units()[0].Total, 3);  // cycle 7
    // Both spells are named "Unit6" and merge into one entry, counting one each. By plays they
    // would give 4: cost 5 on base 6 is cycle 11, hence 2 plays apiece.
    ASSERT_EQ(estimate.Spells().size(), 1u);
    EXPECT_EQ(estimate.Spells()[0].Name, "Unit6");
    EXPECT_EQ(estimate.Spells()[0].Total, 2);
}

}  // namespace
}  // namespace BattleViewTest
