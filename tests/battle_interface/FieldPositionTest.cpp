/*
 * Checks the two grids of the battlefield: FieldPosition for the fine cells and PaintPosition for
 * paint cells three field cells wide and high. The tests cover distances, range checks, clamping,
 * text, hashing and conversion between the grids. Both grids carry a border one cell wide around
 * the usable area, so field columns 1 to 90 and paint columns 1 to 30 sit inside sizes of 92 and
 * 32.
 */
#include "battle_interface/FieldPosition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <unordered_set>

#include "battle_interface/PaintPosition.h"

using Modules::BattleInterface::FieldPosition;
using Modules::BattleInterface::PaintPosition;

TEST(FieldPosition, GridConstants) {
    EXPECT_EQ(FieldPosition::MaxX, 92);
    EXPECT_EQ(FieldPosition::MaxY, 38);
    EXPECT_EQ(FieldPosition::Invalid, FieldPosition(-999, -999));
    EXPECT_EQ(PaintPosition::MaxX, 32);
    EXPECT_EQ(PaintPosition::MaxY, 14);
}

// GetDistance is the straight-line length cut to a whole number, GetDistance2 is the sum of
// squares before the root, and GetMoveDistance is the longer axis plus half the shorter. From
// (1,1) to (90,36) the axes are 89 and 35: 7921 + 1225 = 9146, whose root is cut to 95, while the
// move distance is 89 + 17 = 106.
TEST(FieldPosition, Distances) {
    struct Case { FieldPosition a; FieldPosition b; int distance; int distance2; int move; };
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5, 25, 5},
        {{0, 0}, {1, 1}, 1, 2, 1},       // root of 2 truncated
        {{10, 10}, {13, 17}, 7, 58, 8},  // 7 + (3 >> 1)
        {{10, 10}, {14, 14}, 5, 32, 6},  // equal axes: 4 + 2
        {{13, 17}, {10, 10}, 7, 58, 8},  // symmetric
        {{5, 5}, {5, 5}, 0, 0, 0},
        {{1, 1}, {90, 36}, 95, 9146, 106},
        {{20, 3}, {10, 2}, 10, 101, 10},  // 10 + (1 >> 1)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.GetDistance(c.b), c.distance) << c.a.ToString() << c.b.ToString();
        EXPECT_EQ(c.a.GetDistance2(c.b), c.distance2) << c.a.ToString() << c.b.ToString();
        EXPECT_EQ(c.a.GetMoveDistance(c.b), c.move) << c.a.ToString() << c.b.ToString();
    }
}

TEST(FieldPosition, FarOffGridDistancesStayDefined) {
    // The gap to Invalid is about two billion on each axis, so its squares go far past 32 bits;
    // the test asks only for a result that is not negative. In the second call even the plain
    // difference, four billion, does not fit a 32-bit int.
    const FieldPosition far(2000000000, -2000000000);
    EXPECT_GE(far.GetDistance(FieldPosition::Invalid), 0);
    (void)far.GetMoveDistance(FieldPosition(-2000000000, 2000000000));  // wraps, must not trap
}

// Valid wants both coordinates from 1 to 90. In these cases ValidPlacement follows the row alone,
// which has to be at least 1, so (-999,7) passes it.
TEST(FieldPosition, ValidAcceptsRowsUpTo90) {
    struct Case { FieldPosition p; bool valid; bool placement; };
    const Case cases[] = {
        {{1, 1}, true, true},
        {{90, 36}, true, true},
        {{1, 37}, true, true},   // outside the playable rows, still valid
        {{90, 90}, true, true},
        {{90, 91}, false, true},
        {{0, 5}, false, true},
        {{91, 5}, false, true},
        {{5, 0}, false, false},
        {{5, -1}, false, false},
        {{-999, 7}, false, true},
        {FieldPosition::Invalid, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.p.Valid(), c.valid) << c.p.ToString();
        EXPECT_EQ(c.p.ValidPlacement(), c.placement) << c.p.ToString();
    }
}

// Rows are held to 1 to 36 here, a tighter range than in Valid, so row 37 is pulled back to 36
// although Valid accepts it.
TEST(FieldPosition, NormalizeClampsToThePlayableField) {
    struct Case { FieldPosition in; FieldPosition out; };
    const Case cases[] = {
        {FieldPosition::Invalid, {1, 1}},
        {{95, 40}, {90, 36}},
        {{0, 37}, {1, 36}},
        {{45, 18}, {45, 18}},
    };
    // Taken by copy, because Normalize changes the position in place and the table is const.
    for (auto c : cases) {
        c.in.Normalize();
        EXPECT_EQ(c.in, c.out) << c.out.ToString();
    }
}

// The results match (n + 2) / 3 on each axis: 3 gives 5 / 3 = 1 and 4 gives 6 / 3 = 2. For -999 it
// is -997 / 3, which loses its fraction and gives -332.
TEST(FieldPosition, FieldToPaintConversion) {
    struct Case { FieldPosition field; PaintPosition paint; };
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{1, 1}, {1, 1}},
        {{3, 3}, {1, 1}},
        {{4, 2}, {2, 1}},
        {{88, 34}, {30, 12}},
        {{90, 36}, {30, 12}},
        {{91, 37}, {31, 13}},
        {FieldPosition::Invalid, {-332, -332}},  // truncating division
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.field.ToPaintPosition(), c.paint) << c.field.ToString();
    }
}

// The centre of paint cell n lies at 3n - 1, so column 30 gives 89. The optional arguments are
// offsets from that centre: cell (5,4) has its centre at (14,11) and its corners one step away.
TEST(PaintPosition, CellPositionsAndRoundTrips) {
    EXPECT_EQ(PaintPosition(30, 12).ToCellPosition(), FieldPosition(89, 35));
    EXPECT_EQ(PaintPosition(1, 1).ToCellPosition(), FieldPosition(2, 2));
    EXPECT_EQ(PaintPosition(5, 4).ToCellPosition(-1, -1), FieldPosition(13, 10));  // low corner
    EXPECT_EQ(PaintPosition(5, 4).ToCellPosition(1, 1), FieldPosition(15, 12));    // high corner
    // Starts at 0 to take in the border, whose centre of -1 lies off the field grid but still
    // converts back to 0.
    for (int px = 0; px < PaintPosition::MaxX; ++px) {
        for (int py = 0; py < PaintPosition::MaxY; ++py) {
            const PaintPosition p(px, py);
            ASSERT_EQ(p.ToCellPosition().ToPaintPosition(), p) << p.ToString();
        }
    }
    // A paint cell spans three field cells, so no position is more than one step from its centre
    // on either axis, border included.
    for (int x = 0; x < FieldPosition::MaxX; ++x) {
        for (int y = 0; y < FieldPosition::MaxY; ++y) {
            const FieldPosition f(x, y);
            const FieldPosition centre = f.ToPaintPosition().ToCellPosition();
            ASSERT_LE(std::abs(centre.X - x), 1) << f.ToString();
            ASSERT_LE(std::abs(centre.Y - y), 1) << f.ToString();
        }
    }
}

// Border cells convert like the others, yet column 0, column 31, row 0 and row 13 are not valid.
TEST(PaintPosition, ValidMeansAScoringCell) {
    EXPECT_TRUE(PaintPosition(1, 1).Valid());
    EXPECT_TRUE(PaintPosition(30, 12).Valid());
    EXPECT_FALSE(PaintPosition(0, 5).Valid());
    EXPECT_FALSE(PaintPosition(31, 5).Valid());
    EXPECT_FALSE(PaintPosition(5, 0).Valid());
    EXPECT_FALSE(PaintPosition(5, 13).Valid());
}

TEST(FieldPosition, TextEqualityAndHash) {
    EXPECT_EQ(FieldPosition(3, -4).ToString(), "(3,-4)");
    EXPECT_EQ(PaintPosition(30, 12).ToString(), "(30,12)");
    EXPECT_NE(FieldPosition(1, 2), FieldPosition(2, 1));
    // 5 is the exclusive or of 6 and 3: binary 110 and 011 give 101.
    EXPECT_EQ(FieldPosition(6, 3).GetHashCode(), 5);
    EXPECT_EQ(PaintPosition(6, 3).GetHashCode(), 5);
    // The repeated (1,2) is dropped, while (2,1) has to stay a separate entry even if the two hash
    // alike.
    std::unordered_set<FieldPosition> seen{FieldPosition(1, 2), FieldPosition(2, 1), FieldPosition(1, 2)};
    EXPECT_EQ(seen.size(), 2u);
}
