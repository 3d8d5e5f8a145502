/*
 * Reads and writes containers of typed, named assets, and converts the bundle manifest to and from
 * text. Loading pulls the whole file into memory and walks it with a bounds-checked reader; a
 * parse that fails at any point yields null, not a partly filled bundle. Lookups scan the entries
 * in file order until Unload clears them. The writer collects entries and emits the same layout,
 * so reader and writer must change together.
 */
#include "platform/engine/AssetBundle.h"

#include <fstream>
#include <system_error>

namespace Platform::Engine {

namespace {

constexpr std::string_view Magic = "ZVAB";
constexpr std::uint32_t FormatVersion = 1;

// Keeps _pos at or below the size, so the subtraction that gives the remaining bytes cannot wrap.
// Lengths are compared with that remainder instead of being added to _pos, which rules out
// overflow from a huge length.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}
    bool U32(std::uint32_t& out) {
        if (_bytes.size() - _pos < 4) return false;
        out = 0;
        // Starts at the highest byte because the format is little-endian: 01 02 00 00 reads as
        // 0x0201, or 513.
        for (int i = 3; i >= 0; --i) out = (out << 8) | _bytes[_pos + static_cast<std::size_t>(i)];
        _pos += 4;
        return true;
    }
    // When the length is read but the data is too short, the length stays consumed and out is
    // untouched. Callers therefore have to give up after a failure, not retry.
    bool Bytes(std::vector<std::uint8_t>& out) {
        std::uint32_t n = 0;
        if (!U32(n) || _bytes.size() - _pos < n) return false;
        out.assign(_bytes.begin() + static_cast<std::ptrdiff_t>(_pos), _bytes.begin() + static_cast<std::ptrdiff_t>(_pos + n));
        _pos += n;
        return true;
    }
    bool Text(std::string& out) {
        std::vector<std::uint8_t> raw;
        if (!Bytes(raw)) return false;
        out.assign(raw.begin(), raw.end());
        return true;
    }
    bool AtEnd() const { return _pos == _bytes.size(); }
    std::size_t Left() const { return _bytes.size() - _pos; }

private:
    std::span<const std::uint8_t> _bytes;
    std::size_t _pos = 0;
};

void PutU32(std::vector<std::uint8_t>& out, std::size_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void PutBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data) {
    PutU32(out, data.size());
    out.insert(out.end(), data.begin(), data.end());
}

std::span<const std::uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::shared_ptr<TextAsset> TextAsset::FromBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
    auto asset = std::make_shared<TextAsset>();
    asset->Name = std::string(name);
    asset->Text.assign(bytes.begin(), bytes.end());
    return asset;
}

// Parses line by line and gives up with null at the first bad one. Blank lines, CRLF endings and a
// last line without a newline are accepted, and empty input gives an empty manifest.
std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromBytes(std::string_view, std::span<const std::uint8_t> bytes) {
    auto manifest = std::make_shared<AssetBundleManifest>();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        // The first tab ends the name, which must not be empty, and exactly 32 characters must
        // follow. This check also keeps the indexing in the hash loop inside the line.
        if (tab == std::string_view::npos || tab == 0 || line.size() - tab - 1 != 32) return nullptr;
        Hash128 hash{};
        for (std::size_t i = 0; i < 16; ++i) {
            // Byte i comes from the digits at 2i and 2i + 1 after the tab; "af" gives 10 * 16 + 15
            // = 175.
            const int hi = HexDigit(line[tab + 1 + 2 * i]);
            const int lo = HexDigit(line[tab + 2 + 2 * i]);
            if (hi < 0 || lo < 0) return nullptr;
            hash[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        std::string name(line.substr(0, tab));
        // The first line for a name wins. Repeats are dropped from both containers, so the name
        // list and the map hold the same names.
        if (manifest->_hashes.emplace(name, hash).second) manifest->_names.push_back(std::move(name));
    }
    return manifest;
}

std::string AssetBundleManifest::ToText(const std::vector<std::pair<std::string, Hash128>>& bundles) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    for (const auto& [name, hash] : bundles) {
        out += name;
        out += '\t';
        for (std::uint8_t b : hash) {
            out += Digits[b >> 4];
            out += Digits[b & 0xF];
        }
        out += '\n';
    }
    return out;
}

std::optional<Hash128> AssetBundleManifest::GetAssetBundleHash(std::string_view name) const {
    const auto it = _hashes.find(name);
    if (it == _hashes.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return nullptr;
    // The buffer dies on return, which is fine because the entries hold their own copies.
    return LoadFromMemory(bytes);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::span<const std::uint8_t> bytes) {
    // The length is tested first so that the comparison never reads past a short input.
    if (bytes.size() < Magic.size() || std::string_view(reinterpret_cast<const char*>(bytes.data()), Magic.size()) != Magic) {
        return nullptr;
    }
    Reader r(bytes.subspan(Magic.size()));
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    if (!r.U32(version) || version != FormatVersion || !r.U32(count)) return nullptr;
    // Every entry takes at least 12 bytes, so a count beyond that cannot be true.
    if (count > r.Left() / 12) return nullptr;
    auto bundle = std::make_shared<AssetBundle>();
    bundle->_entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry e;
        if (!r.Text(e.Type) || !r.Text(e.Name) || !r.Bytes(e.Data)) return nullptr;
        bundle->_entries.push_back(std::move(e));
    }
    // Bytes left over after the last entry mean the count and the content disagree, so the whole
    // bundle is refused.
    if (!r.AtEnd()) return nullptr;
    return bundle;
}

// The pointer leads into _entries and is valid only until Unload clears them. If type and name
// occur twice, the first entry is returned.
const AssetBundle::Entry* AssetBundle::Find(std::string_view type, std::string_view name) const {
    if (_unloaded) return nullptr;
    for (const Entry& e : _entries) {
        if (e.Type == type && e.Name == name) return &e;
    }
    return nullptr;
}

// Matches the name under any type, so a true result does not promise that LoadAsset finds it for a
// particular type.
bool AssetBundle::Contains(std::string_view name) const {
    if (_unloaded) return false;
    for (const Entry& e : _entries) {
        if (e.Name == name) return true;
    }
    return false;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    ++_unloadCount;
    _unloaded = true;
    // Once requested, this stays set: Unload(true) followed by Unload(false) still reports true.
    _unloadedObjects = _unloadedObjects || unloadAllLoadedObjects;
    _entries.clear();
}

// Copies the data, so the caller's buffer may go away at once. Duplicates are not rejected, and
// the order of calls becomes the order in the file.
void AssetBundleWriter::Add(std::string type, std::string name, std::span<const std::uint8_t> data) {
    _entries.push_back({std::move(type), std::move(name), std::vector<std::uint8_t>(data.begin(), data.end())});
}

void AssetBundleWriter::AddText(std::string name, std::string_view text) {
    Add(std::string(TextAsset::AssetType), std::move(name), AsBytes(text));
}

// Field order must match LoadFromMemory. With no entries the result is 12 bytes: magic, version
// and a zero count. A "text" asset named "a" holding "hi" adds 8 + 5 + 6 = 19.
std::vector<std::uint8_t> AssetBundleWriter::Bytes() const {
    std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
    PutU32(out, FormatVersion);
    PutU32(out, _entries.size());
    for (const Entry& e : _entries) {
        PutBytes(out, AsBytes(e.Type));
        PutBytes(out, AsBytes(e.Name));
        PutBytes(out, e.Data);
    }
    return out;
}

}  // namespace Platform::Engine
