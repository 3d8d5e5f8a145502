/*
 * Reads the gold table into List, then indexes it by gold count with row positions, so a lookup is
 * a hash search followed by a vector access.
 */
#include "masterdata/ShopGoldsList.h"

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"

namespace Modules::MasterDataDefs {

ShopGoldsList ShopGoldsList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

ShopGoldsList ShopGoldsList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::ShopGoldsList>(bytes, BinFile);
    ShopGoldsList list;
    const std::size_t count = root.list() == nullptr ? 0 : root.list()->size();
    list.List.reserve(count);
    list._mapByGoldCount.reserve(count);
    Detail::ForEachRow(root, [&](const auto& row) { list.List.push_back(Converter::ConvertToJsonObj(row)); });
    for (std::size_t i = 0; i < list.List.size(); ++i) {
        // Rows with counts 100, 500, 100 leave the map as 100 to 2 and 500 to 1; row 0 stays in
        // List but can no longer be found by count.
        list._mapByGoldCount.insert_or_assign(list.List[i].GoldCount, i);
    }
    return list;
}

const Zorvane::JsonSchema::ShopGolds* ShopGoldsList::GetByGoldCount(std::int32_t goldCount) const {
    const auto it = _mapByGoldCount.find(goldCount);
    return it == _mapByGoldCount.end() ? nullptr : &List[it->second];
}

}  // namespace Modules::MasterDataDefs
