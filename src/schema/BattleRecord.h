#pragma once
// The replay record of one battle: everything that determines it (players with their decks in the
// order the battle used, the common start time that seeds the random stream, the human players'
// commands) plus its outcome. Its compact JSON text, written by JsonMapper with the members in
// declaration order, is both the stored form and the input of the battle-end digest, so the field
// order below is part of the format.
//
// A record read from outside (a file, a server reply, a shared replay) must pass
// ValidateBattleRecord (schema/BattleRecordValidation.h) before a battle is built from it.

#include <cstdint>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/BattleCommandPack.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"

namespace Zorvane::JsonSchema {

struct BattleRecord {
    std::string Version;
    std::string ResourceVersion;
    std::int32_t Time = 0;                 // low 32 bits of the common start time in milliseconds
    std::string Comments;                  // local creation time, "yyyy-MM-dd HH:mm:ss"
    std::vector<std::int32_t> BattlePoints;  // team 0, then team 1
    std::int32_t WinnerTeamId = 0;         // -1 undecided, 0 or 1 the winning team, 2 draw
    std::int32_t RatingPoint = 0;
    std::int32_t PlayerBattleId = 0;
    std::vector<CommonPlayerBattlesDefinitionsBattlePlayer> Players;  // by player index
    std::vector<BattleCommandPack> Commands;                          // in the order they were logged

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
