#pragma once
// The platform folder name of the bundle build, which is also the name of its manifest bundle.

#include <optional>
#include <string>
#include <string_view>

namespace Platform::Engine {
class Engine;
}

namespace Modules {

class AssetBundleUtilities {
public:
    AssetBundleUtilities() = delete;

    // By the device's platform name ("Android", "iPhone", "macOS", "Windows", "WebGL"); nothing for
    // any other platform.
    static std::optional<std::string> GetPlatformNameForAssetBundles(std::string_view platform);
    static std::optional<std::string> GetCurrentPlatformName(Platform::Engine::Engine& engine);
    static std::optional<std::string> GetManifestAssetBundleName(Platform::Engine::Engine& engine);
};

}  // namespace Modules
