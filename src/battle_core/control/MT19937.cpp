#include "battle_core/control/MT19937.h"

#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Modules::BattleCore {

namespace {

// One word of the twist: the top bit of x, the low 31 of next, shifted, mixed with far.
inline std::uint32_t TwistWord(std::uint32_t x, std::uint32_t next, std::uint32_t far) {
    const std::uint32_t y = (x & 0x80000000u) | (next & 0x7FFFFFFFu);
    // Branch-free form of "^ 0x9908B0DF when y is odd".
    return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908B0DFu);
}

#if defined(__x86_64__)
// Eight words of the twist from word i on, mixed with the eight from far on.
__attribute__((target("avx2"))) inline void TwistEight(std::uint32_t* state, std::size_t i, std::size_t far) {
    const __m256i upper = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    const __m256i lower = _mm256_set1_epi32(0x7FFFFFFF);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i matrix = _mm256_set1_epi32(static_cast<int>(0x9908B0DFu));
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state + i));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state + i + 1));
    const __m256i other = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state + far));
    const __m256i y = _mm256_or_si256(_mm256_and_si256(x, upper), _mm256_and_si256(next, lower));
    const __m256i odd = _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_and_si256(y, one));
    const __m256i word =
        _mm256_xor_si256(_mm256_xor_si256(other, _mm256_srli_epi32(y, 1)), _mm256_and_si256(odd, matrix));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(state + i), word);
}
#endif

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
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        TwistWide();
        return;
    }
#endif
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

#if defined(__x86_64__)
// The same twist eight words at a time where the processor has AVX2. Each vector reads the eight
// words after it before it is stored (still old, as the scalar order has them) and words at least
// 227 away (far enough to be final), so it renews exactly what eight scalar steps would.
__attribute__((target("avx2"))) void MT19937::Engine::TwistWide() {
    constexpr std::size_t n = StateSize;
    constexpr std::size_t m = ShiftSize;
    std::uint32_t* state = _state.data();
    std::size_t i = 0;
    // Far words i + 397 stay below 624 and unrenewed up to word 226.
    for (; i + 8 <= n - m; i += 8) {
        TwistEight(state, i, i + m);
    }
    for (; i < n - m; ++i) {
        _state[i] = TwistWord(_state[i], _state[i + 1], _state[i + m]);
    }
    // Next words stay within the state up to word 622.
    for (; i + 8 <= n - 1; i += 8) {
        TwistEight(state, i, i - (n - m));
    }
    for (; i < n - 1; ++i) {
        _state[i] = TwistWord(_state[i], _state[i + 1], _state[i - (n - m)]);
    }
    _state[n - 1] = TwistWord(_state[n - 1], _state[0], _state[m - 1]);
    _index = 0;
}
#endif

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
