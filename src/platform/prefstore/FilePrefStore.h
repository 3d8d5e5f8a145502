#pragma once
// File-backed preference store that never loses a saved state.
//
// Save writes the whole content to "<file>.tmp" in the same folder, syncs it, keeps the current file as
// the previous generation "<file>.prev" (a hard link, so the current file never goes missing), renames
// the temporary file over the current one and syncs the folder. At every instant the current file is
// either the old or the new complete state.
//
// Every file ends in a BLAKE2b-512 checksum of the bytes before it. Load takes the current file; if it
// is missing or fails its checksum it takes the previous generation, then the empty defaults, and logs
// which one it used. Nothing is read from disk after construction.
//
// File layout (integers little-endian): "ZVPF", u32 version 1, u32 entry count, then per entry in key
// order: u8 type (0 integer, 1 text), u32 key length, key bytes, then an i32 or a u32 length and the text
// bytes; then the 64-byte checksum.

#include "platform/prefstore/IPrefStore.h"
#include "platform/prefstore/PrefValues.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform::PrefStore {

class FilePrefStore final : public IPrefStore {
public:
    enum class Source { Current, Previous, Defaults };

    // Loads the file (creating its folder when missing). Throws std::ios_base::failure only when the
    // folder cannot be made; unreadable or damaged files fall back as described above.
    explicit FilePrefStore(std::filesystem::path file);

    bool HasKey(std::string_view key) const override;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void Save() override;

    // Which generation the constructor loaded.
    Source LoadedFrom() const { return _source; }
    const PrefMap& Values() const { return _values; }
    const std::filesystem::path& File() const { return _file; }
    std::filesystem::path PreviousFile() const;
    std::filesystem::path TemporaryFile() const;

    // The file form of a content, and its reader (nothing for a damaged or foreign file).
    static std::vector<std::uint8_t> Encode(const PrefMap& values);
    static std::optional<PrefMap> Decode(const std::vector<std::uint8_t>& bytes);

    // Files larger than this are not read: no preference file comes near it.
    static constexpr std::uintmax_t MaxFileSize = 64u << 20;

private:
    std::filesystem::path _file;
    PrefMap _values;
    Source _source = Source::Defaults;
    // False while the current file on disk is damaged: it must not become the previous generation.
    bool _currentFileIsGood = false;
};

}  // namespace Platform::PrefStore
