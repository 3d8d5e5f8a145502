#include "battle_core/movement/MoveRoute.h"

#include <gtest/gtest.h>

#include "battle_core/MovementTestSupport.h"
#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_core/backend/BattleCoreConstants.h"

using namespace BattleTest;
using Modules::BattleCore::UnitMoveAlgorithms::MoveHistory;
using Modules::BattleCore::UnitMoveAlgorithms::MoveRoute;
using Modules::BattleCore::UnitMoveAlgorithms::MoveRouteTarget;
using Modules::BattleCore::UnitMoveAlgorithms::MoveTarget;
using Modules::BattleCore::UnitMoveAlgorithms::RiverEdges;
using Stage = MoveRoute::CheckMoveStage;

namespace {

struct RouteCase {
    const char* Name;
    FieldPosition Start;
    FieldPosition Target;
    bool IsAir;
    std::int32_t MaxLength;
    std::int32_t Length;
    MoveRouteTarget Waypoint;
};

TEST(MoveRoute, EstimatesTheRouteOverTheChosenBridgeWithItsFirstWaypoint) {
    const FieldPosition invalid = FieldPosition::Invalid;
    const RouteCase cases[] = {
        // All three bridges cost 25: ties go to the upper one, and its exit line reaches the target.
        {"bank to bank, upper bridge", {30, 5}, {70, 30}, false, MoveRoute::NoLimit, 58, {{42, 28}, 28, 33}},
        {"limited: the straight estimate 52 is already too long", {30, 5}, {70, 30}, false, 20, 20, {invalid, -1, -1}},
        {"flying straight over the river", {30, 5}, {70, 30}, true, MoveRoute::NoLimit, 52, {{70, 30}, -1, -1}},
        {"the middle bridge wins outright", {60, 20}, {20, 20}, false, MoveRoute::NoLimit, 40, {{49, 20}, 16, 21}},
        {"on a bridge, straight through its opening", {45, 18}, {60, 18}, false, MoveRoute::NoLimit, 15, {{60, 18}, -1, -1}},
        {"same bank", {10, 10}, {20, 20}, false, MoveRoute::NoLimit, 15, {{20, 20}, -1, -1}},
        // Off the lower bridge to the left bank, then onto the upper bridge.
        {"bridge to bridge", {45, 6}, {45, 30}, false, MoveRoute::NoLimit, 29, {{42, 6}, 4, 9}},
        // Standing on the bank exit already: the first leg has no length, the second gives the waypoint.
        {"from a bridge exit", {42, 30}, {70, 30}, false, MoveRoute::NoLimit, 28, {{70, 30}, -1, -1}},
    };
    Battle battle;
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MoveRouteTarget waypoint({1, 1}, 7, 7);
        EXPECT_EQ(MoveRoute::GetRoute(battle.BackEnd->GetFieldCells(), c.IsAir, c.MaxLength, c.Start, c.Target,
                                      waypoint),
                  c.Length);
        EXPECT_EQ(waypoint.Position, c.Waypoint.Position);
        EXPECT_EQ(waypoint.MinY, c.Waypoint.MinY);
        EXPECT_EQ(waypoint.MaxY, c.Waypoint.MaxY);
    }
    EXPECT_EQ(MoveRouteTarget(FieldPosition(42, 28), 28, 33).ToString(), "(42,28) Y[28-33]");
    EXPECT_EQ(MoveRouteTarget(FieldPosition(7, 8), -1, -1).ToString(), "(7,8)");
}

TEST(MoveRoute, TheRiverLineCountsABridgeCornerAsCrossing) {
    struct LineCase {
        FieldPosition From;
        FieldPosition To;
        bool Crosses;
    };
    const LineCase cases[] = {
        {{42, 3}, {44, 5}, true},     // through the doubled corner (86, 8)
        {{44, 5}, {42, 3}, true},     // either direction
        {{42, 28}, {70, 30}, false},  // through the upper bridge's opening
        {{30, 18}, {60, 18}, false},  // through the middle bridge's opening
        {{30, 12}, {60, 12}, true},   // over the water between two bridges
        {{10, 10}, {20, 30}, false},  // on one bank
        {{42, 3}, {42, 3}, false},    // no line at all
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.From.ToString() + " to " + c.To.ToString());
        EXPECT_EQ(MoveRoute::IsAcrossRiver(c.From, c.To), c.Crosses);
    }
    // Parallel lines never cross, even when they overlap.
    EXPECT_FALSE(RiverEdges::CheckAcross({86, 0}, {0, 4}, {86, 0}, {0, 8}));
}

// The river line tested stretch by stretch of water answers what its fourteen segments answer: for
// every pair of cells around the river and across the field, off its rows, and far enough out that
// the segments' products wrap.
TEST(MoveRoute, TheRiverLineAnswersAsItsSegmentsForEveryPairOfCells) {
    const auto segments = [](FieldPosition from, FieldPosition to) {
        const Modules::Common::IntVector2 p(2 * from.X + 1, 2 * from.Y + 1);
        const Modules::Common::IntVector2 v(2 * (to.X - from.X), 2 * (to.Y - from.Y));
        for (std::int32_t i = 0; i < RiverEdges::Count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (RiverEdges::CheckAcross(p, v, RiverEdges::Points[k], RiverEdges::Vectors[k])) {
                return true;
            }
        }
        return false;
    };
    std::vector<FieldPosition> cells;
    for (std::int32_t x : {1, 20, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 70, 90}) {
        for (std::int32_t y = -2; y <= 40; ++y) {
            cells.emplace_back(x, y);
        }
    }
    for (const FieldPosition far : {FieldPosition(-4096, 5), FieldPosition(4096, 5), FieldPosition(30, 4096),
                                    FieldPosition(30, -4096), FieldPosition(-4097, 5), FieldPosition(4097, 30),
                                    FieldPosition(5, 1 << 28), FieldPosition(1 << 29, 3)}) {
        cells.push_back(far);
    }
    std::int32_t crossing = 0;
    for (const FieldPosition& from : cells) {
        for (const FieldPosition& to : cells) {
            const bool expected = segments(from, to);
            ASSERT_EQ(RiverEdges::Check(from, to), expected) << from.ToString() << " to " << to.ToString();
            crossing += expected ? 1 : 0;
        }
    }
    EXPECT_GT(crossing, 0);
}

TEST(MoveRoute, HistoryBlocksACellForTwoHundredTurnsAndKeepsTheLastSix) {
    MoveHistory history;
    history.Add({5, 5}, 100);
    EXPECT_TRUE(history.Contains({5, 5}, 300));
    EXPECT_FALSE(history.Contains({5, 5}, 301));
    EXPECT_FALSE(history.Contains({5, 6}, 100));
    for (std::int32_t i = 1; i <= 6; ++i) {
        history.Add({10 + i, 5}, 100 + i);
    }
    EXPECT_EQ(history.Count(), MoveHistory::Capacity);
    EXPECT_FALSE(history.Contains({5, 5}, 110));  // overwritten by the seventh
    EXPECT_TRUE(history.Contains({11, 5}, 110));
    EXPECT_TRUE(history.Contains({16, 5}, 110));
    history.Clear();
    EXPECT_FALSE(history.Contains({16, 5}, 110));
}

TEST(MoveRoute, TargetsTheNearestEnemyWithinTwentyElseTheEnemyKing) {
    Battle battle;
    CardDef& walker = MakeWalkerCard(battle, 9001);
    MovableUnitState& unit = SpawnMover(battle, walker, 0, {20, 19});
    battle.RunTo(0);  // out of placement, targetable

    MoveRouteTarget waypoint;
    UnitStateBase* target = MoveRoute::GetTargetAndRoute(unit, waypoint);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target, &battle.King(1));
    EXPECT_EQ(waypoint.Position, FieldPosition(42, 19));  // the middle bridge, whatever the distance
    EXPECT_EQ(waypoint.MinY, 16);

    // Two enemies at the same route length: the earlier one in the unit list.
    UnitStateBase& first = Spawn(battle, walker, 1, {25, 15});
    UnitStateBase& second = Spawn(battle, walker, 1, {25, 23});
    // A friend nearer still is no target, nor is an enemy flying out of a ground unit's reach.
    Spawn(battle, walker, 0, {21, 19});
    CardDef& flyer = MakeWalkerCard(battle, 9002);
    flyer.Type = Zorvane::JsonSchema::CardType::UnitAir;
    flyer.CollisionFlags = CollisionFlag::Air;
    Spawn(battle, flyer, 1, {22, 19});
    battle.RunTo(1);
    target = MoveRoute::GetTargetAndRoute(unit, waypoint);
    EXPECT_EQ(target, &first);
    EXPECT_EQ(waypoint.Position, FieldPosition(25, 15));
    (void)second;
}

// The target search as a plain walk of the unit list in order: every enemy nearer in a straight
// line than the best route so far is measured, bounded by it; the last enemy king otherwise.
UnitStateBase* WalkOfTheUnitList(Battle& battle, UnitStateBase& unit, MoveRouteTarget& route) {
    const auto& fieldCells = battle.BackEnd->GetFieldCells();
    const CardDef& card = *unit.CardDef();
    const bool isAir = card.Type == Zorvane::JsonSchema::CardType::UnitAir;
    const FieldPosition at = unit.Position();
    std::int32_t best = Modules::BattleCore::BattleCoreConstants::BattleTargetSearchRange;
    UnitStateBase* choice = nullptr;
    UnitStateBase* king = nullptr;
    route = MoveRouteTarget(FieldPosition::Invalid, -1, -1);
    for (UnitStateBase* other : battle.BackEnd->UnitList()) {
        const auto* core = other->Core();
        if (core == nullptr || core->TeamId == unit.Core()->TeamId || !other->IsAlive() || !other->IsTargetEnabled() ||
            !Modules::BattleCore::UnitAlgorithm::IsEffectiveType(card.AttackTarget, core->CardDef->Type)) {
            continue;
        }
        if (core->CardDef->CardId == CardDef::KingCardId) {
            king = other;
        }
        if (at.GetMoveDistance(core->Position) >= best) {
            continue;
        }
        MoveRouteTarget candidate;
        const std::int32_t length = MoveRoute::GetRoute(fieldCells, isAir, best, at, core->Position, candidate);
        if (length < best) {
            choice = other;
            route = candidate;
            best = length;
        }
    }
    if (choice == nullptr && king != nullptr) {
        MoveRoute::GetRoute(fieldCells, isAir, MoveRoute::NoLimit, at, king->Position(), route);
        return king;
    }
    return choice;
}

// A large enemy team is searched through the block index; the answer must stay the walk's,
// including its ties in list order and routes a step shorter than the straight line.
TEST(MoveRoute, ACrowdOfEnemiesGivesWhatTheWalkOfTheUnitListGives) {
    Battle battle;
    CardDef& walker = MakeWalkerCard(battle, 9001);
    CardDef& flyer = MakeWalkerCard(battle, 9002);
    flyer.Type = Zorvane::JsonSchema::CardType::UnitAir;
    flyer.CollisionFlags = CollisionFlag::Air;
    std::uint32_t seed = 2024;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int32_t>((seed >> 16) % range);
    };
    // A cluster of enemies on the far bank from their towers, some on the same cells, and probes
    // on every cell around it up to the bridges, many just within or beyond reach of its edge.
    for (std::int32_t i = 0; i < 72; ++i) {
        Spawn(battle, i % 4 == 0 ? flyer : walker, 1, {24 + next(7), 14 + next(11)});
    }
    std::vector<MovableUnitState*> probes;
    for (std::int32_t x = 1; x <= 48; ++x) {
        for (std::int32_t y = 1; y <= 36; ++y) {
            probes.push_back(&SpawnMover(battle, (x + y) % 3 == 0 ? flyer : walker, 0, {x, y}));
        }
    }
    battle.RunTo(0);

    std::int32_t searched = 0;
    for (MovableUnitState* probe : probes) {
        MoveRouteTarget expectedRoute;
        UnitStateBase* expected = WalkOfTheUnitList(battle, *probe, expectedRoute);
        MoveRouteTarget route;
        UnitStateBase* target = MoveRoute::GetTargetAndRoute(*probe, route);
        const std::string at = probe->Position().ToString();
        EXPECT_EQ(target, expected) << at;
        EXPECT_EQ(route.Position, expectedRoute.Position) << at;
        EXPECT_EQ(route.MinY, expectedRoute.MinY) << at;
        EXPECT_EQ(route.MaxY, expectedRoute.MaxY) << at;
        searched += expected != nullptr && expected != &battle.King(1) ? 1 : 0;
    }
    // Both answers occur: an enemy within reach, and only the king.
    EXPECT_GT(searched, 0);
    EXPECT_LT(searched, static_cast<std::int32_t>(probes.size()));
}

// Cells no play reaches, where the straight-line distance wraps below reach: an enemy 2^31 columns
// away, and a walker so far out that its distance to an enemy overflows. The walk of the list takes
// such an enemy; the crowd's search must too, without its shortcuts for cells on the field.
TEST(MoveRoute, ACrowdSearchTakesWhatTheWalkTakesWhereDistancesWrap) {
    struct WrapCase {
        const char* Name;
        FieldPosition Enemy;
        FieldPosition Walker;
    };
    const WrapCase cases[] = {
        // dx = -2^31 negates to itself: the distance is negative.
        {"an enemy 2^31 columns away", {INT32_MIN + 10, 10}, {10, 10}},
        // dx = 2^31 - 1000 and dy = 2000 add up past 2^31 - 1, from either end.
        {"an enemy whose distance overflows", {INT32_MIN + 1010, 10}, {10, 2010}},
        {"a walker whose distance overflows", {-4000, 10}, {INT32_MAX - 4999, 2010}},
    };
    // The forts alone, more enemies and a crowd of them: walked one by one and four at a time.
    for (const std::int32_t enemies : {0, 12, 40}) {
        Battle battle;
        CardDef& walker = MakeWalkerCard(battle, 9001);
        CardDef& flyer = MakeWalkerCard(battle, 9002);
        flyer.Type = Zorvane::JsonSchema::CardType::UnitAir;
        flyer.CollisionFlags = CollisionFlag::Air;
        for (std::int32_t i = 0; i < enemies; ++i) {
            Spawn(battle, walker, 1, {60 + i % 8, 5 + i / 8});
        }
        UnitStateBase& odd = Spawn(battle, walker, 1, {70, 30});
        MovableUnitState& probe = SpawnMover(battle, flyer, 0, {10, 10});
        battle.RunTo(0);
        for (const WrapCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " among " + std::to_string(enemies));
            odd.SetPosition(c.Enemy);
            probe.SetPosition(c.Walker);
            MoveRouteTarget expectedRoute;
            ASSERT_EQ(WalkOfTheUnitList(battle, probe, expectedRoute), &odd);
            MoveRouteTarget route;
            EXPECT_EQ(MoveRoute::GetTargetAndRoute(probe, route), &odd);
            EXPECT_EQ(route.ToString(), expectedRoute.ToString());
        }
    }
}

// A unit at (20, 10) and whatever the test puts beside it.
class StepCheck : public ::testing::Test {
protected:
    StepCheck()
        : walker(MakeWalkerCard(battle, 9001, 10)),
          heavy(MakeWalkerCard(battle, 9002, 20)),
          light(MakeWalkerCard(battle, 9003, 5)),
          unit(SpawnMover(battle, walker, 0, {20, 10})) {}

    // One stage's test of one neighbour, on a fresh failed-cell cache as the step search gives it.
    bool Check(MovableUnitState& mover, std::int32_t dx, std::int32_t dy, Stage stage) {
        battle.BackEnd->RouteScratch().FailedCache.fill(false);
        return mover.Route().CheckMoveTarget(mover, dx, dy, stage, answer);
    }

    Battle battle;
    CardDef& walker;
    CardDef& heavy;
    CardDef& light;
    MovableUnitState& unit;
    MoveTarget answer;
};

TEST_F(StepCheck, AHeavierUnitBlocksUntilStageTwoWhichForcesTheStep) {
    SpawnMover(battle, heavy, 0, {21, 10});
    EXPECT_FALSE(Check(unit, 1, 0, Stage::CheckFull));
    EXPECT_FALSE(Check(unit, 1, 0, Stage::IgnoreHistory));
    ASSERT_TRUE(Check(unit, 1, 0, Stage::IgnoreWeight));
    EXPECT_EQ(answer.Position, FieldPosition(21, 10));
    EXPECT_TRUE(answer.Force);
    EXPECT_TRUE(battle.BackEnd->UnitContactList().empty());
    // An equally heavy unit blocks the same way.
    SpawnMover(battle, walker, 0, {19, 10});
    EXPECT_FALSE(Check(unit, -1, 0, Stage::IgnoreHistory));
}

TEST_F(StepCheck, ALighterPushableUnitPassesAtOnceWithOneContact) {
    MovableUnitState& small = SpawnMover(battle, light, 0, {21, 10});
    ASSERT_TRUE(Check(unit, 1, 0, Stage::CheckFull));
    EXPECT_EQ(answer.Position, FieldPosition(21, 10));
    EXPECT_TRUE(answer.Force);
    ASSERT_EQ(battle.BackEnd->UnitContactList().size(), 1u);
    EXPECT_EQ(battle.BackEnd->UnitContactList()[0].Heavy, &unit);
    EXPECT_EQ(battle.BackEnd->UnitContactList()[0].Light, &small);
    // The cell is now in the history: stage 0 refuses it, stage 1 takes it again.
    EXPECT_FALSE(Check(unit, 1, 0, Stage::CheckFull));
    EXPECT_TRUE(Check(unit, 1, 0, Stage::IgnoreHistory));
    // A free cell passes at stage 0 without force.
    ASSERT_TRUE(Check(unit, 0, 1, Stage::CheckFull));
    EXPECT_FALSE(answer.Force);
}

TEST_F(StepCheck, WaterBlocksUntilTheLastStageAndTheGridBorderAlways) {
    MovableUnitState& bank = SpawnMover(battle, walker, 0, {42, 12});  // river beyond X 42 between bridges
    EXPECT_FALSE(Check(bank, 1, 0, Stage::IgnoreWeight));
    ASSERT_TRUE(Check(bank, 1, 0, Stage::IgnorePlacable));
    EXPECT_TRUE(answer.Force);
    MovableUnitState& edge = SpawnMover(battle, walker, 0, {1, 1});
    EXPECT_FALSE(Check(edge, -1, 0, Stage::IgnorePlacable));  // X 0 is not Valid
    // A size-3 unit probes its neighbours: one step short of the border ring reads off nothing.
    CardDef& big = MakeWalkerCard(battle, 9004);
    big.CellSize = 3;
    MovableUnitState& wide = SpawnMover(battle, big, 0, {2, 2});
    EXPECT_FALSE(Check(wide, -1, 0, Stage::IgnoreWeight));
}

TEST_F(StepCheck, ABlockedPrimaryStepTurnsToTheNextCandidateWhereZeroCountsAsNegative) {
    UnitStateBase& goal = Spawn(battle, walker, 1, {30, 10});
    battle.RunTo(0);
    // A building right ahead: the primary (1, 0) fails, then (1, sy) with sy = -1 for an equal row.
    CardDef& wall = MakeStandingBuildingCard(battle, 9100, 1);
    battle.Place(wall, 0, {21, 10});
    unit.Route().Update(unit, &goal);
    EXPECT_EQ(unit.Route().GetTargetPosition(), FieldPosition(30, 10));
    EXPECT_EQ(unit.Route().TargetSummonID(), goal.SummonId());
    const MoveTarget step = unit.Route().GetMoveTarget(unit);
    EXPECT_EQ(step.Position, FieldPosition(21, 9));
    EXPECT_FALSE(step.Force);
    EXPECT_EQ(unit.Route().GetTargetString(unit).substr(0, 1), " ");
}

TEST_F(StepCheck, WithEveryNeighbourHeldByHeavierUnitsTheStepIsForcedAtStageTwo) {
    UnitStateBase& goal = Spawn(battle, walker, 1, {30, 10});
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            if (dx != 0 || dy != 0) {
                SpawnMover(battle, heavy, 0, {20 + dx, 10 + dy});
            }
        }
    }
    battle.RunTo(0);
    unit.Route().Update(unit, &goal);
    const MoveTarget step = unit.Route().GetMoveTarget(unit);
    EXPECT_EQ(step.Position, FieldPosition(21, 10));
    EXPECT_TRUE(step.Force);
    // Without a waypoint the unit stays.
    unit.Route().Clear();
    EXPECT_EQ(unit.Route().GetMoveTarget(unit).Position, FieldPosition(20, 10));
    EXPECT_EQ(unit.Route().GetTargetString(unit), "");
}

}  // namespace
