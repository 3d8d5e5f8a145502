/*
 * Supplies the parts of the mapper that need no template: a hash table from JSON key to field
 * index, and the functions that word and throw its errors. The reading templates build one
 * FieldLookup per record type, on first use, and ask it about each property name they meet. A
 * result of -1 makes them skip the value.
 */
#include "json/JsonMapper.h"

namespace Zorvane::Json::detail {

namespace {

uint64_t Hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string TokenTypeName(JsonToken t) {
    switch (t) {
        case JsonToken::Int: return "Int32";
        case JsonToken::Long: return "Int64";
        case JsonToken::ULong: return "UInt64";
        case JsonToken::Double: return "Double";
        case JsonToken::String: return "String";
        case JsonToken::Boolean: return "Boolean";
        default: return "Object";
    }
}

}  // namespace

// The size stays a power of two so that _mask can replace a modulo: 3 fields need 12 slots and get
// 16, for at most 6 entries. Slots hold views, so the text of names and keys must outlive the
// table.
FieldLookup::FieldLookup(const std::string_view* names, const std::string_view* keys, size_t count) {
    size_t size = 4;
    while (size < count * 4) size *= 2;  // at most half full even with every name and key distinct
    _slots.resize(size);
    _mask = size - 1;
    auto insert = [this](std::string_view key, int index) {
        for (size_t i = Hash(key) & _mask;; i = (i + 1) & _mask) {
            Slot& slot = _slots[i];
            if (slot.Index < 0) {
                slot.Key = key;
                slot.Index = index;
                return;
            }
            if (slot.Key == key) return;  // an earlier entry of the same key wins
        }
    };
    // Names go in before keys, so if field 0 has the key "level" and field 1 is itself named
    // "level", the text "level" finds field 1.
    for (size_t i = 0; i < count; ++i) insert(names[i], static_cast<int>(i));
    for (size_t i = 0; i < count; ++i) insert(keys[i], static_cast<int>(i));
}

int FieldLookup::Find(std::string_view key) const {
    // Probing ends at the first empty slot, which must therefore exist; even a record without
    // fields has 4 empty ones.
    for (size_t i = Hash(key) & _mask;; i = (i + 1) & _mask) {
        const Slot& slot = _slots[i];
        if (slot.Index < 0) return -1;
        if (slot.Key == key) return slot.Index;
    }
}

void ThrowDepth(std::string_view typeName) {
    throw JsonException("Max allowed object depth reached while trying to export from type " + std::string(typeName));
}

void ThrowNull(std::string_view typeName) {
    throw JsonException("Can't assign null to an instance of type " + std::string(typeName));
}

// Must run before the next Read, as it quotes the reader's current value. Callers deal with null,
// arrays and objects first, which leaves numbers for the default case: 300 for a uint8_t gives
// "Can't assign value '300' (type Int32) to type Byte".
void ThrowAssign(const JsonReader& reader, JsonToken token, std::string_view typeName) {
    std::string value;
    switch (token) {
        case JsonToken::String: value = reader.StringValue(); break;
        case JsonToken::Boolean: value = reader.BoolValue() ? "true" : "false"; break;
        default: value = reader.NumberText(); break;
    }
    throw JsonException("Can't assign value '" + value + "' (type " + TokenTypeName(token) + ") to type " +
                        std::string(typeName));
}

void ThrowNotArray(std::string_view typeName) {
    throw JsonException("Type " + std::string(typeName) + " can't act as an array");
}

void ThrowNotObject(std::string_view typeName) {
    throw JsonException("Type " + std::string(typeName) + " can't act as an object");
}

}  // namespace Zorvane::Json::detail
