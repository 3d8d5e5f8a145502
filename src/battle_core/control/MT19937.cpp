#include "battle_core/control/MT19937.h"

#include <stdexcept>

namespace Modules::BattleCore {

static_assert(std::mt19937::word_size == 32 && std::mt19937::state_size == 624 && std::mt19937::shift_size == 397 &&
                  std::mt19937::xor_mask == 0x9908B0DFu && std::mt19937::initialization_multiplier == 1812433253u,
              "the battle stream is the 32-bit reference MT19937");

MT19937::MT19937(std::uint32_t seed) : _seed(seed) { Reset(); }

std::int32_t MT19937::Get(std::int32_t maxValue) {
    if (maxValue == 0) {
        throw std::invalid_argument("random draw over 0 values");
    }
    const std::int64_t value = static_cast<std::int64_t>(_randomValues[static_cast<std::size_t>(_randomValuesIndex)]);
    _randomValuesIndex = (_randomValuesIndex + 1) % MaxRandomPerTurn;
    // The dividend is non-negative, so the remainder is too, whatever the divisor's sign.
    return static_cast<std::int32_t>(value % maxValue);
}

void MT19937::UpdateTurn() {
    for (std::uint32_t& value : _randomValues) {
        value = Next();
    }
    _randomValuesIndex = 0;
}

void MT19937::Reset() {
    _mt.seed(_seed);
    UpdateTurn();
}

}  // namespace Modules::BattleCore
