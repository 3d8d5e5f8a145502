#pragma once
// Built-in resources: an in-memory registry from (path, type) to an asset, and the folders
// the application reads and writes on disk.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace Platform::Engine {

class Resources {
public:
    // Registers (or replaces) the asset of type T at `path`.
    template <class T>
    void Add(std::string path, std::shared_ptr<T> asset) {
        _assets[Key{std::move(path), std::type_index(typeid(T))}] = std::move(asset);
    }
    // The asset of exactly type T at `path`, or null when there is none.
    template <class T>
    std::shared_ptr<T> Load(std::string_view path) const {
        auto it = _assets.find(Key{std::string(path), std::type_index(typeid(T))});
        return it == _assets.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    template <class T>
    bool Remove(std::string_view path) {
        return _assets.erase(Key{std::string(path), std::type_index(typeid(T))}) > 0;
    }
    std::size_t Count() const { return _assets.size(); }

    // Read-only data shipped with the application (the built-in data copies).
    const std::filesystem::path& BuiltInDataPath() const { return _builtInDataPath; }
    void SetBuiltInDataPath(std::filesystem::path p) { _builtInDataPath = std::move(p); }
    // Kept across runs.
    const std::filesystem::path& PersistentDataPath() const { return _persistentDataPath; }
    void SetPersistentDataPath(std::filesystem::path p) { _persistentDataPath = std::move(p); }
    // Read-only files shipped inside the application package (the preinstalled asset bundles).
    const std::filesystem::path& StreamingAssetsPath() const { return _streamingAssetsPath; }
    void SetStreamingAssetsPath(std::filesystem::path p) { _streamingAssetsPath = std::move(p); }
    // May be cleared by the system between runs.
    const std::filesystem::path& TemporaryCachePath() const { return _temporaryCachePath; }
    void SetTemporaryCachePath(std::filesystem::path p) { _temporaryCachePath = std::move(p); }

private:
    struct Key {
        std::string path;
        std::type_index type;
        bool operator<(const Key& o) const { return path != o.path ? path < o.path : type < o.type; }
    };
    std::map<Key, std::shared_ptr<void>> _assets;
    std::filesystem::path _builtInDataPath;
    std::filesystem::path _persistentDataPath;
    std::filesystem::path _streamingAssetsPath;
    std::filesystem::path _temporaryCachePath;
};

}  // namespace Platform::Engine
