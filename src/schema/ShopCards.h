#pragma once
// One card rarity of shop_cards.bin: copies the daily card shop sells and the gold price step.

#include <cstdint>

#include "schema/CardEnums.h"

namespace Zorvane::JsonSchema {

struct ShopCards {
    std::int32_t InitialGold = 0;
    std::int32_t Quantity = 0;
    JsonSchema::RarityId RarityId = JsonSchema::RarityId::Undefined;

    bool operator==(const ShopCards&) const = default;
};

}  // namespace Zorvane::JsonSchema
