/*
 * Opens bundle files and pairs each with its tag. Failure to open gives a null pointer, and the
 * unloaded flag makes later unloads do nothing.
 */
#include "assets/AssetBundleWrapper.h"

#include <system_error>

namespace Modules {

std::shared_ptr<AssetBundleWrapper> AssetBundleWrapper::LoadFromFile(const std::filesystem::path& assetBundlePath,
                                                                     std::string assetBundleTag) {
    std::error_code error;
    // The error_code form answers false on a file system error instead of throwing.
    if (!std::filesystem::exists(assetBundlePath, error)) return nullptr;
    auto bundle = Platform::Engine::AssetBundle::LoadFromFile(assetBundlePath);
    if (!bundle) return nullptr;
    return std::make_shared<AssetBundleWrapper>(std::move(assetBundleTag), std::move(bundle));
}

void AssetBundleWrapper::Unload(bool unloadAllLoadedObjects) {
    if (_unloaded) return;
    _unloaded = true;
    _assetBundle->Unload(unloadAllLoadedObjects);
}

}  // namespace Modules
