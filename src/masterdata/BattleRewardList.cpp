#include "masterdata/BattleRewardList.h"

#include "masterdata/FileFrame.h"
#include "masterdata/Loader.h"
#include "masterdata/RowsByKey.h"

namespace Modules::MasterDataDefs {

BattleRewardList BattleRewardList::Load(const std::filesystem::path& dataFolder) {
    return FromBytes(Loader::ReadFromBinaryFile(dataFolder, BinFile));
}

BattleRewardList BattleRewardList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::BattleRewardList>(bytes, BinFile);
    BattleRewardList list;
    list._listByLeague = Detail::RowsByKey<Zorvane::JsonSchema::BattleReward>(
        root, BinFile, "league", /*minLength=*/0, [](const auto& row) { return row.league(); });
    return list;
}

const Zorvane::JsonSchema::BattleReward* BattleRewardList::GetByLeague(std::int64_t league) const {
    return _listByLeague.Get(league);
}

}  // namespace Modules::MasterDataDefs
