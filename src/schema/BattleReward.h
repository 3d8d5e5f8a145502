#pragma once
// The battle reward of one league (battle_reward.bin).

#include <cstdint>

namespace Zorvane::JsonSchema {

struct BattleReward {
    std::int32_t Gold = 0;
    std::int32_t HigherRankLose = 0;
    std::int32_t HigherRankWin = 0;
    std::int32_t League = 0;

    bool operator==(const BattleReward&) const = default;
};

}  // namespace Zorvane::JsonSchema
