#pragma once
// The engine's key-value preference store as the client sees it: signed 32-bit integers and texts under
// text keys. Writes live in memory until Save; only Save makes them survive the process.

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::PrefStore {

class IPrefStore {
public:
    virtual ~IPrefStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    // The stored integer, or defaultValue when the key is absent or holds a text.
    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const = 0;
    // The stored text, or defaultValue when the key is absent or holds an integer.
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;
    // A write replaces the key's value, whatever type it held.
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    // Makes every change so far durable. Throws std::ios_base::failure when the platform refuses.
    virtual void Save() = 0;
};

}  // namespace Platform::PrefStore
