#pragma once
// The battle's random stream: 32-bit MT19937 (reference seeding with one 32-bit value, tempered
// output), consumed in batches of ten values per turn. Every client seeds it alike and draws one
// batch per turn whether or not the values are used, so the stream stays in step everywhere.
// Engine is that generator written out over 32-bit words, its twist split so that the compiler
// can run it four words at a time (std::mt19937 twists one 64-bit word at a time); the tests hold
// it to std::mt19937 word for word.
// Most turns draw nothing: a batch is read from the engine only at its first draw, and the batches
// of turns that drew nothing are skipped over untempered (the engine's discard).

#include <array>
#include <cstddef>
#include <cstdint>

#include "battle_core/control/IRandomGenerator.h"

namespace Modules::BattleCore {

class MT19937 final : public IRandomGenerator {
public:
    static constexpr std::int32_t MaxRandomPerTurn = 10;

    // Seeds the stream and draws the first batch.
    explicit MT19937(std::uint32_t seed);

    // The next value of the current batch modulo maxValue; the eleventh draw in a turn repeats the
    // first. maxValue 0 throws std::invalid_argument (a draw over no values).
    std::int32_t Get(std::int32_t maxValue) override;
    // Draws the next batch of ten values. Inline: it runs every turn and only counts.
    void UpdateTurn() override {
        ++_unreadBatches;
        _randomValuesIndex = 0;
    }
    // Restarts the stream from the seed and draws its first batch.
    void Reset() override;

    std::uint32_t Seed() const { return _seed; }
    // The raw next word of the stream, outside the batches (tests and tools only).
    std::uint32_t Next() {
        Fill();
        return static_cast<std::uint32_t>(_mt());
    }

    // The reference 32-bit MT19937: seed(s), operator() and discard(n) as std::mt19937 has them.
    class Engine {
    public:
        static constexpr std::size_t StateSize = 624;
        static constexpr std::size_t ShiftSize = 397;

        Engine() { seed(5489u); }
        explicit Engine(std::uint32_t value) { seed(value); }
        void seed(std::uint32_t value);
        std::uint32_t operator()() {
            if (_index >= StateSize) {
                Twist();
            }
            std::uint32_t z = _state[_index++];
            z ^= z >> 11;
            z ^= (z << 7) & 0x9D2C5680u;
            z ^= (z << 15) & 0xEFC60000u;
            z ^= z >> 18;
            return z;
        }
        void discard(std::uint64_t count) {
            while (count > StateSize - _index) {
                count -= StateSize - _index;
                Twist();
            }
            _index += static_cast<std::size_t>(count);
        }

    private:
        // Renews all 624 words; reading starts over at word 0.
        void Twist();
#if defined(__x86_64__)
        // Twist with AVX2, taken when the processor has it.
        void TwistWide();
#endif

        std::array<std::uint32_t, StateSize> _state{};
        std::size_t _index = StateSize;
    };

private:
    Engine _mt;
    std::uint32_t _seed;
    std::array<std::uint32_t, MaxRandomPerTurn> _randomValues{};
    std::int32_t _randomValuesIndex = -1;
    // Batches the engine has not yet been moved over, the current one included; 0 once it is read.
    std::uint64_t _unreadBatches = 0;

    // Moves the engine over the batches of past turns and reads the current one.
    void Fill();
};

}  // namespace Modules::BattleCore
