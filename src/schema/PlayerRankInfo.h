#pragma once
// One player rank (player_ranks.bin): its experience total and the tower factors of that rank,
// raw fixed-point (4096 = 1.0).

#include <cstdint>

namespace Zorvane::JsonSchema {

struct PlayerRankInfo {
    std::int32_t BattleTowerDamageMagnification = 0;
    std::int32_t BattleTowerHitPointMagnification = 0;
    std::int32_t CollaboDamageMagnification = 0;
    std::int32_t CollaboHitPointMagnification = 0;
    std::int32_t ExperienceQuantity = 0;
    std::int32_t MagicTowerDamageMagnification = 0;
    std::int32_t MagicTowerHitPointMagnification = 0;
    std::int32_t PlayerRank = 0;

    bool operator==(const PlayerRankInfo&) const = default;
};

}  // namespace Zorvane::JsonSchema
