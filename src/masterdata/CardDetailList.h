#pragma once
// The card detail rows of card_detail.bin by card id (a later row with the same id wins).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <unordered_map>

#include "schema/CardDetail.h"

namespace Modules::MasterDataDefs {

class CardDetailList {
public:
    static constexpr std::string_view BinFile = "card_detail.bin";
    static constexpr std::string_view Identifier = "oiR4";

    static CardDetailList Load(const std::filesystem::path& dataFolder);
    static CardDetailList FromBytes(std::span<const std::uint8_t> bytes);

    // The detail row of that card, or null.
    const Zorvane::JsonSchema::CardDetail* GetByCardId(std::int32_t cardId) const;

private:
    std::unordered_map<std::int32_t, Zorvane::JsonSchema::CardDetail> _mapByCardId;
};

}  // namespace Modules::MasterDataDefs
