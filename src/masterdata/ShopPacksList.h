#pragma once
// The special packs of shop_packs.bin in file order, by store item code (both codes of every row,
// iOS before Android, a later equal code taking over) and by league (one pack per league, the
// later row winning; length highest league + 1, at least 1). A row without one of its codes fails
// the load; an empty code is an ordinary key.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "masterdata/IndexedRows.h"
#include "masterdata/Loader.h"
#include "masterdata/TextKeyMap.h"
#include "schema/ShopPacks.h"

namespace Modules::MasterDataDefs {

class ShopPacksList {
public:
    static constexpr std::string_view BinFile = "shop_packs.bin";
    static constexpr std::string_view Identifier = "DSC9";

    static ShopPacksList Load(const Loader::FileSource& files);
    // A row without an iOS or Android code fails with std::invalid_argument, a negative league with
    // std::out_of_range.
    static ShopPacksList FromBytes(std::span<const std::uint8_t> bytes);

    // The league's pack; null outside the array or for an empty slot.
    const Zorvane::JsonSchema::ShopPacks* GetByLeague(std::int64_t league) const;
    // The pack whose iOS or Android code equals itemCode (case-sensitive), or null.
    const Zorvane::JsonSchema::ShopPacks* GetByItemCode(std::string_view itemCode) const;

    std::vector<Zorvane::JsonSchema::ShopPacks> List;

private:
    Detail::TextKeyMap _mapByItemCode;
    IndexedRows<std::size_t> _listByLeague;  // index into List
};

}  // namespace Modules::MasterDataDefs
