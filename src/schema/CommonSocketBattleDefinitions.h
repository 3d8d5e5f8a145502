#pragma once
// The envelope records of the battle server's socket API: request and response meta, the empty
// request and response, the error answer, and the declared form of "on_battle_room_join_soon".

#include <cstdint>
#include <optional>
#include <string>

#include "json/JsonMapper.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"

namespace Zorvane::JsonSchema {

struct CommonSocketBattleDefinitionsRequestMeta {
    std::int32_t PlayerId = 0;

    ZV_JSON_RECORD(CommonSocketBattleDefinitionsRequestMeta,
        ZV_JSON_FIELD(PlayerId, "player_id"))
};

struct CommonSocketBattleDefinitionsEmptyRequest {
    CommonSocketBattleDefinitionsRequestMeta Meta;

    ZV_JSON_RECORD(CommonSocketBattleDefinitionsEmptyRequest,
        ZV_JSON_FIELD(Meta, "meta"))
};

struct CommonSocketBattleDefinitionsResponseMeta {
    std::int32_t ResultCode = 0;  // 0 success, anything else a failure

    ZV_JSON_RECORD(CommonSocketBattleDefinitionsResponseMeta,
        ZV_JSON_FIELD(ResultCode, "result_code"))
};

struct CommonSocketBattleDefinitionsEmptyResponse {
    CommonSocketBattleDefinitionsResponseMeta Meta;

    ZV_JSON_RECORD(CommonSocketBattleDefinitionsEmptyResponse,
        ZV_JSON_FIELD(Meta, "meta"))
};

// The server's debug details; the client reads none of them.
struct CommonSocketBattleDefinitionsErrorResponseDebugInfo {
    ZV_JSON_RECORD(CommonSocketBattleDefinitionsErrorResponseDebugInfo)
};

struct CommonSocketBattleDefinitionsErrorResponse {
    CommonSocketBattleDefinitionsResponseMeta Meta;
    std::string Message;
    std::optional<CommonSocketBattleDefinitionsErrorResponseDebugInfo> DebugInfo;

    ZV_JSON_RECORD(CommonSocketBattleDefinitionsErrorResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Message, "message"),
        ZV_JSON_OPTIONAL(DebugInfo, "_debugInfo"))
};

// Declared form only: the client reads that event's payload as a bare battle player record.
struct CommonSocketBattleDefinitionsOnBattleRoomJoinSoon {
    CommonPlayerBattlesDefinitionsBattlePlayer BattlePlayer;
    std::string AuthToken;

    ZV_JSON_RECORD(CommonSocketBattleDefinitionsOnBattleRoomJoinSoon,
        ZV_JSON_FIELD(BattlePlayer, "battle_player"),
        ZV_JSON_FIELD(AuthToken, "auth_token"))
};

}  // namespace Zorvane::JsonSchema
