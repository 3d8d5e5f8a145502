/*
 * Loads the dialogs in two passes: the first converts the rows into List, the second maps each key
 * to its row's position. Lookups go from key to position to a pointer into List, so List must not
 * be reordered or shrunk after loading.
 */
#include "masterdata/DialogList.h"

#include <stdexcept>
#include <string>

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"

namespace Modules::MasterDataDefs {

DialogList DialogList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

DialogList DialogList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::DialogList>(bytes, BinFile);
    DialogList list;
    const std::size_t count = root.list() == nullptr ? 0 : root.list()->size();
    list.List.reserve(count);
    list._mapByKey.reserve(count);
    Detail::ForEachRow(root, [&](const auto& row) { list.List.push_back(Converter::ConvertToJsonObj(row)); });
    // Positions are stored rather than pointers, so they stay right when the list object is copied
    // or moved. If rows 0 and 3 share a key, the map ends up with 3, while both remain in List.
    for (std::size_t i = 0; i < list.List.size(); ++i) {
        const auto& key = list.List[i].Key;
        if (!key) {
            throw std::invalid_argument(std::string(BinFile) + ": row " + std::to_string(i) + " has no key");
        }
        list._mapByKey.insert_or_assign(*key, i);
    }
    return list;
}

const Zorvane::JsonSchema::Dialog* DialogList::GetByName(std::string_view name, bool /*suppressMissingError*/) const {
    const auto it = _mapByKey.find(name);
    return it == _mapByKey.end() ? nullptr : &List[it->second];
}

}  // namespace Modules::MasterDataDefs
