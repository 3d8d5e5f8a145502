/*
 * Reads and edits act on one ordered map of integers and texts, while Save copies that whole map
 * into a second one, so edits made since the last Save stay out of the saved copy. Both setters
 * count a write, even when the value does not change, and Save counts a save; deleting counts as
 * neither.
 */
#include "platform/prefstore/MemoryPrefStore.h"

namespace Platform::PrefStore {

bool MemoryPrefStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

std::int32_t MemoryPrefStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    // Null when the key holds a text, so a wrong type yields the default and nothing is converted.
    const auto* value = std::get_if<std::int32_t>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

std::string MemoryPrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::string(defaultValue);
    const auto* value = std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

void MemoryPrefStore::SetInt(std::string_view key, std::int32_t value) {
    ++_writes;
    _values.insert_or_assign(std::string(key), value);
}

void MemoryPrefStore::SetString(std::string_view key, std::string_view value) {
    ++_writes;
    _values.insert_or_assign(std::string(key), std::string(value));
}

void MemoryPrefStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end()) _values.erase(it);
}

void MemoryPrefStore::Save() {
    ++_saves;
    _saved = _values;
}

}  // namespace Platform::PrefStore
