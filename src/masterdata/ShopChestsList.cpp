/*
 * Groups the chest shop rows by league and stores each group in the slot of its league number, so
 * one lookup yields all chests of a league. Rows are gathered in a map first, because the slot
 * count is known only after the last row.
 */
#include "masterdata/ShopChestsList.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"

namespace Modules::MasterDataDefs {

ShopChestsList ShopChestsList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

ShopChestsList ShopChestsList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::ShopChestsList>(bytes, BinFile);
    std::int64_t maxLeague = 0;
    std::map<std::int32_t, std::vector<Zorvane::JsonSchema::ShopChests>> groups;
    Detail::ForEachRow(root, [&](const auto& row) {
        auto record = Converter::ConvertToJsonObj(row);
        // Checked before the row is grouped, so every key in the map is a valid slot number.
        if (record.League < 0) {
            throw std::out_of_range(std::string(BinFile) + ": negative league " + std::to_string(record.League));
        }
        maxLeague = std::max<std::int64_t>(maxLeague, record.League);
        // Appending keeps the rows of one league in file order.
        groups[record.League].push_back(std::move(record));
    });
    ShopChestsList list;
    // Rows of leagues 1, 1 and 3 give length 4: slot 1 holds two rows, slot 3 one, and slots 0 and
    // 2 are never set.
    list._listByLeague = IndexedRows<std::vector<Zorvane::JsonSchema::ShopChests>>(maxLeague + 1);
    for (auto& [league, rows] : groups) {
        list._listByLeague.Set(league, std::move(rows));
    }
    return list;
}

const std::vector<Zorvane::JsonSchema::ShopChests>* ShopChestsList::GetByLeague(std::int64_t league) const {
    return _listByLeague.Get(league);
}

}  // namespace Modules::MasterDataDefs
