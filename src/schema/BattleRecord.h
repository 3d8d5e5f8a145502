#pragma once
// A stored battle: everything needed to replay it (players with their decks in battle order, the
// common start time that seeds the random stream, the human players' commands) plus the outcome.

#include <cstdint>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"

namespace Zorvane::JsonSchema {

// One command as its integer array.
struct BattleCommandPack {
    std::vector<std::int32_t> C;

    ZV_JSON_RECORD(BattleCommandPack, ZV_JSON_FIELD(C, "c"))
};

struct BattleRecord {
    std::string Version;
    std::string ResourceVersion;
    std::int32_t Time = 0;
    // Local creation time, "yyyy-MM-dd HH:mm:ss".
    std::string Comments;
    // Team 0, then team 1.
    std::vector<std::int32_t> BattlePoints;
    std::int32_t WinnerTeamId = 0;
    std::int32_t RatingPoint = 0;
    std::int32_t PlayerBattleId = 0;
    std::vector<CommonPlayerBattlesDefinitionsBattlePlayer> Players;
    std::vector<BattleCommandPack> Commands;

    ZV_JSON_RECORD(BattleRecord,
        ZV_JSON_FIELD(Version, "version"),
        ZV_JSON_FIELD(ResourceVersion, "resource_version"),
        ZV_JSON_FIELD(Time, "time"),
        ZV_JSON_FIELD(Comments, "comments"),
        ZV_JSON_FIELD(BattlePoints, "battle_points"),
        ZV_JSON_FIELD(WinnerTeamId, "winner_team_id"),
        ZV_JSON_FIELD(RatingPoint, "rating_point"),
        ZV_JSON_FIELD(PlayerBattleId, "player_battle_id"),
        ZV_JSON_FIELD(Players, "players"),
        ZV_JSON_FIELD(Commands, "commands"))
};

}  // namespace Zorvane::JsonSchema
