#pragma once
// The in-memory content shared by the store implementations: an ordered map, so a saved file is the
// same bytes for the same content.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Platform::PrefStore {

using PrefValue = std::variant<std::int32_t, std::string>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

}  // namespace Platform::PrefStore
