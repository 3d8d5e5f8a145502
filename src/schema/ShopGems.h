#pragma once
// One gem product of shop_gems.bin with its two store product codes.

#include <cstdint>

#include "schema/MasterText.h"

namespace Zorvane::JsonSchema {

struct ShopGems {
    MasterText AndroidItemCode = std::string();
    std::int32_t GemBonusCount = 0;
    std::int32_t GemCount = 0;
    MasterText IosItemCode = std::string();
    std::int32_t Price = 0;

    bool operator==(const ShopGems&) const = default;
};

}  // namespace Zorvane::JsonSchema
