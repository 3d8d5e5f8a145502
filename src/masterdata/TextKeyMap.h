#pragma once
// Internal to the master-data lists: a map from a text key to a row index that looks up by
// string_view without building a string.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Modules::MasterDataDefs::Detail {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using TextKeyMap = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;

}  // namespace Modules::MasterDataDefs::Detail
