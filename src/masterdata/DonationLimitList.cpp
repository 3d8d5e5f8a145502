/*
 * Builds the league-indexed donation limits from a checked and verified file, then answers lookups
 * from that index alone.
 */
#include "masterdata/DonationLimitList.h"

#include "masterdata/FileFrame.h"
#include "masterdata/RowsByKey.h"

namespace Modules::MasterDataDefs {

DonationLimitList DonationLimitList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

DonationLimitList DonationLimitList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::DonationLimitList>(bytes, BinFile);
    DonationLimitList list;
    // The lambda supplies the slot number of each row. With 3 as the highest league the array has
    // 4 slots; minLength 1 keeps slot 0 in range even for a file without rows, where looking it up
    // gives null.
    list._listByLeague = Detail::RowsByKey<Zorvane::JsonSchema::DonationLimit>(
        root, BinFile, "league", /*minLength=*/1, [](const auto& row) { return row.league(); });
    return list;
}

const Zorvane::JsonSchema::DonationLimit* DonationLimitList::GetByLeague(std::int64_t league) const {
    return _listByLeague.Get(league);
}

}  // namespace Modules::MasterDataDefs
