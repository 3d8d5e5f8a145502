/*
 * Checks the stateless helpers the battle code shares: placement offsets, footprint and ring
 * tables, rectangle and contact tests, and time conversions. Most tests compare a lookup with
 * literal values, while others check a property over a whole table, such as mirroring or distance.
 * One test ties the parts together by rebuilding footprints from the centre shift and the offset
 * tables and demanding that the contact rule gives the same answer. The order of table entries
 * matters as well as their content, so lists are compared element by element.
 */
#include "battle_core/backend/BattleCoreUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using Modules::BattleCore::BattleCoreConstants;
using Modules::BattleCore::BattleCoreUtilities;
using Modules::BattleCore::BattleRect;
using Modules::BattleInterface::FieldPosition;
using Modules::Common::FixedInt;

// A span has no equality operator, so the entries are copied into a vector that EXPECT_EQ can
// compare and print.
std::vector<FieldPosition> Vec(std::span<const FieldPosition> s) { return {s.begin(), s.end()}; }

// Entry k is the offset of the card's unit k from the drop point. A size-3 card with three units
// dropped at (25, 19) puts its first unit at (25 - 1, 19 + 2) = (24, 21).
TEST(BattleCoreUtilities, PlacementOffsetsOfTeamZeroAreTheListedPairs) {
    struct Case {
        int cellSize;
        int sortie;
        std::vector<FieldPosition> offsets;
    };
    const std::vector<Case> cases = {
        {1, 1, {{0, 0}}},
        {1, 3, {{-1, 1}, {-1, -1}, {1, 0}}},
        {1, 6, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {-1, 2}, {-1, -2}}},
        {1, 9, {{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 2}, {0, -2}, {2, 0}, {-2, 0}}},
        {1, 11, {{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 2}, {0, -2}, {2, 0}, {-1, 3}, {-1, -3}, {-2, 0}}},
        {1, 16, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {-2, 2}, {2, 2}, {-2, -2}, {2, -2}, {-2, 1}, {-2, -1}, {2, 1},
                 {2, -1}, {3, 0}, {-3, 0}, {0, 3}, {0, -3}}},
        {3, 3, {{-1, 2}, {-1, -2}, {1, 0}}},
        {3, 6, {{-2, 3}, {0, 2}, {-2, 0}, {2, 0}, {-2, -3}, {0, -2}}},
        {5, 1, {{0, 0}}},
        {6, 1, {{0, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vec(BattleCoreUtilities::GetCardPositionOffset(c.cellSize, c.sortie, 0)), c.offsets)
            << "size " << c.cellSize << " sortie " << c.sortie;
    }
}

TEST(BattleCoreUtilities, TeamOneMirrorsEveryOffsetTableLeftToRight) {
    struct Family {
        int cellSize;  // 0 stands for the generated offsets
        int lastSortie;
    };
    // Counts start at 0 and run to the last one each table supports, so every row of these
    // families is compared for both teams.
    for (Family f : {Family{1, 16}, Family{3, 6}, Family{5, 1}, Family{6, 1}, Family{0, 4}}) {
        for (int n = 0; n <= f.lastSortie; ++n) {
            auto get = [&](int team) {
                return f.cellSize == 0
                           ? Vec(BattleCoreUtilities::GetGeneratedCardPositionOffset(
                                 n, team, BattleCoreConstants::CardGeneratedType::Summon))
                           : Vec(BattleCoreUtilities::GetCardPositionOffset(f.cellSize, n, team));
            };
            std::vector<FieldPosition> team0 = get(0);
            std::vector<FieldPosition> team1 = get(1);
            // A count of 0 still yields one offset, hence the lower bound of 1.
            ASSERT_EQ(team0.size(), static_cast<std::size_t>(std::max(n, 1))) << f.cellSize << "/" << n;
            ASSERT_EQ(team1.size(), team0.size());
            for (std::size_t i = 0; i < team0.size(); ++i) {
                // Only X changes sign: team 0's (-1, 1) becomes (1, 1) for team 1, at the same
                // index.
                EXPECT_EQ(team1[i], FieldPosition(-team0[i].X, team0[i].Y)) << f.cellSize << "/" << n << "#" << i;
            }
        }
    }
    EXPECT_EQ(Vec(BattleCoreUtilities::GetCardPositionOffset(1, 2, 1)), (std::vector<FieldPosition>{{0, 1}, {0, -1}}));
    EXPECT_EQ(Vec(BattleCoreUtilities::GetCardPositionOffset(1, 3, 1)),
              (std::vector<FieldPosition>{{1, 1}, {1, -1}, {-1, 0}}));
    // The loop above asks only for the Summon kind, so the Death kind is pinned here with literal
    // values.
    EXPECT_EQ(Vec(BattleCoreUtilities::GetGeneratedCardPositionOffset(2, 1, BattleCoreConstants::CardGeneratedType::Death)),
              (std::vector<FieldPosition>{{-1, 0}, {2, 0}}));
}

TEST(BattleCoreUtilities, SortieCountZeroRepeatsTheOneUnitEntry) {
    for (int size : {1, 3, 5, 6}) {
        EXPECT_EQ(Vec(BattleCoreUtilities::GetCardPositionOffset(size, 0, 1)),
                  Vec(BattleCoreUtilities::GetCardPositionOffset(size, 1, 1)));
    }
}

// Two kinds of bad input are told apart: a cell size without a table gives an empty span, while a
// known size with a count or team outside its table throws. The generated offsets throw for a
// count of 5 too.
TEST(BattleCoreUtilities, OffsetLookupsOutsideTheTablesAreRefusedOrEmpty) {
    for (int size : {0, 2, 4, 7}) {
        EXPECT_TRUE(BattleCoreUtilities::GetCardPositionOffset(size, 1, 0).empty()) << size;
    }
    EXPECT_THROW(BattleCoreUtilities::GetCardPositionOffset(1, 17, 0), std::out_of_range);
    EXPECT_THROW(BattleCoreUtilities::GetCardPositionOffset(3, 7, 0), std::out_of_range);
    EXPECT_THROW(BattleCoreUtilities::GetCardPositionOffset(6, 2, 0), std::out_of_range);
    EXPECT_THROW(BattleCoreUtilities::GetCardPositionOffset(1, -1, 0), std::out_of_range);
    EXPECT_THROW(BattleCoreUtilities::GetCardPositionOffset(1, 1, 2), std::out_of_range);
    EXPECT_THROW(BattleCoreUtilities::GetGeneratedCardPositionOffset(5, 0, BattleCoreConstants::CardGeneratedType::Building),
                 std::out_of_range);
}

TEST(BattleCoreUtilities, FootprintTablesCoverDiamondsAndTheEvenSquare) {
    // Indexed by cell size. An odd size is a diamond of radius r = size / 2 with 2r(r + 1) + 1
    // cells, so size 5 has r = 2 and 13 cells. Size 6 is a full 6 by 6 square, and sizes 0, 2 and
    // 4 have no cells.
    const std::vector<std::size_t> counts = {0, 1, 0, 5, 0, 13, 36};
    for (int size = 0; size <= 6; ++size) {
        EXPECT_EQ(BattleCoreUtilities::SizeOffsets(size).size(), counts[static_cast<std::size_t>(size)]) << size;
    }
    for (int size : {1, 3, 5}) {
        // The set drops duplicates. If its size equals the table's, all entries differ, and with
        // the right count inside the radius they must fill the diamond.
        std::set<std::pair<int, int>> cells;
        for (FieldPosition p : BattleCoreUtilities::SizeOffsets(size)) {
            EXPECT_LE(std::abs(p.X) + std::abs(p.Y), size / 2);
            cells.insert({p.X, p.Y});
        }
        EXPECT_EQ(cells.size(), BattleCoreUtilities::SizeOffsets(size).size());
    }
    std::set<std::pair<int, int>> square;
    for (FieldPosition p : BattleCoreUtilities::SizeOffsets(6)) {
        // An even side has no middle cell, so the square reaches three cells to the low side and
        // two to the high side: -3 to 2 is six cells.
        EXPECT_TRUE(p.X >= -3 && p.X <= 2 && p.Y >= -3 && p.Y <= 2) << p.ToString();
        square.insert({p.X, p.Y});
    }
    EXPECT_EQ(square.size(), 36u);
    auto five = BattleCoreUtilities::SizeOffsets(5);
    auto six = BattleCoreUtilities::SizeOffsets(6);
    // The size-6 table begins with the size-5 cells in the same order and adds the rest of the
    // square behind them.
    EXPECT_TRUE(std::equal(five.begin(), five.end(), six.begin()));
    EXPECT_EQ(six.back(), FieldPosition(-3, -3));
    // A negative size gives an empty span and does not throw.
    EXPECT_TRUE(BattleCoreUtilities::SizeOffsets(-1).empty());
}

// The order inside a ring is part of the contract, since a search that takes the first fitting
// entry would otherwise pick another cell at the same distance.
TEST(BattleCoreUtilities, RingsListEqualManhattanDistancesByRowThenColumn) {
    EXPECT_EQ(Vec(BattleCoreUtilities::CheckPosition(1)),
              (std::vector<FieldPosition>{{0, -1}, {-1, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(Vec(BattleCoreUtilities::CheckPosition(2)),
              (std::vector<FieldPosition>{{0, -2}, {-1, -1}, {1, -1}, {-2, 0}, {2, 0}, {-1, 1}, {1, 1}, {0, 2}}));
    for (int r = 0; r < BattleCoreUtilities::CheckPositionRingCount; ++r) {
        auto ring = Vec(BattleCoreUtilities::CheckPosition(r));
        // Ring r has 4r cells, such as the 8 listed above for ring 2; ring 0 is just the centre.
        EXPECT_EQ(ring.size(), r == 0 ? 1u : static_cast<std::size_t>(4 * r));
        EXPECT_TRUE(std::is_sorted(ring.begin(), ring.end(), [](FieldPosition a, FieldPosition b) {
            return std::pair(a.Y, a.X) < std::pair(b.Y, b.X);
        }));
        for (FieldPosition p : ring) {
            EXPECT_EQ(std::abs(p.X) + std::abs(p.Y), r);
        }
    }
    EXPECT_THROW(BattleCoreUtilities::CheckPosition(6), std::out_of_range);
}

TEST(BattleCoreUtilities, EvenFootprintsShiftOnTheHighHalves) {
    // For size 6 the centre moves by one from column 47 and from row 20 on, which keeps the
    // lopsided square symmetric between the two halves. Odd sizes are never lopsided and stay put.
    EXPECT_EQ(BattleCoreUtilities::AdjustCenterPosition(47, 20, 6), FieldPosition(48, 21));
    EXPECT_EQ(BattleCoreUtilities::AdjustCenterPosition(46, 19, 6), FieldPosition(46, 19));
    EXPECT_EQ(BattleCoreUtilities::AdjustCenterPosition(47, 20, 5), FieldPosition(47, 20));
    // A size-6 unit at x = 47 covers columns 45..50, at x = 46 columns 43..48.
    EXPECT_EQ(BattleRect(47, 10, 6, 6).x, 45);
    EXPECT_EQ(BattleRect(46, 10, 6, 6).x, 43);
    // Row 20 is shifted to 21, and 21 - 3 = 18; row 19 is not shifted, so 19 - 3 = 16.
    EXPECT_EQ(BattleRect(10, 20, 6, 6).y, 18);
    EXPECT_EQ(BattleRect(10, 19, 6, 6).y, 16);
    BattleRect odd(10, 10, 5, 3);
    // Odd sides need no shift: the low corner is the centre minus half the side, rounded down, so
    // 10 - 2 = 8 and 10 - 1 = 9.
    EXPECT_EQ(odd.x, 8);
    EXPECT_EQ(odd.y, 9);
    EXPECT_EQ(odd.width, 5);
    EXPECT_EQ(odd.height, 3);
}

TEST(BattleCoreUtilities, RectanglesIntersectWhenTheyShareACell) {
    BattleRect a(10, 10, 3, 3);  // 9..11
    // This one covers 11 to 13 on both axes, so the two share the single corner cell (11, 11).
    EXPECT_TRUE(a.Intersect(BattleRect(12, 12, 3, 3)));
    EXPECT_TRUE(a.Intersect(a));
    // Covering 12 to 14, it lies right beside column 11. Neighbouring cells without a shared one
    // do not count.
    EXPECT_FALSE(a.Intersect(BattleRect(13, 10, 3, 3)));
    EXPECT_FALSE(a.Intersect(BattleRect(7, 10, 3, 3)));
    EXPECT_FALSE(a.Intersect(BattleRect(10, 13, 3, 3)));
    EXPECT_FALSE(a.Intersect(BattleRect(10, 7, 3, 3)));
}

TEST(BattleCoreUtilities, ContactOfTheNamedCases) {
    // Two diamonds are in contact when the distance |dx| + |dy| is at most the sum of their radii.
    // Sizes 3 and 3 allow 1 + 1 = 2, so (1, 1) and (2, 0) pass and (2, 1) fails.
    EXPECT_TRUE(BattleCoreUtilities::IsContact(10, 10, 3, 11, 11, 3));
    EXPECT_TRUE(BattleCoreUtilities::IsContact(10, 10, 3, 12, 10, 3));
    EXPECT_FALSE(BattleCoreUtilities::IsContact(10, 10, 3, 12, 11, 3));
    EXPECT_TRUE(BattleCoreUtilities::IsContact(10, 10, 1, 12, 10, 5));
    EXPECT_FALSE(BattleCoreUtilities::IsContact(10, 10, 1, 13, 10, 5));
    EXPECT_TRUE(BattleCoreUtilities::IsContactDiamondAndRect(10, 10, 5, BattleRect(11, 11, 1, 1)));
    EXPECT_FALSE(BattleCoreUtilities::IsContactDiamondAndRect(10, 10, 5, BattleRect(12, 11, 1, 1)));
    // Two squares either side of the centre line: 41..46 and 47..52 do not touch; 42..47 does.
    EXPECT_FALSE(BattleCoreUtilities::IsContact(44, 10, 6, 49, 10, 6));
    EXPECT_TRUE(BattleCoreUtilities::IsContact(45, 10, 6, 49, 10, 6));
}

// The contact rules must agree with the cells the footprint tables register on the grid.
TEST(BattleCoreUtilities, ContactAgreesWithOverlapOfFootprintCells) {
    auto cells = [](int x, int y, int size) {
        std::set<std::pair<int, int>> result;
        // The centre has to be shifted before the offsets are added, or size-6 footprints in the
        // high half would come out one cell off.
        FieldPosition c = BattleCoreUtilities::AdjustCenterPosition(x, y, size);
        for (FieldPosition d : BattleCoreUtilities::SizeOffsets(size)) {
            result.insert({c.X + d.X, c.Y + d.Y});
        }
        return result;
    };
    int checked = 0;
    for (int s1 : {1, 3, 5, 6}) {
        for (int s2 : {1, 3, 5, 6}) {
            // Around both the low and the high half of the field.
            for (int x1 : {20, 46, 47}) {
                for (int y1 : {10, 19, 20}) {
                    auto a = cells(x1, y1, s1);
                    // Eight cells each way goes beyond any contact: two size-6 squares in the same
                    // half still share a column at 5 apart but not at 6.
                    for (int dx = -8; dx <= 8; ++dx) {
                        for (int dy = -8; dy <= 8; ++dy) {
                            auto b = cells(x1 + dx, y1 + dy, s2);
                            bool overlap = std::any_of(a.begin(), a.end(), [&](auto p) { return b.count(p) > 0; });
                            // ASSERT stops at the first disagreement, which one wrong rule would
                            // otherwise repeat thousands of times.
                            ASSERT_EQ(BattleCoreUtilities::IsContact(x1, y1, s1, x1 + dx, y1 + dy, s2), overlap)
                                << "sizes " << s1 << "," << s2 << " at (" << x1 << "," << y1 << ") + (" << dx << ","
                                << dy << ")";
                            ++checked;
                        }
                    }
                }
            }
        }
    }
    // Guards against loops that never run. As written they make 16 size pairs x 9 positions x 289
    // offsets = 41616 checks.
    EXPECT_GT(checked, 0);
}

TEST(BattleCoreUtilities, DecoyCards) {
    EXPECT_TRUE(BattleCoreUtilities::IsMoveDecoy(17));
    EXPECT_FALSE(BattleCoreUtilities::IsAttackDecoy(17));
    EXPECT_TRUE(BattleCoreUtilities::IsAttackDecoy(23));
    EXPECT_TRUE(BattleCoreUtilities::IsDecoy(17));
    EXPECT_TRUE(BattleCoreUtilities::IsDecoy(23));
    // Card 43 stands for a card of neither kind; IsDecoy is true for a move decoy and for an
    // attack decoy.
    EXPECT_FALSE(BattleCoreUtilities::IsDecoy(43));
    EXPECT_EQ(BattleCoreUtilities::GetOpponentTeamIdOf(0), 1);
    EXPECT_EQ(BattleCoreUtilities::GetOpponentTeamIdOf(1), 0);
}

TEST(BattleCoreUtilities, TimeConversions) {
    // Raw seconds carry 4096 units to the second and a second has 100 turns, so 2048 gives 2048 *
    // 100 / 4096 = 50.
    EXPECT_EQ(BattleCoreUtilities::RawSecToTurn(4096), 100);
    EXPECT_EQ(BattleCoreUtilities::RawSecToTurn(2048), 50);
    EXPECT_EQ(BattleCoreUtilities::RawSecToTurn(41), 1);  // 1.0009 s
    EXPECT_EQ(BattleCoreUtilities::RawSecToTurn(40), 0);  // 0.98 turns truncate
    EXPECT_EQ(BattleCoreUtilities::RawSecToSec(6144), 1.5f);
    EXPECT_EQ(BattleCoreUtilities::SecToTurn(FixedInt(2)), 200);
    // A turn lasts 10 milliseconds: 19 gives 1.9, cut to 1, while -19 gives -1.9, which goes down
    // to -2.
    EXPECT_EQ(BattleCoreUtilities::MilliSecToTurn(FixedInt(19)), 1);
    // The integer part of a fixed-point value rounds toward minus infinity.
    EXPECT_EQ(BattleCoreUtilities::MilliSecToTurn(FixedInt(-19)), -2);
    EXPECT_EQ(BattleCoreUtilities::TurnToTicks(1), 100000);
    EXPECT_EQ(BattleCoreUtilities::TurnToTicks(18000), 1800000000);
    // Past turn 21,474 the ticks leave the 32-bit range and must stay exact.
    EXPECT_EQ(BattleCoreUtilities::TurnToTicks(30000), 3000000000LL);
    EXPECT_EQ(BattleCoreUtilities::TicksToTurn(199999), 1);
    // Ticks round toward zero instead: -199999 / 100000 is -1.99999 and becomes -1, unlike the
    // milliseconds above.
    EXPECT_EQ(BattleCoreUtilities::TicksToTurn(-199999), -1);
    EXPECT_EQ(BattleCoreUtilities::TicksToTurn(3000000000LL), 30000);
}

}  // namespace
