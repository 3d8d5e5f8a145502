#pragma once
// Conversions between battle turns (10 ms each) and wall-clock units for the front end and the
// battle-room client. Every conversion truncates toward zero; 32-bit steps wrap as on every client.

#include <cstdint>

namespace Modules::BattleInterface {

struct BattleInterfaceUtilities {
    BattleInterfaceUtilities() = delete;

    // turn * 10 in 32 bits, then widened.
    static std::int64_t TurnToMilliSec(std::int32_t turn);
    // (float)(turn * 10) / 1000.
    static float TurnToSec(std::int32_t turn);
    // milliSec / 10 in 64 bits, low 32 bits kept.
    static std::int32_t MilliSecToTurn(std::int64_t milliSec);
    // (sec * 1000 in 32 bits) / 10.
    static std::int32_t SecToTurn(std::int32_t sec);
    // (int)(sec * 1000.0f) / 10; NaN gives 0 and out-of-range values saturate.
    static std::int32_t SecToTurn(float sec);
};

}  // namespace Modules::BattleInterface
