// The field map with its mirroring, the terrain of the field cells, and unit occupancy.

#include "battle_core/field/FieldCells.h"

#include <gtest/gtest.h>

#include "battle_core/BattleTestContext.h"
#include "battle_core/field/FieldMap.h"
#include "foundation/Errors.h"

namespace {

using namespace BattleTest;
using bc::CollisionFlag;
using bc::FieldCell;
using bc::FieldMap;
using bi::FieldPosition;
using bi::PaintPosition;
using AreaType = FieldCell::Area::Type;

TEST(FieldMap, NamedPaintCellsReadTheirValueAndQueries) {
    struct Row {
        PaintPosition P;
        int Value;
        int Owner;
        bool Locked;
    };
    // The rows pair cells with their mirror images, such as (1, 1) and (30, 1), whose owners are 0
    // and 1. Owner -1 means no team, and it occurs both with and without a lock.
    const Row rows[] = {
        {{16, 2}, FieldMap::b, -1, false}, {{30, 1}, FieldMap::E, 1, true}, {{25, 10}, FieldMap::e, 1, false},
        {{8, 13}, FieldMap::X, -1, true},  {{1, 1}, FieldMap::P, 0, true},  {{7, 4}, FieldMap::p, 0, false},
        {{8, 4}, FieldMap::_, -1, false},  {{4, 8}, FieldMap::p, 0, false}, {{5, 8}, FieldMap::_, -1, false},
        {{27, 5}, FieldMap::e, 1, false},  {{26, 5}, FieldMap::_, -1, false}, {{15, 1}, FieldMap::X, -1, true},
        {{15, 11}, FieldMap::b, -1, false}, {{16, 7}, FieldMap::b, -1, false}, {{31, 6}, FieldMap::X, -1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.P.ToString());
        EXPECT_EQ(FieldMap::Map(row.P), row.Value);
        EXPECT_EQ(FieldMap::Owner(row.P), row.Owner);
        EXPECT_EQ(FieldMap::OwnerLocked(row.P), row.Locked);
        // The field cell at the paint cell's centre reads the same paint cell.
        const FieldPosition centre = row.P.ToCellPosition();
        EXPECT_EQ(FieldMap::PlacableUnit(centre), row.Value != FieldMap::X);
        // Buildings are refused on one more value than units are: a unit may be placed on b, a
        // building may not.
        EXPECT_EQ(FieldMap::PlacableBuilding(centre), row.Value != FieldMap::X && row.Value != FieldMap::b);
    }
}

TEST(FieldMap, FullGridMirrorsTheQuarterWithTheTeamsExchanged) {
    // The exchange is its own inverse, so the same function serves whichever half of the grid x
    // lies in. Values that belong to no team pass through unchanged.
    const auto swapTeams = [](int v) {
        switch (v) {
            case FieldMap::P: return FieldMap::E;
            case FieldMap::p: return FieldMap::e;
            case FieldMap::E: return FieldMap::P;
            case FieldMap::e: return FieldMap::p;
            default: return v;
        }
    };
    int bridges = 0;
    for (int x = 0; x < 32; ++x) {
        for (int y = 0; y < 14; ++y) {
            const int v = FieldMap::Map({x, y});
            // Rows mirror as y and 13 - y with the same value; columns mirror as x and 31 - x with
            // the teams swapped. Together they tie the 32 x 14 grid to one quarter of 16 x 7
            // cells, so an edit to one quarter shows up in the other three.
            EXPECT_EQ(FieldMap::Map({x, 13 - y}), v) << x << "," << y;
            EXPECT_EQ(FieldMap::Map({31 - x, y}), swapTeams(v)) << x << "," << y;
            if (x == 0 || x == 31 || y == 0 || y == 13) {
                EXPECT_EQ(v, FieldMap::X) << "ring " << x << "," << y;
            }
            bridges += v == FieldMap::b ? 1 : 0;
        }
    }
    // Three bridges of 2 x 2 paint cells across the two river columns.
    EXPECT_EQ(bridges, 12);
}

TEST(FieldCells, NamedCellsHaveTheirAreaAndTerrain) {
    const bc::FieldCells cells;
    struct Row {
        FieldPosition P;
        AreaType Area;
        bool Walkable;
        bool Buildable;
    };
    // A river cell belongs to a bridge's area even where it is not walkable: in column 45, row 11
    // counts as the lower bridge and row 12 already as the middle one. The area type therefore
    // does not tell whether a unit can stand there; the ground flag does.
    const Row rows[] = {
        {{45, 12}, AreaType::BridgeMiddle, false, false}, {{45, 11}, AreaType::BridgeLower, false, false},
        {{45, 24}, AreaType::BridgeUpper, false, false},  {{45, 37}, AreaType::BridgeUpper, false, false},
        {{45, 5}, AreaType::BridgeLower, true, false},    {{44, 18}, AreaType::BridgeMiddle, true, false},
        {{48, 33}, AreaType::BridgeUpper, true, false},   {{0, 5}, AreaType::Left, false, false},
        {{91, 5}, AreaType::Right, false, false},         {{42, 20}, AreaType::Left, true, true},
        {{5, 5}, AreaType::Left, true, true},             {{80, 30}, AreaType::Right, true, true},
        {{43, 3}, AreaType::BridgeLower, true, false},    {{48, 34}, AreaType::BridgeUpper, true, false},
        {{44, 3}, AreaType::BridgeLower, false, false},   {{43, 15}, AreaType::BridgeMiddle, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.P.ToString());
        const FieldCell& cell = cells.Cell(row.P);
        EXPECT_EQ(cell.AreaType, row.Area);
        EXPECT_EQ(cell.PlacableGround, row.Walkable);
        EXPECT_EQ(cell.PlacableBulding, row.Buildable);
    }
    // Not a Valid position although the cell exists.
    EXPECT_EQ(cells.GetAreaType({0, 5}), AreaType::None);
    EXPECT_EQ(cells.GetAreaType({45, 12}), AreaType::BridgeMiddle);
    // Cell throws outside the 92 columns, unlike Find, which answers null for such a position.
    EXPECT_THROW(cells.Cell(92, 0), std::out_of_range);
}

TEST(FieldCells, RiverIsWalkableOnTheBridgesAndTheirTwelveEdgeCellsOnly) {
    const bc::FieldCells cells;
    int walkable = 0;
    int edges = 0;
    for (int x = 43; x <= 48; ++x) {
        for (int y = 0; y < 38; ++y) {
            // The edge cells lie just outside the decks, such as (43, 3) below the rows 4..9. They
            // widen the way onto a bridge, while their neighbour (44, 3) stays wall.
            const bool edge = FieldCell::IsLowerEdge(x, y) || FieldCell::IsMiddleEdge(x, y) || FieldCell::IsUpperEdge(x, y);
            const bool onBridge = (y >= 4 && y <= 9) || (y >= 16 && y <= 21) || (y >= 28 && y <= 33);
            EXPECT_EQ(cells.Cell(x, y).PlacableGround, onBridge || edge) << x << "," << y;
            EXPECT_FALSE(cells.Cell(x, y).PlacableBulding);
            walkable += cells.Cell(x, y).PlacableGround ? 1 : 0;
            edges += edge ? 1 : 0;
        }
    }
    EXPECT_EQ(edges, 12);
    // Each deck has 6 x 6 = 36 cells. The sum of 108 + 12 = 120 holds only if no edge cell lies on
    // a deck, as it would then be counted once instead of twice.
    EXPECT_EQ(walkable, 3 * 36 + 12);
}

TEST(FieldCells, AreasAndTheirTexts) {
    // These rectangles are narrower than the area types stored in the cells: (0, 5) has the type
    // Left although this one starts at column 1, and (45, 12) has the type BridgeMiddle although
    // that rectangle starts at row 16.
    EXPECT_EQ(FieldCell::LeftArea.ToString(), "[Area: Min=(1,1), Max=(42,36)]");
    EXPECT_EQ(FieldCell::GetArea(AreaType::Right).ToString(), "[Area: Min=(49,1), Max=(90,36)]");
    EXPECT_EQ(FieldCell::GetArea(AreaType::BridgeLower).ToString(), "[Area: Min=(43,4), Max=(48,9)]");
    EXPECT_EQ(FieldCell::GetArea(AreaType::BridgeMiddle).ToString(), "[Area: Min=(43,16), Max=(48,21)]");
    EXPECT_EQ(FieldCell::GetArea(AreaType::BridgeUpper).ToString(), "[Area: Min=(43,28), Max=(48,33)]");
    // None has a rectangle too, a single cell at the origin, so a caller must check the type
    // before using the bounds.
    EXPECT_EQ(FieldCell::GetArea(AreaType::None).ToString(), "[Area: Min=(0,0), Max=(0,0)]");
    // Both bounds are inclusive: Max=(48,9) takes in row 9 and leaves out row 10.
    EXPECT_TRUE(FieldCell::BridgeLowerArea.IsArea({48, 9}));
    EXPECT_FALSE(FieldCell::BridgeLowerArea.IsArea({48, 10}));
    EXPECT_TRUE(FieldCell::Area::IsBridge(AreaType::BridgeMiddle));
    EXPECT_FALSE(FieldCell::Area::IsBridge(AreaType::Left));
}

TEST(FieldCells, UnitIsListedOnEveryFootprintCellOfEachOfItsLayers) {
    FieldBattle battle;
    bc::FieldCells& cells = battle.Field();
    // The card is on two layers, so the unit must appear in two separate lists on each cell it
    // covers.
    const bc::CardDef& both = battle.Card(9001, 3, CollisionFlag::Ground | CollisionFlag::Air);
    TestUnit* unit = battle.Unit(both, 0, {20, 20});
    cells.AddCollision(unit);
    int listed = 0;
    for (int x = 17; x <= 23; ++x) {
        for (int y = 17; y <= 23; ++y) {
            const FieldCell& cell = cells.Cell(x, y);
            // A footprint of size 3 is a plus, not a square: the cells at most one step away along
            // one axis. The scan of 7 x 7 cells is wider than that, so that a stray entry outside
            // the plus would fail too.
            const bool inPlus = std::abs(x - 20) + std::abs(y - 20) <= 1;
            EXPECT_EQ(cell.Ground.size(), inPlus ? 1u : 0u) << x << "," << y;
            EXPECT_EQ(cell.Air.size(), inPlus ? 1u : 0u) << x << "," << y;
            listed += inPlus ? 1 : 0;
        }
    }
    EXPECT_EQ(listed, 5);
    // Removal has to undo both layers and the arms as well as the centre; one cell of each kind is
    // sampled below.
    cells.RemoveCollision(unit);
    EXPECT_TRUE(cells.Cell(20, 20).Ground.empty());
    EXPECT_TRUE(cells.Cell(21, 20).Air.empty());
}

// The probes skip a cell by its flags alone: they must follow every change of its lists.
TEST(FieldCells, OccupantFlagsFollowTheListsThroughAddRemoveAndClear) {
    FieldBattle battle;
    bc::FieldCells& cells = battle.Field();
    // Rebuilds the flags of each cell from its lists and its terrain and compares them with the
    // stored ones. It stops at the first mismatch, so one broken update gives one failure instead
    // of one per cell.
    const auto flagsMatch = [&cells]() {
        for (int x = 0; x < bc::FieldCells::XCount; ++x) {
            for (int y = 0; y < bc::FieldCells::YCount; ++y) {
                const FieldCell& cell = cells.Cell(x, y);
                // The Many flags start at the second occupant. With a single occupant, a probe
                // that has to ignore that unit can be answered from the flags and the front of the
                // list.
                const int expected = (cell.Ground.empty() ? 0 : bc::FieldCells::HasGround) |
                                     (cell.Air.empty() ? 0 : bc::FieldCells::HasAir) |
                                     (cell.PlacableGround ? bc::FieldCells::IsWalkable : 0) |
                                     (cell.Ground.size() > 1 ? bc::FieldCells::ManyGround : 0) |
                                     (cell.Air.size() > 1 ? bc::FieldCells::ManyAir : 0);
                if (cells.Flags(x, y) != expected) {
                    ADD_FAILURE() << x << "," << y;
                    return false;
                }
            }
        }
        return true;
    };
    const bc::CardDef& both = battle.Card(9014, 3, CollisionFlag::Ground | CollisionFlag::Air);
    const bc::CardDef& ground = battle.Card(9015, 1, CollisionFlag::Ground);
    TestUnit* wide = battle.Unit(both, 0, {20, 20});
    // Both units stand on (20, 20), but the small one covers just that cell, while the wide one
    // also reaches (21, 20) and lies on the air layer.
    TestUnit* small = battle.Unit(ground, 1, {20, 20});
    EXPECT_TRUE(flagsMatch());
    cells.AddCollision(wide);
    cells.AddCollision(small);
    EXPECT_TRUE(flagsMatch());
    // Listed second on (20, 20): the probe must look past the first occupant when that is itself.
    EXPECT_EQ(cells.CheckCollision(20, 20, ground, wide, false), small);
    EXPECT_EQ(cells.CheckCollision(20, 20, both, small, false), wide);
    // The ground list holds both units here, the air list only the wide one. Asking for several
    // layers, as for (21, 20) below, needs the answer to hold on each of them.
    EXPECT_FALSE(cells.HoldsOnly(20, 20, bc::FieldCells::HasGround, wide));
    EXPECT_TRUE(cells.HoldsOnly(20, 20, bc::FieldCells::HasAir, wide));
    EXPECT_TRUE(cells.HoldsOnly(21, 20, bc::FieldCells::HasGround | bc::FieldCells::HasAir, wide));
    cells.RemoveCollision(wide);
    EXPECT_TRUE(flagsMatch());
    EXPECT_TRUE(cells.HoldsOnly(20, 20, bc::FieldCells::HasGround, small));
    // The small unit is not on this cell and the ground list is empty, yet the answer is true: the
    // question is whether anyone else is there, not whether the unit itself is.
    EXPECT_TRUE(cells.HoldsOnly(21, 20, bc::FieldCells::HasGround, small));
    EXPECT_EQ(cells.CheckCollision(20, 20, ground, nullptr, false), small);
    EXPECT_EQ(cells.CheckCollision(21, 20, ground, nullptr, false), nullptr);
    // The small unit is the only one left on the cell and is the one ignored, so the probe finds
    // nobody.
    EXPECT_EQ(cells.CheckCollision(20, 20, both, small, false), nullptr);
    cells.AddCollision(wide);
    // Two units are registered at this point, one of them on two layers, so clearing has to reset
    // the Has flags and the Many flags while keeping the walkable one.
    cells.ClearCollision();
    EXPECT_TRUE(flagsMatch());
    EXPECT_EQ(cells.CheckCollision(20, 20, both, nullptr, false), nullptr);
}

TEST(FieldCells, EvenFootprintsShiftTowardTheHighHalf) {
    FieldBattle battle;
    bc::FieldCells& cells = battle.Field();
    // An even size has no middle cell. Size 6 runs from -2 to +3 around the position, so x = 47
    // covers 45..50 and y = 20 covers 18..23.
    const bc::CardDef& big = battle.Card(9002, 6, CollisionFlag::Ground, js::CardType::Building);
    struct Row {
        FieldPosition P;
        int MinX, MaxX, MinY, MaxY;
    };
    // The second row gives 43..48 x 16..21, which is exactly the rectangle of the middle bridge.
    for (const Row& row : {Row{{47, 20}, 45, 50, 18, 23}, Row{{46, 19}, 43, 48, 16, 21}}) {
        TestUnit* unit = battle.Unit(big, 0, row.P);
        cells.AddCollision(unit);
        int covered = 0;
        // The scanned window reaches beyond both expected squares, so a footprint shifted by one
        // cell fails on both sides.
        for (int x = 40; x <= 53; ++x) {
            for (int y = 13; y <= 26; ++y) {
                const bool inside = x >= row.MinX && x <= row.MaxX && y >= row.MinY && y <= row.MaxY;
                EXPECT_EQ(cells.Cell(x, y).Ground.size(), inside ? 1u : 0u) << x << "," << y;
                covered += inside ? 1 : 0;
            }
        }
        EXPECT_EQ(covered, 36);
        // The next row's square overlaps this one, so a leftover entry would make its cells hold
        // two units.
        cells.RemoveCollision(unit);
    }
}

TEST(FieldCells, ProbeFindsFirstOccupantSharingALayerWithinAtMostThePlusOfSizeThree) {
    FieldBattle battle;
    bc::FieldCells& cells = battle.Field();
    const bc::CardDef& ground = battle.Card(9003, 1, CollisionFlag::Ground);
    const bc::CardDef& air = battle.Card(9004, 1, CollisionFlag::Air);
    const bc::CardDef& building = battle.Card(9005, 1, CollisionFlag::Ground, js::CardType::Building);
    const bc::CardDef& bigProbe = battle.Card(9006, 5, CollisionFlag::Ground);
    // The units stand around (30, 10): the flyer on it, near to the right, far one cell further
    // and the tower at (30, 11). Which of them a probe returns depends on its layers, its size and
    // the unit it ignores.
    TestUnit* near = battle.Unit(ground, 0, {31, 10});
    TestUnit* far = battle.Unit(ground, 0, {32, 10});
    TestUnit* flyer = battle.Unit(air, 1, {30, 10});
    TestUnit* tower = battle.Unit(building, 1, {30, 11});
    for (TestUnit* unit : {near, far, flyer, tower}) {
        cells.AddCollision(unit);
    }
    // Footprint order (0,0) (0,-1) (-1,0) (1,0) (0,1): the right-hand neighbour comes before the one below.
    EXPECT_EQ(cells.CheckCollision(30, 10, bigProbe, nullptr, false), near);
    EXPECT_EQ(cells.CheckCollision(30, 10, bigProbe, near, false), tower);
    EXPECT_EQ(cells.CheckCollision(30, 10, bigProbe, near, true), tower);
    // Size 5 probes only the plus of size 3: a unit two cells away is not seen.
    EXPECT_EQ(cells.CheckCollision(34, 10, bigProbe, nullptr, false), nullptr);
    // From column 33 the left arm of the plus reaches column 32, where far stands; from column 34
    // it ends at 33.
    EXPECT_EQ(cells.CheckCollision(33, 10, bigProbe, nullptr, false), far);
    EXPECT_EQ(cells.CheckCollision(30, 12, bigProbe, tower, false), nullptr);
    EXPECT_EQ(cells.CheckCollision(30, 10, air, nullptr, false), flyer);
    // A size 1 probe reads its own cell alone, and that cell holds only the flyer.
    EXPECT_EQ(cells.CheckCollision(30, 10, ground, nullptr, false), nullptr);
    EXPECT_EQ(cells.CheckCollisionBuilding(ground, {30, 11}), tower);
    // A unit does stand on (31, 10), but it is not a building.
    EXPECT_EQ(cells.CheckCollisionBuilding(ground, {31, 10}), nullptr);
    // A unit looking one step ahead ignores itself.
    EXPECT_EQ(cells.CheckCollision(near, 0, 0), nullptr);
    // The step is added to the unit's position: (31, 10) plus (1, 0) gives (32, 10), where far
    // stands.
    EXPECT_EQ(cells.CheckCollision(near, 1, 0), far);
    // Cell size 0 and even probes below 3 have no cells.
    EXPECT_EQ(cells.CheckCollision(31, 10, battle.Card(9007, 0, CollisionFlag::Ground), nullptr, false), nullptr);
}

// A step's collision memo keys on the cells its probe reads: a unit entering or leaving any cell
// that changes the probe's answer must show; changes two cells away must not.
TEST(FieldCells, ProbeStampChangesWithEveryCellTheProbeReads) {
    FieldBattle battle;
    bc::FieldCells& cells = battle.Field();
    const bc::CardDef& one = battle.Card(9020, 1, CollisionFlag::Ground);
    for (const int size : {0, 1, 2, 3, 5}) {
        const bc::CardDef& probe = battle.Card(9021 + size, size, CollisionFlag::Ground);
        // Besides a point in the open, the first and the last cell of the grid are tried, where
        // arms of the probe fall outside and must not disturb the stamps.
        for (const FieldPosition at : {FieldPosition(30, 10), FieldPosition(0, 0), FieldPosition(91, 37)}) {
            for (int dx = -2; dx <= 2; ++dx) {
                for (int dy = -2; dy <= 2; ++dy) {
                    const FieldPosition cell(at.X + dx, at.Y + dy);
                    if (!bc::FieldCells::Contains(cell.X, cell.Y)) {
                        continue;
                    }
                    SCOPED_TRACE(testing::Message() << "size " << size << " at " << at.ToString() << " cell "
                                                    << cell.ToString());
                    TestUnit* unit = battle.Unit(one, 0, cell);
                    // The stamp is taken before the change. ProbeUnchangedSince then tells whether
                    // a cell read by this probe has changed after that moment.
                    const std::uint64_t before = cells.OccupancyStamp();
                    cells.AddCollision(unit);
                    const bool seen = cells.CheckCollision(at.X, at.Y, probe, nullptr, false) != nullptr;
                    const bool unchanged = cells.ProbeUnchangedSince(at.X, at.Y, size, before);
                    // This goes one way only. A probe that now sees the unit must report a change,
                    // but a change may also be reported when the answer stayed the same; that
                    // costs a new probe and not a wrong result.
                    EXPECT_FALSE(seen && unchanged);
                    if (std::abs(dx) == 2 || std::abs(dy) == 2) {
                        EXPECT_TRUE(unchanged);
                    }
                    const std::uint64_t added = cells.OccupancyStamp();
                    // With the stamp taken after the addition nothing has happened since, so an
                    // older change must not count again.
                    EXPECT_TRUE(cells.ProbeUnchangedSince(at.X, at.Y, size, added));
                    cells.RemoveCollision(unit);
                    // Removing a unit has to mark the same cells as adding it did, hence the same
                    // answer as before.
                    EXPECT_EQ(cells.ProbeUnchangedSince(at.X, at.Y, size, added), unchanged);
                }
            }
        }
        const std::uint64_t before = cells.OccupancyStamp();
        cells.ClearCollision();
        // The test's own units are gone by now, yet clearing counts as a change for a probe that
        // reads cells. Sizes 0 and 2 read none, so for them nothing can have changed.
        EXPECT_EQ(cells.ProbeUnchangedSince(30, 10, size, before), size == 0 || size == 2);
    }
}

TEST(FieldCells, FindIndexCountsUnitsOnTheSamePosition) {
    FieldBattle battle;
    bc::FieldCells& cells = battle.Field();
    const bc::CardDef& small = battle.Card(9008, 1, CollisionFlag::Ground);
    const bc::CardDef& plus = battle.Card(9009, 3, CollisionFlag::Ground);
    const bc::CardDef& air = battle.Card(9010, 1, CollisionFlag::Air);
    TestUnit* neighbour = battle.Unit(plus, 0, {11, 10});  // covers (10, 10) from elsewhere
    TestUnit* first = battle.Unit(small, 0, {10, 10});
    TestUnit* second = battle.Unit(small, 1, {10, 10});
    TestUnit* flyer = battle.Unit(air, 1, {10, 10});
    for (TestUnit* unit : {neighbour, first, second, flyer}) {
        cells.AddCollision(unit);
    }
    // The ground list of this cell holds neighbour, first and second in that order, so a plain
    // list index would be 1 for first.
    const FieldCell& cell = cells.Cell(10, 10);
    // The index skips neighbour, since its own position is (11, 10). Units are counted per layer
    // as well, which gives the flyer 0 although two ground units share its position.
    EXPECT_EQ(cell.FindIndex(first), 0);
    EXPECT_EQ(cell.FindIndex(second), 1);
    EXPECT_EQ(cell.FindIndex(flyer), 0);
    // The neighbour's right arm covers this cell, but first is not listed on it, and an absent
    // unit gives -1.
    EXPECT_EQ(cells.Cell(12, 10).FindIndex(first), -1);
}

TEST(FieldCells, WalkabilityProbeIsThePlusShapeForEverySizeButOne) {
    const bc::FieldCells cells;
    // (44, 3) is river wall; (43, 3) is a walkable bridge edge.
    EXPECT_TRUE(cells.Intersect({44, 3}, 1));
    EXPECT_FALSE(cells.Intersect({43, 3}, 1));
    EXPECT_FALSE(cells.Intersect({44, 4}, 1));
    // Size 2 reads the plus here, and its arm reaches the wall at (44, 3). CheckCollision differs:
    // there a probe of size 2 has no cells.
    EXPECT_TRUE(cells.Intersect({44, 4}, 2));
    EXPECT_TRUE(cells.Intersect({44, 4}, 3));
    // Its diagonal (44, 3) is wall, but a plus does not reach diagonals, not even for size 2.
    EXPECT_FALSE(cells.Intersect({43, 4}, 2));
    EXPECT_FALSE(cells.Intersect({43, 4}, 6));
}

TEST(FieldCells, UnitWhoseCoreWasGivenBackCannotBeRegistered) {
    FieldBattle battle;
    TestUnit* unit = battle.Unit(battle.Card(9011, 1, CollisionFlag::Ground), 0, {10, 10});
    // Giving the core back leaves the unit without one, and registering reads it. The failure is
    // an exception and not a silent skip, so units must be removed from use before their core is
    // saved.
    bc::CardStateCore::Save(unit->Core());
    EXPECT_THROW(battle.Field().AddCollision(unit), Modules::Common::NullReferenceError);
}

TEST(FieldCells, PositionsOutsideTheGridReadAsWallWithoutOccupantsAndWritesAreIgnored) {
    FieldBattle battle;
    bc::FieldCells& cells = battle.Field();
    const bc::CardDef& plus = battle.Card(9012, 3, CollisionFlag::Ground);
    const bc::CardDef& large = battle.Card(9013, 5, CollisionFlag::Ground);
    // Footprints at the edge reach past the grid in every build: the outer cells are skipped.
    TestUnit* edge = battle.Unit(plus, 0, {0, 5});
    // Size 5 around column 1 spans -1..3: column -1 is skipped, while 0 and 3 are filled as usual.
    TestUnit* wide = battle.Unit(large, 0, {1, 20});
    cells.AddCollision(edge);
    cells.AddCollision(wide);
    EXPECT_EQ(cells.Cell(0, 5).Ground.size(), 1u);
    EXPECT_EQ(cells.Cell(1, 5).Ground.size(), 1u);
    EXPECT_EQ(cells.Cell(0, 20).Ground.size(), 1u);
    EXPECT_EQ(cells.Cell(3, 20).Ground.size(), 1u);
    EXPECT_EQ(cells.CheckCollision(1, 5, plus, nullptr, false), edge);
    // The plus around column -2 covers -3..-1, wholly outside, and finds nobody.
    EXPECT_EQ(cells.CheckCollision(-2, 5, plus, nullptr, false), nullptr);
    cells.RemoveCollision(wide);
    EXPECT_TRUE(cells.Cell(0, 20).Ground.empty());
    // A single position outside is a caller's fault.
    EXPECT_DEBUG_DEATH(EXPECT_TRUE(cells.Intersect({-1, 5}, 3)), "outside the grid");
    EXPECT_EQ(cells.Find(-1, 5), nullptr);
    EXPECT_EQ(cells.Find(92, 5), nullptr);
    EXPECT_DEBUG_DEATH(EXPECT_EQ(FieldMap::Map({-1, 0}), FieldMap::X), "outside the map");
}

// A cell keeps its occupants in the order they came, in place or on the heap: the probes take
// the first one, so each removal must close up the rest in order, across the move both ways.
TEST(CellOccupants, KeepTheOrderTheyCameInAcrossTheMoveToTheHeapAndBack) {
    std::vector<bc::UnitStateBase*> units;
    for (std::uintptr_t i = 1; i <= 6; ++i) {
        // These are made-up addresses that are distinct and never dereferenced: the list stores
        // and compares pointers, so no real units are needed.
        units.push_back(reinterpret_cast<bc::UnitStateBase*>(i * 64));
    }
    bc::CellOccupants list;
    std::vector<bc::UnitStateBase*> expected;
    // Compares through begin and end, so the iteration is tested along with the contents.
    const auto same = [&] { return std::vector<bc::UnitStateBase*>(list.begin(), list.end()) == expected; };
    for (bc::UnitStateBase* unit : units) {
        list.push_back(unit);
        expected.push_back(unit);
        ASSERT_TRUE(same()) << expected.size();
    }
    // From the heap (six, five, four) back in place (three, two), each time from the middle.
    for (const std::size_t at : {2u, 0u, 3u, 1u, 0u}) {
        list.EraseFirst(expected[at]);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        ASSERT_TRUE(same()) << expected.size();
        EXPECT_EQ(list.front(), expected.front());
    }
    // Absent units leave it as it is; a unit listed twice loses its first entry only.
    list.EraseFirst(units[0]);
    list.push_back(expected.front());
    list.push_back(units[1]);
    list.push_back(units[2]);
    // The list now reads 5 5 2 3, back at four entries. Removing 5 must leave 5 2 3 and not 2 3.
    expected.insert(expected.end(), {expected.front(), units[1], units[2]});
    list.EraseFirst(expected.front());
    expected.erase(expected.begin());
    EXPECT_TRUE(same());
    list.clear();
    EXPECT_TRUE(list.empty());
    // A cleared list must take new units from its start, without remains of the old ones.
    list.push_back(units[5]);
    EXPECT_EQ(list.front(), units[5]);
}

}  // namespace
