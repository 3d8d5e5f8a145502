#include "masterdata/CardDefList.h"

#include <algorithm>

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"
#include "masterdata/Loader.h"

namespace Modules::MasterDataDefs {

CardDefList CardDefList::Load(const std::filesystem::path& dataFolder) {
    return FromBytes(Loader::ReadFromBinaryFile(dataFolder, BinFile));
}

CardDefList CardDefList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::CardList>(bytes, BinFile);
    CardDefList list;
    const std::size_t count = root.list() == nullptr ? 0 : root.list()->size();
    list.List.reserve(count);
    list._mapByCardId.reserve(count);
    Detail::ForEachRow(root, [&](const auto& row) { list.List.push_back(Converter::ConvertToJsonObj(row)); });
    list.SetupInternal();
    return list;
}

void CardDefList::SetupInternal() {
    for (std::size_t i = 0; i < List.size(); ++i) {
        _mapByCardId.insert_or_assign(List[i].CardId, i);
    }
}

const Zorvane::JsonSchema::Card* CardDefList::GetCardByCardId(std::int32_t cardId) const {
    const auto it = _mapByCardId.find(cardId);
    return it == _mapByCardId.end() ? nullptr : &List[it->second];
}

const Zorvane::JsonSchema::Card* CardDefList::GetCardByDevNameSLOW(std::string_view devName) const {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto equalIgnoringCase = [&](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
    };
    for (const auto& card : List) {
        if (card.DevUnitName && equalIgnoringCase(*card.DevUnitName, devName)) {
            return &card;
        }
    }
    return nullptr;
}

}  // namespace Modules::MasterDataDefs
