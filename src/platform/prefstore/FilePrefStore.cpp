#include "platform/prefstore/FilePrefStore.h"

#include "foundation/Log.h"
#include "platform/crypto/Crypto.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ios>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::PrefStore {
namespace {

using Modules::Common::Log;

constexpr char kMagic[4] = {'Z', 'V', 'P', 'F'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kChecksumSize = 64;
constexpr std::uint8_t kTypeInt = 0;
constexpr std::uint8_t kTypeString = 1;

[[noreturn]] void ThrowIo(const std::string& what, const std::filesystem::path& path, int error) {
    throw std::ios_base::failure(what + " " + path.string() + ": " + std::strerror(error),
                                 std::error_code(error, std::generic_category()));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutBytes(std::vector<std::uint8_t>& out, std::string_view text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
    bool U8(std::uint8_t& v) {
        if (_size - _pos < 1) return false;
        v = _data[_pos++];
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (_size - _pos < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(_data[_pos + i]) << (8 * i);
        _pos += 4;
        return true;
    }
    bool Text(std::string& v) {
        std::uint32_t length = 0;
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

enum class ReadStatus { Ok, Missing, Damaged };

ReadStatus ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Damaged;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uintmax_t>(info.st_size) > FilePrefStore::MaxFileSize) {
        ::close(fd);
        return ReadStatus::Damaged;
    }
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    return ReadStatus::Ok;
}

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            ThrowIo("cannot write", path, error);
        }
        done += static_cast<std::size_t>(n);
    }
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) ThrowIo("cannot open folder", folder, errno);
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        ThrowIo("cannot sync folder", folder, error);
    }
    ::close(fd);
}

}  // namespace

FilePrefStore::FilePrefStore(std::filesystem::path file) : _file(std::move(file)) {
    std::error_code error;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), error);
    if (error) ThrowIo("cannot create folder", _file.parent_path(), error.value());

    std::vector<std::uint8_t> bytes;
    ReadStatus current = ReadFile(_file, bytes);
    if (current == ReadStatus::Ok) {
        if (auto values = Decode(bytes)) {
            _values = std::move(*values);
            _source = Source::Current;
            _currentFileIsGood = true;
            return;
        }
        current = ReadStatus::Damaged;
    }

    ReadStatus previous = ReadFile(PreviousFile(), bytes);
    std::optional<PrefMap> older;
    if (previous == ReadStatus::Ok) older = Decode(bytes);

    if (current == ReadStatus::Missing && previous == ReadStatus::Missing) return;  // first run
    const std::string what = current == ReadStatus::Missing ? "is missing" : "failed its checksum";
    if (older) {
        _values = std::move(*older);
        _source = Source::Previous;
        Log::Warning("preferences: " + _file.string() + " " + what + "; loaded the previous generation");
    } else {
        Log::Error("preferences: " + _file.string() + " " + what +
                   " and no previous generation is readable; starting from defaults");
    }
}

std::filesystem::path FilePrefStore::PreviousFile() const {
    std::filesystem::path p = _file;
    p += ".prev";
    return p;
}

std::filesystem::path FilePrefStore::TemporaryFile() const {
    std::filesystem::path p = _file;
    p += ".tmp";
    return p;
}

bool FilePrefStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

std::int32_t FilePrefStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const auto* value = std::get_if<std::int32_t>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

std::string FilePrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::string(defaultValue);
    const auto* value = std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

void FilePrefStore::SetInt(std::string_view key, std::int32_t value) {
    _values.insert_or_assign(std::string(key), value);
}

void FilePrefStore::SetString(std::string_view key, std::string_view value) {
    _values.insert_or_assign(std::string(key), std::string(value));
}

void FilePrefStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end()) _values.erase(it);
}

void FilePrefStore::Save() {
    const std::vector<std::uint8_t> bytes = Encode(_values);
    const std::filesystem::path temporary = TemporaryFile();

    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) ThrowIo("cannot create", temporary, errno);
    WriteAll(fd, bytes, temporary);
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        ThrowIo("cannot sync", temporary, error);
    }
    if (::close(fd) != 0) ThrowIo("cannot close", temporary, errno);

    if (_currentFileIsGood) {
        // Keep the state being replaced as the fallback generation. Losing it costs only the fallback,
        // so a failure here is logged and the save goes on.
        const std::filesystem::path previous = PreviousFile();
        if (::unlink(previous.c_str()) != 0 && errno != ENOENT) {
            Log::Warning("preferences: cannot remove " + previous.string() + ": " + std::strerror(errno));
        } else if (::link(_file.c_str(), previous.c_str()) != 0 && errno != ENOENT) {
            Log::Warning("preferences: cannot keep " + previous.string() + ": " + std::strerror(errno));
        }
    }

    if (::rename(temporary.c_str(), _file.c_str()) != 0) ThrowIo("cannot replace", _file, errno);
    SyncFolder(_file.has_parent_path() ? _file.parent_path() : std::filesystem::path("."));
    _currentFileIsGood = true;
}

std::vector<std::uint8_t> FilePrefStore::Encode(const PrefMap& values) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    PutU32(out, kVersion);
    PutU32(out, static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            out.push_back(kTypeInt);
            PutBytes(out, key);
            PutU32(out, static_cast<std::uint32_t>(*number));
        } else {
            out.push_back(kTypeString);
            PutBytes(out, key);
            PutBytes(out, std::get<std::string>(value));
        }
    }
    auto checksum = Crypto::Blake2b512(out);
    out.insert(out.end(), checksum.begin(), checksum.end());
    return out;
}

std::optional<PrefMap> FilePrefStore::Decode(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < sizeof kMagic + 8 + kChecksumSize) return std::nullopt;
    const std::size_t bodySize = bytes.size() - kChecksumSize;
    auto checksum = Crypto::Blake2b512(Crypto::ByteSpan(bytes.data(), bodySize));
    if (std::memcmp(checksum.data(), bytes.data() + bodySize, kChecksumSize) != 0) return std::nullopt;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;

    Reader reader(bytes.data() + sizeof kMagic, bodySize - sizeof kMagic);
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    if (!reader.U32(version) || version != kVersion || !reader.U32(count)) return std::nullopt;
    PrefMap values;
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
            return std::nullopt;
        }
    }
    if (!reader.AtEnd()) return std::nullopt;
    return values;
}

}  // namespace Platform::PrefStore
