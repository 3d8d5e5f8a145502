#pragma once
// One special pack of shop_packs.bin. ResetDatetime and Worth are carried, read by no rule.

#include <cstdint>

#include "schema/MasterText.h"

namespace Zorvane::JsonSchema {

struct ShopPacks {
    MasterText AndroidItemCode = std::string();
    std::int32_t ChestId = 0;
    std::int32_t GemBonusCount = 0;
    std::int32_t GemCount = 0;
    std::int32_t GoldBonusCount = 0;
    MasterText IosItemCode = std::string();
    std::int32_t League = 0;
    std::int32_t Price = 0;
    MasterText ResetDatetime = std::string();
    std::int32_t Worth = 0;

    bool operator==(const ShopPacks&) const = default;
};

}  // namespace Zorvane::JsonSchema
