#pragma once
// One chest on sale in a league's shop (shop_chests.bin).

#include <cstdint>

namespace Zorvane::JsonSchema {

struct ShopChests {
    std::int32_t ChestId = 0;
    std::int32_t GemPrice = 0;
    std::int32_t League = 0;

    bool operator==(const ShopChests&) const = default;
};

}  // namespace Zorvane::JsonSchema
