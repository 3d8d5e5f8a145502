/*
 * Converts between turns of 10 ms and milliseconds or seconds by stateless arithmetic, dropping
 * any remainder when it produces turns.
 */
#include "battle_interface/BattleInterfaceUtilities.h"

#include "foundation/WrappingMath.h"

namespace Modules::BattleInterface {

namespace W = Modules::Common::Wrapping;

std::int64_t BattleInterfaceUtilities::TurnToMilliSec(std::int32_t turn) {
    // The product wraps before it is widened: turn 214748365 gives -2147483646.
    return W::Mul(turn, 10);
}

float BattleInterfaceUtilities::TurnToSec(std::int32_t turn) {
    return static_cast<float>(W::Mul(turn, 10)) / 1000.0f;
}

std::int32_t BattleInterfaceUtilities::MilliSecToTurn(std::int64_t milliSec) {
    return W::Low32(milliSec / 10);
}

std::int32_t BattleInterfaceUtilities::SecToTurn(std::int32_t sec) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(W::Mul(sec, 1000)) / 10);
}

std::int32_t BattleInterfaceUtilities::SecToTurn(float sec) {
    float milliSec = sec * 1000.0f;
    // 0.125 s becomes 125 ms and then 12 turns.
    return W::TruncateToInt32(static_cast<double>(milliSec)) / 10;
}

}  // namespace Modules::BattleInterface
