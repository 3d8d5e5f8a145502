#pragma once
// One ranking season (ranking_schedules.bin); the dates stay texts, UTC.

#include <cstdint>

#include "schema/MasterText.h"

namespace Zorvane::JsonSchema {

struct RankingSchedules {
    MasterText EndDatetime = std::string();
    std::int32_t RankingScheduleId = 0;
    std::int32_t SeasonRewardId = 0;
    MasterText StartDatetime = std::string();

    bool operator==(const RankingSchedules&) const = default;
};

}  // namespace Zorvane::JsonSchema
