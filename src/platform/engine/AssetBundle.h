#pragma once
// Asset bundles: files our own tools write, each a small container of named, typed assets.
//
// File layout (little-endian): "ZVAB", u32 format version 1, u32 entry count, then per entry
// u32 + type text, u32 + asset name, u32 + data bytes. A bundle is read whole when it is opened;
// anything that does not parse opens nothing. The manifest bundle holds one "manifest" asset
// named "AssetBundleManifest": one line per bundle, its name, a tab and 32 hexadecimal digits of
// its 128-bit content hash.
//
// An asset type T gives `static constexpr std::string_view AssetType` and
// `static std::shared_ptr<T> FromBytes(std::string_view name, std::span<const std::uint8_t>)`.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Engine {

// A text or byte asset.
struct TextAsset {
    static constexpr std::string_view AssetType = "text";
    std::string Name;
    std::string Text;
    static std::shared_ptr<TextAsset> FromBytes(std::string_view name, std::span<const std::uint8_t> bytes);
};

using Hash128 = std::array<std::uint8_t, 16>;

class AssetBundleManifest {
public:
    static constexpr std::string_view AssetType = "manifest";
    static constexpr std::string_view AssetName = "AssetBundleManifest";

    // Null for text that is not a manifest (a bad line, a hash that is not 32 hex digits).
    static std::shared_ptr<AssetBundleManifest> FromBytes(std::string_view name, std::span<const std::uint8_t> bytes);
    static std::string ToText(const std::vector<std::pair<std::string, Hash128>>& bundles);

    // In the order the manifest lists them.
    const std::vector<std::string>& GetAllAssetBundles() const { return _names; }
    // Nothing for a name the manifest does not list.
    std::optional<Hash128> GetAssetBundleHash(std::string_view name) const;

private:
    std::vector<std::string> _names;
    std::map<std::string, Hash128, std::less<>> _hashes;
};

class AssetBundle {
public:
    // Null when the file is missing or is not a bundle.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path);
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::span<const std::uint8_t> bytes);

    // The asset of that name and type, or null (absent, or the bundle is unloaded).
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) const {
        if (const Entry* e = Find(T::AssetType, name)) {
            return T::FromBytes(name, e->Data);
        }
        return nullptr;
    }
    bool Contains(std::string_view name) const;
    // Drops the bundle's data. Headless, loaded assets are shared values with no scene presence,
    // so unloading them too only records the request.
    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return _unloaded; }
    bool UnloadedLoadedObjects() const { return _unloadedObjects; }
    int UnloadCount() const { return _unloadCount; }

private:
    struct Entry {
        std::string Type;
        std::string Name;
        std::vector<std::uint8_t> Data;
    };
    const Entry* Find(std::string_view type, std::string_view name) const;
    std::vector<Entry> _entries;
    bool _unloaded = false;
    bool _unloadedObjects = false;
    int _unloadCount = 0;
};

// Builds bundle files (the build's packer and tests use it).
class AssetBundleWriter {
public:
    void Add(std::string type, std::string name, std::span<const std::uint8_t> data);
    void AddText(std::string name, std::string_view text);
    std::vector<std::uint8_t> Bytes() const;

private:
    struct Entry {
        std::string Type;
        std::string Name;
        std::vector<std::uint8_t> Data;
    };
    std::vector<Entry> _entries;
};

}  // namespace Platform::Engine
