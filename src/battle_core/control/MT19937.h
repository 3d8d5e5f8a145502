#pragma once
// The battle's random stream: 32-bit MT19937 (reference seeding with one 32-bit value, tempered
// output), consumed in batches of ten values per turn. Every client seeds it alike and draws one
// batch per turn whether or not the values are used, so the stream stays in step everywhere.
// std::mt19937 is exactly that generator: seed(s) runs the reference initialisation and operator()
// returns the tempered 32-bit word. Engine is the same engine over 32-bit words (std::mt19937 keeps
// them in uint_fast32_t, 64 bits here), which halves its state and speeds up its refills.
// Most turns draw nothing: a batch is read from the engine only at its first draw, and the batches
// of turns that drew nothing are skipped over untempered (the engine's discard).

#include <array>
#include <cstdint>
#include <random>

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

    using Engine = std::mersenne_twister_engine<std::uint32_t, 32, 624, 397, 31, 0x9908B0DFu, 11, 0xFFFFFFFFu, 7,
                                                0x9D2C5680u, 15, 0xEFC60000u, 18, 1812433253u>;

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
