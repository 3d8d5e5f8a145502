// The resource mirror against the loopback resource server: a tree of 5,000 small files and one
// 200 MB file (both made by the server at run time). "fresh" runs start from an empty folder and
// download everything; "current" runs find everything up to date, where check_hash decides whether
// every retained file is read and hashed again. A frame ends at socket activity or after 1 ms, as a
// frame loop that idles on the sockets would; frames_per_file counts them.
// BM_MirrorAt60Fps paces frames as a title screen does, 60 a second of real time, and fetches
// 2,000 files of 1 KiB into an empty folder: its real time is the time the title waits.

#include "assets/QzSync.h"
#include "foundation/Clock.h"
#include "harness/NodeServer.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using Modules::QzSync;
using Modules::ResultType;

BenchHarness::NodeServer& TheServer() {
    static BenchHarness::NodeServer server("resources");
    return server;
}

class Host : public eng::Cloneable<Host> {};

struct Outcome {
    ResultType result;
    long long frames;
    std::uint64_t bytes;
};

// One mirror run on a fresh engine, stepped by `frame` (which also paces it) until it ends.
template <class Frame>
Outcome RunMirror(const fs::path& local, bool checkHash, Frame frame) {
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    Host* host = nullptr;
    engine.RegisterScene("Root", [&](eng::Engine& e, eng::Scene&) { host = &e.CreateGameObject("Host").AddComponent<Host>(); });
    engine.Boot();
    Platform::Http::HttpClient client;
    QzSync sync(TheServer().Url("http"), local.string(), QzSync::Options{&client, {}, &clock});
    host->StartRoutine(sync.perform(checkHash));
    long long frames = 0;
    while (!sync.done()) {
        engine.Step(1.0f / 60);
        ++frames;
        frame(sync, client, clock);
    }
    // Bytes downloaded, or for an up-to-date run the bytes found current (read again with check_hash).
    std::uint64_t bytes = sync.total_size();
    for (const auto& [path, info] : sync.exist_list()) bytes += info.size;
    return {sync.result(), frames, bytes};
}

// As fast as the network answers: the next frame comes once the client has something.
Outcome Mirror(const fs::path& local, bool checkHash) {
    return RunMirror(local, checkHash, [](QzSync& sync, Platform::Http::HttpClient& client, Modules::Common::ManualClock&) {
        if (!sync.done()) client.Wait(1);
    });
}

// Runs one mirror an iteration (from an empty folder when fresh) and reports bytes, files a second
// and frames a file.
template <class Run>
void RunAndReport(benchmark::State& state, const fs::path& local, long files, bool fresh, Run run) {
    std::uint64_t bytes = 0;
    long long frames = 0;
    long done = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            fs::remove_all(local);
            state.ResumeTiming();
        }
        const Outcome outcome = run();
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

// args: 0 = 5,000 small files, 1 = one 200 MB file; check_hash; fresh (1) or up to date (0).
void BM_Mirror(benchmark::State& state) {
    const bool big = state.range(0) == 1;
    const bool checkHash = state.range(1) == 1;
    const bool fresh = state.range(2) == 1;
    auto& server = TheServer();
    const std::string answer = server.ControlOk(big ? "tree big 200" : "tree small 5000");
    const long files = std::stol(answer.substr(8));
    const fs::path local = fs::temp_directory_path() / ("qzsync-bench-" + std::to_string(::getpid()));
    fs::remove_all(local);
    if (!fresh && Mirror(local, false).result != ResultType::Success) {
        state.SkipWithError("first mirror failed");
        return;
    }
    RunAndReport(state, local, files, fresh, [&] { return Mirror(local, checkHash); });
}

// One fresh run at 60 frames a second: each frame is stepped, then the rest of its 1/60 s is slept.
Outcome MirrorAt60Fps(const fs::path& local) {
    using Pace = std::chrono::steady_clock;
    constexpr auto FrameTime = std::chrono::nanoseconds(1'000'000'000 / 60);
    auto deadline = Pace::now();
    return RunMirror(local, false, [&](QzSync&, Platform::Http::HttpClient&, Modules::Common::ManualClock& clock) {
        clock.Advance(Modules::Common::TimeSpan::FromTicks(Modules::Common::TimeSpan::TicksPerSecond / 60));
        deadline += FrameTime;
        std::this_thread::sleep_until(deadline);
    });
}

void BM_MirrorAt60Fps(benchmark::State& state) {
    auto& server = TheServer();
    const std::string answer = server.ControlOk("tree kib " + std::to_string(state.range(0)));
    const long files = std::stol(answer.substr(8));
    const fs::path local = fs::temp_directory_path() / ("qzsync-bench60-" + std::to_string(::getpid()));
    RunAndReport(state, local, files, true, [&] { return MirrorAt60Fps(local); });
}

}  // namespace

BENCHMARK(BM_MirrorAt60Fps)->ArgName("files")->Arg(2000)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK(BM_Mirror)
    ->ArgNames({"big", "check_hash", "fresh"})
    ->Args({0, 0, 1})->Args({0, 1, 1})->Args({0, 0, 0})->Args({0, 1, 0})
    ->Args({1, 0, 1})->Args({1, 1, 1})->Args({1, 0, 0})->Args({1, 1, 0})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
