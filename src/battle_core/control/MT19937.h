#pragma once
// The battle's random stream: 32-bit MT19937 (reference seeding with one 32-bit value, tempered
// output), consumed in batches of ten values per turn. Every client seeds it alike and draws one
// batch per turn whether or not the values are used, so the stream stays in step everywhere.
// std::mt19937 is exactly that generator: seed(s) runs the reference initialisation and operator()
// returns the tempered 32-bit word.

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
    // Draws the next batch of ten values.
    void UpdateTurn() override;
    // Restarts the stream from the seed and draws its first batch.
    void Reset() override;

    std::uint32_t Seed() const { return _seed; }
    // The raw next word of the stream, outside the batches (tests and tools only).
    std::uint32_t Next() { return static_cast<std::uint32_t>(_mt()); }

private:
    std::mt19937 _mt;
    std::uint32_t _seed;
    std::array<std::uint32_t, MaxRandomPerTurn> _randomValues{};
    std::int32_t _randomValuesIndex = -1;
};

}  // namespace Modules::BattleCore
