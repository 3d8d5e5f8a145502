#pragma once
// File-backed preference store that never loses a saved state.
//
// Save writes the whole content to "<file>.tmp" in the same folder, syncs it, keeps the current file as
// the previous generation "<file>.prev" (a hard link, so the current file never goes missing), renames
// the temporary file over the current one and syncs the folder. At every instant the current file is
// either the old or the new complete state.
//
// Every file ends in a BLAKE2b-512 checksum of the bytes before it. Load walks the generations from the
// newest: a missing one is skipped, a damaged one (bad checksum, foreign, over MaxFileSize) is noted and
// skipped, the first intact one is loaded; with none, the empty defaults. Damaged files are never
// overwritten: the first save moves them aside to "<file>.damaged.N". A generation that exists but cannot
// be read (permission, I/O error) stops the walk: nothing is loaded in its stead and Save refuses to
// write until a retry finds it readable, then merges this run's changes over what it holds.
//
// One object owns the file: an advisory lock on "<file>.lock" is held for the object's life, so a
// second store on the same file, in this process or another, fails at construction.
//
// File layout (integers little-endian): "ZVPF", u32 version 1, u32 entry count, then per entry in key
// order: u8 type (0 integer, 1 text), u32 key length, key bytes, then an i32 or a u32 length and the text
// bytes; then the 64-byte checksum.

#include "platform/prefstore/IPrefStore.h"
#include "platform/prefstore/PrefValues.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace Platform::PrefStore {

// Failures of the store that no errno names.
enum class PrefStoreErrc { NotRegularFile = 1, InUse = 2 };
const std::error_category& PrefStoreCategory();
std::error_code make_error_code(PrefStoreErrc code);

class FilePrefStore final : public IPrefStore {
public:
    enum class Source { Current, Previous, Defaults, Unreadable };

    // The system calls through which the store reads and writes its files; tests replace them to act out
    // failures the machine cannot be made to produce.
    struct FileCalls {
        std::function<int(const char* path, int flags, mode_t mode)> Open;
        std::function<ssize_t(int fd, void* buffer, std::size_t size)> Read;
        std::function<ssize_t(int fd, const void* buffer, std::size_t size)> Write;
        static FileCalls System();
    };

    // Locks and loads the file, creating its folder when missing. Throws std::ios_base::failure when the
    // folder cannot be made, the lock is held by another store, or something other than a regular file
    // stands in the file's place. Damaged or unreadable files do not throw (see above).
    explicit FilePrefStore(std::filesystem::path file, FileCalls calls = FileCalls::System());
    ~FilePrefStore() override;
    FilePrefStore(const FilePrefStore&) = delete;
    FilePrefStore& operator=(const FilePrefStore&) = delete;

    bool HasKey(std::string_view key) const override;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    // Throws std::ios_base::failure, keeping the files as they were, when the content would exceed
    // MaxFileSize, while a generation cannot be read, or when the platform refuses a step.
    void Save() override;

    // Which generation the constructor (or the save that found the files readable again) loaded.
    Source LoadedFrom() const { return _source; }
    const PrefMap& Values() const { return _values; }
    const std::filesystem::path& File() const { return _file; }
    std::filesystem::path PreviousFile() const;
    std::filesystem::path TemporaryFile() const;
    std::filesystem::path LockFile() const;
    // Where the n-th damaged file kept aside goes (n from 1).
    std::filesystem::path DamagedFile(int n) const;

    // The file form of a content, its size, and its reader (nothing for a damaged or foreign file).
    static std::vector<std::uint8_t> Encode(const PrefMap& values);
    static std::uintmax_t EncodedSize(const PrefMap& values);
    static std::optional<PrefMap> Decode(const std::vector<std::uint8_t>& bytes);

    // Files larger than this are not read, so no save may write one: no preference file comes near it.
    static constexpr std::uintmax_t MaxFileSize = 64u << 20;

private:
    struct Loaded;
    Loaded LoadGenerations() const;
    void Adopt(Loaded&& loaded);
    void KeepDamagedAside();
    void Note(std::string_view key, std::optional<PrefValue> value);

    std::filesystem::path _file;
    FileCalls _calls;
    int _lockFd = -1;
    PrefMap _values;
    Source _source = Source::Defaults;
    // False while the current file on disk is damaged or missing: it must not become the previous generation.
    bool _currentFileIsGood = false;
    // Damaged generations still in place, to be moved aside before anything replaces them.
    bool _currentFileIsDamaged = false;
    bool _previousFileIsDamaged = false;
    // While unreadable: this run's writes (nothing for a deletion), merged over the file once it reads.
    std::map<std::string, std::optional<PrefValue>, std::less<>> _changesWhileUnreadable;
};

}  // namespace Platform::PrefStore

template <>
struct std::is_error_code_enum<Platform::PrefStore::PrefStoreErrc> : std::true_type {};
