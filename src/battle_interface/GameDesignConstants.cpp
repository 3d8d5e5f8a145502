#include "battle_interface/GameDesignConstants.h"

#include <limits>

namespace Zorvane {

using Modules::Common::FixedInt;

const std::map<std::int32_t, FixedInt>& GameDesignConstants::IncreasingDamageRate() {
    // Built on first use, so no other static initializer can see it half-made.
    static const std::map<std::int32_t, FixedInt> rates{
        {4, FixedInt::FromRaw(4096)},
        {9, FixedInt::FromRaw(28672)},
        {std::numeric_limits<std::int32_t>::max(), FixedInt::FromRaw(81920)},
    };
    return rates;
}

FixedInt GameDesignConstants::GetIncreasingDamageRate(std::int32_t attackCount) {
    const auto& rates = IncreasingDamageRate();
    // The last key is INT_MAX, so every count finds an entry.
    return rates.lower_bound(attackCount)->second;
}

}  // namespace Zorvane
