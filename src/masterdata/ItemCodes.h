#pragma once
// Internal to the store-product lists: enters a row's two store codes into a code map.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "masterdata/TextKeyMap.h"
#include "schema/MasterText.h"

namespace Modules::MasterDataDefs::Detail {

// iOS first, then Android; a later equal code overwrites. A missing code cannot be a key: the
// load fails naming the file, the row and the field.
inline void AddItemCodes(TextKeyMap& map, const Zorvane::JsonSchema::MasterText& ios,
                         const Zorvane::JsonSchema::MasterText& android, std::size_t row, std::string_view fileName) {
    const auto add = [&](const Zorvane::JsonSchema::MasterText& code, const char* field) {
        if (!code) {
            throw std::invalid_argument(std::string(fileName) + ": row " + std::to_string(row) + " has no " + field);
        }
        map.insert_or_assign(*code, row);
    };
    add(ios, "ios_item_code");
    add(android, "android_item_code");
}

}  // namespace Modules::MasterDataDefs::Detail
