#include "battle_core/control/MT19937.h"

#include <stdexcept>

namespace Modules::BattleCore {

static_assert(std::mt19937::word_size == 32 && std::mt19937::state_size == 624 && std::mt19937::shift_size == 397 &&
                  std::mt19937::xor_mask == 0x9908B0DFu && std::mt19937::initialization_multiplier == 1812433253u,
              "the battle stream is the 32-bit reference MT19937");
// The battle's engine has every parameter of std::mt19937; only its word type differs.
static_assert(MT19937::Engine::word_size == std::mt19937::word_size &&
                  MT19937::Engine::state_size == std::mt19937::state_size &&
                  MT19937::Engine::shift_size == std::mt19937::shift_size &&
                  MT19937::Engine::mask_bits == std::mt19937::mask_bits &&
                  MT19937::Engine::xor_mask == std::mt19937::xor_mask &&
                  MT19937::Engine::tempering_u == std::mt19937::tempering_u &&
                  MT19937::Engine::tempering_d == std::mt19937::tempering_d &&
                  MT19937::Engine::tempering_s == std::mt19937::tempering_s &&
                  MT19937::Engine::tempering_b == std::mt19937::tempering_b &&
                  MT19937::Engine::tempering_t == std::mt19937::tempering_t &&
                  MT19937::Engine::tempering_c == std::mt19937::tempering_c &&
                  MT19937::Engine::tempering_l == std::mt19937::tempering_l &&
                  MT19937::Engine::initialization_multiplier == std::mt19937::initialization_multiplier &&
                  MT19937::Engine::default_seed == std::mt19937::default_seed,
              "the battle's engine is MT19937");

MT19937::MT19937(std::uint32_t seed) : _seed(seed) { Reset(); }

std::int32_t MT19937::Get(std::int32_t maxValue) {
    if (maxValue == 0) {
        throw std::invalid_argument("random draw over 0 values");
    }
    Fill();
    const std::int64_t value = static_cast<std::int64_t>(_randomValues[static_cast<std::size_t>(_randomValuesIndex)]);
    _randomValuesIndex = (_randomValuesIndex + 1) % MaxRandomPerTurn;
    // The dividend is non-negative, so the remainder is too, whatever the divisor's sign.
    return static_cast<std::int32_t>(value % maxValue);
}

void MT19937::Fill() {
    if (_unreadBatches == 0) {
        return;
    }
    _mt.discard((_unreadBatches - 1) * MaxRandomPerTurn);
    for (std::uint32_t& value : _randomValues) {
        value = static_cast<std::uint32_t>(_mt());
    }
    _unreadBatches = 0;
}

void MT19937::Reset() {
    _mt.seed(_seed);
    _unreadBatches = 0;
    UpdateTurn();
}

}  // namespace Modules::BattleCore
