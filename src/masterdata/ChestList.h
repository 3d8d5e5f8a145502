#pragma once
// The chests of chests.bin by chest id (a later row wins) and by (league, chest type), where only
// rows whose acquisition class is not 7 count and the first such row of a key stays.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "schema/Chests.h"

namespace Modules::MasterDataDefs {

class ChestList {
public:
    static constexpr std::string_view BinFile = "chests.bin";
    static constexpr std::string_view Identifier = "r5Zn";
    // Chests of this acquisition class are never the chest of a league and kind.
    static constexpr std::int32_t UnindexedAcquisitionClass = 7;

    struct ChestIndex {
        std::int32_t League = 0;
        std::int32_t ChestType = 0;
        bool operator==(const ChestIndex&) const = default;
    };
    struct ChestIndexHash {
        std::size_t operator()(const ChestIndex& i) const noexcept {
            return std::hash<std::uint32_t>{}(static_cast<std::uint32_t>(i.ChestType) |
                                              (static_cast<std::uint32_t>(i.League) << 8));
        }
    };

    static ChestList Load(const std::filesystem::path& dataFolder);
    static ChestList FromBytes(std::span<const std::uint8_t> bytes);

    // The chest with that id, or null.
    const Zorvane::JsonSchema::Chests* GetByChestId(std::int32_t chestId) const;
    // The chest of that league and kind, or null.
    const Zorvane::JsonSchema::Chests* GetLeagueByChestType(std::int32_t league, std::int32_t chestType) const;

private:
    std::vector<Zorvane::JsonSchema::Chests> _rows;  // file order; the maps index into it
    std::unordered_map<std::int32_t, std::size_t> _mapByChestId;
    std::unordered_map<ChestIndex, std::size_t, ChestIndexHash> _mapByChestIndex;
};

}  // namespace Modules::MasterDataDefs
