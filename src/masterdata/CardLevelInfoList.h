#pragma once
// What a card needs and gains per level: the level rows common to every rarity (card_level.bin)
// by level, and the rows per rarity (card_level_rarity.bin) in a grid [rarity, level], each cell
// joined with the common row of its level. The level dimension is the highest level of either
// file + 2 (the last slot always empty), the rarity dimension the highest rarity + 1.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "masterdata/IndexedRows.h"
#include "schema/CardLevelInfo.h"

namespace Modules::MasterDataDefs {

class CardLevelInfoList {
public:
    static constexpr std::string_view BinFileCommon = "card_level.bin";
    static constexpr std::string_view BinFileRarity = "card_level_rarity.bin";
    static constexpr std::string_view IdentifierCommon = "flMl";
    static constexpr std::string_view IdentifierRarity = "LnS4";

    struct CardLevelInfo {
        Zorvane::JsonSchema::CardLevelRarityInfo Rarity;
        // The common row of the same level; empty when card_level.bin has none.
        std::optional<Zorvane::JsonSchema::CardLevelCommonInfo> Common;
    };

    // Reads both files before checking either identifier (common first).
    static CardLevelInfoList Load(const std::filesystem::path& dataFolder);
    // A negative level or rarity in a row fails with std::out_of_range.
    static CardLevelInfoList FromBytes(std::span<const std::uint8_t> common, std::span<const std::uint8_t> rarity);

    // The common row of that level, or null outside the array or for a level without a row.
    const Zorvane::JsonSchema::CardLevelCommonInfo* Get(std::int64_t level) const;
    // The cell [rarity, level] (level first in the arguments), or null outside the grid or empty.
    const CardLevelInfo* Get(std::int64_t level, std::int64_t rarity) const;

    std::int64_t LevelSlotCount() const { return _listByLevel.Length(); }
    std::int64_t RaritySlotCount() const { return _rarityCount; }

private:
    IndexedRows<Zorvane::JsonSchema::CardLevelCommonInfo> _listByLevel;
    // Keyed rarity x level-slot-count + level.
    IndexedRows<CardLevelInfo> _listByRarityLevel;
    std::int64_t _rarityCount = 0;
};

}  // namespace Modules::MasterDataDefs
