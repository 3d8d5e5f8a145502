/*
 * Fills the deployment constants from build-setting macros, so a build lacking one fails to
 * compile, as does one whose signing key is not 64 characters long.
 */
#include "webapi/EnvironmentConstants.h"

namespace Modules {

const std::string_view EnvironmentConstants::DefaultApiServerPath = ZV_DEFAULT_API_SERVER_PATH;
const std::string_view EnvironmentConstants::DefaultResourceServerPath = ZV_DEFAULT_RESOURCE_SERVER_PATH;
const std::string_view EnvironmentConstants::RequestSigningKey = ZV_REQUEST_SIGNING_KEY;
const std::string_view EnvironmentConstants::AndroidPurchasePublicKey = ZV_ANDROID_PURCHASE_PUBLIC_KEY;

static_assert(std::string_view(ZV_REQUEST_SIGNING_KEY).size() == 64, "the request signing key has 64 hex digits");

}  // namespace Modules
