#pragma once
// A loopback test peer for a benchmark. There is no test to fail, so a peer that does not start,
// or a control command it does not answer "ok", throws rather than measure a broken set-up.

#include <stdexcept>
#include <string>
#include <vector>

#include "support/NodeServerProcess.h"

namespace BenchHarness {

class NodeServer : public TestSupport::NodeServerProcess {
public:
    explicit NodeServer(const std::string& name, std::vector<std::string> extraArgs = {})
        : NodeServerProcess(name, std::move(extraArgs)) {
        if (!Running()) {
            throw std::runtime_error(name + " test server did not start" +
                                     (TestSupport::NodePackagesInstalled() ? "" : " (tests/servers/node_modules is missing)"));
        }
    }

    // The answer of a command that must succeed.
    std::string ControlOk(const std::string& command) {
        auto answer = Control(command);
        if (answer.rfind("ok", 0) != 0) throw std::runtime_error("test server refused: " + command.substr(0, 40));
        return answer;
    }
};

}  // namespace BenchHarness
