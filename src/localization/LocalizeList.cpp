/*
 * Builds a map from key to text for a single language; the other language's texts are not kept, so
 * a switch needs a new list.
 */
#include "localization/LocalizeList.h"

namespace Modules::MasterDataDefs {

LocalizeList::LocalizeList(std::span<const LocalizeRow> rows, std::string_view locale) {
    const bool japanese = locale == JapaneseLocale;
    _Dict.reserve(rows.size());
    for (const LocalizeRow& row : rows) {
        if (!row.Key) {
            continue;
        }
        // try_emplace keeps the first row of a key.
        _Dict.try_emplace(*row.Key, japanese ? row.Ja : row.En);
    }
}

// The pointer refers into the map, so it must not outlive the list.
const std::optional<std::string>* LocalizeList::Find(std::string_view key) const {
    const auto it = _Dict.find(key);
    return it == _Dict.end() ? nullptr : &it->second;
}

const std::optional<std::string>& LocalizeList::GetString(std::string_view key) const {
    if (const auto* text = Find(key)) {
        return *text;
    }
    throw TextKeyNotFoundError();
}

}  // namespace Modules::MasterDataDefs
