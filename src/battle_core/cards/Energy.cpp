#include "battle_core/cards/Energy.h"

#include <stdexcept>

#include "battle_core/backend/BattleCoreConstants.h"

namespace Modules::BattleCore {

using Common::FixedInt;

void Energy::Setup() { Setup(FixedInt::One, FixedInt::Two); }

void Energy::Setup(FixedInt chargeSpeedRate, FixedInt chargeSpeedRateByRemaining60Sec) {
    if (chargeSpeedRate <= FixedInt::Zero || chargeSpeedRateByRemaining60Sec <= FixedInt::Zero) {
        throw std::invalid_argument("energy charge rates must be above 0 (got " + chargeSpeedRate.ToString() + ", " +
                                    chargeSpeedRateByRemaining60Sec.ToString() + ")");
    }
    CurrentEnergy = BattleCoreConstants::DefaultEnergy;
    MaxEnergy = BattleCoreConstants::MaxEnergy;
    WastedEnergy = 0;
    IncrementationProgress = 0.0f;
    _energyChargeTime = 0;
    _threshold = ThresholdAt(chargeSpeedRate);
    _thresholdByRemaining60Sec = ThresholdAt(chargeSpeedRateByRemaining60Sec);
}

std::int32_t Energy::ThresholdAt(FixedInt rate) {
    return (FixedInt(BattleCoreConstants::SecondsPerEnergyCharge * 1000) / rate).RoundUpInteger();
}

std::int32_t Energy::ChargeThreshold(bool isTag, std::int32_t remainingTurn) const {
    return (!isTag && remainingTurn < BattleCoreConstants::Remain60SecTurnForSpeed) ? _thresholdByRemaining60Sec
                                                                                      : _threshold;
}

void Energy::TurnUpdate(bool isTag, std::int32_t remainingTurn, const BattleOptions& options) {
    const std::int32_t threshold = ChargeThreshold(isTag, remainingTurn);
    _energyChargeTime += MilliSecPerTurn;
    if (_energyChargeTime >= threshold) {
        _energyChargeTime -= threshold;
        ++CurrentEnergy;
        if (CurrentEnergy > MaxEnergy) {
            CurrentEnergy = MaxEnergy;
            ++WastedEnergy;
        }
    }
    IncrementationProgress = static_cast<float>(_energyChargeTime) / static_cast<float>(threshold);
    if (options.Energish) {
        CurrentEnergy = MaxEnergy;
    }
}

void Energy::UseEnergy(std::int32_t cost) {
    CurrentEnergy -= cost;
    if (CurrentEnergy < 0) {
        CurrentEnergy = 0;
    }
}

}  // namespace Modules::BattleCore
