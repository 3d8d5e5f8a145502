#pragma once
// The gold offers of shop_golds.bin in file order, with a map by gold count (a later row wins).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "masterdata/Loader.h"
#include "schema/ShopGolds.h"

namespace Modules::MasterDataDefs {

class ShopGoldsList {
public:
    static constexpr std::string_view BinFile = "shop_golds.bin";
    static constexpr std::string_view Identifier = "wjAw";

    static ShopGoldsList Load(const Loader::FileSource& files);
    static ShopGoldsList FromBytes(std::span<const std::uint8_t> bytes);

    // The offer of that gold count, or null.
    const Zorvane::JsonSchema::ShopGolds* GetByGoldCount(std::int32_t goldCount) const;

    std::vector<Zorvane::JsonSchema::ShopGolds> List;

private:
    std::unordered_map<std::int32_t, std::size_t> _mapByGoldCount;
};

}  // namespace Modules::MasterDataDefs
