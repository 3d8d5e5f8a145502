#pragma once
// The loopback Socket.IO peer (tests/servers/socketio/server.js) for these tests.

#include "support/NodeTestServer.h"

namespace SocketIoTest {

using TestSupport::NodeModulesPresent;
using TestSupport::ServersDir;

class TestServer : public TestSupport::NodeTestServer {
public:
    explicit TestServer(std::vector<std::string> extraArgs = {}) : NodeTestServer("socketio", std::move(extraArgs)) {}
};

}  // namespace SocketIoTest
