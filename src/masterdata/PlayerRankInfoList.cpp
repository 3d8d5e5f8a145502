/*
 * Checks and verifies the player rank buffer, then leaves sizing and filling of the rank-indexed
 * slots to RowsByKey, so a lookup is a plain index access.
 */
#include "masterdata/PlayerRankInfoList.h"

#include "masterdata/FileFrame.h"
#include "masterdata/Loader.h"
#include "masterdata/RowsByKey.h"

namespace Modules::MasterDataDefs {

PlayerRankInfoList PlayerRankInfoList::Load(const std::filesystem::path& dataFolder) {
    return FromBytes(Loader::ReadFromBinaryFile(dataFolder, BinFile));
}

PlayerRankInfoList PlayerRankInfoList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::PlayerRankInfoList>(bytes, BinFile);
    PlayerRankInfoList list;
    // Ranks 1, 2 and 5 give length 6 with slots 0, 3 and 4 empty; a file without rows still gives
    // the one slot of minLength.
    list._listByRank = Detail::RowsByKey<Zorvane::JsonSchema::PlayerRankInfo>(
        root, BinFile, "player rank", /*minLength=*/1, [](const auto& row) { return row.player_rank(); });
    return list;
}

const Zorvane::JsonSchema::PlayerRankInfo* PlayerRankInfoList::GetByRank(std::int64_t level) const {
    return _listByRank.Get(level);
}

}  // namespace Modules::MasterDataDefs
