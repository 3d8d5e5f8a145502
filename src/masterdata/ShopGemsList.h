#pragma once
// The gem products of shop_gems.bin in file order, by gem count and by store item code. Both codes
// of every row enter the code map, iOS before Android, a later equal code taking over; codes are
// compared exactly (case-sensitive). A row without one of its codes cannot be keyed and fails the
// load; an empty code is an ordinary key.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "masterdata/Loader.h"
#include "masterdata/TextKeyMap.h"
#include "schema/ShopGems.h"

namespace Modules::MasterDataDefs {

class ShopGemsList {
public:
    static constexpr std::string_view BinFile = "shop_gems.bin";
    static constexpr std::string_view Identifier = "ZE87";

    static ShopGemsList Load(const Loader::FileSource& files);
    // A row without an iOS or Android code fails with std::invalid_argument.
    static ShopGemsList FromBytes(std::span<const std::uint8_t> bytes);

    // The product of that gem count, or null.
    const Zorvane::JsonSchema::ShopGems* GetByGemCount(std::int32_t gemCount) const;
    // The product whose iOS or Android code equals itemCode, or null.
    const Zorvane::JsonSchema::ShopGems* GetByItemCode(std::string_view itemCode) const;

    std::vector<Zorvane::JsonSchema::ShopGems> List;

private:
    std::unordered_map<std::int32_t, std::size_t> _mapByGemCount;
    Detail::TextKeyMap _mapByItemCode;
};

}  // namespace Modules::MasterDataDefs
