#pragma once
// The player ranks of player_ranks.bin indexed by rank: length highest rank + 1 (at least 1);
// ranks without a row are empty slots.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "masterdata/IndexedRows.h"
#include "schema/PlayerRankInfo.h"

namespace Modules::MasterDataDefs {

class PlayerRankInfoList {
public:
    static constexpr std::string_view BinFile = "player_ranks.bin";
    static constexpr std::string_view Identifier = "7stg";

    static PlayerRankInfoList Load(const std::filesystem::path& dataFolder);
    // A negative rank fails with std::out_of_range.
    static PlayerRankInfoList FromBytes(std::span<const std::uint8_t> bytes);

    // The row of that rank; null outside the array or for an empty slot.
    const Zorvane::JsonSchema::PlayerRankInfo* GetByRank(std::int64_t level) const;

    std::int64_t RankSlotCount() const { return _listByRank.Length(); }

private:
    IndexedRows<Zorvane::JsonSchema::PlayerRankInfo> _listByRank;
};

}  // namespace Modules::MasterDataDefs
