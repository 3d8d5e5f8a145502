/*
 * Maps the device's platform name to the folder name used by the bundle build. The manifest
 * bundle's name is the current platform's folder name, so an unknown platform yields nothing in
 * both.
 */
#include "assets/AssetBundleUtilities.h"

#include "platform/engine/Engine.h"

namespace Modules {

std::optional<std::string> AssetBundleUtilities::GetPlatformNameForAssetBundles(std::string_view platform) {
    if (platform == "Android") return "Android";
    // The two names that change are this one and "macOS"; the others map to themselves.
    if (platform == "iPhone") return "iOS";
    if (platform == "macOS") return "OSX";
    if (platform == "Windows") return "Windows";
    if (platform == "WebGL") return "WebGL";
    return std::nullopt;
}

std::optional<std::string> AssetBundleUtilities::GetCurrentPlatformName(Platform::Engine::Engine& engine) {
    return GetPlatformNameForAssetBundles(engine.GetDevice().PlatformName());
}

std::optional<std::string> AssetBundleUtilities::GetManifestAssetBundleName(Platform::Engine::Engine& engine) {
    return GetCurrentPlatformName(engine);
}

}  // namespace Modules
