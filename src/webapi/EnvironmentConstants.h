#pragma once
// Fixed configuration of the deployment. Everything that differs per deployment or is a key comes from
// the build settings (see this folder's CMakeLists.txt), never from the source.

#include <string_view>

namespace Modules {

class EnvironmentConstants {
public:
    EnvironmentConstants() = delete;

    static constexpr std::string_view DefaultServerCode = "production";
    // The application's id in the iOS app store (the title's update link).
    static constexpr std::string_view AppleAppId = "4170352968";

    // HTTPS URL of the production API, ending in "/api", no trailing "/".
    static const std::string_view DefaultApiServerPath;
    // HTTPS URL of the production resource server, ending in "/resources/".
    static const std::string_view DefaultResourceServerPath;
    // Key text of the request hash: 64 hexadecimal digits, used as their ASCII bytes.
    static const std::string_view RequestSigningKey;
    // Base64 of the DER RSA public key for local receipt validation; empty when not configured.
    static const std::string_view AndroidPurchasePublicKey;
};

}  // namespace Modules
