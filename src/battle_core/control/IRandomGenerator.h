#pragma once
// The battle's single random stream; every client draws the same values in the same turns.

#include <cstdint>

namespace Modules::BattleCore {

class IRandomGenerator {
public:
    virtual ~IRandomGenerator() = default;

    // A value in 0 .. maxValue - 1.
    virtual std::int32_t Get(std::int32_t maxValue) = 0;
    // Moves to the values of the next turn.
    virtual void UpdateTurn() = 0;
    // Restarts the stream from its seed.
    virtual void Reset() = 0;
};

}  // namespace Modules::BattleCore
