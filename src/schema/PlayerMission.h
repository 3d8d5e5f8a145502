/*
 * Ties a mission id to a progress count and two separate stage numbers, one achieved and one
 * received; MissionListGetResponse carries a list of these records.
 */
#pragma once
// Progress of one mission.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct PlayerMission {
    int32_t MissionId = 0;
    int32_t AchievementCount = 0;
    int32_t AchievementStage = 0;
    int32_t ReceivedStage = 0;

    ZV_JSON_RECORD(PlayerMission,
        ZV_JSON_FIELD(MissionId, "mission_id"),
        ZV_JSON_FIELD(AchievementCount, "achievement_count"),
        ZV_JSON_FIELD(AchievementStage, "achievement_stage"),
        ZV_JSON_FIELD(ReceivedStage, "received_stage"))
};

}  // namespace Zorvane::JsonSchema
