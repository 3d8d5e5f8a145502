#pragma once
// Records of the battle endpoints: a room is created or joined, its players read, the battle started,
// reported at its end or given up before it starts; computer players for a computer battle. The web
// API's BattleType is the server's kind of battle, distinct from the battle core's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/ChestSlot.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"
#include "schema/Player.h"
#include "schema/WebApiEnvelope.h"

namespace Zorvane::JsonSchema {

enum class BattleType : int32_t {
    Undefined = 0,
    Single = 1,      // rated battle of two players
    Tag = 2,         // guild battle, two against two
    FreeSingle = 3,  // free battle of two players in a numbered room
    FreeTag = 4,     // free battle of four players in a numbered room
};
ZV_JSON_ENUM_NAME(BattleType)

// Every member but the envelope is left out while null: a new request writes "meta" alone.
struct BattleCreateRequest {
    RequestMeta Meta;
    std::optional<JsonSchema::BattleType> BattleType;
    std::optional<int32_t> PartnerPlayerId;
    std::optional<std::string> MatchmakeToken;  // room number typed, or the token of the guild battle request answered
    std::optional<bool> IsGuildFree;

    ZV_JSON_RECORD(BattleCreateRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_OPTIONAL(BattleType, "battle_type"),
        ZV_JSON_OPTIONAL(PartnerPlayerId, "partner_player_id"),
        ZV_JSON_OPTIONAL(MatchmakeToken, "matchmake_token"),
        ZV_JSON_OPTIONAL(IsGuildFree, "is_guild_free"))
};

struct BattleCreateResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    std::optional<JsonSchema::BattleType> BattleType;
    std::string RoomId;
    std::string BattleEngine;  // not read by the client
    std::string BattleEngineUrl;
    std::optional<std::string> MatchmakeToken;

    ZV_JSON_RECORD(BattleCreateResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(BattleType, "battle_type"),
        ZV_JSON_FIELD(RoomId, "room_id"),
        ZV_JSON_FIELD(BattleEngine, "battle_engine"),
        ZV_JSON_FIELD(BattleEngineUrl, "battle_engine_url"),
        ZV_JSON_OPTIONAL(MatchmakeToken, "matchmake_token"))
};

struct BattleInfoGetRequest {
    RequestMeta Meta;
    std::optional<JsonSchema::BattleType> BattleType;
    std::string RoomId;

    ZV_JSON_RECORD(BattleInfoGetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(BattleType, "battle_type"),
        ZV_JSON_FIELD(RoomId, "room_id"))
};

struct BattleInfoGetResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    std::vector<CommonPlayerBattlesDefinitionsBattlePlayer> BattlePlayers;
    std::string AuthToken;

    ZV_JSON_RECORD(BattleInfoGetResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(BattlePlayers, "battle_players"),
        ZV_JSON_FIELD(AuthToken, "auth_token"))
};

struct BattleNpcGetRequest {
    RequestMeta Meta;
    int32_t NpcPlayerCount = 0;

    ZV_JSON_RECORD(BattleNpcGetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(NpcPlayerCount, "npc_player_count"))
};

struct BattleNpcGetResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    std::vector<CommonPlayerBattlesDefinitionsBattlePlayer> NpcPlayers;

    ZV_JSON_RECORD(BattleNpcGetResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(NpcPlayers, "npc_players"))
};

struct BattleStartRequest {
    RequestMeta Meta;
    std::optional<JsonSchema::BattleType> BattleType;
    std::string RoomId;
    std::vector<int32_t> BattlePlayerIds;  // in place order
    int32_t IsComBattle = 0;  // always sent as 0

    ZV_JSON_RECORD(BattleStartRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(BattleType, "battle_type"),
        ZV_JSON_FIELD(RoomId, "room_id"),
        ZV_JSON_FIELD(BattlePlayerIds, "battle_player_ids"),
        ZV_JSON_FIELD(IsComBattle, "is_com_battle"))
};

struct BattleStartResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    std::vector<CommonPlayerBattlesDefinitionsBattlePlayer> NpcPlayers;

    ZV_JSON_RECORD(BattleStartResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(NpcPlayers, "npc_players"))
};

struct BattleEndRequest {
    RequestMeta Meta;
    std::string RoomId;
    std::string EndDatetime;  // server-adjusted UTC "yyyy-MM-dd HH:mm:ss"
    std::string BattleLog;  // the battle record as JSON text
    std::string BattleHash;  // lower-case hexadecimal MD5 of BattleLog
    int32_t Status = 0;  // the winner as a BattleCoreConstants::Winner number
    int32_t BattlePoint = 0;
    int32_t RecommendPoint = 0;  // 0 or 100

    ZV_JSON_RECORD(BattleEndRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(RoomId, "room_id"),
        ZV_JSON_FIELD(EndDatetime, "end_datetime"),
        ZV_JSON_FIELD(BattleLog, "battle_log"),
        ZV_JSON_FIELD(BattleHash, "battle_hash"),
        ZV_JSON_FIELD(Status, "status"),
        ZV_JSON_FIELD(BattlePoint, "battle_point"),
        ZV_JSON_FIELD(RecommendPoint, "recommend_point"))
};

struct BattleEndResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    JsonSchema::Player Player;
    int32_t BattlePoint = 0;
    int32_t GuildBattlePoint = 0;
    int32_t RatingPoint = 0;
    std::optional<int32_t> SlotNo;  // from 1; null when no chest was won
    int32_t ChestId = 0;
    std::vector<ChestSlot> ChestSlots;
    int32_t Gold = 0;
    int32_t BonusGold = 0;
    int32_t IsEnemyHigherRank = 0;  // not read by the client
    int32_t PlayerBattleId = 0;  // kept in the battle record; names the battle when it is shared
    int32_t TodayRemainingBattleRewardCount = 0;

    ZV_JSON_RECORD(BattleEndResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Player, "player"),
        ZV_JSON_FIELD(BattlePoint, "battle_point"),
        ZV_JSON_FIELD(GuildBattlePoint, "guild_battle_point"),
        ZV_JSON_FIELD(RatingPoint, "rating_point"),
        ZV_JSON_FIELD(SlotNo, "slot_no"),
        ZV_JSON_FIELD(ChestId, "chest_id"),
        ZV_JSON_FIELD(ChestSlots, "chest_slots"),
        ZV_JSON_FIELD(Gold, "gold"),
        ZV_JSON_FIELD(BonusGold, "bonus_gold"),
        ZV_JSON_FIELD(IsEnemyHigherRank, "is_enemy_higher_rank"),
        ZV_JSON_FIELD(PlayerBattleId, "player_battle_id"),
        ZV_JSON_FIELD(TodayRemainingBattleRewardCount, "today_remaining_battle_reward_count"))
};

struct BattleCancelRequest {
    RequestMeta Meta;
    std::optional<JsonSchema::BattleType> BattleType;
    std::string RoomId;

    ZV_JSON_RECORD(BattleCancelRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(BattleType, "battle_type"),
        ZV_JSON_FIELD(RoomId, "room_id"))
};

}  // namespace Zorvane::JsonSchema
