/*
 * Turns charge rates into whole-millisecond thresholds at set-up, so the inline turn update only
 * adds and compares integers; UseEnergy spends from the same CurrentEnergy that update raises.
 */
#include "battle_core/cards/Energy.h"

#include <stdexcept>

#include "battle_core/backend/BattleCoreConstants.h"

namespace Modules::BattleCore {

using Common::FixedInt;

void Energy::Setup() { Setup(FixedInt::One, FixedInt::Two); }

void Energy::Setup(FixedInt chargeSpeedRate, FixedInt chargeSpeedRateByRemaining60Sec) {
    // Checked before any field is written, so a throw leaves the meter as it was.
    if (chargeSpeedRate <= FixedInt::Zero || chargeSpeedRateByRemaining60Sec <= FixedInt::Zero) {
        throw std::invalid_argument("energy charge rates must be above 0 (got " + chargeSpeedRate.ToString() + ", " +
                                    chargeSpeedRateByRemaining60Sec.ToString() + ")");
    }
    CurrentEnergy = BattleCoreConstants::DefaultEnergy;
    MaxEnergy = BattleCoreConstants::MaxEnergy;
    WastedEnergy = 0;
    _energyChargeTime = 0;
    _threshold = ThresholdAt(chargeSpeedRate);
    _thresholdByRemaining60Sec = ThresholdAt(chargeSpeedRateByRemaining60Sec);
    _progressThreshold = _threshold;
}

std::int32_t Energy::ThresholdAt(FixedInt rate) {
    // At rate 2.0 this is 3000 / 2 = 1500 ms, a point every 150 turns.
    return (FixedInt(BattleCoreConstants::SecondsPerEnergyCharge * 1000) / rate).RoundUpInteger();
}

void Energy::UseEnergy(std::int32_t cost) {
    CurrentEnergy -= cost;
    if (CurrentEnergy < 0) {
        CurrentEnergy = 0;
    }
}

}  // namespace Modules::BattleCore
