/*
 * Maps one information entry between its JSON object and a plain struct, with a default for each
 * member.
 */
#pragma once
// One information entry of the player (guild invitations and the like).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct CommonPlayerInformationDefinitionsPlayerInformation {
    int32_t Id = 0;
    int32_t PlayerId = 0;
    int32_t Type = 0;
    // The sender's ids and icon are optional, so an entry without a sender holds empty optionals
    // and not id 0. The names are plain strings without that state, so test the ids instead.
    std::optional<int32_t> FromGuildId;
    std::string FromGuildName;
    std::optional<int32_t> FromGuildIcon;
    std::optional<int32_t> FromPlayerId;
    std::string FromPlayerName;

    ZV_JSON_RECORD(CommonPlayerInformationDefinitionsPlayerInformation,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(Type, "type"),
        ZV_JSON_FIELD(FromGuildId, "from_guild_id"),
        ZV_JSON_FIELD(FromGuildName, "from_guild_name"),
        ZV_JSON_FIELD(FromGuildIcon, "from_guild_icon"),
        ZV_JSON_FIELD(FromPlayerId, "from_player_id"),
        ZV_JSON_FIELD(FromPlayerName, "from_player_name"))
};

}  // namespace Zorvane::JsonSchema
