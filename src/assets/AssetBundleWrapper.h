#pragma once
// One opened asset bundle with the tag its owner caches it under; unloads once.

#include "platform/engine/AssetBundle.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Modules {

class AssetBundleWrapper {
public:
    AssetBundleWrapper(std::string assetBundleTag, std::shared_ptr<Platform::Engine::AssetBundle> assetBundle)
        : _assetBundleTag(std::move(assetBundleTag)), _assetBundle(std::move(assetBundle)) {}

    // Null when no file is at the path or it does not open as a bundle; never throws.
    static std::shared_ptr<AssetBundleWrapper> LoadFromFile(const std::filesystem::path& assetBundlePath,
                                                            std::string assetBundleTag);

    // Null once unloaded, or when the bundle has no asset of that name and type.
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view assetName) const {
        if (_unloaded) return nullptr;
        return _assetBundle->LoadAsset<T>(assetName);
    }
    // Only the first call acts.
    void Unload(bool unloadAllLoadedObjects);

    const std::string& AssetBundleTag() const { return _assetBundleTag; }
    bool IsUnloaded() const { return _unloaded; }
    const Platform::Engine::AssetBundle& Bundle() const { return *_assetBundle; }

private:
    std::string _assetBundleTag;
    std::shared_ptr<Platform::Engine::AssetBundle> _assetBundle;
    bool _unloaded = false;
};

}  // namespace Modules
