#pragma once
// The chests on sale of shop_chests.bin grouped by league (length highest league + 1, at least 1):
// each league's rows in file order, no group for a league without rows.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "masterdata/IndexedRows.h"
#include "masterdata/Loader.h"
#include "schema/ShopChests.h"

namespace Modules::MasterDataDefs {

class ShopChestsList {
public:
    static constexpr std::string_view BinFile = "shop_chests.bin";
    static constexpr std::string_view Identifier = "WEBW";

    static ShopChestsList Load(const Loader::FileSource& files);
    // A negative league fails with std::out_of_range.
    static ShopChestsList FromBytes(std::span<const std::uint8_t> bytes);

    // The league's chests in file order; null outside the array or for a league without rows.
    const std::vector<Zorvane::JsonSchema::ShopChests>* GetByLeague(std::int64_t league) const;

    std::int64_t LeagueSlotCount() const { return _listByLeague.Length(); }

private:
    IndexedRows<std::vector<Zorvane::JsonSchema::ShopChests>> _listByLeague;
};

}  // namespace Modules::MasterDataDefs
