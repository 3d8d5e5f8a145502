#include "masterdata/ChestList.h"

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"
#include "masterdata/Loader.h"

namespace Modules::MasterDataDefs {

ChestList ChestList::Load(const std::filesystem::path& dataFolder) {
    return FromBytes(Loader::ReadFromBinaryFile(dataFolder, BinFile));
}

ChestList ChestList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::ChestsList>(bytes, BinFile);
    ChestList list;
    const std::size_t count = root.list() == nullptr ? 0 : root.list()->size();
    list._rows.reserve(count);
    list._mapByChestId.reserve(count);
    list._mapByChestIndex.reserve(count);
    Detail::ForEachRow(root, [&](const auto& row) {
        const std::size_t i = list._rows.size();
        const auto& chest = list._rows.emplace_back(Converter::ConvertToJsonObj(row));
        if (chest.AcquisitionClass != UnindexedAcquisitionClass) {
            list._mapByChestIndex.try_emplace(ChestIndex{chest.League, chest.ChestType}, i);
        }
        list._mapByChestId.insert_or_assign(chest.ChestId, i);
    });
    return list;
}

const Zorvane::JsonSchema::Chests* ChestList::GetByChestId(std::int32_t chestId) const {
    const auto it = _mapByChestId.find(chestId);
    return it == _mapByChestId.end() ? nullptr : &_rows[it->second];
}

const Zorvane::JsonSchema::Chests* ChestList::GetLeagueByChestType(std::int32_t league, std::int32_t chestType) const {
    const auto it = _mapByChestIndex.find(ChestIndex{league, chestType});
    return it == _mapByChestIndex.end() ? nullptr : &_rows[it->second];
}

}  // namespace Modules::MasterDataDefs
