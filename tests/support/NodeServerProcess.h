#pragma once
// Starts one of the loopback test peers (tests/servers/<name>/server.js) as a child process,
// reads the port it prints, and talks to its control channel on stdin/stdout. Free of GoogleTest
// so that the benchmarks start their peers with it too.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

inline std::filesystem::path ServersDir() { return std::filesystem::path(ZV_SOURCE_DIR) / "tests" / "servers"; }

// Peers on socket.io need the npm packages; the others run on Node's own modules.
inline bool NodePackagesInstalled() { return std::filesystem::exists(ServersDir() / "node_modules" / "socket.io"); }

class NodeServerProcess {
public:
    explicit NodeServerProcess(const std::string& name, std::vector<std::string> extraArgs = {}) {
        Start(name, std::move(extraArgs));
    }

    ~NodeServerProcess() {
        if (_toServer >= 0) close(_toServer);  // the server exits when its stdin closes
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
        if (_fromServer >= 0) close(_fromServer);
    }

    NodeServerProcess(const NodeServerProcess&) = delete;
    NodeServerProcess& operator=(const NodeServerProcess&) = delete;

    bool Running() const { return _port > 0; }
    int Port() const { return _port; }
    std::string Url(const std::string& scheme = "ws", const std::string& host = "127.0.0.1") const {
        return scheme + "://" + host + ":" + std::to_string(_port);
    }

    // Sends a control command and returns the server's answer once it has applied it.
    std::string Control(const std::string& command) {
        const std::string line = command + "\n";
        if (write(_toServer, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {};
        return ReadLine();
    }

protected:
    // For a launcher that checks something before it starts the server (or leaves it stopped).
    NodeServerProcess() = default;

    void Start(const std::string& name, std::vector<std::string> extraArgs) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string script = (ServersDir() / name / "server.js").string();
        std::vector<std::string> args{"node", script};
        for (auto& a : extraArgs) args.push_back(a);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&_pid, "node", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        _toServer = in[1];
        _fromServer = out[0];
        if (rc != 0) {
            _pid = -1;
            return;
        }
        const auto line = ReadLine();
        if (line.rfind("listening ", 0) == 0) _port = std::stoi(line.substr(10));
    }

private:
    // One stdout line; gives up after a generous bound so a broken server fails the caller instead of hanging it.
    std::string ReadLine() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const auto nl = _pending.find('\n');
            if (nl != std::string::npos) {
                auto line = _pending.substr(0, nl);
                _pending.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd p{_fromServer, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
            char buffer[4096];
            const auto n = read(_fromServer, buffer, sizeof buffer);
            if (n <= 0) return {};
            _pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    pid_t _pid = -1;
    int _toServer = -1;
    int _fromServer = -1;
    int _port = 0;
    std::string _pending;
};

}  // namespace TestSupport
