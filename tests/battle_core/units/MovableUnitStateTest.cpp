/*
 * Checks how moving units behave inside a running battle: which class and algorithm a card yields,
 * how walking paints cells, how units push and block each other, and what the rushing, jumping and
 * charging kinds add. Most tests build cards, spawn units, advance the battle with RunTo and then
 * read unit state or messages caught by Observe. RunTo includes the turn it is given, so the turn
 * counts depend on that. Where a single rule is under test, hooks such as Moved, PushedByMove or
 * CheckChargeCount are called directly, without waiting for a walk to trigger them.
 */
#include "battle_core/units/MovableUnitState.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle_core/MovementTestSupport.h"
#include "battle_core/units/BuildingState.h"
#include "battle_core/actions/UnitActions.h"

using namespace BattleTest;
using Modules::BattleInterface::BackEndMessage;
using Modules::BattleInterface::PaintPosition;
using Modules::Common::FixedInt;
using Kind = Modules::BattleCore::UnitMoveAlgorithmKind;
using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;
namespace M = Modules::BattleInterface::BackEndMessages;
namespace A = Modules::BattleCore::UnitActions;

namespace {

// The card id decides both the class, seen through the prefix of ToShortString, and the starting
// algorithm. The two do not go together: cards 4 and 12 both ride a vertical line, yet 4 stays a
// plain unit while 12 gets its own class.
TEST(MovableUnitState, TheFactoryMakesEachMovingKindWithItsDefaultAlgorithm) {
    Battle battle;
    struct FactoryCase {
        std::int32_t CardId;
        const char* ShortPrefix;
        Kind Algorithm;
    };
    const FactoryCase cases[] = {
        {9001, "[Unit ", Kind::Normal},       {4, "[Unit ", Kind::VerticalLine},
        {12, "[Vertical ", Kind::VerticalLine}, {13, "[Rush ", Kind::Normal},
        {16, "[Rush ", Kind::Normal},          {14, "[Jump ", Kind::Jump},
        {41, "[Jump ", Kind::Jump},            {51, "[Charge ", Kind::Normal},
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.CardId);
        CardDef& card = MakeWalkerCard(battle, c.CardId);
        card.ShieldHitPoint = 100;
        MovableUnitState& unit = SpawnMover(battle, card, 0, {20, 10});
        // rfind with start position 0 can match at the very beginning only, which makes this a
        // prefix test.
        EXPECT_EQ(unit.ToShortString().rfind(c.ShortPrefix, 0), 0u) << unit.ToShortString();
        EXPECT_EQ(unit.MoveAlgorithmKind(), c.Algorithm);
        EXPECT_EQ(unit.CurrentAction()->Kind(), UnitActionKind::MovableStay);
    }
    // Card 12 rides down for odd card indices and up for even ones.
    CardDef& rider = MakeWalkerCard(battle, 12);
    // The cast is to a reference, so a unit of another class throws std::bad_cast and fails the
    // test here. The same holds for the other reference casts in these tests.
    EXPECT_EQ(dynamic_cast<VerticalState&>(Spawn(battle, rider, 0, {20, 20}, 1)).Direction,
              VerticalState::MoveDirectionType::Down);
    EXPECT_EQ(dynamic_cast<VerticalState&>(Spawn(battle, rider, 0, {20, 22}, 2)).Direction,
              VerticalState::MoveDirectionType::Up);
}

TEST(MovableUnitState, AWalkingUnitPaintsTheCellsItCrossesOnTheirCentreLine) {
    Battle battle;
    std::vector<PaintPosition> painted;
    battle.Observe = [&](const BackEndMessage& message) {
        if (auto* m = dynamic_cast<const M::FieldUnitPaint*>(&message)) {
            painted.push_back(m->Position());
        }
    };
    CardDef& walker = MakeWalkerCard(battle, 9001, 10, 10);
    CardDef& goal = MakeStandingBuildingCard(battle, 9100, 1);
    // An enemy building to walk to along row 11, the centre row of paint row 4.
    battle.Place(goal, 1, {35, 11});
    MovableUnitState& unit = SpawnMover(battle, walker, 0, {22, 11});
    // Eleven cells from X 22 to 33 at pace 10 take 110 turns. Paint cells are three columns wide,
    // so that walk passes the middles of columns 8 to 11 at X 23, 26, 29 and 32.
    battle.RunTo(110);
    EXPECT_EQ(unit.Position(), FieldPosition(33, 11));
    const std::vector<PaintPosition> expected = {{8, 4}, {9, 4}, {10, 4}, {11, 4}};
    // Must be an ASSERT: the comparison below takes begin() + 4, which would run past the end of a
    // shorter list. Cells painted after the fourth are tolerated.
    ASSERT_GE(painted.size(), expected.size());
    EXPECT_EQ(std::vector<PaintPosition>(painted.begin(), painted.begin() + 4), expected);
    // The messages alone would not show that the field changed, so the owner is read back from the
    // grid as well.
    for (const PaintPosition& cell : expected) {
        EXPECT_EQ(battle.BackEnd->GetPaintCells().Cell(cell).OwnerTeamId(), 0);
    }
}

TEST(MovableUnitState, AWalkClosingARingOfOwnPaintClaimsTheCellInside) {
    Battle battle;
    std::vector<PaintPosition> painted;
    std::vector<PaintPosition> claimed;
    battle.Observe = [&](const BackEndMessage& message) {
        if (auto* m = dynamic_cast<const M::FieldUnitPaint*>(&message)) {
            painted.push_back(m->Position());
        } else if (auto* m = dynamic_cast<const M::FieldAreaPaint*>(&message)) {
            claimed.insert(claimed.end(), m->PaintPositions().begin(), m->PaintPositions().end());
        }
    };
    // Team 0's paint around the neutral cells (10, 4) and (11, 4), open at (12, 4).
    PlayerInfo& player = battle.BackEnd->Player(0);
    // These cells are painted straight into the grid to prepare the ring. Its right end has no
    // paint at (12, 3) or (12, 5), so closing it with (12, 4) relies on edge neighbours: the two
    // inner cells touch the gap through (11, 4) alone, and diagonal gaps do not keep the ring
    // open.
    for (const PaintPosition& cell : std::vector<PaintPosition>{{9, 3}, {10, 3}, {11, 3}, {9, 4}, {9, 5}, {10, 5}, {11, 5}}) {
        ASSERT_TRUE(battle.BackEnd->GetPaintCells().Cell(cell).Paint(&player, 0));
    }
    // A walker coming from the right along the centre row of paint row 4 paints (12, 4) on its first
    // step, which closes the ring.
    CardDef& walker = MakeWalkerCard(battle, 9001, 10, 10);
    CardDef& goal = MakeStandingBuildingCard(battle, 9100, 1);
    battle.Place(goal, 1, {20, 11});
    MovableUnitState& unit = SpawnMover(battle, walker, 0, {36, 11});
    // At pace 10 this allows three steps, from X 36 to 33, and passes one paint cell middle, X 35.
    // The walker ends inside column 11 without having painted it, so (11, 4) can come from the
    // area claim alone. The expected list also fixes the order, starting with the cell next to the
    // closing one.
    battle.RunTo(35);
    EXPECT_EQ(unit.Position(), FieldPosition(33, 11));
    EXPECT_EQ(painted, std::vector<PaintPosition>({{12, 4}}));
    EXPECT_EQ(claimed, std::vector<PaintPosition>({{11, 4}, {10, 4}}));
    EXPECT_EQ(battle.BackEnd->GetPaintCells().Cell(10, 4).OwnerTeamId(), 0);
    EXPECT_EQ(battle.BackEnd->GetPaintCells().Cell(11, 4).OwnerTeamId(), 0);
}

TEST(MovableUnitState, AUnitWalksUpToAnEnemyFortAndHitsIt) {
    Battle battle;
    std::vector<std::int32_t> struck;
    // The observer is installed before the unit exists, so this starts at -1 and gets the real id
    // after the spawn, before the first turn runs.
    std::int32_t attacker = -1;
    battle.Observe = [&](const BackEndMessage& message) {
        if (auto* m = dynamic_cast<const M::Attacked*>(&message); m != nullptr && m->SummonId() == attacker) {
            struck.push_back(m->Target());
        }
    };
    CardDef& walker = MakeWalkerCard(battle, 9001, 10, 10);
    // Enough hit points to outlast the defenders' fire on the way to the fort.
    walker.HitPoint = 1000000;
    walker.AttackRange2 = 9;
    walker.AttackTurnPerCycle = 100;
    walker.TurnToFire = 20;
    walker.Damage = 10;
    // Differs from Damage on purpose: the fort's loss has to be a multiple of 77, and a hit using
    // the ordinary 10 would break that.
    walker.TowerDamage = 77;
    FortState& fort = battle.Fort(1, 0);
    const std::int32_t before = fort.HitPoint;
    MovableUnitState& unit = SpawnMover(battle, walker, 0, {62, 7});
    attacker = unit.SummonId();
    battle.RunTo(600);
    EXPECT_GT(unit.Position().X, 62);
    ASSERT_FALSE(struck.empty());
    EXPECT_EQ(struck.front(), fort.SummonId());
    EXPECT_EQ((before - fort.HitPoint) % 77, 0);
    EXPECT_GE(before - fort.HitPoint, 77);
}

TEST(MovableUnitState, AHeavierUnitPushesALighterOneAsideAndPassesIt) {
    Battle battle;
    // The last two arguments are weight and turns per cell. The light unit starts two cells ahead
    // but needs 60 turns a cell against 10, so the heavy one catches up with it in the same row.
    CardDef& lightCard = MakeWalkerCard(battle, 9001, 1, 60);
    CardDef& heavyCard = MakeWalkerCard(battle, 9002, 10, 10);
    CardDef& goal = MakeStandingBuildingCard(battle, 9100, 1);
    battle.Place(goal, 1, {38, 10});
    MovableUnitState& light = SpawnMover(battle, lightCard, 0, {22, 10});
    MovableUnitState& heavy = SpawnMover(battle, heavyCard, 0, {20, 10});
    bool sideStepped = false;
    bool passed = false;
    // Runs one turn at a time because the side-step may be brief and would be missed by looking at
    // the end state. The loop stops as soon as the heavy unit is ahead.
    for (std::int32_t turn = 0; turn <= 400 && !passed; ++turn) {
        battle.RunTo(turn);
        sideStepped = sideStepped || light.Position().Y != 10 || light.IsNextMoveReserved();
        passed = heavy.Position().X > light.Position().X;
    }
    EXPECT_TRUE(sideStepped);
    EXPECT_TRUE(passed);
    // The light unit has to give way; the heavy one must not get past by walking around it.
    EXPECT_EQ(heavy.Position().Y, 10);
}

TEST(MovableUnitState, APushFromTheSideReservesAStepOneRowAwayFromThePusher) {
    Battle battle;
    CardDef& lightCard = MakeWalkerCard(battle, 9001, 1);
    CardDef& heavyCard = MakeWalkerCard(battle, 9002, 10);
    MovableUnitState& light = SpawnMover(battle, lightCard, 0, {20, 10});
    MovableUnitState& heavy = SpawnMover(battle, heavyCard, 0, {20, 11});
    struct PushCase {
        FieldPosition LightTo;
        FieldPosition HeavyAt;
        FieldPosition HeavyTo;
        FieldPosition Reserved;
    };
    // The reserved cell builds on the pushed unit's own destination. In the first case it is
    // heading for (21, 10) while the pusher travels along row 11, so the row changes from 10 to 9,
    // away from the pusher. In the last case, one column left of X 1 would be 0, and clamping
    // leaves (1, 1).
    const PushCase cases[] = {
        {{21, 10}, {20, 11}, {21, 11}, {21, 9}},   // pusher along X above: one row down
        {{21, 10}, {20, 9}, {21, 9}, {21, 11}},    // pusher along X below: one row up
        {{20, 11}, {21, 10}, {21, 11}, {19, 11}},  // pusher along Y from the right: one column left
        {{21, 11}, {19, 9}, {20, 10}, {20, 11}},   // diagonal pusher, |dy| not below |dx|: own X, destination Y
        {{1, 1}, {2, 1}, {2, 2}, {1, 1}},          // clamped into the field
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.Reserved.ToString());
        // Puts the light unit back at its start, since the previous case left it elsewhere.
        light.SetPosition(c.LightTo == FieldPosition(1, 1) ? FieldPosition(1, 1) : FieldPosition(20, 10));
        heavy.SetPosition(c.HeavyAt);
        // Both units need a Moving action before the push, because its direction comes from their
        // steps; the end of this test shows that a push is ignored when either one stands.
        light.ChangeAction(A::Moving::Create(light, c.LightTo));
        heavy.ChangeAction(A::Moving::Create(heavy, c.HeavyTo));
        light.PushedByMove(heavy);
        ASSERT_TRUE(light.IsNextMoveReserved());
        EXPECT_EQ(light.ReservedNextMoveDestination(), c.Reserved);
        // A second push before the next action change changes nothing.
        light.PushedByMove(heavy);
        EXPECT_EQ(light.ReservedNextMoveDestination(), c.Reserved);
        // The next action change becomes the side-step.
        light.SetPosition(c.LightTo);
        light.ChangeAction(A::MovableStay::Create(light));
        battle.RunTo(battle.NextTurn());
        // The kind is checked first because the unit need not be in a step after this turn, and
        // the cast below is valid for a Moving action only. That the reservation has been used up
        // is required either way.
        if (light.CurrentAction()->Kind() == UnitActionKind::Moving) {
            EXPECT_EQ(static_cast<A::Moving*>(light.CurrentAction())->Destination, c.Reserved);
        }
        EXPECT_FALSE(light.IsNextMoveReserved());
    }
    // A standing unit, or one pushed by a unit that stopped, ignores the push.
    light.ChangeAction(A::MovableStay::Create(light));
    light.PushedByMove(heavy);
    EXPECT_FALSE(light.IsNextMoveReserved());
    light.ChangeAction(A::Moving::Create(light, FieldPosition(21, 10)));
    heavy.ChangeAction(A::MovableStay::Create(heavy));
    light.PushedByMove(heavy);
    EXPECT_FALSE(light.IsNextMoveReserved());
}

// Most turns of a step are counted without the full first pass while its collision memo holds: a
// team-mate coming onto the destination mid-step, also after an enemy there left, stops it; an
// enemy staying there does not, and the step still lasts its turns.
TEST(MovableUnitState, AStepUnderWayStopsForATeamMateArrivingOnItsDestination) {
    // Setting 0 has an empty destination that a team-mate then enters, 1 has an enemy there that
    // is swapped for a team-mate mid-step, and 2 has an enemy that stays. Just the last one lets
    // the walker arrive.
    for (const int setting : {0, 1, 2}) {
        const bool enemyFirst = setting != 0;
        const bool friendComes = setting != 2;
        SCOPED_TRACE(setting);
        Battle battle;
        MovableUnitState& walker = SpawnMover(battle, MakeWalkerCard(battle, 9001, 10, 40), 0, {20, 10});
        // A pace of 100000 turns per cell keeps these units on their cells for the whole test.
        CardDef& standing = MakeWalkerCard(battle, 9002, 10, 100000);
        MovableUnitState* enemy = enemyFirst ? &SpawnMover(battle, standing, 1, {21, 10}) : nullptr;
        // The first turn sets the effective pace the step's length is read from.
        battle.RunTo(battle.NextTurn());
        walker.ChangeAction(A::Moving::Create(walker, FieldPosition(21, 10)));
        // Runs six turns, as the upper bound is included, which puts the change in the middle of a
        // step lasting 40.
        battle.RunTo(battle.NextTurn() + 5);
        ASSERT_EQ(walker.CurrentAction()->Kind(), UnitActionKind::Moving);
        if (friendComes) {
            // The enemy has to leave first so that the destination is free when the team-mate is
            // spawned on it.
            if (enemy != nullptr) {
                enemy->SetPosition(FieldPosition(21, 25));
            }
            SpawnMover(battle, standing, 0, {21, 10});
        }
        // Six turns of the step are done and turns 0 to 33 from here are another 34, together the
        // 40 of the walker's pace. Checking the turn before as well catches a step that ends
        // early.
        const std::int32_t arrival = battle.NextTurn() + 33;
        battle.RunTo(arrival - 1);
        EXPECT_EQ(walker.Position(), FieldPosition(20, 10));
        battle.RunTo(arrival);
        EXPECT_EQ(walker.Position(), friendComes ? FieldPosition(20, 10) : FieldPosition(21, 10));
    }
}

TEST(RushUnitState, RushesAfterNineStraightOrSixDiagonalCellsAndStartsOverAfterAnAttackOrStun) {
    Battle battle;
    CardDef& tiger = MakeWalkerCard(battle, 16, 10, 20);
    tiger.Damage = 101;
    tiger.TowerDamage = 33;
    // Factors are fixed point with 4096 as one, so 2 * 4096 is 2.0 for the pace and 6144 is 1.5
    // for the damage.
    tiger.CardEffects = {CardEffect(SpecialEffect::RushMove, SpecialEffectTarget::MySelf, 0, 2 * 4096, 0),
                         CardEffect(SpecialEffect::RushAttack, SpecialEffectTarget::MySelf, 0, 6144, 0)};
    auto& rush = dynamic_cast<RushUnitState&>(Spawn(battle, tiger, 0, {20, 10}));
    battle.RunTo(0);
    // Eight straight cells stay one short of the threshold of 9, and the single call after the
    // checks reaches it exactly, which is enough to rush.
    for (int i = 0; i < 8; ++i) {
        rush.Moved(FixedInt::One);
    }
    EXPECT_FALSE(rush.IsRush());
    EXPECT_EQ(rush.TurnPerCellMoveValue(), 20);
    EXPECT_EQ(rush.GetDamageValue(nullptr), 101);
    rush.Moved(FixedInt::One);
    EXPECT_TRUE(rush.IsRush());
    EXPECT_EQ(rush.TurnPerCellMoveValue(), 10);            // 20 / 2.0
    EXPECT_EQ(rush.GetDamageValue(nullptr), 151);          // integer part of 101 x 1.5
    EXPECT_EQ(rush.GetDamageValue(&battle.Fort(1, 0)), 49);  // tower damage 33 x 1.5
    EXPECT_NE(rush.ToShortString().find(" Rush:" + FixedInt(9).ToString() + "/" + FixedInt(9).ToString() + "]"),
              std::string::npos);

    rush.Attacked();
    EXPECT_FALSE(rush.IsRush());
    // Despite its name, OneHalf adds 1.5 for a diagonal cell. The attack reset the count to zero,
    // so five calls give 7.5 and the sixth gives 9.
    for (int i = 0; i < 5; ++i) {
        rush.Moved(FixedInt::OneHalf);
    }
    EXPECT_FALSE(rush.IsRush());  // 7.5 cells
    rush.Moved(FixedInt::OneHalf);
    EXPECT_TRUE(rush.IsRush());
    rush.Stunned();
    EXPECT_FALSE(rush.IsRush());

    // Card 13 needs eighteen.
    CardDef& rhino = MakeWalkerCard(battle, 13);
    auto& slow = dynamic_cast<RushUnitState&>(Spawn(battle, rhino, 0, {20, 20}));
    EXPECT_EQ(slow.ToRushCell(), FixedInt(18));
}

TEST(RushUnitState, ARushCardWithoutItsEffectsRushesAtFactorOne) {
    Battle battle;
    CardDef& tiger = MakeWalkerCard(battle, 16, 10, 20);
    tiger.Damage = 101;
    // Without the two effects the unit still counts cells and enters its rush, but pace 20 and
    // damage 101 stay as they are. Missing effects therefore mean a factor of one, not a unit that
    // cannot rush.
    tiger.CardEffects.clear();
    auto& rush = dynamic_cast<RushUnitState&>(Spawn(battle, tiger, 0, {20, 10}));
    battle.RunTo(0);
    for (int i = 0; i < 9; ++i) {
        rush.Moved(FixedInt::One);
    }
    ASSERT_TRUE(rush.IsRush());
    EXPECT_EQ(rush.TurnPerCellMoveValue(), 20);
    EXPECT_EQ(rush.GetDamageValue(nullptr), 101);
    // A zero move factor would divide by zero: it counts as missing.
    tiger.CardEffects = {CardEffect(SpecialEffect::RushMove, SpecialEffectTarget::MySelf, 0, 0, 0)};
    auto& zero = dynamic_cast<RushUnitState&>(Spawn(battle, tiger, 0, {20, 20}));
    battle.RunTo(1);
    for (int i = 0; i < 9; ++i) {
        zero.Moved(FixedInt::One);
    }
    EXPECT_EQ(zero.TurnPerCellMoveValue(), 20);
}

TEST(RushUnitState, AWalkingTigerTakesItsRushPaceAfterNineCells) {
    Battle battle;
    CardDef& tiger = MakeWalkerCard(battle, 16, 10, 20);
    tiger.CardEffects = {CardEffect(SpecialEffect::RushMove, SpecialEffectTarget::MySelf, 0, 2 * 4096, 0)};
    CardDef& goal = MakeStandingBuildingCard(battle, 9100, 1);
    battle.Place(goal, 1, {38, 10});
    std::vector<std::int32_t> durations;
    auto& rush = dynamic_cast<RushUnitState&>(Spawn(battle, tiger, 0, {20, 10}));
    const std::int32_t id = rush.SummonId();
    battle.Observe = [&](const BackEndMessage& message) {
        if (auto* m = dynamic_cast<const M::Moving*>(&message); m != nullptr && m->SummonId() == id) {
            durations.push_back(m->DurationTurn());
        }
    };
    battle.RunTo(400);
    ASSERT_GE(durations.size(), 11u);
    // The nine cells that fill the count are walked at 20 turns each. The faster pace begins with
    // the tenth step, because a step announces its duration when it starts.
    EXPECT_EQ(std::vector<std::int32_t>(durations.begin(), durations.begin() + 9), std::vector<std::int32_t>(9, 20));
    EXPECT_EQ(durations[9], 10);
    EXPECT_EQ(durations[10], 10);
}

// A deer jumps 30 cells towards the other side from where it is spawned: team 0 goes from X 20 to
// 50, while team 1 would reach -10. A rabbit does the reverse, landing on its spawn cell after
// starting 30 cells back at 16 - 30 = -14, so the start of an entry jump is not clamped into the
// field.
TEST(JumpUnitState, JumpTargetsAndFlightTimes) {
    Battle battle;
    CardDef& deer = MakeWalkerCard(battle, 14);
    auto& across1 = dynamic_cast<JumpUnitState&>(Spawn(battle, deer, 1, {20, 10}));
    EXPECT_EQ(across1.JumpData().TargetPosition, FieldPosition(1, 10));  // -10 clamped into the field
    EXPECT_EQ(across1.JumpData().JumpPosition, FieldPosition(20, 10));
    EXPECT_EQ(across1.JumpData().Duration, JumpUnitState::DurationForDeer);
    auto& across0 = dynamic_cast<JumpUnitState&>(Spawn(battle, deer, 0, {20, 10}));
    EXPECT_EQ(across0.JumpData().TargetPosition, FieldPosition(50, 10));
    EXPECT_FALSE(across0.IsJumpEntry);
    // Landing in the river between two bridges: the nearest standable column, left first.
    auto& wet = dynamic_cast<JumpUnitState&>(Spawn(battle, deer, 0, {15, 12}));
    EXPECT_EQ(wet.JumpData().TargetPosition, FieldPosition(42, 12));
    // A size-3 jumper clamped to X 1 finds nothing standable off the grid's edge and walks on to X 2.
    CardDef& bigDeer = MakeWalkerCard(battle, 14);
    bigDeer.CellSize = 3;
    auto& edge = dynamic_cast<JumpUnitState&>(Spawn(battle, bigDeer, 1, {20, 10}));
    EXPECT_EQ(edge.JumpData().TargetPosition, FieldPosition(2, 10));

    CardDef& rabbit = MakeWalkerCard(battle, 41);
    auto& entry = dynamic_cast<JumpUnitState&>(Spawn(battle, rabbit, 0, {16, 19}));
    EXPECT_TRUE(entry.IsJumpEntry);
    EXPECT_EQ(entry.JumpData().JumpPosition, FieldPosition(-14, 19));
    EXPECT_EQ(entry.JumpData().TargetPosition, FieldPosition(16, 19));
    EXPECT_EQ(entry.JumpData().Duration, 80);
    EXPECT_FLOAT_EQ(entry.JumpData().Gravity, 50.0f);
    auto& entry1 = dynamic_cast<JumpUnitState&>(Spawn(battle, rabbit, 1, {80, 19}));
    EXPECT_EQ(entry1.JumpData().JumpPosition, FieldPosition(105, 19));
}

TEST(JumpUnitState, AJumperCannotBeTargetedUntilItLandsAndThenWalksNormally) {
    Battle battle;
    CardDef& deer = MakeWalkerCard(battle, 14);
    auto& jumper = dynamic_cast<JumpUnitState&>(Spawn(battle, deer, 0, {20, 10}));
    EXPECT_FALSE(jumper.IsJumpFinished());
    battle.RunTo(0);
    EXPECT_TRUE(jumper.IsJumped());
    EXPECT_EQ(jumper.CurrentAction()->Kind(), UnitActionKind::JumpStart);
    EXPECT_FALSE(jumper.IsTargetEnabled());
    battle.RunTo(200);
    // A lower bound rather than an exact cell, since after landing near X 50 the unit walks on
    // during the remaining turns.
    EXPECT_EQ(jumper.Position().X >= 49, true);
    EXPECT_EQ(jumper.MoveAlgorithmKind(), Kind::Normal);
    EXPECT_TRUE(jumper.IsTargetEnabled());
}

TEST(ChargeUnitState, ChargesOneAttackCycleAndCountsLevels) {
    Battle battle;
    CardDef& card = MakeWalkerCard(battle, 51);
    // Has to be set before the spawn, because the maximum charge is already fixed when the unit
    // exists: 150 turns at 100 each make 15000. The count per level is one below a quarter of
    // that, 3749 instead of 3750, and a full charge is level 4.
    card.AttackTurnPerCycle = 150;
    auto& charge = dynamic_cast<ChargeUnitState&>(Spawn(battle, card, 0, {20, 10}));
    EXPECT_EQ(charge.MaxChargeCount, 15000);
    EXPECT_EQ(charge.ChargeLevelParCount, 3749);
    EXPECT_TRUE(charge.IsChargeUnit());
    // No turn runs in this test, so the effective cycle that CheckChargeCount works with is filled
    // in by hand.
    charge.EffectedParam.AttackTurnPerCycle = 150;
    charge.CheckChargeCount();
    EXPECT_EQ(charge.ChargeCount, 100);
    EXPECT_FALSE(charge.IsAttackable());
    // Adds 149 calls to the one above, so 150 calls of 100 fill the charge exactly and the unit
    // becomes able to attack.
    for (int i = 1; i < 150; ++i) {
        charge.CheckChargeCount();
    }
    EXPECT_EQ(charge.ChargeCount, 15000);
    EXPECT_TRUE(charge.IsAttackable());
    EXPECT_EQ(charge.ChargeLevel(), 4);
    EXPECT_EQ(charge.BeforeLevel, 4);
    charge.CheckChargeCount();
    EXPECT_EQ(charge.ChargeCount, 15000);  // full stays full
    charge.Attacked();
    EXPECT_EQ(charge.ChargeCount, 0);
    EXPECT_EQ(charge.BeforeLevel, 0);
    // Twice as fast under a halved cycle.
    charge.EffectedParam.AttackTurnPerCycle = 75;
    charge.CheckChargeCount();
    EXPECT_EQ(charge.ChargeCount, 200);
}

TEST(MovableUnitState, AUnitFromABuildingLeavesItUntargetableThenReportsTheLeave) {
    Battle battle;
    std::vector<std::int32_t> left;
    battle.Observe = [&](const BackEndMessage& message) {
        if (auto* m = dynamic_cast<const M::GeneratingCardLeft*>(&message)) {
            left.push_back(m->SummonId());
        }
    };
    CardDef& hut = MakeStandingBuildingCard(battle, 9100, 3);
    UnitStateBase* building = battle.Place(hut, 0, {20, 10});
    ASSERT_NE(building, nullptr);
    CardDef& walker = MakeWalkerCard(battle, 9001, 10, 10);
    // Spawned on the building's own cell and marked as generated by it, which gives the unit the
    // Leave algorithm instead of Normal. Its target is 1 + 1 = 2 cells ahead for a size of 3, so
    // 20 turns of walking end well before turn 40.
    auto& unit = dynamic_cast<MovableUnitState&>(
        Spawn(battle, walker, 0, {20, 10}, 0, building, BattleCoreConstants::CardGeneratedType::Building));
    ASSERT_EQ(unit.MoveAlgorithmKind(), Kind::Leave);
    EXPECT_EQ(static_cast<UnitMoveAlgorithms::Leave*>(unit.MoveAlgorithm())->LeaveTargetPosition(),
              FieldPosition(22, 10));
    battle.RunTo(0);
    EXPECT_FALSE(unit.IsTargetEnabled());
    battle.RunTo(40);
    EXPECT_EQ(unit.MoveAlgorithmKind(), Kind::Normal);
    EXPECT_TRUE(unit.IsTargetEnabled());
    // The message carries the id of the building that was left, not that of the unit, and it is
    // sent exactly once.
    EXPECT_EQ(left, std::vector<std::int32_t>{building->SummonId()});
}

TEST(MovableUnitState, DecoysDrawUnitsInsideTheirRadius) {
    Battle battle;
    CardDef& walker = MakeWalkerCard(battle, 9001);
    CardDef& decoyCard = MakeWalkerCard(battle, 9050);
    // The radius is squared. From the decoy at (20, 14) the near friend is at 16 and inside 25,
    // the far one at 100 + 16 = 116 and outside, and the enemy at 4 + 1 = 5.
    decoyCard.AttackRadius2 = 25;
    MovableUnitState& friendNear = SpawnMover(battle, walker, 0, {20, 10});
    MovableUnitState& friendFar = SpawnMover(battle, walker, 0, {30, 10});
    MovableUnitState& enemyNear = SpawnMover(battle, walker, 1, {22, 13});
    MovableUnitState& decoy = SpawnMover(battle, decoyCard, 0, {20, 14});
    battle.RunTo(0);

    battle.BackEnd->OnMoveDecoyPlaced(decoy);
    EXPECT_EQ(friendNear.MoveAlgorithmKind(), Kind::MoveDecoy);
    EXPECT_EQ(static_cast<UnitMoveAlgorithms::MoveDecoy*>(friendNear.MoveAlgorithm())->MoveTargetSummonID(),
              decoy.SummonId());
    EXPECT_EQ(friendFar.MoveAlgorithmKind(), Kind::Normal);
    EXPECT_EQ(enemyNear.MoveAlgorithmKind(), Kind::Normal);
    EXPECT_EQ(decoy.MoveAlgorithmKind(), Kind::Normal);

    // The same unit now acts as an attack decoy, which draws the other team. No turn runs in
    // between, so the enemy's algorithm and action change within this call, while the friend keeps
    // following.
    battle.BackEnd->OnAttackDecoyPlaced(decoy);
    EXPECT_EQ(enemyNear.MoveAlgorithmKind(), Kind::AttackDecoy);
    EXPECT_EQ(enemyNear.CurrentAction()->Kind(), UnitActionKind::MovableStay);
    EXPECT_EQ(friendNear.MoveAlgorithmKind(), Kind::MoveDecoy);
    auto* attack = static_cast<UnitMoveAlgorithms::AttackDecoy*>(enemyNear.MoveAlgorithm());
    EXPECT_EQ(attack->ToString(), "[AttackDecoy: TargetUnitState=" + decoy.ToShortString() + "]");
}

}  // namespace

namespace {

// Two teams of walkers of mixed weights meeting in the middle, and what they announced.
std::vector<RecordedMessage> Skirmish() {
    Battle battle;
    CardDef& light = MakeWalkerCard(battle, 9001, 5, 15);
    CardDef& heavy = MakeWalkerCard(battle, 9002, 20, 25);
    for (CardDef* card : {&light, &heavy}) {
        card->AttackRange2 = 4;
        card->AttackTurnPerCycle = 60;
        card->TurnToFire = 10;
        card->Damage = 40;
        card->TowerDamage = 40;
    }
    // Places four units per side, swapping the two cards with k so that light and heavy ones are
    // mixed in both teams and rows differ between opponents in most pairs.
    for (std::int32_t k = 0; k < 4; ++k) {
        Spawn(battle, k % 2 == 0 ? light : heavy, 0, {30 + k, 8 + 6 * k});
        Spawn(battle, k % 2 == 0 ? heavy : light, 1, {60 - k, 10 + 5 * k});
    }
    battle.RunTo(1500);
    return battle.Messages;
}

// Guards determinism: the setup has no varying input, so any difference must come from state or
// ordering that does not belong to the battle. Both runs share one process, so leftovers of the
// first would show in the second.
TEST(MovableUnitState, TheSameBattleAnnouncesTheSameMessagesEveryTime) {
    const std::vector<RecordedMessage> first = Skirmish();
    const std::vector<RecordedMessage> second = Skirmish();
    ASSERT_EQ(first.size(), second.size());
    // Keeps the comparison meaningful, as two nearly silent battles would match trivially.
    ASSERT_GT(first.size(), 100u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Stops at the first differing message, since later ones would mostly follow from it; the
        // equal sizes asserted above keep the index valid for both lists.
        ASSERT_EQ(first[i].Text, second[i].Text) << "message " << i;
    }
}

}  // namespace
