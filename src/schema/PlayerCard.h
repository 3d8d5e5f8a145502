#pragma once
// One owned card.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct PlayerCard {
    int32_t Id = 0;       // the card's id on the server
    int32_t CardId = -1;
    int32_t Level = 0;
    int32_t Count = 0;    // copies held; a level-up consumes copies

    ZV_JSON_RECORD(PlayerCard,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(Level, "level"),
        ZV_JSON_FIELD(Count, "count"))
};

}  // namespace Zorvane::JsonSchema
