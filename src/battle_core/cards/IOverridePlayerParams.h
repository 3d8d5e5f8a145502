#pragma once
// Lets a computer player replace the energy charge rates of its own player.

#include "foundation/FixedInt.h"

namespace Modules::BattleCore {

class IOverridePlayerParams {
public:
    virtual ~IOverridePlayerParams() = default;

    virtual Common::FixedInt EnergyChargeSpeedRate() const = 0;
    // Used instead during the last 60 s of the battle.
    virtual Common::FixedInt EnergyChargeSpeedRateByRemaining60Sec() const = 0;
};

}  // namespace Modules::BattleCore
