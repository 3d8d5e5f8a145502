#include "masterdata/CardDetailList.h"

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"
#include "masterdata/Loader.h"

namespace Modules::MasterDataDefs {

CardDetailList CardDetailList::Load(const std::filesystem::path& dataFolder) {
    return FromBytes(Loader::ReadFromBinaryFile(dataFolder, BinFile));
}

CardDetailList CardDetailList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::CardDetailList>(bytes, BinFile);
    CardDetailList list;
    list._mapByCardId.reserve(root.list() == nullptr ? 0 : root.list()->size());
    Detail::ForEachRow(root, [&](const auto& row) {
        auto record = Converter::ConvertToJsonObj(row);
        const auto id = record.CardId;
        list._mapByCardId.insert_or_assign(id, std::move(record));
    });
    return list;
}

const Zorvane::JsonSchema::CardDetail* CardDetailList::GetByCardId(std::int32_t cardId) const {
    const auto it = _mapByCardId.find(cardId);
    return it == _mapByCardId.end() ? nullptr : &it->second;
}

}  // namespace Modules::MasterDataDefs
