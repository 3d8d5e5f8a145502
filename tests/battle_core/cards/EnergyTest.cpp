// The energy meter: one point per 3000 ms of charge divided by the rate, the faster rate in the
// last 6000 turns of a two-player battle, overflow counted as wasted.

#include <gtest/gtest.h>

#include <stdexcept>

#include "battle_core/control/BattleOptions.h"
#include "battle_core/cards/Energy.h"

namespace {

using Modules::BattleCore::BattleOptions;
using Modules::BattleCore::Energy;
using Modules::Common::FixedInt;

// Well above the last 6000 turns, so tests that count down from here stay at the slower rate.
constexpr int FullTime = 18000;

// Turns until the next point, running turn by turn from remainingTurn down.
int TurnsToNextPoint(Energy& energy, bool isTag, int& remainingTurn) {
    // Wasted points are added in so that a point gained on a full meter also ends the wait.
    const int before = energy.CurrentEnergy + energy.WastedEnergy;
    for (int turns = 1; turns < 100000; ++turns) {
        // The countdown is the caller's own variable, so a second call goes on from the turn where
        // the first one stopped.
        energy.TurnUpdate(isTag, remainingTurn--, BattleOptions{});
        if (energy.CurrentEnergy + energy.WastedEnergy != before) {
            return turns;
        }
    }
    // No point came within 99999 updates; -1 can never equal an expected turn count.
    return -1;
}

TEST(Energy, StartsAtFiveOfTenAndGainsAPointEvery300Turns) {
    Energy energy;
    energy.Setup();
    EXPECT_EQ(energy.CurrentEnergy, 5);
    EXPECT_EQ(energy.MaxEnergy, 10);
    int remaining = FullTime;
    // Only 299 updates run here. At 10 ms each they charge 2990 of 3000, so the next single update
    // is the one that must give the point and reset the progress to 0.
    for (int turn = 1; turn < 300; ++turn) {
        energy.TurnUpdate(false, remaining--, BattleOptions{});
    }
    EXPECT_EQ(energy.CurrentEnergy, 5);
    EXPECT_FLOAT_EQ(energy.IncrementationProgress(), 2990.0f / 3000.0f);
    energy.TurnUpdate(false, remaining--, BattleOptions{});
    EXPECT_EQ(energy.CurrentEnergy, 6);
    EXPECT_FLOAT_EQ(energy.IncrementationProgress(), 0.0f);
    EXPECT_EQ(TurnsToNextPoint(energy, false, remaining), 300);
}

TEST(Energy, AFullMeterCountsEveryFurtherPointAsWasted) {
    Energy energy;
    energy.Setup();
    int remaining = FullTime;
    // Five points at 300 updates each lift the meter from 5 to exactly 10, so nothing is wasted
    // yet.
    for (int turn = 0; turn < 5 * 300; ++turn) {
        energy.TurnUpdate(false, remaining--, BattleOptions{});
    }
    EXPECT_EQ(energy.CurrentEnergy, 10);
    EXPECT_EQ(energy.WastedEnergy, 0);
    // 750 updates are worth 7500 ms: two whole points, both wasted, and 1500 of the 3000 ms
    // towards a third.
    for (int turn = 0; turn < 2 * 300 + 150; ++turn) {
        energy.TurnUpdate(false, remaining--, BattleOptions{});
    }
    EXPECT_EQ(energy.CurrentEnergy, 10);
    EXPECT_EQ(energy.WastedEnergy, 2);
    EXPECT_FLOAT_EQ(energy.IncrementationProgress(), 0.5f);  // the charge keeps cycling
}

TEST(Energy, TheThresholdHalvesFrom5999RemainingTurnsInATwoPlayerBattleOnly) {
    Energy energy;
    energy.Setup();
    // The boundary is exclusive: with 6000 turns remaining the slow threshold still holds, and
    // 5999 is the first fast one.
    EXPECT_EQ(energy.ChargeThreshold(false, 6000), 3000);
    EXPECT_EQ(energy.ChargeThreshold(false, 5999), 1500);
    EXPECT_EQ(energy.ChargeThreshold(false, 0), 1500);
    EXPECT_EQ(energy.ChargeThreshold(true, 5999), 3000);
    EXPECT_EQ(energy.ChargeThreshold(true, 0), 3000);

    // Starting inside the fast phase, 1500 ms at 10 ms per update takes 150 updates; the tag
    // battle below needs 300 from the same turn.
    int remaining = 5999;
    EXPECT_EQ(TurnsToNextPoint(energy, false, remaining), 150);
    EXPECT_EQ(TurnsToNextPoint(energy, false, remaining), 150);
    Energy tag;
    tag.Setup();
    remaining = 5999;
    EXPECT_EQ(TurnsToNextPoint(tag, true, remaining), 300);
}

TEST(Energy, OverrideRatesReplaceBothDefaultsAndRoundTheThresholdUp) {
    Energy energy;
    // FixedInt holds 4096 per whole unit: 6144 / 4096 = 1.5 gives 3000 / 1.5 = 2000, and 12288 /
    // 4096 = 3 gives 1000.
    energy.Setup(FixedInt::FromRaw(6144), FixedInt::FromRaw(12288));  // 1.5 and 3.0
    EXPECT_EQ(energy.CurrentEnergy, 5);
    EXPECT_EQ(energy.ChargeThreshold(false, 9000), 2000);
    EXPECT_EQ(energy.ChargeThreshold(false, 100), 1000);
    Energy odd;
    odd.Setup(FixedInt::FromRaw(7 * 4096), FixedInt::One);  // 3000 / 7 = 428.57
    EXPECT_EQ(odd.ChargeThreshold(false, 9000), 429);
}

TEST(Energy, ARateOfZeroOrBelowIsRefused) {
    Energy energy;
    // The rate is a divisor of the 3000 ms charge, so zero has no threshold. Each of the two rates
    // is checked, even when the other one is valid.
    EXPECT_THROW(energy.Setup(FixedInt::Zero, FixedInt::Two), std::invalid_argument);
    EXPECT_THROW(energy.Setup(FixedInt::One, FixedInt::Zero), std::invalid_argument);
    EXPECT_THROW(energy.Setup(FixedInt(-1), FixedInt::One), std::invalid_argument);
}

TEST(Energy, EnergishRefillsEveryTurnAndUseEnergyStopsAtZero) {
    Energy energy;
    energy.Setup();
    BattleOptions options;
    options.Energish = true;
    // One update is enough to go from 5 to 10, with no charge time needed.
    energy.TurnUpdate(false, FullTime, options);
    EXPECT_EQ(energy.CurrentEnergy, 10);
    energy.UseEnergy(4);
    EXPECT_EQ(energy.CurrentEnergy, 6);
    // Using 9 with 6 left ends at 0, not at -3.
    energy.UseEnergy(9);
    EXPECT_EQ(energy.CurrentEnergy, 0);
    energy.TurnUpdate(false, FullTime, options);
    EXPECT_EQ(energy.CurrentEnergy, 10);
}

}  // namespace
