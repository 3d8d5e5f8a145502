/*
 * Turns the binary gem table into rows plus two lookup maps. Both maps store positions in List, so
 * a getter finds the index first and then hands out an address inside List. List is public, so
 * reordering or removing rows after loading would make the maps point at the wrong entries.
 */
#include "masterdata/ShopGemsList.h"

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"
#include "masterdata/ItemCodes.h"

namespace Modules::MasterDataDefs {

ShopGemsList ShopGemsList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

ShopGemsList ShopGemsList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::ShopGemsList>(bytes, BinFile);
    ShopGemsList list;
    // An absent row vector counts as zero rows and gives an empty list.
    const std::size_t count = root.list() == nullptr ? 0 : root.list()->size();
    list.List.reserve(count);
    list._mapByGemCount.reserve(count);
    list._mapByItemCode.reserve(count);
    Detail::ForEachRow(root, [&](const auto& row) { list.List.push_back(Converter::ConvertToJsonObj(row)); });
    for (std::size_t i = 0; i < list.List.size(); ++i) {
        const auto& row = list.List[i];
        // A repeated gem count keeps both rows in List, but only the later one can be found by
        // count.
        list._mapByGemCount.insert_or_assign(row.GemCount, i);
        Detail::AddItemCodes(list._mapByItemCode, row.IosItemCode, row.AndroidItemCode, i, BinFile);
    }
    return list;
}

const Zorvane::JsonSchema::ShopGems* ShopGemsList::GetByGemCount(std::int32_t gemCount) const {
    const auto it = _mapByGemCount.find(gemCount);
    return it == _mapByGemCount.end() ? nullptr : &List[it->second];
}

const Zorvane::JsonSchema::ShopGems* ShopGemsList::GetByItemCode(std::string_view itemCode) const {
    const auto it = _mapByItemCode.find(itemCode);
    return it == _mapByItemCode.end() ? nullptr : &List[it->second];
}

}  // namespace Modules::MasterDataDefs
