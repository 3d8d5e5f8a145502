#pragma once
// One stage of a mission (mission_stages.bin): its goal and rewards.

#include <cstdint>

namespace Zorvane::JsonSchema {

struct MissionStages {
    std::int32_t AchievementCount = 0;
    std::int32_t CardCount = 0;
    std::int32_t CardId = 0;
    std::int32_t Gem = 0;
    std::int32_t Gold = 0;
    std::int32_t MissionId = 0;
    std::int32_t Stage = 0;

    bool operator==(const MissionStages&) const = default;
};

}  // namespace Zorvane::JsonSchema
