#pragma once
// One gold offer of shop_golds.bin, bought with gems.

#include <cstdint>

namespace Zorvane::JsonSchema {

struct ShopGolds {
    std::int32_t GemPrice = 0;
    std::int32_t GoldBonusCount = 0;
    std::int32_t GoldCount = 0;

    bool operator==(const ShopGolds&) const = default;
};

}  // namespace Zorvane::JsonSchema
