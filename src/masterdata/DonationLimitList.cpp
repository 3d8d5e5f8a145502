#include "masterdata/DonationLimitList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"

namespace Modules::MasterDataDefs {

DonationLimitList DonationLimitList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

DonationLimitList DonationLimitList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::DonationLimitList>(bytes, BinFile);
    std::int64_t maxLeague = 0;
    Detail::ForEachRow(root, [&](const auto& row) { maxLeague = std::max<std::int64_t>(maxLeague, row.league()); });
    DonationLimitList list;
    list._listByLeague = IndexedRows<Zorvane::JsonSchema::DonationLimit>(maxLeague + 1);
    Detail::ForEachRow(root, [&](const auto& row) {
        auto record = Converter::ConvertToJsonObj(row);
        if (record.League < 0) {
            throw std::out_of_range(std::string(BinFile) + ": negative league " + std::to_string(record.League));
        }
        const auto league = record.League;
        list._listByLeague.Set(league, std::move(record));
    });
    return list;
}

const Zorvane::JsonSchema::DonationLimit* DonationLimitList::GetByLeague(std::int64_t league) const {
    return _listByLeague.Get(league);
}

}  // namespace Modules::MasterDataDefs
