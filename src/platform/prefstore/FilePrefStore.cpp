/*
 * Holds a map of integer and text preferences in memory and persists it as one checksummed file,
 * with an older generation to fall back on. The constructor takes the lock before it loads,
 * because loading and saving both count on being the only user of the files. Getters and setters
 * work on the map alone; changes reach the disk only through Save, which encodes the map, writes a
 * temporary file and renames it into place. Flags left by the last load or save tell Save whether
 * the files it replaces are kept as a fallback, moved aside, or must first be read again and
 * merged.
 */
#include "platform/prefstore/FilePrefStore.h"

#include "foundation/Log.h"
#include "platform/crypto/Crypto.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ios>
#include <system_error>

namespace Platform::PrefStore {
namespace {

using Modules::Common::Log;

// A char array rather than a string literal, so sizeof gives 4 with no terminating zero;
// EncodedSize and Decode count on that.
constexpr char kMagic[4] = {'Z', 'V', 'P', 'F'};
// Decode accepts this value alone, so raising it turns existing files into damaged ones unless
// Decode also learns the old layout.
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kChecksumSize = 64;
// The tags are stored in the files: renumbering them would make existing entries decode as the
// other type or be rejected.
constexpr std::uint8_t kTypeInt = 0;
constexpr std::uint8_t kTypeString = 1;

// The reason comes from the error code alone: std::system_error appends its message to what().
[[noreturn]] void ThrowIo(const std::string& what, int error) {
    throw std::ios_base::failure(what, std::error_code(error, std::generic_category()));
}

// The error is passed by value, so building the message here cannot disturb it even if errno
// changes.
[[noreturn]] void ThrowIo(const std::string& what, const std::filesystem::path& path, int error) {
    ThrowIo(what + " " + path.string(), error);
}

// Closes a descriptor at the end of a scope unless released.
class FdGuard {
public:
    explicit FdGuard(int fd) : _fd(fd) {}
    ~FdGuard() {
        if (_fd >= 0) ::close(_fd);
    }
    // A copy would close the same descriptor twice, and by then the number may belong to another
    // file.
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    // Hands ownership to the caller and leaves -1 behind, so the destructor does nothing. Save
    // uses it to see the result of close, the constructor to pass the lock on to the object.
    int Release() {
        int fd = _fd;
        _fd = -1;
        return fd;
    }

private:
    int _fd;
};

// Shifts put the lowest byte first whatever the machine's byte order: 0x00000102 becomes 02 01 00
// 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The length prefix replaces a terminator, so text with zero bytes inside survives. Narrowing the
// length to 32 bits loses nothing in Save, which has already held the total to MaxFileSize.
void PutBytes(std::vector<std::uint8_t>& out, std::string_view text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A bounds-checked cursor over bytes it does not own; they must outlive it. A failed Text may
// already have moved past its length field, so the caller has to stop at the first false, as
// Decode does.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
    bool U8(std::uint8_t& v) {
        // Compares what is left instead of adding to _pos: _pos never passes _size, so the
        // subtraction cannot wrap.
        if (_size - _pos < 1) return false;
        v = _data[_pos++];
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (_size - _pos < 4) return false;
        v = 0;
        // The cast comes before the shift because a byte would otherwise be promoted to a signed
        // int, and shifting 0x80 or more by 24 would run into the sign bit.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(_data[_pos + i]) << (8 * i);
        _pos += 4;
        return true;
    }
    bool Text(std::string& v) {
        std::uint32_t length = 0;
        // The stored length is checked against the remaining bytes before anything is allocated.
        // With 10 bytes left, a length of 11 fails here.
        if (!U32(length) || _size - _pos < length) return false;
        v.assign(reinterpret_cast<const char*>(_data + _pos), length);
        _pos += length;
        return true;
    }
    bool AtEnd() const { return _pos == _size; }

private:
    const std::uint8_t* _data;
    std::size_t _size;
    std::size_t _pos = 0;
};

// LoadGenerations treats these differently: Missing and TooLarge let it go on to the previous
// generation, Unreadable stops it, and NotRegular throws for the current file but counts as damage
// for the previous one.
enum class ReadStatus { Ok, Missing, Unreadable, NotRegular, TooLarge };

struct FileRead {
    ReadStatus status = ReadStatus::Missing;
    int error = 0;  // errno of Unreadable, and EISDIR for a folder in the file's place
    std::vector<std::uint8_t> bytes;
};

// Reports file errors through the status instead of throwing, so the caller can decide per
// generation. The bytes are filled only when the status is Ok.
FileRead ReadFile(const FilePrefStore::FileCalls& calls, const std::filesystem::path& path) {
    FileRead result;
    // Non-blocking, so a FIFO in the file's place cannot stall the open; regular files ignore the flag.
    const int fd = calls.Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) {
        result.error = errno;
        // Only ENOENT proves there is no file. Any other error, such as EACCES, may hide a good
        // one, so it must not lead to defaults.
        result.status = result.error == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        return result;
    }
    FdGuard guard(fd);
    struct stat info {};
    // Asks the open descriptor rather than the path, so the file checked is the file read.
    if (::fstat(fd, &info) != 0) {
        result.error = errno;
        result.status = ReadStatus::Unreadable;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        // Zero means no errno fits; LoadGenerations then throws with PrefStoreErrc::NotRegularFile
        // instead.
        result.error = S_ISDIR(info.st_mode) ? EISDIR : 0;
        result.status = ReadStatus::NotRegular;
        return result;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > FilePrefStore::MaxFileSize) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    // Read to the end rather than to the size seen, so a file that grows meanwhile is still bounded.
    std::vector<std::uint8_t>& bytes = result.bytes;
    // The extra byte leaves room to see the end without growing the buffer: for a 100-byte file it
    // holds 101, the first read can take 100 and the next returns 0.
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // The buffer never grows past MaxFileSize + 1, so filling it at that size proves the
            // file is over the limit. A file of exactly MaxFileSize leaves one byte free and is
            // accepted.
            if (bytes.size() > FilePrefStore::MaxFileSize) {
                bytes.clear();
                result.status = ReadStatus::TooLarge;
                return result;
            }
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, FilePrefStore::MaxFileSize + 1));
        }
        const ssize_t n = calls.Read(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before any data arrived; try again at the same position.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = errno;
            result.status = ReadStatus::Unreadable;
            bytes.clear();
            return result;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Cuts off the unused tail. Decode finds the checksum by counting back from the end, so the
    // size must be exact.
    bytes.resize(done);
    result.status = ReadStatus::Ok;
    return result;
}

// One write may take only part of the data: if 600 of 1000 bytes are accepted, the next call
// offers the remaining 400. Throws on failure and leaves the descriptor and the partial file to
// the caller.
void WriteAll(const FilePrefStore::FileCalls& calls, int fd, const std::vector<std::uint8_t>& bytes,
              const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = calls.Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowIo("cannot write", path, errno);
        // A write that took nothing would take nothing again: give up instead of spinning.
        if (n == 0) ThrowIo("cannot write", path, EIO);
        done += static_cast<std::size_t>(n);
    }
}

// A rename changes the folder, not the file, so syncing the file does not cover it. Without this
// step a power loss could bring back the old directory entry.
void SyncFolder(const FilePrefStore::FileCalls& calls, const std::filesystem::path& folder) {
    const int fd = calls.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) ThrowIo("cannot open folder", folder, errno);
    FdGuard guard(fd);
    if (::fsync(fd) != 0) ThrowIo("cannot sync folder", folder, errno);
}

class ErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "prefstore"; }
    std::string message(int code) const override {
        switch (static_cast<PrefStoreErrc>(code)) {
            case PrefStoreErrc::NotRegularFile: return "Not a regular file";
            case PrefStoreErrc::InUse: return "In use by another store";
        }
        // An error_code can carry any integer, so a value outside the enum still needs an answer.
        return "Unknown error";
    }
};

}  // namespace

const std::error_category& PrefStoreCategory() {
    // Error codes compare their category by address, so there must be a single instance; a local
    // static is also ready whenever the first caller needs it.
    static const ErrorCategory category;
    return category;
}

std::error_code make_error_code(PrefStoreErrc code) { return {static_cast<int>(code), PrefStoreCategory()}; }

FilePrefStore::FileCalls FilePrefStore::FileCalls::System() {
    FileCalls calls;
    calls.Open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.Read = [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); };
    calls.Write = [](int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); };
    return calls;
}

// What a walk over the generations found.
struct FilePrefStore::Loaded {
    Source source = Source::Defaults;
    PrefMap values;
    bool currentIsGood = false;
    bool currentIsDamaged = false;
    bool previousIsDamaged = false;
    // For a fall-back: what was wrong with the current file, and whether any file was there at all.
    std::string currentProblem;
    bool anyFile = false;
    // For Unreadable: the generation that cannot be read and why.
    std::filesystem::path unreadable;
    int error = 0;
};

FilePrefStore::FilePrefStore(std::filesystem::path file, FileCalls calls)
    : _file(std::move(file)), _calls(std::move(calls)) {
    std::error_code error;
    // A bare file name has no parent and lives in the working folder, so there is nothing to
    // create; Save syncs "." in that case.
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), error);
    if (error) ThrowIo("cannot create folder", _file.parent_path(), error.value());

    const std::filesystem::path lock = LockFile();
    // The lock has a file of its own because Save replaces the preference file by rename, and a
    // lock on that one would stay with the replaced file.
    const int lockFd = _calls.Open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (lockFd < 0) ThrowIo("cannot open", lock, errno);
    FdGuard lockGuard(lockFd);
    // flock belongs to the open file description, so it also keeps out a second store of this process.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            throw std::ios_base::failure("cannot open preferences " + _file.string(),
                                         make_error_code(PrefStoreErrc::InUse));
        }
        ThrowIo("cannot lock", lock, errno);
    }

    Loaded loaded = LoadGenerations();
    switch (loaded.source) {
        case Source::Current: break;
        case Source::Previous:
            Log::Warning("preferences: " + _file.string() + " " + loaded.currentProblem +
                         "; loaded the previous generation");
            break;
        case Source::Defaults:
            // With no file at all this is a first start, which is normal and not logged.
            if (loaded.anyFile) {
                Log::Error("preferences: " + _file.string() + " " + loaded.currentProblem +
                           " and no previous generation is readable; starting from defaults");
            }
            break;
        case Source::Unreadable:
            Log::Error("preferences: " + loaded.unreadable.string() + " cannot be read (" +
                       std::strerror(loaded.error) +
                       "); nothing is loaded in its place and saving waits until it can be read");
            break;
    }
    Adopt(std::move(loaded));
    // Released as the last step: if anything above throws, the destructor of the store does not
    // run, and the guard is what closes the descriptor and frees the lock.
    _lockFd = lockGuard.Release();
}

FilePrefStore::~FilePrefStore() {
    // Closing gives up the lock; the lock file stays on disk. Changes not yet saved are dropped
    // here.
    if (_lockFd >= 0) ::close(_lockFd);
}

// Changes nothing in the object and returns all findings in Loaded, so Save can retry it and give
// up without disturbing the values in memory.
FilePrefStore::Loaded FilePrefStore::LoadGenerations() const {
    Loaded loaded;
    FileRead current = ReadFile(_calls, _file);
    switch (current.status) {
        case ReadStatus::NotRegular:
            // Nothing of ours can be there; replacing it would destroy whatever it is.
            if (current.error != 0) ThrowIo("cannot use preferences", _file, current.error);
            throw std::ios_base::failure("cannot use preferences " + _file.string(),
                                         make_error_code(PrefStoreErrc::NotRegularFile));
        case ReadStatus::Unreadable:
            // Returns without looking at the previous generation: loading that one would let the
            // next save replace a newer state that may be intact.
            loaded.source = Source::Unreadable;
            loaded.unreadable = _file;
            loaded.error = current.error;
            return loaded;
        case ReadStatus::Ok:
            if (auto values = Decode(current.bytes)) {
                loaded.values = std::move(*values);
                loaded.source = Source::Current;
                loaded.currentIsGood = true;
                return loaded;
            }
            loaded.currentProblem = "failed its checksum";
            loaded.currentIsDamaged = true;
            loaded.anyFile = true;
            break;
        case ReadStatus::TooLarge:
            loaded.currentProblem = "is over the size limit";
            loaded.currentIsDamaged = true;
            loaded.anyFile = true;
            break;
        case ReadStatus::Missing:
            // Neither flag is set: there is nothing to move aside, and nothing for Save to keep as
            // the previous generation.
            loaded.currentProblem = "is missing";
            break;
    }

    FileRead previous = ReadFile(_calls, PreviousFile());
    switch (previous.status) {
        case ReadStatus::Unreadable:
            // An older state that exists is still better than defaults; wait for it too.
            loaded.source = Source::Unreadable;
            loaded.unreadable = PreviousFile();
            loaded.error = previous.error;
            return loaded;
        case ReadStatus::Ok:
            loaded.anyFile = true;
            if (auto values = Decode(previous.bytes)) {
                loaded.values = std::move(*values);
                // currentIsGood stays false, so the next Save leaves this previous generation in
                // place while it writes a new current file.
                loaded.source = Source::Previous;
                return loaded;
            }
            loaded.previousIsDamaged = true;
            break;
        case ReadStatus::TooLarge:
        // Unlike the current file, a folder or other odd entry here does not stop the store; the
        // first Save renames it aside.
        case ReadStatus::NotRegular:
            loaded.anyFile = true;
            loaded.previousIsDamaged = true;
            break;
        case ReadStatus::Missing: break;
    }
    loaded.source = Source::Defaults;
    return loaded;
}

// Overwrites the values in memory, so anything to be kept from them must already be merged into
// loaded.
void FilePrefStore::Adopt(Loaded&& loaded) {
    _values = std::move(loaded.values);
    _source = loaded.source;
    _currentFileIsGood = loaded.currentIsGood;
    _currentFileIsDamaged = loaded.currentIsDamaged;
    _previousFileIsDamaged = loaded.previousIsDamaged;
}

std::filesystem::path FilePrefStore::PreviousFile() const {
    // += extends the file name where /= would add a path component: "a/prefs" gives
    // "a/prefs.prev". Staying in the same folder matters, since rename and hard links do not cross
    // file systems.
    std::filesystem::path p = _file;
    p += ".prev";
    return p;
}

std::filesystem::path FilePrefStore::TemporaryFile() const {
    std::filesystem::path p = _file;
    p += ".tmp";
    return p;
}

std::filesystem::path FilePrefStore::LockFile() const {
    std::filesystem::path p = _file;
    p += ".lock";
    return p;
}

std::filesystem::path FilePrefStore::DamagedFile(int n) const {
    std::filesystem::path p = _file;
    p += ".damaged." + std::to_string(n);
    return p;
}

bool FilePrefStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

std::int32_t FilePrefStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    // A value of the other type counts as absent and is not converted: text "5" read as an integer
    // gives the default.
    const auto* value = std::get_if<std::int32_t>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

std::string FilePrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::string(defaultValue);
    const auto* value = std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

// Keeps one entry per key, the latest: setting a key and then deleting it leaves only the
// deletion. Once the files have been read, the map alone is enough and nothing is recorded.
void FilePrefStore::Note(std::string_view key, std::optional<PrefValue> value) {
    if (_source == Source::Unreadable) _changesWhileUnreadable.insert_or_assign(std::string(key), std::move(value));
}

void FilePrefStore::SetInt(std::string_view key, std::int32_t value) {
    _values.insert_or_assign(std::string(key), value);
    Note(key, PrefValue(value));
}

void FilePrefStore::SetString(std::string_view key, std::string_view value) {
    _values.insert_or_assign(std::string(key), std::string(value));
    Note(key, PrefValue(std::string(value)));
}

void FilePrefStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end()) _values.erase(it);
    // Recorded even when the key was not found: while the files are unreadable the map lacks their
    // keys, and the deletion still has to reach them at the merge.
    Note(key, std::nullopt);
}

// Each flag is cleared right after its move, so if the second move throws, a later save does not
// repeat the first.
void FilePrefStore::KeepDamagedAside() {
    auto moveAside = [this](const std::filesystem::path& damaged) {
        std::filesystem::path target;
        // Looks for the first free number, because rename would silently replace an existing
        // target. With .damaged.1 and .damaged.2 present it stops at 3.
        for (int n = 1;; ++n) {
            target = DamagedFile(n);
            struct stat info {};
            // lstat does not follow links, so a dangling symbolic link also counts as taken.
            if (::lstat(target.c_str(), &info) != 0) {
                if (errno == ENOENT) break;
                ThrowIo("cannot inspect", target, errno);
            }
        }
        if (::rename(damaged.c_str(), target.c_str()) != 0) {
            if (errno == ENOENT) return;  // gone meanwhile: nothing left to keep
            ThrowIo("cannot keep the damaged " + damaged.string() + " as", target, errno);
        }
        Log::Warning("preferences: kept the damaged " + damaged.string() + " as " + target.string());
    };
    if (_currentFileIsDamaged) {
        moveAside(_file);
        _currentFileIsDamaged = false;
    }
    if (_previousFileIsDamaged) {
        moveAside(PreviousFile());
        _previousFileIsDamaged = false;
    }
}

void FilePrefStore::Save() {
    if (_source == Source::Unreadable) {
        Loaded loaded = LoadGenerations();
        // Throwing here leaves the recorded changes untouched, so a later Save can try again with
        // all of them.
        if (loaded.source == Source::Unreadable) {
            ThrowIo("cannot save " + _file.string() + " while " + loaded.unreadable.string() + " cannot be read",
                    loaded.error);
        }
        // This run saw none of the file's values: lay its own changes over them.
        for (auto& [key, value] : _changesWhileUnreadable) {
            // If the files hold a=1 and b=2 while this run set a to 5 and deleted b, the result is
            // a=5 alone.
            if (value) {
                loaded.values.insert_or_assign(key, std::move(*value));
            } else if (auto it = loaded.values.find(key); it != loaded.values.end()) {
                loaded.values.erase(it);
            }
        }
        _changesWhileUnreadable.clear();
        Log::Warning("preferences: " + _file.string() + " can be read again; this run's changes are laid over it");
        // Replacing the map loses nothing: it started empty and every change to it was also
        // recorded. The new source also ends the recording in Note.
        Adopt(std::move(loaded));
    }

    // Refused before anything is written: a file over the limit would read as damaged at the next start.
    const std::uintmax_t size = EncodedSize(_values);
    if (size > MaxFileSize) {
        ThrowIo("cannot save " + _file.string() + ": the content would take " + std::to_string(size) +
                    " bytes, over the limit of " + std::to_string(MaxFileSize),
                EFBIG);
    }
    const std::vector<std::uint8_t> bytes = Encode(_values);
    const std::filesystem::path temporary = TemporaryFile();

    // The lock makes any file of that name a leftover of an interrupted save.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) ThrowIo("cannot remove", temporary, errno);
    // O_EXCL makes the open fail rather than reuse an existing entry, and mode 0600 keeps the
    // content to the owner. The later rename carries that mode over to the preference file.
    const int fd = _calls.Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) ThrowIo("cannot create", temporary, errno);
    try {
        FdGuard guard(fd);
        WriteAll(_calls, fd, bytes, temporary);
        // Must come before the rename, or a power loss could leave the final name pointing at
        // content that never reached the disk.
        if (::fsync(fd) != 0) ThrowIo("cannot sync", temporary, errno);
        // Closed by hand because the guard ignores errors. Release runs first, so the guard does
        // not close the number again even if this fails.
        if (::close(guard.Release()) != 0) ThrowIo("cannot close", temporary, errno);
        // Waits until the new content is complete on disk, so a failed write leaves the damaged
        // files where they were. Inside the try, so a failure here also removes the temporary
        // file.
        KeepDamagedAside();
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }

    if (_currentFileIsGood) {
        // Keep the state being replaced as the fallback generation. Losing it costs only the fallback,
        // so a failure here is logged and the save goes on.
        const std::filesystem::path previous = PreviousFile();
        // link refuses an existing target, so the older generation has to go first.
        if (::unlink(previous.c_str()) != 0 && errno != ENOENT) {
            Log::Warning("preferences: cannot remove " + previous.string() + ": " + std::strerror(errno));
        } else if (::link(_file.c_str(), previous.c_str()) != 0 && errno != ENOENT) {
            Log::Warning("preferences: cannot keep " + previous.string() + ": " + std::strerror(errno));
        }
    }

    if (::rename(temporary.c_str(), _file.c_str()) != 0) {
        // Saved before the unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        ThrowIo("cannot replace", _file, error);
    }
    SyncFolder(_calls, _file.has_parent_path() ? _file.parent_path() : std::filesystem::path("."));
    // The file now in place is the one just written, so the next Save may keep it as the previous
    // generation.
    _currentFileIsGood = true;
}

// Has to mirror Encode byte for byte, since Save checks the limit with it before building
// anything. An empty map takes 4 + 4 + 4 + 64 = 76 bytes.
std::uintmax_t FilePrefStore::EncodedSize(const PrefMap& values) {
    std::uintmax_t size = sizeof kMagic + 4 + 4 + kChecksumSize;
    for (const auto& [key, value] : values) {
        // Tag, key length, key, then four bytes that are either the integer or the length of the
        // text. Key "a" with an integer adds 10 bytes; with the text "xy" it adds 12.
        size += 1 + 4 + key.size() + 4;
        if (const auto* text = std::get_if<std::string>(&value)) size += text->size();
    }
    return size;
}

std::vector<std::uint8_t> FilePrefStore::Encode(const PrefMap& values) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    PutU32(out, kVersion);
    PutU32(out, static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            out.push_back(kTypeInt);
            PutBytes(out, key);
            // Negative numbers travel as their two's complement bits: -1 is stored as FF FF FF FF,
            // and Decode casts it back.
            PutU32(out, static_cast<std::uint32_t>(*number));
        } else {
            out.push_back(kTypeString);
            PutBytes(out, key);
            PutBytes(out, std::get<std::string>(value));
        }
    }
    // Computed last, so it covers the magic, the version and the count as well as the entries.
    auto checksum = Crypto::Blake2b512(out);
    out.insert(out.end(), checksum.begin(), checksum.end());
    return out;
}

std::optional<PrefMap> FilePrefStore::Decode(const std::vector<std::uint8_t>& bytes) {
    // The smallest valid file is the 76 bytes of an empty map. The check also keeps the
    // subtraction below from wrapping.
    if (bytes.size() < sizeof kMagic + 8 + kChecksumSize) return std::nullopt;
    const std::size_t bodySize = bytes.size() - kChecksumSize;
    auto checksum = Crypto::Blake2b512(Crypto::ByteSpan(bytes.data(), bodySize));
    if (std::memcmp(checksum.data(), bytes.data() + bodySize, kChecksumSize) != 0) return std::nullopt;
    // A matching checksum shows only that the bytes agree with each other, so the format and every
    // length are still checked.
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;

    Reader reader(bytes.data() + sizeof kMagic, bodySize - sizeof kMagic);
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    if (!reader.U32(version) || version != kVersion || !reader.U32(count)) return std::nullopt;
    PrefMap values;
    // The count is not used to reserve memory; one that is too high runs out of bytes and ends in
    // nullopt. A repeated key keeps its last value.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t type = 0;
        std::string key;
        if (!reader.U8(type) || !reader.Text(key)) return std::nullopt;
        if (type == kTypeInt) {
            std::uint32_t raw = 0;
            if (!reader.U32(raw)) return std::nullopt;
            values.insert_or_assign(std::move(key), static_cast<std::int32_t>(raw));
        } else if (type == kTypeString) {
            std::string text;
            if (!reader.Text(text)) return std::nullopt;
            values.insert_or_assign(std::move(key), std::move(text));
        } else {
            // The length of an unknown type is unknown too, so the entry cannot be skipped and the
            // whole file is refused.
            return std::nullopt;
        }
    }
    // Bytes left over mean the count and the content disagree, which is treated as damage.
    if (!reader.AtEnd()) return std::nullopt;
    return values;
}

}  // namespace Platform::PrefStore
