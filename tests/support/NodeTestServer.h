#pragma once
// The loopback test peers for GoogleTest: a peer whose npm packages are missing fails the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/NodeServerProcess.h"

namespace TestSupport {

// Tests that need node fail, not skip, when the peer's packages are missing.
inline ::testing::AssertionResult NodeModulesPresent() {
    if (NodePackagesInstalled()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "tests/servers/node_modules is missing: run scripts/install-deps.sh "
                                            "(npm ci --prefix tests/servers)";
}

class NodeTestServer : public NodeServerProcess {
public:
    // needsPackages: false for peers written on Node's own modules only, which run without node_modules.
    explicit NodeTestServer(const std::string& name, std::vector<std::string> extraArgs = {}, bool needsPackages = true) {
        if (const auto present = NodeModulesPresent(); needsPackages && !present) {
            ADD_FAILURE() << present.message();
            return;
        }
        Start(name, std::move(extraArgs));
    }
};

}  // namespace TestSupport
