#include "battle_core/backend/UnitSearchIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "battle_core/BattleTestContext.h"
#include "battle_core/BattleTestSupport.h"
#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/movement/MoveRoute.h"

using namespace BattleTest;
using Modules::BattleInterface::FieldPosition;
using Modules::BattleCore::UnitMoveAlgorithms::MoveRoute;
using Modules::BattleCore::UnitMoveAlgorithms::MoveRouteTarget;
using Zorvane::JsonSchema::CardType;

namespace {

// The searches as walks of the whole unit list in order: what the index must answer.
UnitStateBase* ListAttackTarget(UnitStateBase& unitState) {
    CardStateCore* core = unitState.Core();
    if (core == nullptr || core->TeamId == BattleCoreConstants::EmptyTeamId) {
        return nullptr;
    }
    const CardDef& card = *core->CardDef;
    const std::int32_t enemyTeam = 1 - core->TeamId;
    const bool firesBullets = card.FiringSpeed > Modules::Common::FixedInt();
    std::int32_t bestDistance = UnitAlgorithm::StartDistance;
    UnitStateBase* best = nullptr;
    for (UnitStateBase* unit : core->BackEnd->UnitList()) {
        CardStateCore* other = unit->Core();
        if (other == nullptr || other->TeamId != enemyTeam || !unit->IsAlive() || !unit->IsTargetEnabled() ||
            !UnitAlgorithm::IsEffectiveType(card.AttackTarget, other->CardDef->Type)) {
            continue;
        }
        const FieldPosition aim = firesBullets ? other->Position
                                               : BattleCoreUtilities::GetTargetPosition(core->Position, *other->CardDef,
                                                                                        other->Position);
        const std::int32_t d = core->Position.GetDistance2(aim);
        if (d < bestDistance && d <= card.AttackRange2) {
            bestDistance = d;
            best = unit;
        }
    }
    return best;
}

UnitStateBase* ListRouteTarget(UnitStateBase& unit, MoveRouteTarget& routeTarget) {
    routeTarget = MoveRouteTarget(FieldPosition::Invalid, -1, -1);
    const CardStateCore& own = *unit.Core();
    const bool isAir = own.CardDef->Type == CardType::UnitAir;
    const auto& cells = own.BackEnd->GetFieldCells();
    std::int32_t best = BattleCoreConstants::BattleTargetSearchRange;
    UnitStateBase* choice = nullptr;
    UnitStateBase* king = nullptr;
    MoveRouteTarget candidateRoute;
    for (UnitStateBase* candidate : own.BackEnd->UnitList()) {
        CardStateCore* core = candidate->Core();
        if (core == nullptr || !candidate->IsAlive() || !candidate->IsTargetEnabled() || core->TeamId == own.TeamId ||
            !UnitAlgorithm::IsEffectiveType(own.CardDef->AttackTarget, core->CardDef->Type)) {
            continue;
        }
        if (core->CardDef->CardId == CardDef::KingCardId) {
            king = candidate;
        }
        const std::int32_t length = MoveRoute::GetRoute(cells, isAir, best, own.Position, core->Position, candidateRoute);
        if (length < best) {
            choice = candidate;
            routeTarget = candidateRoute;
            best = length;
        }
    }
    if (choice == nullptr && king != nullptr) {
        MoveRoute::GetRoute(cells, isAir, MoveRoute::NoLimit, own.Position, king->Position(), routeTarget);
        return king;
    }
    return choice;
}

}  // namespace

// A battle of many units of every sample kind that walk, fight, die and are replaced: after
// every turn both searches of every unit answer what the walk of the list in order answers.
TEST(UnitSearchIndex, SearchesAnswerWhatTheListWalkAnswersThroughACrowdedBattle) {
    BattleOptions options;
    options.AllCardUsable = true;
    options.TimeLimitDisabled = true;
    Battle battle(options, false);
    // Units of both layers and all sizes, melee and bullets, a building and a unit generator.
    constexpr std::array<std::int32_t, 11> cards = {3, 11, 5, 2, 6, 9, 10, 13, 18, 7, 8};
    std::int32_t request = 0;
    std::int64_t searches = 0;
    std::int64_t found = 0;
    std::size_t mostUnits = 0;
    for (std::int32_t turn = 0; turn < 600; ++turn) {
        if (turn % 3 == 0) {
            for (std::int32_t player = 0; player < 2; ++player) {
                const std::int32_t x = 3 + (request * 7) % 38;
                const std::int32_t y = 2 + (request * 5) % 34;
                battle.BackEnd->UseHand(turn + 50, player, cards[static_cast<std::size_t>(request) % cards.size()],
                                        player == 0 ? x : 91 - x, y, request);
                ++request;
            }
        }
        battle.BackEnd->TurnUpdate(turn);
        mostUnits = std::max(mostUnits, battle.BackEnd->UnitList().size());
        if (turn % 4 != 1) {
            continue;
        }
        for (UnitStateBase* unit : battle.BackEnd->UnitList()) {
            if (unit->Core() == nullptr) {
                continue;
            }
            UnitStateBase* expected = ListAttackTarget(*unit);
            ASSERT_EQ(UnitAlgorithm::FindAttackTarget(*unit), expected) << "turn " << turn << " " << unit->ToString();
            MoveRouteTarget expectedRoute;
            MoveRouteTarget route;
            UnitStateBase* expectedWalk = ListRouteTarget(*unit, expectedRoute);
            ASSERT_EQ(MoveRoute::GetTargetAndRoute(*unit, route), expectedWalk) << "turn " << turn;
            ASSERT_EQ(route.ToString(), expectedRoute.ToString()) << "turn " << turn;
            ++searches;
            found += expected != nullptr ? 1 : 0;
        }
    }
    // The battle really was crowded and the searches really found targets.
    EXPECT_GT(mostUnits, 150u);
    EXPECT_GT(found, searches / 20);
}

TEST(UnitSearchIndex, UnitsFollowTheirCellsAndLeaveOnRemoval) {
    Battle battle;
    CardDef& card = battle.MakeCard(900);
    card.HitPoint = 100;
    card.RunningTurn = 0;
    UnitStateBase* unit = battle.Place(card, 1, FieldPosition(40, 19));
    const UnitSearchIndex& index = battle.BackEnd->SearchIndex();
    const auto near = [&](FieldPosition p) {
        std::int32_t count = 0;
        index.ForEachNear(1, p.X, p.X, p.Y, p.Y, [&](const UnitSearchIndex::Near& e) {
            count += index.UnitOf(e) == unit && e.X == unit->Position().X && e.Y == unit->Position().Y ? 1 : 0;
        });
        return count;
    };
    EXPECT_EQ(near(FieldPosition(40, 19)), 1);
    unit->SetPosition(FieldPosition(70, 30));
    EXPECT_EQ(near(FieldPosition(70, 30)), 1);
    const std::int32_t before = index.Count(1);
    unit->HitPoint = 0;
    battle.RunTo(1);
    EXPECT_EQ(index.Count(1), before - 1) << "dies in turn 0, removed in turn 1";
    EXPECT_EQ(unit->SearchSlot(), -1);
}

// A cell far off the grid (no play reaches one, and the grids refuse it): kept apart from the
// blocks, still seen by a box that holds it, and by no other, whether the search walks blocks or
// finds the box's blocks empty.
TEST(UnitSearchIndex, AUnitFarOffTheGridIsSeenByTheBoxesThatHoldIt) {
    FieldBattle battle;
    const CardDef& card = battle.Card(901, 1, CollisionFlag::Ground);
    TestUnit* unit = battle.Unit(card, 1, FieldPosition(40, 19));
    UnitSearchIndex index;
    // Enough others of the team that the search walks blocks, not the team's list.
    std::vector<TestUnit*> others;
    for (std::int32_t i = 0; i < 300; ++i) {
        others.push_back(battle.Unit(card, 1, FieldPosition(1 + i % 90, 1 + i / 90)));
        index.Add(*others.back(), 1, card, others.back()->Position(), static_cast<std::uint32_t>(i));
    }
    index.Add(*unit, 1, card, FieldPosition(-5000, 19), 1000);
    const auto seen = [&](std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
        std::int32_t count = 0;
        index.ForEachNear(1, x0, x1, y0, y1, [&](const UnitSearchIndex::Near& e) {
            count += index.UnitOf(e) == unit ? 1 : 0;
        });
        return count;
    };
    EXPECT_EQ(seen(-5010, -4990, 10, 30), 1) << "a box around it, beyond the first column";
    EXPECT_EQ(seen(-5010, 10, 0, 37), 1) << "a box reaching into the grid";
    EXPECT_EQ(seen(60, 62, 30, 32), 0) << "a box on the grid, walked by blocks";
    EXPECT_EQ(seen(80, 82, 36, 37), 0) << "a box over empty blocks";
    EXPECT_FALSE(index.BlocksEmpty(1, 80, 82, 36, 37)) << "the far list is never taken for empty";
    index.Move(*unit, FieldPosition(61, 31));
    EXPECT_EQ(seen(60, 62, 30, 32), 1) << "back on the grid, in its block";
    EXPECT_EQ(seen(-5010, -4990, 10, 30), 0);
    index.Clear();
    EXPECT_EQ(unit->SearchSlot(), -1);
    EXPECT_EQ(index.Count(1), 0);
}

// The empty-columns-and-rows shortcut follows every move, removal and clear.
TEST(UnitSearchIndex, ASearchSeesAUnitAfterEachMoveAndNotAfterItsRemoval) {
    FieldBattle battle;
    const CardDef& card = battle.Card(901, 1, CollisionFlag::Ground);
    TestUnit* a = battle.Unit(card, 1, FieldPosition(10, 5));
    TestUnit* b = battle.Unit(card, 1, FieldPosition(10, 30));
    UnitSearchIndex index;
    index.Add(*a, 1, card, FieldPosition(10, 5), 1);
    index.Add(*b, 1, card, FieldPosition(10, 30), 2);
    const auto seen = [&](std::int32_t x, std::int32_t y) {
        std::int32_t count = 0;
        index.ForEachNear(1, x - 1, x + 1, y - 1, y + 1, [&](const UnitSearchIndex::Near& e) {
            count += index.UnitOf(e) == a ? 1 : 0;
        });
        return count;
    };
    EXPECT_EQ(seen(10, 5), 1);
    EXPECT_EQ(seen(80, 5), 0) << "same rows, empty columns";
    index.Move(*a, FieldPosition(80, 20));
    EXPECT_EQ(seen(10, 5), 0) << "its old block is empty again";
    EXPECT_EQ(seen(80, 20), 1);
    index.Move(*a, FieldPosition(81, 21));
    EXPECT_EQ(seen(81, 21), 1) << "a move inside its block";
    index.Remove(*a);
    EXPECT_EQ(seen(81, 21), 0);
    index.Add(*a, 1, card, FieldPosition(45, 18), 3);
    EXPECT_EQ(seen(45, 18), 1);
    index.Clear();
    index.Add(*a, 1, card, FieldPosition(45, 18), 4);
    EXPECT_EQ(seen(45, 18), 1) << "counts start again from a clear";
    EXPECT_EQ(seen(10, 30), 0);
}

// A block holding more units than it keeps in place spills the rest: every unit is still seen
// once, through moves out of and back into the block and removals from either part.
TEST(UnitSearchIndex, AFullBlockSeesEachOfItsUnitsOnceThroughMovesAndRemovals) {
    FieldBattle battle;
    const CardDef& card = battle.Card(901, 1, CollisionFlag::Ground);
    UnitSearchIndex index;
    std::vector<TestUnit*> units;
    // 20 units in the 4 x 4 cells of block (10, 5) and enough elsewhere that searches walk blocks.
    for (std::int32_t i = 0; i < 20; ++i) {
        units.push_back(battle.Unit(card, 1, FieldPosition(40 + i % 4, 20 + (i / 4) % 4)));
        index.Add(*units.back(), 1, card, units.back()->Position(), static_cast<std::uint32_t>(i));
    }
    for (std::int32_t i = 0; i < 200; ++i) {
        TestUnit* other = battle.Unit(card, 1, FieldPosition(1 + i % 30, 1 + i / 30));
        index.Add(*other, 1, card, other->Position(), static_cast<std::uint32_t>(100 + i));
    }
    std::vector<bool> present(units.size(), true);
    const auto check = [&](const char* step) {
        std::vector<std::int32_t> seen(units.size(), 0);
        index.ForEachNear(1, 40, 43, 20, 23, [&](const UnitSearchIndex::Near& near) {
            const auto it = std::find(units.begin(), units.end(), index.UnitOf(near));
            ASSERT_NE(it, units.end()) << step;
            EXPECT_EQ(near.Order, static_cast<std::uint32_t>(it - units.begin())) << step;
            ++seen[static_cast<std::size_t>(it - units.begin())];
        });
        for (std::size_t i = 0; i < units.size(); ++i) {
            EXPECT_EQ(seen[i], present[i] ? 1 : 0) << step << " unit " << i;
        }
    };
    check("filled");
    // Out of the block and back, from the kept part and from the spilled part.
    for (std::size_t i : {0u, 3u, 15u, 19u}) {
        index.Move(*units[i], FieldPosition(70, 30));
        present[i] = false;
    }
    check("moved out");
    index.Move(*units[15], FieldPosition(41, 21));
    present[15] = true;
    index.Move(*units[0], FieldPosition(43, 23));
    present[0] = true;
    check("moved back");
    for (std::size_t i : {1u, 12u, 18u, 0u}) {
        index.Remove(*units[i]);
        present[i] = false;
    }
    check("removed");
    index.Move(*units[2], FieldPosition(42, 22));
    check("moved within");
}

// A block tells its bound whether it holds a unit larger than one cell (aimed off its cell), and
// stops saying so once that unit has left, been removed or the index cleared.
TEST(UnitSearchIndex, ABlockReportsWhetherItHoldsALargerUnit) {
    FieldBattle battle;
    const CardDef& small = battle.Card(901, 1, CollisionFlag::Ground);
    const CardDef& large = battle.Card(902, 3, CollisionFlag::Ground);
    UnitSearchIndex index;
    // Enough units elsewhere that a search walks blocks instead of the whole team.
    for (std::int32_t i = 0; i < 200; ++i) {
        TestUnit* other = battle.Unit(small, 1, FieldPosition(1 + i % 30, 1 + i / 30));
        index.Add(*other, 1, small, other->Position(), static_cast<std::uint32_t>(100 + i));
    }
    TestUnit* one = battle.Unit(small, 1, FieldPosition(41, 21));
    TestUnit* big = battle.Unit(large, 1, FieldPosition(42, 22));
    index.Add(*one, 1, small, one->Position(), 1);
    const auto largeInBlock = [&] {
        std::int32_t blocks = 0;
        bool sawLarge = false;
        index.ForEachNear(
            1, 40, 43, 20, 23, [](const UnitSearchIndex::Near&) {},
            [&](std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool hasLarge) {
                ++blocks;
                sawLarge = sawLarge || hasLarge;
                return true;
            });
        EXPECT_EQ(blocks, 1);
        return sawLarge;
    };
    EXPECT_FALSE(largeInBlock()) << "one-cell units only";
    index.Add(*big, 1, large, big->Position(), 2);
    EXPECT_TRUE(largeInBlock());
    index.Move(*big, FieldPosition(70, 30));
    EXPECT_FALSE(largeInBlock()) << "moved out";
    index.Move(*big, FieldPosition(40, 20));
    EXPECT_TRUE(largeInBlock()) << "moved back";
    index.Move(*one, FieldPosition(70, 30));
    EXPECT_TRUE(largeInBlock()) << "the other unit's leaving keeps it";
    index.Remove(*big);
    index.Move(*one, FieldPosition(41, 21));
    EXPECT_FALSE(largeInBlock()) << "removed";
    index.Add(*big, 1, large, FieldPosition(43, 23), 3);
    index.Clear();
    index.Add(*one, 1, small, one->Position(), 4);
    for (std::int32_t i = 0; i < 200; ++i) {
        TestUnit* other = battle.Unit(small, 1, FieldPosition(1 + i % 30, 1 + i / 30));
        index.Add(*other, 1, small, other->Position(), static_cast<std::uint32_t>(300 + i));
    }
    EXPECT_FALSE(largeInBlock()) << "after a clear";
}

// Remembered boxes hold while no unit entered or moved in their blocks since a stamp. A unit from the
// pools keeps the stamp of its last empty search: a stamp of another index, or from before a
// clear, must never match nor pass, whatever that index's blocks saw.
TEST(UnitSearchIndex, EntryStampsTellBlocksEnteredSinceAndNeverPassAcrossIndexesOrClears) {
    FieldBattle battle;
    const CardDef& small = battle.Card(901, 1, CollisionFlag::Ground);
    UnitSearchIndex first;
    TestUnit* walker = battle.Unit(small, 1, FieldPosition(80, 30));
    first.Add(*walker, 1, small, walker->Position(), 1);
    const std::uint64_t stamp = first.EntryStamp(1);
    // Box 33..47 x 12..26: block columns 8 to 11, rows 3 to 6.
    const auto quiet = [&](const UnitSearchIndex& index, std::uint64_t since) {
        return index.NoEntrySince(1, 33, 47, 12, 26, since);
    };
    EXPECT_TRUE(quiet(first, stamp));
    first.Move(*walker, FieldPosition(80, 10));
    EXPECT_NE(first.EntryStamp(1), stamp);
    EXPECT_TRUE(quiet(first, stamp)) << "entered a block of another column";
    first.Move(*walker, FieldPosition(40, 2));
    EXPECT_TRUE(quiet(first, stamp)) << "entered a block of a box column, above the box";
    first.Move(*walker, FieldPosition(40, 26));
    EXPECT_FALSE(quiet(first, stamp)) << "entered a block of the box";
    EXPECT_TRUE(quiet(first, first.EntryStamp(1)));
    // A move within a block counts as an entry: a search that found the block's units out of
    // reach must see one come nearer. Rows 24..27 are one block row.
    const std::uint64_t settled = first.EntryStamp(1);
    first.Move(*walker, FieldPosition(41, 24));
    EXPECT_FALSE(quiet(first, settled)) << "moved within a block of the box";
    EXPECT_TRUE(first.NoEntrySinceInBlocks(1, UnitSearchIndex::BlockColumnOf(33), UnitSearchIndex::BlockColumnOf(39),
                                           UnitSearchIndex::BlockRowOf(12), UnitSearchIndex::BlockRowOf(26), settled))
        << "its block column is not among these";

    UnitSearchIndex second;
    EXPECT_NE(first.EntryStamp(1), second.EntryStamp(1));
    EXPECT_FALSE(quiet(first, second.EntryStamp(1))) << "a stamp of a later index";
    EXPECT_FALSE(quiet(second, stamp)) << "a stamp of an earlier index";
    const std::uint64_t before = first.EntryStamp(1);
    first.Clear();
    EXPECT_NE(first.EntryStamp(1), before);
    EXPECT_NE(first.EntryStamp(1), second.EntryStamp(1));
    EXPECT_FALSE(quiet(first, before)) << "a stamp from before the clear";
    EXPECT_TRUE(quiet(first, first.EntryStamp(1)));
}
