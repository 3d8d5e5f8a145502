#pragma once
// One pack offer of the player.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct CommonPlayerPackShopsDefinitionsPlayerPackShop {
    int32_t PlayerId = 0;
    std::string PublishDate;  // local date and time at which the offer starts
    int32_t League = 0;
    bool IsPurchased = false;

    ZV_JSON_RECORD(CommonPlayerPackShopsDefinitionsPlayerPackShop,
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(PublishDate, "publish_date"),
        ZV_JSON_FIELD(League, "league"),
        ZV_JSON_FIELD(IsPurchased, "is_purchased"))
};

}  // namespace Zorvane::JsonSchema
