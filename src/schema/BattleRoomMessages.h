#pragma once
// Records carried as the text of room messages: the room's answer to a join, and the result a
// player reports when the battle ends.

#include <cstdint>
#include <optional>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

// Text of JoinReturn: the result, seconds left on the room's countdown, player id per slot (0: empty).
struct BattleJoinReturnCommand {
    std::int32_t Ret = 0;
    std::int32_t Time = 0;
    std::vector<std::int32_t> Players;

    ZV_JSON_RECORD(BattleJoinReturnCommand,
        ZV_JSON_FIELD(Ret, "ret"),
        ZV_JSON_FIELD(Time, "time"),
        ZV_JSON_FIELD(Players, "players"))
};

// Text of Finish: the result seen from the sender (a Winner value), both teams' battle points, and
// the 0-or-100 score of the players' wasted energy. Absent members are left out.
struct SocketBattleResult {
    std::optional<std::int32_t> Status;
    std::optional<std::vector<std::int32_t>> BattlePoints;
    std::optional<std::int32_t> RecommendPoint;

    ZV_JSON_RECORD(SocketBattleResult,
        ZV_JSON_OPTIONAL(Status, "status"),
        ZV_JSON_OPTIONAL(BattlePoints, "battle_points"),
        ZV_JSON_OPTIONAL(RecommendPoint, "recommend_point"))
};

}  // namespace Zorvane::JsonSchema
