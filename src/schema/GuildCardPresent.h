#pragma once
// A card donation to a guild member's request; donations to one timeline item merge in the queue.
#include <cstdint>
#include <optional>

#include "json/JsonMapper.h"
#include "schema/Player.h"
#include "schema/PlayerCard.h"
#include "schema/WebApiEnvelope.h"

namespace Zorvane::JsonSchema {

struct GuildCardPresentRequest {
    RequestMeta Meta;
    int32_t ChatItemId = 0;
    int32_t Count = 0;

    ZV_JSON_RECORD(GuildCardPresentRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(ChatItemId, "chat_item_id"),
        ZV_JSON_FIELD(Count, "count"))
};

struct GuildCardPresentResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    JsonSchema::Player Player;
    JsonSchema::PlayerCard PlayerCard;

    ZV_JSON_RECORD(GuildCardPresentResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Player, "player"),
        ZV_JSON_FIELD(PlayerCard, "player_card"))
};

}  // namespace Zorvane::JsonSchema
