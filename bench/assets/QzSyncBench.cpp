// The resource mirror against the loopback resource server: a tree of 5,000 small files and one
// 200 MB file (both made by the server at run time). "fresh" runs start from an empty folder and
// download everything; "current" runs find everything up to date, where check_hash decides whether
// every retained file is read and hashed again. A frame ends at socket activity or after 1 ms, as a
// frame loop that idles on the sockets would; frames_per_file counts them.

#include "assets/QzSync.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using Modules::QzSync;
using Modules::ResultType;

class Server {
public:
    Server() {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string script = std::string(ZV_SOURCE_DIR) + "/tests/servers/resources/server.js";
        std::string node = "node";
        char* argv[] = {node.data(), script.data(), nullptr};
        if (posix_spawnp(&_pid, "node", &actions, nullptr, argv, environ) != 0) throw std::runtime_error("node");
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        _stdin = in[1];
        _stdout = fdopen(out[0], "r");
        char line[64];
        if (!std::fgets(line, sizeof line, _stdout) || std::sscanf(line, "listening %d", &_port) != 1) {
            throw std::runtime_error("resource server did not start");
        }
    }
    ~Server() {
        close(_stdin);
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
        fclose(_stdout);
    }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(_port); }
    std::string Control(const std::string& command) {
        const std::string line = command + "\n";
        if (write(_stdin, line.data(), line.size()) != static_cast<ssize_t>(line.size())) throw std::runtime_error("write");
        char buffer[256];
        if (!std::fgets(buffer, sizeof buffer, _stdout)) throw std::runtime_error("read");
        return buffer;
    }

private:
    pid_t _pid = -1;
    int _stdin = -1;
    FILE* _stdout = nullptr;
    int _port = 0;
};

Server& TheServer() {
    static Server server;
    return server;
}

class Host : public eng::Cloneable<Host> {};

struct Outcome {
    ResultType result;
    long long frames;
    std::uint64_t bytes;
};

Outcome Mirror(const fs::path& local, bool checkHash) {
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    Host* host = nullptr;
    engine.RegisterScene("Root", [&](eng::Engine& e, eng::Scene&) { host = &e.CreateGameObject("Host").AddComponent<Host>(); });
    engine.Boot();
    Platform::Http::HttpClient client;
    QzSync sync(TheServer().Root(), local.string(), QzSync::Options{&client, {}, &clock});
    host->StartRoutine(sync.perform(checkHash));
    long long frames = 0;
    while (!sync.done()) {
        engine.Step(1.0f / 60);
        ++frames;
        if (!sync.done()) client.Wait(1);
    }
    // Bytes downloaded, or for an up-to-date run the bytes found current (read again with check_hash).
    std::uint64_t bytes = sync.total_size();
    for (const auto& [path, info] : sync.exist_list()) bytes += info.size;
    return {sync.result(), frames, bytes};
}

// args: 0 = 5,000 small files, 1 = one 200 MB file; check_hash; fresh (1) or up to date (0).
void BM_Mirror(benchmark::State& state) {
    const bool big = state.range(0) == 1;
    const bool checkHash = state.range(1) == 1;
    const bool fresh = state.range(2) == 1;
    auto& server = TheServer();
    const std::string answer = server.Control(big ? "tree big 200" : "tree small 5000");
    const long files = std::stol(answer.substr(8));
    const fs::path local = fs::temp_directory_path() / ("qzsync-bench-" + std::to_string(::getpid()));
    fs::remove_all(local);
    if (!fresh && Mirror(local, false).result != ResultType::Success) {
        state.SkipWithError("first mirror failed");
        return;
    }
    std::uint64_t bytes = 0;
    long long frames = 0;
    long done = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            fs::remove_all(local);
            state.ResumeTiming();
        }
        const auto outcome = Mirror(local, checkHash);
        if (outcome.result != ResultType::Success) {
            state.SkipWithError("mirror failed");
            break;
        }
        bytes += outcome.bytes;
        frames += outcome.frames;
        done += files;
    }
    fs::remove_all(local);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
    state.counters["frames_per_file"] = done > 0 ? static_cast<double>(frames) / static_cast<double>(done) : 0.0;
}

}  // namespace

BENCHMARK(BM_Mirror)
    ->ArgNames({"big", "check_hash", "fresh"})
    ->Args({0, 0, 1})->Args({0, 1, 1})->Args({0, 0, 0})->Args({0, 1, 0})
    ->Args({1, 0, 1})->Args({1, 1, 1})->Args({1, 0, 0})->Args({1, 1, 0})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
