/*
 * Runs a table of server addresses through ParseServerUri and compares each part of the result,
 * then checks that malformed addresses throw and that query text is percent-encoded.
 */
#include "platform/socketio/Uri.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Platform::SocketIO;

TEST(ServerUri, ParsesSchemesHostsPortsPathsAndQueries) {
    const struct {
        const char* uri;
        bool secure;
        const char* host;
        // With no port in the address the scheme supplies it: 443 for HTTPS and wss, 80 for ws.
        int port;
        const char* path;
        const char* query;
    } cases[] = {
        {"ws://127.0.0.1:3000", false, "127.0.0.1", 3000, "", ""},
        {"http://example.test:4101/socket.io/", false, "example.test", 4101, "/socket.io/", ""},
        {"HTTPS://example.test", true, "example.test", 443, "", ""},
        {"wss://example.test/socket.io/?a=1&b=2#frag", true, "example.test", 443, "/socket.io/", "a=1&b=2"},
        {"ws://[::1]:8080/x", false, "::1", 8080, "/x", ""},
        {"ws://host?x=y", false, "host", 80, "", "x=y"},
    };
    for (const auto& c : cases) {
        const auto u = ParseServerUri(c.uri);
        EXPECT_EQ(u.Secure, c.secure) << c.uri;
        EXPECT_EQ(u.Host, c.host) << c.uri;
        EXPECT_EQ(u.Port, c.port) << c.uri;
        EXPECT_EQ(u.Path, c.path) << c.uri;
        EXPECT_EQ(u.Query, c.query) << c.uri;
    }
    // Port 0 and 70000, text after the port digits, an unclosed bracket and user info must all
    // throw rather than be repaired.
    for (const char* bad : {"127.0.0.1:3000", "ftp://host", "ws://", "ws://:80", "ws://host:0", "ws://host:70000",
                            "ws://host:8x", "ws://[::1", "ws://user@host"}) {
        EXPECT_THROW(ParseServerUri(bad), std::invalid_argument) << bad;
    }
    // The é becomes its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(EncodeQueryComponent("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}
