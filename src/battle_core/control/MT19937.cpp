#include "battle_core/control/MT19937.h"

#include <stdexcept>

namespace Modules::BattleCore {

namespace {

// One word of the twist: the top bit of x, the low 31 of next, shifted, mixed with far.
inline std::uint32_t TwistWord(std::uint32_t x, std::uint32_t next, std::uint32_t far) {
    const std::uint32_t y = (x & 0x80000000u) | (next & 0x7FFFFFFFu);
    // Branch-free form of "^ 0x9908B0DF when y is odd".
    return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908B0DFu);
}

}  // namespace

void MT19937::Engine::seed(std::uint32_t value) {
    _state[0] = value;
    for (std::size_t i = 1; i < StateSize; ++i) {
        const std::uint32_t prev = _state[i - 1];
        _state[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<std::uint32_t>(i);
    }
    _index = StateSize;
}

void MT19937::Engine::Twist() {
    constexpr std::size_t n = StateSize;
    constexpr std::size_t m = ShiftSize;
    // Words 0..226 mix with words 397.. of the old state, the rest with words renewed before them:
    // within each run no word depends on one less than 227 before it, so the runs vectorise. The
    // run lengths are whole multiples of four with the odd words done apart.
    std::size_t i = 0;
    for (; i < 224; ++i) {
        _state[i] = TwistWord(_state[i], _state[i + 1], _state[i + m]);
    }
    for (; i < n - m; ++i) {
        _state[i] = TwistWord(_state[i], _state[i + 1], _state[i + m]);
    }
    static_assert((n - 1 - (n - m)) % 4 == 0, "the second run is whole vectors");
    for (; i < n - 1; ++i) {
        _state[i] = TwistWord(_state[i], _state[i + 1], _state[i - (n - m)]);
    }
    _state[n - 1] = TwistWord(_state[n - 1], _state[0], _state[m - 1]);
    _index = 0;
}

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
