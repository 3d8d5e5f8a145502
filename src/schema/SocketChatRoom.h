#pragma once
// Records of the guild chat room's socket events that the guild manager sends and reads itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct CommonSocketChatDefinitionsRequestMeta {
    int32_t PlayerId = 0;  // the own player id

    ZV_JSON_RECORD(CommonSocketChatDefinitionsRequestMeta,
        ZV_JSON_FIELD(PlayerId, "player_id"))
};

// Event "socket_chat_room_message", without acknowledgement.
struct SocketChatRoomMessageRequest {
    CommonSocketChatDefinitionsRequestMeta Meta;
    std::string RoomId;
    int32_t MessageType = 0;
    std::string Message;
    std::optional<std::vector<int32_t>> PlayerIds;  // the addressees; absent: every member in the room

    ZV_JSON_RECORD(SocketChatRoomMessageRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(RoomId, "room_id"),
        ZV_JSON_FIELD(MessageType, "message_type"),
        ZV_JSON_FIELD(Message, "message"),
        ZV_JSON_OPTIONAL(PlayerIds, "player_ids"))
};

struct CommonSocketChatDefinitionsResponseMeta {
    int32_t ResultCode = 0;  // 0: success

    ZV_JSON_RECORD(CommonSocketChatDefinitionsResponseMeta,
        ZV_JSON_FIELD(ResultCode, "result_code"))
};

// Event "on_chat_room_message".
struct SocketChatRoomMessageResponse {
    CommonSocketChatDefinitionsResponseMeta Meta;
    int32_t MessageType = 0;
    std::string Message;
    int32_t FromPlayerId = 0;

    ZV_JSON_RECORD(SocketChatRoomMessageResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(MessageType, "message_type"),
        ZV_JSON_FIELD(Message, "message"),
        ZV_JSON_FIELD(FromPlayerId, "from_player_id"))
};

}  // namespace Zorvane::JsonSchema
