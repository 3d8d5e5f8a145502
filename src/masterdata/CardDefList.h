#pragma once
// Every card row of cards.bin in file order, with a map by card id (a later row with the same id
// wins the map; both stay in List).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "schema/Card.h"

namespace Modules::MasterDataDefs {

class CardDefList {
public:
    static constexpr std::string_view BinFile = "cards.bin";
    static constexpr std::string_view Identifier = "Card";

    // Reads BinFile from dataFolder; fails as the loader does (I/O error, out_of_range).
    static CardDefList Load(const std::filesystem::path& dataFolder);
    static CardDefList FromBytes(std::span<const std::uint8_t> bytes);

    // The card with that id, or null.
    const Zorvane::JsonSchema::Card* GetCardByCardId(std::int32_t cardId) const;
    // First card in file order whose DevUnitName equals devName ignoring ASCII case; linear.
    const Zorvane::JsonSchema::Card* GetCardByDevNameSLOW(std::string_view devName) const;

    std::vector<Zorvane::JsonSchema::Card> List;

private:
    void SetupInternal();

    std::unordered_map<std::int32_t, std::size_t> _mapByCardId;
};

}  // namespace Modules::MasterDataDefs
