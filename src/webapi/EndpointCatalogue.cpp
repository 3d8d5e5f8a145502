/*
 * Joins prefix and path and rejects a result without an http(s) scheme or host, or with whitespace
 * after the scheme.
 */
#include "webapi/EndpointCatalogue.h"

namespace Modules {

std::string MakeEndpointUri(std::string_view prefix, std::string_view path) {
    std::string uri = std::string(prefix) + std::string(path);
    std::string_view rest = uri;
    if (rest.rfind("https://", 0) == 0) rest.remove_prefix(8);
    else if (rest.rfind("http://", 0) == 0) rest.remove_prefix(7);
    else throw std::invalid_argument("not an absolute http(s) URI: " + uri);
    const auto hostEnd = rest.find_first_of("/?#");
    if (rest.substr(0, hostEnd).empty() || rest.find_first_of(" \t\r\n") != std::string_view::npos) {
        throw std::invalid_argument("not an absolute http(s) URI: " + uri);
    }
    return uri;
}

}  // namespace Modules
