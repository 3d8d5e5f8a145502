/*
 * Places each card shop row in the slot of its rarity, and finds a card's row by way of the card's
 * own rarity. Loading goes over the rows twice, since the slot array needs its length before it
 * can be filled.
 */
#include "masterdata/ShopCardsList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "masterdata/CardDefList.h"
#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"

namespace Modules::MasterDataDefs {

ShopCardsList ShopCardsList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

ShopCardsList ShopCardsList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::ShopCardsList>(bytes, BinFile);
    // Starting at 0 keeps the length at 1 or more. Rarities 1 and 4 give length 5, with slots 0, 2
    // and 3 empty.
    std::int64_t maxRarity = 0;
    Detail::ForEachRow(root, [&](const auto& row) {
        maxRarity = std::max<std::int64_t>(maxRarity, static_cast<std::int32_t>(row.rarity_id()));
    });
    ShopCardsList list;
    list._listByRarityId = IndexedRows<Zorvane::JsonSchema::ShopCards>(maxRarity + 1);
    Detail::ForEachRow(root, [&](const auto& row) {
        auto record = Converter::ConvertToJsonObj(row);
        const std::int64_t rarity = static_cast<std::int32_t>(record.RarityId);
        // A negative rarity does not raise the maximum above, so it is caught here, before it is
        // used as a slot.
        if (rarity < 0) {
            throw std::out_of_range(std::string(BinFile) + ": negative rarity " + std::to_string(rarity));
        }
        list._listByRarityId.Set(rarity, std::move(record));
    });
    return list;
}

const Zorvane::JsonSchema::ShopCards* ShopCardsList::GetByRarityId(std::int64_t rarityId) const {
    return _listByRarityId.Get(rarityId);
}

const Zorvane::JsonSchema::ShopCards* ShopCardsList::GetByCardId(std::int32_t cardId, const CardDefList& cards) const {
    const auto* card = cards.GetCardByCardId(cardId);
    // The card list serves only to find the rarity; the returned row belongs to this list.
    return card == nullptr ? nullptr : GetByRarityId(static_cast<std::int32_t>(card->RarityId));
}

std::int64_t ShopCardsList::RemainingCapacity(const Zorvane::JsonSchema::ShopCards* row, std::int32_t boughtCount) {
    if (row == nullptr || boughtCount < 0) {
        return 0;
    }
    // Widened before subtracting so the difference cannot overflow 32 bits. A quantity of 10 with
    // 12 bought gives -2, so callers must expect values below zero.
    return std::int64_t{row->Quantity} - boughtCount;
}

}  // namespace Modules::MasterDataDefs
