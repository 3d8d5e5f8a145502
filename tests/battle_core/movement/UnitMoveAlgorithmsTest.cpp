/*
 * Exercises the movement algorithms that tell a unit where to step next: leaving a building,
 * riding in a straight line, getting off, chasing or following a decoy, and jumping. Several tests
 * create an algorithm by hand, question it without installing it on the unit, and hand it back
 * with SaveToPool. Move names the wanted cell and, as the Leave steps show, does not shift the
 * unit, so the tests use SetPosition to reach the next situation. The last test runs real turns
 * instead and watches one algorithm hand over to the next.
 */
#include "battle_core/movement/UnitMoveAlgorithms.h"

#include <gtest/gtest.h>

#include "battle_core/MovementTestSupport.h"
#include "battle_core/actions/UnitActions.h"

using namespace BattleTest;
using Kind = Modules::BattleCore::UnitMoveAlgorithmKind;
namespace Alg = Modules::BattleCore::UnitMoveAlgorithms;
namespace M = Modules::BattleInterface::BackEndMessages;

namespace {

// The target lies on the building's row, half its size plus one cell towards the other side: size
// 6 gives 3 + 1 = 4, so team 1 goes from X 80 to 76 and team 0 from 20 to 24. Team 1 at X 3 would
// get -1, which is clamped to 1.
TEST(UnitMoveAlgorithms, LeaveTargetsTheCellBesideTheBuildingOnTheEnemySideAndStepsStraightOrDiagonally) {
    Battle battle;
    CardDef& tower = MakeStandingBuildingCard(battle, 9100, 6);
    CardDef& walker = MakeWalkerCard(battle, 9001);
    struct LeaveCase {
        std::int32_t Team;
        FieldPosition Building;
        FieldPosition Target;
    };
    const LeaveCase cases[] = {{1, {80, 10}, {76, 10}}, {1, {3, 10}, {1, 10}}, {0, {20, 30}, {24, 30}}};
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.Building.ToString());
        UnitStateBase* building = battle.Place(tower, c.Team, c.Building);
        MovableUnitState& unit = SpawnMover(battle, walker, c.Team, {50, 20});
        Alg::Leave* leave = Alg::Leave::Create(unit, *building);
        EXPECT_EQ(leave->LeaveTargetPosition(), c.Target);
        leave->SaveToPool();
    }

    MovableUnitState& unit = SpawnMover(battle, walker, 0, {10, 10});
    struct StepCase {
        FieldPosition Target;
        FieldPosition Step;
    };
    // The unit stands at (10, 10) for these four cases. The longer axis wins: (20, 12) is 10 away
    // in X and 2 in Y, so X alone changes. Equal distances change both axes, and a zero distance
    // counts as negative, hence (9, 9) when already on the target.
    const StepCase steps[] = {
        {{20, 12}, {11, 10}},  // mostly along X
        {{11, 20}, {10, 11}},  // mostly along Y
        {{5, 5}, {9, 9}},      // exactly diagonal
        {{10, 10}, {9, 9}},    // on the target: (-1, -1)
    };
    for (const StepCase& c : steps) {
        SCOPED_TRACE(c.Target.ToString());
        Alg::Leave* leave = Alg::Leave::Create(unit, c.Target);
        const Alg::MoveTarget step = leave->Move();
        EXPECT_EQ(step.Position, c.Step);
        EXPECT_TRUE(step.Force);
        EXPECT_EQ(leave->IsMoveFinish(), c.Target == FieldPosition(10, 10));
        leave->SaveToPool();
    }
    Alg::Leave* corner = Alg::Leave::Create(unit, FieldPosition(1, 1));
    // Move reads the position at the time of the call, so shifting the unit after Create still
    // counts; from (10, 10) the step would have been (9, 9).
    unit.SetPosition({1, 1});
    EXPECT_EQ(corner->Move().Position, FieldPosition(1, 1));  // (0, 0) clamped
    corner->SaveToPool();
}

TEST(UnitMoveAlgorithms, AVerticalRiderFacingTheRiverStepsAwayFromTheCentreLine) {
    Battle battle;
    CardDef& rider = MakeWalkerCard(battle, 4);
    rider.ShieldHitPoint = 100;
    struct RideCase {
        FieldPosition At;
        FieldPosition Step;
    };
    const RideCase cases[] = {
        {{45, 11}, {44, 12}},  // below the middle row: up, water ahead, left of the centre line
        {{46, 11}, {47, 12}},  // right of it
        {{45, 24}, {44, 23}},  // above the middle row: down
        {{30, 11}, {30, 12}},  // dry ground ahead: straight
    };
    for (const RideCase& c : cases) {
        SCOPED_TRACE(c.At.ToString());
        MovableUnitState& unit = SpawnMover(battle, rider, 0, c.At);
        ASSERT_EQ(unit.MoveAlgorithmKind(), Kind::VerticalLine);
        const Alg::MoveTarget step = unit.MoveAlgorithmMove().value();
        EXPECT_EQ(step.Position, c.Step);
        EXPECT_TRUE(step.Force);
    }
    // An occupant ahead: sidestep away from it.
    MovableUnitState& unit = SpawnMover(battle, rider, 0, {30, 20});
    CardDef& wide = MakeWalkerCard(battle, 9001);
    wide.CellSize = 3;
    // Size 3 around X 31 spans columns 30 to 32. Its centre is right of the rider's column 30, so
    // the sidestep goes left to 29 while the ride still advances one row.
    SpawnMover(battle, wide, 0, {31, 19});  // covers (30, 19)
    auto* line = static_cast<Alg::VerticalLine*>(unit.MoveAlgorithm());
    EXPECT_EQ(line->Move().Position, FieldPosition(29, 19));
    EXPECT_EQ(line->ToString(), "[VerticalLine: MoveDirection=Down]");
    // It rides until the far rows, then breaks its own shield.
    EXPECT_FALSE(line->IsMoveFinish());
    // No turn runs between here and the shield check, so the shield is broken by these calls
    // themselves: asking a rider whether it has finished is not a pure query.
    unit.SetPosition({30, 2});
    EXPECT_TRUE(line->IsMoveFinish());
    EXPECT_EQ(unit.ShieldPoint, 0);
}

TEST(UnitMoveAlgorithms, GettingOffTheVehicleTakesOneHundredTwentyStepsThenHandsOver) {
    Battle battle;
    CardDef& walker = MakeWalkerCard(battle, 9001);
    MovableUnitState& unit = SpawnMover(battle, walker, 0, {20, 10});
    Alg::GettingOffVehicle* off = Alg::GettingOffVehicle::Create(unit);
    Alg::Normal* next = Alg::Normal::Create(unit);
    // Makes 119 calls, one short of the end; the call stored in last is the 120th and takes
    // RemainingTurn to -1.
    for (int i = 1; i < 120; ++i) {
        EXPECT_EQ(off->Move().Position, FieldPosition(20, 10));
    }
    EXPECT_FALSE(off->IsMoveFinish());
    // A null result means the current algorithm goes on; once it is finished, the waiting one
    // passed in comes back unchanged.
    EXPECT_EQ(off->GetNextAlgorithm(next), nullptr);
    const Alg::MoveTarget last = off->Move();
    EXPECT_FALSE(last.Force);
    EXPECT_EQ(off->RemainingTurn(), -1);
    EXPECT_TRUE(off->IsMoveFinish());
    EXPECT_EQ(off->GetNextAlgorithm(next), next);
    off->SaveToPool();
    next->SaveToPool();
}

TEST(UnitMoveAlgorithms, ADecoyThatIsGoneLeavesTheUnitStandingAndEndsTheAlgorithm) {
    Battle battle;
    CardDef& walker = MakeWalkerCard(battle, 9001);
    MovableUnitState& unit = SpawnMover(battle, walker, 0, {20, 10});
    MovableUnitState& decoy = SpawnMover(battle, walker, 1, {26, 10});
    battle.RunTo(0);
    Alg::AttackDecoy* attack = Alg::AttackDecoy::Create(unit, decoy);
    Alg::MoveDecoy* follow = Alg::MoveDecoy::Create(unit, decoy);
    EXPECT_FALSE(attack->IsMoveFinish());
    EXPECT_TRUE(follow->IsMoveFinish());  // 6 cells straight: squared distance 36 is near enough
    // Within 36 the attack decoy is attacked; at (6, 1) it is not in contact.
    UnitAction* action = attack->GetAction();
    EXPECT_EQ(action->Kind(), UnitActionKind::AttackStart);
    action->SaveToPool();
    // One row further makes the squared distance 36 + 1 = 37, just past the limit, so following
    // resumes and the attack decoy asks for a step instead of a strike.
    decoy.SetPosition({26, 11});
    EXPECT_FALSE(follow->IsMoveFinish());
    action = attack->GetAction();
    EXPECT_EQ(action->Kind(), UnitActionKind::Moving);
    action->SaveToPool();

    decoy.HitPoint = 0;
    decoy.ChangeAction(Modules::BattleCore::UnitActions::Died::Create(decoy, false));
    battle.RunTo(1);  // the dead decoy leaves the battle
    // With its target gone the algorithm falls back to the unit's own cell, and MoveTargetUnit
    // answers null instead of the departed unit. The decoy reference must not be used from here
    // on.
    const Alg::MoveTarget stay = attack->Move();
    EXPECT_EQ(stay.Position, unit.Position());
    EXPECT_TRUE(stay.Force);
    EXPECT_TRUE(attack->IsMoveFinish());
    EXPECT_TRUE(follow->IsMoveFinish());
    EXPECT_EQ(attack->MoveTargetUnit(), nullptr);
    attack->SaveToPool();
    follow->SaveToPool();
}

TEST(UnitMoveAlgorithms, AJumpOnAUnitThatCannotJumpNeverMovesItAndIsFinished) {
    Battle battle;
    CardDef& walker = MakeWalkerCard(battle, 9001);
    MovableUnitState& unit = SpawnMover(battle, walker, 0, {20, 10});
    Alg::Jump* jump = Alg::Jump::Create(unit);
    const Alg::MoveTarget stay = jump->Move();
    EXPECT_EQ(stay.Position, FieldPosition(20, 10));
    EXPECT_TRUE(stay.Force);
    EXPECT_TRUE(jump->IsMoveFinish());
    jump->SaveToPool();
}

TEST(UnitMoveAlgorithms, AFinishedRideGetsOffThenTheWaitingAlgorithmTakesOver) {
    Battle battle;
    std::vector<std::int32_t> offTurns;
    battle.Observe = [&](const Modules::BattleInterface::BackEndMessage& message) {
        if (dynamic_cast<const M::GettingOffVehicle*>(&message) != nullptr) {
            offTurns.push_back(message.Turn());
        }
    };
    CardDef& rider = MakeWalkerCard(battle, 12, 10, 10);
    rider.ShieldHitPoint = 100;
    auto& unit = dynamic_cast<VerticalState&>(Spawn(battle, rider, 0, {30, 4}, 1));  // rides down
    battle.RunTo(100);
    EXPECT_EQ(unit.Position(), FieldPosition(30, 2));
    EXPECT_EQ(unit.ShieldPoint, 0);
    ASSERT_EQ(offTurns.size(), 1u);
    EXPECT_EQ(unit.MoveAlgorithmKind(), Kind::GettingOffVehicle);
    // Getting off lasts 120 steps, so 200 turns after its message leave ample time for the
    // hand-over. At turn 100 it was still under way: two cells at pace 10 plus 120 steps come to
    // about 140.
    battle.RunTo(offTurns[0] + 200);
    EXPECT_EQ(unit.MoveAlgorithmKind(), Kind::Normal);
}

}  // namespace
