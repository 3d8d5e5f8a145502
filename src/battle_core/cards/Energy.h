#pragma once
// A player's energy meter. Every turn adds 10 ms of charge; a point is gained each time the charge
// reaches 3000 ms divided by the current rate (rounded up), and the remainder carries over. In the
// last 6000 turns of a two-player battle the second rate applies. The charge keeps running while
// the meter is full: those points are counted as wasted.

#include <cstdint>

#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_core/control/BattleOptions.h"
#include "foundation/FixedInt.h"

namespace Modules::BattleCore {

class Energy {
public:
    static constexpr std::int32_t MilliSecPerTurn = 10;

    Energy() = default;

    // Starts the meter at the default energy with the rates 1.0 and 2.0.
    void Setup();
    // Starts the meter with the given rates. Both must be above 0 (std::invalid_argument): the
    // charge threshold divides by them.
    void Setup(Common::FixedInt chargeSpeedRate, Common::FixedInt chargeSpeedRateByRemaining60Sec);
    // Once per turn. isTag: a two-against-two battle, which keeps the first rate to the end.
    // Inline: the back end calls it for every player every turn.
    void TurnUpdate(bool isTag, std::int32_t remainingTurn, const BattleOptions& options) {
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
        _progressThreshold = threshold;
        if (options.Energish) {
            CurrentEnergy = MaxEnergy;
        }
    }
    // Lowers CurrentEnergy by cost, not below 0.
    void UseEnergy(std::int32_t cost);

    // The charge in milliseconds that makes one point at the rate that applies now.
    std::int32_t ChargeThreshold(bool isTag, std::int32_t remainingTurn) const {
        return (!isTag && remainingTurn < BattleCoreConstants::Remain60SecTurnForSpeed) ? _thresholdByRemaining60Sec
                                                                                          : _threshold;
    }

    std::int32_t CurrentEnergy = BattleCoreConstants::DefaultEnergy;
    std::int32_t MaxEnergy = BattleCoreConstants::MaxEnergy;
    std::int32_t WastedEnergy = 0;
    // Share of the next point already charged, for the display only: worked out when asked, at
    // the rate of the last update.
    float IncrementationProgress() const {
        return static_cast<float>(_energyChargeTime) / static_cast<float>(_progressThreshold);
    }

private:
    // The charge that makes one point at a rate.
    static std::int32_t ThresholdAt(Common::FixedInt rate);

    std::int32_t _energyChargeTime = 0;
    // The thresholds of the two rates, fixed at set-up: every turn asks for one.
    std::int32_t _threshold = ThresholdAt(Common::FixedInt::One);
    std::int32_t _thresholdByRemaining60Sec = ThresholdAt(Common::FixedInt::Two);
    // The threshold the last update used (the first rate's before any).
    std::int32_t _progressThreshold = _threshold;
};

}  // namespace Modules::BattleCore
