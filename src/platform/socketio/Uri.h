#pragma once
// The server address of a manager: ws://, wss://, http:// or https:// (the last two are taken as
// ws:// and wss://), host (IPv6 in brackets), optional port, optional path and query.

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::SocketIO {

struct ServerUri {
    bool Secure = false;
    std::string Host;   // without brackets
    std::uint16_t Port = 0;
    std::string Path;   // "" when the address has none
    std::string Query;  // without the '?'
};

// Throws std::invalid_argument on an address it cannot use.
ServerUri ParseServerUri(std::string_view uri);

// Percent-encodes a query key or value.
std::string EncodeQueryComponent(std::string_view text);

}  // namespace Platform::SocketIO
