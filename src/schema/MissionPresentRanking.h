/*
 * Declares the JSON bodies for reading the mission list, claiming a mission reward, collecting a
 * present and reading rankings. A request starts with its RequestMeta and a reply with an optional
 * ResponseMeta, followed by the payload. The ZV_JSON_RECORD list in each struct pairs members with
 * their JSON keys one by one, so a new member needs its own entry there as well.
 */
#pragma once
// Records of the mission list and rewards, present collection and the rankings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/PlayerCard.h"
#include "schema/PlayerMission.h"
#include "schema/WebApiEnvelope.h"

namespace Zorvane::JsonSchema {

struct MissionListGetRequest {
    RequestMeta Meta;

    ZV_JSON_RECORD(MissionListGetRequest, ZV_JSON_FIELD(Meta, "meta"))
};

struct MissionListGetResponse {
    // Starts as a default-built envelope, not as an empty optional. The type still allows it to be
    // empty later, so test it before dereferencing.
    std::optional<ResponseMeta> Meta = ResponseMeta();
    std::vector<PlayerMission> Mission;

    ZV_JSON_RECORD(MissionListGetResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Mission, "mission"))
};

struct MissionRewardGetRequest {
    RequestMeta Meta;
    std::optional<int32_t> MissionId;  // the sender always sets it

    ZV_JSON_RECORD(MissionRewardGetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_OPTIONAL(MissionId, "mission_id"))
};

struct PresentGetRequest {
    RequestMeta Meta;
    int32_t Id = 0;

    ZV_JSON_RECORD(PresentGetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Id, "id"))
};

struct PresentGetResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    // The type is written with its namespace because the member has the same name; a bare
    // PlayerCard would change meaning inside the struct, which C++ does not allow.
    std::optional<JsonSchema::PlayerCard> PlayerCard;

    ZV_JSON_RECORD(PresentGetResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_OPTIONAL(PlayerCard, "player_card"))
};

struct RankingGetRequest {
    RequestMeta Meta;
    int32_t Type = 0;  // 1 players, 2 guilds, 3 players of the previous season

    ZV_JSON_RECORD(RankingGetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Type, "type"))
};

// One row type serves player and guild boards alike, so the ids of both are optional. Only
// player_id is mapped with ZV_JSON_OPTIONAL; the other optional members use ZV_JSON_FIELD, so keep
// the macro when editing a line.
struct RankingList {
    std::optional<int32_t> Ranking;
    std::optional<int32_t> PlayerId;
    std::string Name;
    std::string Locale;
    int32_t RatingPoint = 0;
    std::optional<int32_t> GuildId;
    std::string GuildName;
    std::optional<int32_t> Icon;
    std::optional<int32_t> JoinersCount;

    ZV_JSON_RECORD(RankingList,
        ZV_JSON_FIELD(Ranking, "ranking"),
        ZV_JSON_OPTIONAL(PlayerId, "player_id"),
        ZV_JSON_FIELD(Name, "name"),
        ZV_JSON_FIELD(Locale, "locale"),
        ZV_JSON_FIELD(RatingPoint, "rating_point"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(GuildName, "guild_name"),
        ZV_JSON_FIELD(Icon, "icon"),
        ZV_JSON_FIELD(JoinersCount, "joiners_count"))
};

struct RankingGetResponseRanking {
    std::optional<int32_t> RankingScheduleId;
    std::vector<RankingList> Global;
    std::vector<RankingList> Local;

    ZV_JSON_RECORD(RankingGetResponseRanking,
        ZV_JSON_FIELD(RankingScheduleId, "ranking_schedule_id"),
        ZV_JSON_FIELD(Global, "global"),
        ZV_JSON_FIELD(Local, "local"))
};

// Repeats the members and keys of RankingGetResponseRanking but is a type of its own, so neither
// converts to the other and a change of shape has to be made in both.
struct RankingGetResponsePrevRanking {
    std::optional<int32_t> RankingScheduleId;
    std::vector<RankingList> Global;
    std::vector<RankingList> Local;

    ZV_JSON_RECORD(RankingGetResponsePrevRanking,
        ZV_JSON_FIELD(RankingScheduleId, "ranking_schedule_id"),
        ZV_JSON_FIELD(Global, "global"),
        ZV_JSON_FIELD(Local, "local"))
};

struct RankingGetResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    // Held by value: even a default-built reply has this object, with no schedule id and two empty
    // lists.
    RankingGetResponseRanking Ranking;
    std::optional<RankingGetResponsePrevRanking> PrevRanking;  // absent when the server sends none

    ZV_JSON_RECORD(RankingGetResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Ranking, "ranking"),
        ZV_JSON_OPTIONAL(PrevRanking, "prev_ranking"))
};

}  // namespace Zorvane::JsonSchema
