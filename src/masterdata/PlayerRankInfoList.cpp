#include "masterdata/PlayerRankInfoList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"
#include "masterdata/Loader.h"

namespace Modules::MasterDataDefs {

PlayerRankInfoList PlayerRankInfoList::Load(const std::filesystem::path& dataFolder) {
    return FromBytes(Loader::ReadFromBinaryFile(dataFolder, BinFile));
}

PlayerRankInfoList PlayerRankInfoList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::PlayerRankInfoList>(bytes, BinFile);
    std::int64_t maxRank = 0;
    Detail::ForEachRow(root, [&](const auto& row) { maxRank = std::max<std::int64_t>(maxRank, row.player_rank()); });
    PlayerRankInfoList list;
    list._listByRank = IndexedRows<Zorvane::JsonSchema::PlayerRankInfo>(maxRank + 1);
    Detail::ForEachRow(root, [&](const auto& row) {
        auto record = Converter::ConvertToJsonObj(row);
        if (record.PlayerRank < 0) {
            throw std::out_of_range(std::string(BinFile) + ": negative player rank " + std::to_string(record.PlayerRank));
        }
        const auto rank = record.PlayerRank;
        list._listByRank.Set(rank, std::move(record));
    });
    return list;
}

const Zorvane::JsonSchema::PlayerRankInfo* PlayerRankInfoList::GetByRank(std::int64_t level) const {
    return _listByRank.Get(level);
}

}  // namespace Modules::MasterDataDefs
