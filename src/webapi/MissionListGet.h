#pragma once
// Progress wrappers: the mission list and rewards, presents and the rankings.

#include "schema/MissionPresentRanking.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Modules {

class MissionListGet {
public:
    // The answer's mission list (valid during the call only), or null (logged out, failed).
    using Callback = std::function<void(const std::vector<Zorvane::JsonSchema::PlayerMission>*)>;
    MissionListGet() = delete;
    static void Send(Callback callback);
};

class MissionRewardGet {
public:
    MissionRewardGet() = delete;
    static void Send(std::int32_t missionId);
};

class PresentGet {
public:
    PresentGet() = delete;
    // The answer's card replaces the store's copy (class-wide, for every present request).
    static void Send(std::int32_t presentId);
};

class RankingGet {
public:
    // The answer's record (valid during the call only), or null (logged out, failed).
    using Callback = std::function<void(const Zorvane::JsonSchema::RankingGetResponse*)>;
    RankingGet() = delete;
    static void Send(std::int32_t type, Callback callback);
};

}  // namespace Modules
