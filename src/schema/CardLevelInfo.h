#pragma once
// Card levels: the row common to every rarity (card_level.bin) and the row of one rarity
// (card_level_rarity.bin). Magnifications are raw fixed-point factors (4096 = 1.0).

#include <cstdint>

#include "schema/CardEnums.h"

namespace Zorvane::JsonSchema {

struct CardLevelCommonInfo {
    std::int32_t CardLevel = 1;
    std::int32_t CardQuantity = 0;
    std::int32_t DamageMagnification = 0;
    std::int32_t HitPointMagnification = 0;

    bool operator==(const CardLevelCommonInfo&) const = default;
};

struct CardLevelRarityInfo {
    std::int32_t CardLevel = 1;
    std::int32_t Experience = 0;
    std::int32_t GoldQuantity = 0;
    JsonSchema::RarityId RarityId = JsonSchema::RarityId::Undefined;

    bool operator==(const CardLevelRarityInfo&) const = default;
};

}  // namespace Zorvane::JsonSchema
