#pragma once
// The loopback battle-room server (tests/servers/battle_room/server.js) for these tests.

#include "support/NodeTestServer.h"

namespace BattleRoomTest {

using TestSupport::NodeModulesPresent;
using TestSupport::ServersDir;

class TestServer : public TestSupport::NodeTestServer {
public:
    explicit TestServer(std::vector<std::string> extraArgs = {}) : NodeTestServer("battle_room", std::move(extraArgs)) {}
};

}  // namespace BattleRoomTest
