/*
 * Maps one listed replay to and from JSON, with the battle itself nested as text inside a string.
 */
#pragma once
// A recommended replay as the server lists it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct CommonBattleReplayDefinitionsPlayersItems {
    // Left out of the JSON while null, which differs from writing 0.
    std::optional<int32_t> PlayerId;
    std::optional<int32_t> Ranking;

    ZV_JSON_RECORD(CommonBattleReplayDefinitionsPlayersItems,
        ZV_JSON_OPTIONAL(PlayerId, "player_id"),
        ZV_JSON_OPTIONAL(Ranking, "ranking"))
};

struct CommonBattleReplayDefinitionsBattleReplay {
    int32_t BattleReplayId = 0;
    int32_t ViewsCount = 0;
    // Still text after this record is mapped, so it needs a second parse; ReadBattleRecord does
    // that and validates the result.
    std::string BattleLog;  // a battle record as JSON text
    // Null leaves the key out, whereas an empty list is still a value.
    std::optional<std::vector<CommonBattleReplayDefinitionsPlayersItems>> Players;
    std::string BattleRoomId;

    ZV_JSON_RECORD(CommonBattleReplayDefinitionsBattleReplay,
        ZV_JSON_FIELD(BattleReplayId, "battle_replay_id"),
        ZV_JSON_FIELD(ViewsCount, "views_count"),
        ZV_JSON_FIELD(BattleLog, "battle_log"),
        ZV_JSON_OPTIONAL(Players, "players"),
        ZV_JSON_FIELD(BattleRoomId, "battle_room_id"))
};

}  // namespace Zorvane::JsonSchema
