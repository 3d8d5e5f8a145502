#pragma once
// One card on offer in the daily card shop.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct CardShop {
    int32_t CardId = 0;
    std::string PublishDate;  // local day "yyyy-MM-dd"; empty for an offer without a day
    int32_t Count = 0;        // copies already bought that day

    ZV_JSON_RECORD(CardShop,
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(PublishDate, "publish_date"),
        ZV_JSON_FIELD(Count, "count"))
};

}  // namespace Zorvane::JsonSchema
