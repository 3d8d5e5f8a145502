#pragma once
// One limited-time card offer of the player, with its prices and whether it was bought.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct CommonPlayerSpecialCardShopsDefinitionsPlayerSpecialCardShop {
    int32_t ShopSpecialCardId = 0;
    int32_t CardId = -1;
    int32_t CardCount = 0;
    std::optional<int32_t> GemPrice;
    std::optional<int32_t> GoldPrice;
    std::string StartDatetime;  // UTC
    std::string EndDatetime;    // UTC
    int32_t IsPurchased = 0;    // greater than 0 once bought

    ZV_JSON_RECORD(CommonPlayerSpecialCardShopsDefinitionsPlayerSpecialCardShop,
        ZV_JSON_FIELD(ShopSpecialCardId, "shop_special_card_id"),
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(CardCount, "card_count"),
        ZV_JSON_FIELD(GemPrice, "gem_price"),
        ZV_JSON_FIELD(GoldPrice, "gold_price"),
        ZV_JSON_FIELD(StartDatetime, "start_datetime"),
        ZV_JSON_FIELD(EndDatetime, "end_datetime"),
        ZV_JSON_FIELD(IsPurchased, "is_purchased"))
};

}  // namespace Zorvane::JsonSchema
