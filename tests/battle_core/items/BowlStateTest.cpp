/*
 * Checks the line of cells a bowl rolls along, where it starts and ends, and which units it
 * strikes on the way. MakeBowler sets up the card and Roll launches the bowl straight through
 * BackEnd::CreateBowl, so no unit has to fire by itself. The tests then compare the bowl's state
 * with values worked out by hand. Where timing or hits matter, RunTo steps the battle and a
 * SpellRecorder, built before the launch, supplies the events.
 */
#include "battle_core/items/BowlState.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle_core/SpellTestSupport.h"

using namespace BattleTest;
using Modules::Common::FixedInt;

namespace {

CardDef& MakeBowler(Battle& battle, FixedInt firingSpeed, std::int32_t runningTurn) {
    CardDef& card = MakeTarget(battle, 43);
    card.FiringSpeed = firingSpeed;
    card.RunningTurn = runningTurn;
    card.TurnPerBulletMove = 3;
    card.Damage = 25;
    card.AttackRadius = 1;
    // Compared with a squared distance, so 4 reaches two cells along a row.
    card.AttackRadius2 = 4;
    return card;
}

BowlState* Roll(Battle& battle, UnitStateBase& owner, UnitStateBase& target) {
    BackEnd& backEnd = *battle.BackEnd;
    // The core copies the owner's id, team and cell at launch, so the owner must already be
    // placed.
    CardStateCore* core = CardStateCore::Get(owner.CardDef(), BattleCoreConstants::CardGeneratedType::None,
                                             backEnd.CurrentTurn(), &backEnd, owner.SummonId(), owner.Core()->TeamId,
                                             nullptr, -1, false, owner.Position());
    return dynamic_cast<BowlState*>(backEnd.CreateBowl(core, owner, target));
}

}  // namespace

TEST(BowlState, PointsFollowTheLineTowardTheTargetWithTruncatingDivision) {
    struct Row {
        FieldPosition Target;
        // The cell seven steps from the owner, not seven from where the roll starts.
        FieldPosition Point7;
    };
    // Steps run along the longer axis and the other offset is scaled. Target (43, 28) lies 3 away
    // in X and 9 in Y, so step 7 adds 7 to Y and 21 / 9 = 2 to X. Rounding down instead of toward
    // zero would turn the last row's X from 38 into 37.
    const Row rows[] = {
        {{40, 13}, {40, 12}},  // straight up the field: the column stays
        {{50, 19}, {47, 19}},  // straight ahead: the row stays
        {{50, 23}, {47, 21}},  // flat: Y = 19 + 4 * 7 / 10
        {{30, 15}, {33, 17}},  // flat backward: 19 + (-4 * -7) / -10 = 19 - 2
        {{43, 28}, {42, 26}},  // steep: X = 40 + 3 * 7 / 9
        {{37, 28}, {38, 26}},  // steep backward: 40 + (-21 / 9), truncated to -2
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Target.ToString());
        Battle battle;
        CardDef& card = MakeBowler(battle, FixedInt(), 0);
        UnitStateBase* owner = battle.Place(card, 0, FieldPosition(40, 19));
        UnitStateBase* target = battle.Place(MakeTarget(battle, 900), 1, row.Target);
        BowlState* bowl = Roll(battle, *owner, *target);
        EXPECT_EQ(bowl->GetNextPosition(7), row.Point7);
        // The roll starts at point 5 of the line, five cells out from the owner.
        EXPECT_EQ(bowl->Position(), bowl->GetNextPosition(5));
    }
}

TEST(BowlState, ARollEndsAtItsEndPointStrikingEachUnitOnceAndNoneAtTheLastPoint) {
    Battle battle;
    SpellRecorder seen(battle);
    // 2 cells a second for 1.5 s: three steps past the start point.
    CardDef& card = MakeBowler(battle, FixedInt(2), 150);
    UnitStateBase* owner = battle.Place(card, 0, FieldPosition(40, 19));
    CardDef& targetCard = MakeTarget(battle, 900);
    // Gives the direction only: the roll stops at X 48, well short of it.
    UnitStateBase* target = battle.Place(targetCard, 1, FieldPosition(60, 19));
    UnitStateBase* onTheWay = battle.Place(targetCard, 1, FieldPosition(47, 19));
    UnitStateBase* atTheEnd = battle.Place(targetCard, 1, FieldPosition(50, 19));
    battle.RunTo(0);
    BowlState* bowl = Roll(battle, *owner, *target);
    const std::int32_t id = bowl->SummonId();
    // Five cells to the start point plus 2 * 1.5 = 3 rolled cells.
    EXPECT_EQ(bowl->MoveCell(), 8);
    EXPECT_EQ(bowl->MoveStartPosition(), FieldPosition(45, 19));
    EXPECT_EQ(bowl->MoveEndPosition(), FieldPosition(48, 19));
    const auto created = seen.Of("CreateItem", id);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].Position, FieldPosition(45, 19));
    EXPECT_EQ(created[0].Second, FieldPosition(48, 19));
    EXPECT_EQ(created[0].Other, target->SummonId());
    EXPECT_EQ(created[0].Duration, 150);
    EXPECT_EQ(created[0].Name, "Bowl");

    battle.RunTo(8);
    EXPECT_FALSE(bowl->IsFinished());
    // Three moves of three turns each: X 46 in turn 3, 47 in turn 6 and 48 in turn 9.
    battle.RunTo(9);
    EXPECT_TRUE(bowl->IsFinished());
    EXPECT_EQ(bowl->Position(), FieldPosition(48, 19));
    // Within reach of points 5, 6 and 7, hit at the first only.
    EXPECT_EQ(seen.HitTurns(onTheWay->SummonId(), id), std::vector<std::int32_t>{3});
    // X 50 is two cells from the end point 48 but three from point 47, so a strike at the last
    // point would show up here.
    EXPECT_TRUE(seen.HitTurns(atTheEnd->SummonId(), id).empty());
    EXPECT_EQ(bowl->IgnoreList(), std::vector<std::int32_t>{onTheWay->SummonId()});
    // A finished bowl stays listed, inert and unannounced.
    battle.RunTo(40);
    EXPECT_EQ(battle.BackEnd->BowlList().size(), 1u);
    EXPECT_TRUE(seen.Of("DestroyItem").empty());
}

TEST(BowlState, WithoutSpeedABowlRollsToTheEdgeAndWithoutRadiusItNeverStrikes) {
    for (const std::int32_t radius : {1, 0}) {
        SCOPED_TRACE(radius);
        Battle battle;
        SpellRecorder seen(battle);
        CardDef& card = MakeBowler(battle, FixedInt(), 500);
        card.TurnPerBulletMove = 1;
        // AttackRadius2 stays 4 in both passes, so a zero AttackRadius is enough to stop the
        // strikes.
        card.AttackRadius = radius;
        UnitStateBase* owner = battle.Place(card, 0, FieldPosition(40, 19));
        UnitStateBase* target = battle.Place(MakeTarget(battle, 900), 1, FieldPosition(44, 19));
        UnitStateBase* far = battle.Place(MakeTarget(battle, 900), 1, FieldPosition(80, 19));
        battle.RunTo(0);
        BowlState* bowl = Roll(battle, *owner, *target);
        // Zero speed adds nothing to the five starting cells, whatever the running turn.
        EXPECT_EQ(bowl->MoveCell(), 5);
        // From X 45 one cell a turn; finished on reaching X 92, beyond the last column.
        battle.RunTo(46);
        EXPECT_FALSE(bowl->IsFinished());
        battle.RunTo(47);
        EXPECT_TRUE(bowl->IsFinished());
        EXPECT_EQ(bowl->Position(), FieldPosition(92, 19));
        // The unit at X 80 is within reach from X 78 to 82, yet it counts one hit.
        EXPECT_EQ(seen.HitTurns(far->SummonId(), bowl->SummonId()).size(), radius == 1 ? 1u : 0u);
    }
}
