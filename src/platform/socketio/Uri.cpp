/*
 * Cuts a server address into its parts from left to right, using views of the input: scheme,
 * authority with host and port, then path and query. Each step works on what the one before left
 * over, and nothing is percent-decoded. The query encoder stands apart from the parser.
 */
#include "platform/socketio/Uri.h"

#include <charconv>
#include <stdexcept>

namespace Platform::SocketIO {

ServerUri ParseServerUri(std::string_view uri) {
    ServerUri out;
    const auto schemeEnd = uri.find("://");
    if (schemeEnd == std::string_view::npos) throw std::invalid_argument("server address without a scheme");
    std::string scheme(uri.substr(0, schemeEnd));
    for (auto& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (scheme == "ws" || scheme == "http") out.Secure = false;
    else if (scheme == "wss" || scheme == "https") out.Secure = true;
    else throw std::invalid_argument("unsupported scheme: " + scheme);

    auto rest = uri.substr(schemeEnd + 3);
    const auto authorityEnd = rest.find_first_of("/?#");
    const auto authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) throw std::invalid_argument("user info in server address");

    std::string_view portText;
    // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:8443"
    // gives host "::1" and port text "8443".
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed IPv6 address");
        out.Host.assign(authority.substr(1, close - 1));
        const auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') throw std::invalid_argument("bad server address");
            portText = after.substr(1);
        }
    } else {
        const auto colon = authority.rfind(':');
        out.Host.assign(authority.substr(0, colon));
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    }
    if (out.Host.empty()) throw std::invalid_argument("server address without a host");
    if (!portText.empty()) {
        unsigned port = 0;
        const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The whole text must be a number from 1 to 65535, so "80x", "0" and "70000" are refused.
        // An empty port, as in "host:", takes the default below.
        if (ec != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
            throw std::invalid_argument("bad port in server address");
        out.Port = static_cast<std::uint16_t>(port);
    } else {
        out.Port = out.Secure ? 443 : 80;
    }

    const auto fragment = rest.find('#');
    // The fragment goes first, so that a '?' inside it does not start a query.
    rest = rest.substr(0, fragment);
    const auto q = rest.find('?');
    out.Path.assign(rest.substr(0, q));
    if (q != std::string_view::npos) out.Query.assign(rest.substr(q + 1));
    return out;
}

std::string EncodeQueryComponent(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Unsigned, so that bytes from 0x80 up give a table index from 0 to 15. A space, 0x20,
        // becomes "%20".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

}  // namespace Platform::SocketIO
