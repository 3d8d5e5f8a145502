/*
 * Checks that the timing and grid constants fit together and that turns convert to and from time.
 * A turn lasts 10 milliseconds, so 100 turns make a second. The conversion cases cover rounding
 * toward zero, 32-bit wrap-around and floats beyond the int range.
 */
#include "battle_interface/BattleInterfaceUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle_interface/BattleInterfaceConstants.h"

using Modules::BattleInterface::BattleInterfaceConstants;
using Modules::BattleInterface::BattleInterfaceUtilities;

TEST(BattleInterfaceUtilities, ConstantsAgreeWithEachOther) {
    EXPECT_EQ(BattleInterfaceConstants::TurnPerBattle,
              BattleInterfaceConstants::SecondPerBattle * BattleInterfaceConstants::TurnPerSecond);
    EXPECT_EQ(BattleInterfaceConstants::MilliSecPerTurn * BattleInterfaceConstants::TurnPerSecond, 1000);
    EXPECT_EQ(BattleInterfaceConstants::TicksPerTurn, BattleInterfaceConstants::MilliSecPerTurn * 10000);
    // The factor is how many field cells lie along one side of a paint cell, so field counts are
    // paint counts multiplied by it.
    EXPECT_EQ(BattleInterfaceConstants::FieldCellCountX,
              BattleInterfaceConstants::PaintCellCountX * BattleInterfaceConstants::PaintCellsPerFieldCell);
    EXPECT_EQ(BattleInterfaceConstants::FieldCellCountY,
              BattleInterfaceConstants::PaintCellCountY * BattleInterfaceConstants::PaintCellsPerFieldCell);
    EXPECT_EQ(BattleInterfaceConstants::PaintCellsPerFieldCellHalf, 1);
}

// For the last case, 214748365 * 10 is 2147483650, which reads as -2147483646 once 2^32 is taken
// off.
TEST(BattleInterfaceUtilities, TurnsToTime) {
    struct Case { int turn; long long ms; float sec; };
    const Case cases[] = {
        {0, 0, 0.0f},
        {1, 10, 0.01f},
        {150, 1500, 1.5f},
        {18000, 180000, 180.0f},
        {-3, -30, -0.03f},
        {214748365, -2147483646, -2147483646.0f / 1000.0f},  // turn * 10 wraps in 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BattleInterfaceUtilities::TurnToMilliSec(c.turn), c.ms) << c.turn;
        EXPECT_EQ(BattleInterfaceUtilities::TurnToSec(c.turn), c.sec) << c.turn;
    }
}

TEST(BattleInterfaceUtilities, TimeToTurnsTruncates) {
    struct MsCase { long long ms; int turn; };
    // 15 ms holds one whole turn and -19 ms gives -1, as the division drops the rest. 42949672960
    // ms is 4294967296 turns, exactly 2^32, which leaves 0 in an int.
    const MsCase msCases[] = {{0, 0}, {9, 0}, {15, 1}, {-19, -1}, {180000, 18000}, {42949672960LL, 0}};
    for (const auto& c : msCases) {
        EXPECT_EQ(BattleInterfaceUtilities::MilliSecToTurn(c.ms), c.turn) << c.ms;
    }

    struct SecCase { int sec; int turn; };
    // Seconds pass through 32-bit milliseconds: 2147484 s is 2147484000 ms, which wraps to
    // -2147483296 and then divides to -214748329.
    const SecCase secCases[] = {{0, 0}, {1, 100}, {180, 18000}, {-2, -200}, {2147484, -214748329}};
    for (const auto& c : secCases) {
        EXPECT_EQ(BattleInterfaceUtilities::SecToTurn(c.sec), c.turn) << c.sec;
    }

    struct FloatCase { float sec; int turn; };
    // NaN gives 0. Huge values are held at the int limits as milliseconds before the division by
    // 10, hence max / 10 and min / 10.
    const FloatCase floatCases[] = {
        {1.5f, 150},
        {-0.019f, -1},   // -19 ms
        {0.0159f, 1},    // 15 ms
        {0.0099f, 0},
        {180.0f, 18000},
        {std::nanf(""), 0},
        {1e30f, std::numeric_limits<int>::max() / 10},
        {-1e30f, std::numeric_limits<int>::min() / 10},
    };
    for (const auto& c : floatCases) {
        EXPECT_EQ(BattleInterfaceUtilities::SecToTurn(c.sec), c.turn) << c.sec;
    }
}
