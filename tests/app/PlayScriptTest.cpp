// `make play` (scripts/play.sh): the test servers start, the client opens its window against them
// and reaches home, and the servers are gone once the window is destroyed or the script is sent
// TERM. Under a display only (Xvfb in CI); without one it skips, except under CI=true.

#include "support/NodeTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, ...) must reach nothing above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Processes whose parent is `parent`, with their command names.
struct Child {
    pid_t pid;
    std::string name;
};
std::vector<Child> ChildrenOf(pid_t parent) {
    std::vector<Child> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string id = entry.path().filename().string();
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read after its last ')'.
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) out.push_back({static_cast<pid_t>(std::stol(id)), line.substr(open + 1, close - open - 1)});
    }
    return out;
}

// The top-level X window whose _NET_WM_PID is `pid`; 0 when none.
unsigned long WindowOf(Display* display, pid_t pid) {
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", True);
    if (wmPid == 0) return 0;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr) {
            if (format == 32 && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
                found = children[i];
            }
            XFree(data);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

class PlayScript : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == 0) {
            const char* ci = std::getenv("CI");
            if (ci != nullptr && std::string(ci) == "true") FAIL() << "CI has no display for the window tests";
            GTEST_SKIP() << "no display";
        }
        ASSERT_TRUE(TestSupport::NodeModulesPresent());
    }
    // A failed case leaves nothing running.
    void TearDown() override {
        if (_client > 0) kill(_client, SIGKILL);
        if (_script > 0) {
            kill(_script, SIGKILL);
            waitpid(_script, nullptr, 0);
        }
        if (_fromScript >= 0) close(_fromScript);
    }

    void Start() {
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args{"bash", (fs::path(ZV_SOURCE_DIR) / "scripts" / "play.sh").string(), ZV_BINARY_DIR};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&_script, "bash", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        _fromScript = out[0];
        ASSERT_EQ(rc, 0);
    }
    // Reads the script's output until `line` shows (true) or it ends or the bound passes (false).
    bool ReadUntil(const std::string& line, std::chrono::seconds bound) {
        const auto giveUp = Clock::now() + bound;
        for (;;) {
            if (!line.empty() && _output.find(line) != std::string::npos) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now());
            if (left.count() <= 0) return false;
            pollfd p{_fromScript, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const auto n = read(_fromScript, buffer, sizeof buffer);
            if (n <= 0) {
                _ended = n == 0;
                return false;
            }
            _output.append(buffer, static_cast<std::size_t>(n));
        }
    }

    pid_t _script = -1;
    pid_t _client = -1;
    bool _ended = false;  // the output reached its end: the script has closed it on exiting
    int _fromScript = -1;
    std::string _output;
};

TEST_F(PlayScript, TheWindowReachesHomeAgainstTheServersWhichStopWithTheWindowOrTheScript) {
    enum class Stop { WindowDestroyed, ScriptTerminated };
    for (const Stop stop : {Stop::WindowDestroyed, Stop::ScriptTerminated}) {
        const char* what = stop == Stop::WindowDestroyed ? "window destroyed" : "script sent TERM";
        _output.clear();
        _ended = false;
        Start();
        ASSERT_TRUE(ReadUntil("screen: Home", std::chrono::seconds(60))) << what << ":\n" << _output;
        std::vector<pid_t> servers;
        pid_t client = -1;
        for (const Child& c : ChildrenOf(_script)) {
            if (c.name == "node") servers.push_back(c.pid);
            if (c.name == "zorvane") client = c.pid;
        }
        _client = client;
        ASSERT_EQ(servers.size(), 3u) << what;
        ASSERT_GT(client, 0) << what;

        if (stop == Stop::WindowDestroyed) {
            Display* display = XOpenDisplay(nullptr);
            ASSERT_NE(display, nullptr);
            const unsigned long window = WindowOf(display, client);
            ASSERT_NE(window, 0u) << "no window of the client";
            XDestroyWindow(display, window);
            XSync(display, False);
            XCloseDisplay(display);
        } else {
            ASSERT_EQ(kill(_script, SIGTERM), 0);
        }
        // The output ends when the client and the script have: the servers write elsewhere.
        ReadUntil("", std::chrono::seconds(30));
        ASSERT_TRUE(_ended) << what << ": the script runs on";
        int status = -1;
        ASSERT_EQ(waitpid(_script, &status, 0), _script) << what;
        _script = -1;
        _client = -1;
        close(_fromScript);
        _fromScript = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": status " << status << "\n" << _output;
        // The client ended as a closed window does, with home's summary.
        EXPECT_NE(_output.find("home: player Demo"), std::string::npos) << what << ":\n" << _output;
        EXPECT_NE(kill(client, 0), 0) << what << ": the client runs on";
        for (pid_t server : servers) {
            EXPECT_TRUE(kill(server, 0) != 0 && errno == ESRCH) << what << ": server " << server << " runs on";
        }
    }
}

}  // namespace
