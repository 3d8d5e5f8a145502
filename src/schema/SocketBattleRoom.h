#pragma once
// Payloads of the battle-room socket events: join, auth, commands ("q" out, "s" in), room messages
// ("m" out, "n" in) and the battle-log request with its answer. Keys are the room's own, one letter
// for the frequent events.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/BattleCommandPack.h"
#include "schema/CommonSocketBattleDefinitions.h"

namespace Zorvane::JsonSchema {

struct SocketBattleRoomJoinRequest {
    std::int32_t PlayerId = 0;
    std::string RoomId;

    ZV_JSON_RECORD(SocketBattleRoomJoinRequest,
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(RoomId, "room_id"))
};

struct SocketBattleRoomAuthRequest {
    std::string AuthToken;

    ZV_JSON_RECORD(SocketBattleRoomAuthRequest,
        ZV_JSON_FIELD(AuthToken, "auth_token"))
};

struct SocketBattleRoomAuthResponse {
    CommonSocketBattleDefinitionsResponseMeta Meta;
    std::vector<std::int32_t> PlayerIds;  // the room's players

    ZV_JSON_RECORD(SocketBattleRoomAuthResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(PlayerIds, "player_ids"))
};

// One command sent on "q".
struct SocketBattleRoomCommandRequest {
    std::vector<std::int32_t> C;

    ZV_JSON_RECORD(SocketBattleRoomCommandRequest,
        ZV_JSON_FIELD(C, "c"))
};

// One command received on "s".
struct SocketBattleRoomCommandResponse {
    std::vector<std::int32_t> C;

    ZV_JSON_RECORD(SocketBattleRoomCommandResponse,
        ZV_JSON_FIELD(C, "c"))
};

// A room message sent on "m": message id, text, and the target player ids (absent: everyone).
struct SocketBattleRoomMessageRequest {
    std::int32_t T = 0;
    std::string C;
    std::optional<std::vector<std::int32_t>> P;

    ZV_JSON_RECORD(SocketBattleRoomMessageRequest,
        ZV_JSON_FIELD(T, "t"),
        ZV_JSON_FIELD(C, "c"),
        ZV_JSON_OPTIONAL(P, "p"))
};

// A room message received on "n": message id, text, sender's player id.
struct SocketBattleRoomMessageResponse {
    std::int32_t T = 0;
    std::string C;
    std::int32_t F = 0;

    ZV_JSON_RECORD(SocketBattleRoomMessageResponse,
        ZV_JSON_FIELD(T, "t"),
        ZV_JSON_FIELD(C, "c"),
        ZV_JSON_FIELD(F, "f"))
};

// Written as {}.
struct SocketBattleRoomLogGetRequest {
    ZV_JSON_RECORD(SocketBattleRoomLogGetRequest)
};

// The room's battle log: the turn it covers and every command so far.
struct BattleLogResponse {
    std::int32_t Turn = 0;
    std::vector<BattleCommandPack> List;

    ZV_JSON_RECORD(BattleLogResponse,
        ZV_JSON_FIELD(Turn, "turn"),
        ZV_JSON_FIELD(List, "list"))
};

struct SocketBattleRoomLogGetResponse {
    CommonSocketBattleDefinitionsResponseMeta Meta;
    BattleLogResponse Log;

    ZV_JSON_RECORD(SocketBattleRoomLogGetResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Log, "log"))
};

}  // namespace Zorvane::JsonSchema
