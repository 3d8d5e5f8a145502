/*
 * Loads the pack table in two passes: the first converts the rows and finds the highest league,
 * the second fills the code map and the league array. Both indexes hold positions in List, which
 * the getters turn into row addresses.
 */
#include "masterdata/ShopPacksList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"
#include "masterdata/ItemCodes.h"

namespace Modules::MasterDataDefs {

ShopPacksList ShopPacksList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

ShopPacksList ShopPacksList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::ShopPacksList>(bytes, BinFile);
    ShopPacksList list;
    const std::size_t count = root.list() == nullptr ? 0 : root.list()->size();
    list.List.reserve(count);
    list._mapByItemCode.reserve(count);
    // Starting at 0 keeps the array length at 1 or more, even for an empty table.
    std::int64_t maxLeague = 0;
    Detail::ForEachRow(root, [&](const auto& row) {
        list.List.push_back(Converter::ConvertToJsonObj(row));
        maxLeague = std::max<std::int64_t>(maxLeague, list.List.back().League);
    });
    // Sized only now because the length needs every row: leagues 0, 3 and 5 give six slots, with
    // 1, 2 and 4 empty.
    list._listByLeague = IndexedRows<std::size_t>(maxLeague + 1);
    for (std::size_t i = 0; i < list.List.size(); ++i) {
        const auto& row = list.List[i];
        Detail::AddItemCodes(list._mapByItemCode, row.IosItemCode, row.AndroidItemCode, i, BinFile);
        // Tested before Set uses the league as a slot; the throw discards the whole half-built
        // list.
        if (row.League < 0) {
            throw std::out_of_range(std::string(BinFile) + ": negative league " + std::to_string(row.League));
        }
        list._listByLeague.Set(row.League, i);
    }
    return list;
}

const Zorvane::JsonSchema::ShopPacks* ShopPacksList::GetByLeague(std::int64_t league) const {
    const auto* index = _listByLeague.Get(league);
    return index == nullptr ? nullptr : &List[*index];
}

const Zorvane::JsonSchema::ShopPacks* ShopPacksList::GetByItemCode(std::string_view itemCode) const {
    const auto it = _mapByItemCode.find(itemCode);
    return it == _mapByItemCode.end() ? nullptr : &List[it->second];
}

}  // namespace Modules::MasterDataDefs
