#pragma once
// The card shop's rows of shop_cards.bin indexed by rarity (length highest rarity + 1, at least 1).

#include <cstdint>
#include <span>
#include <string_view>

#include "masterdata/IndexedRows.h"
#include "masterdata/Loader.h"
#include "schema/ShopCards.h"

namespace Modules::MasterDataDefs {

class CardDefList;

class ShopCardsList {
public:
    static constexpr std::string_view BinFile = "shop_cards.bin";
    static constexpr std::string_view Identifier = "7dLf";

    static ShopCardsList Load(const Loader::FileSource& files);
    // A negative rarity fails with std::out_of_range.
    static ShopCardsList FromBytes(std::span<const std::uint8_t> bytes);

    // The row of that rarity; null outside the array or for an empty slot.
    const Zorvane::JsonSchema::ShopCards* GetByRarityId(std::int64_t rarityId) const;
    // The row of the card's rarity, the card looked up in cards (the current holder's card list);
    // null for a card that list does not know, or a rarity without a row.
    const Zorvane::JsonSchema::ShopCards* GetByCardId(std::int32_t cardId, const CardDefList& cards) const;

    // Copies of a card still for sale today when boughtCount copies were bought: the row's
    // Quantity minus boughtCount, negative when more were bought than the quantity; 0 without a
    // row or for a negative count.
    static std::int64_t RemainingCapacity(const Zorvane::JsonSchema::ShopCards* row, std::int32_t boughtCount);

    std::int64_t RaritySlotCount() const { return _listByRarityId.Length(); }

private:
    IndexedRows<Zorvane::JsonSchema::ShopCards> _listByRarityId;
};

}  // namespace Modules::MasterDataDefs
