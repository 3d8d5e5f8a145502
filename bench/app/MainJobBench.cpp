// The program's main job headless, from start to home on the built-in data in a fresh data folder:
// wall time, frames, allocations and the process's peak memory. Goal: under a second on one core.

#include "app/Cli.h"
#include "app/MainJob.h"
#include "title/TopSceneComponent.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "assets/AssetsUtility.h"
#include "battle_core/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

long FramesOf(const std::string& out) {
    const auto at = out.find(" after ");
    return at == std::string::npos ? -1 : std::stol(out.substr(at + 7));
}

void BM_StartToHome(benchmark::State& state) {
    Modules::AssetsUtility::SetBuiltinDataFolder(fs::path(ZV_PROGRAM_DATA) / "masterdata");
    const fs::path dir = fs::temp_directory_path() / ("zv_mainjob_bench_" + std::to_string(::getpid()));
    long frames = 0;
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        std::ostringstream out;
        std::ostringstream err;
        state.ResumeTiming();
        const long long before = BenchAllocations::Count();
        const int code = Zorvane::App::RunMain({"--data-dir", dir.string()}, out, err, false);
        allocations = BenchAllocations::Count() - before;
        if (code != 0) {
            state.SkipWithError(("the job failed: " + err.str()).c_str());
            break;
        }
        frames = FramesOf(out.str());
    }
    fs::remove_all(dir);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_StartToHome)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The title of a fresh device waiting at its start button (the servers named, none needed yet):
// allocations per frame once it waits. Goal: none.
void BM_WaitingTitleFrame(benchmark::State& state) {
    Modules::AssetsUtility::SetBuiltinDataFolder(fs::path(ZV_PROGRAM_DATA) / "masterdata");
    const fs::path dir = fs::temp_directory_path() / ("zv_title_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Zorvane::App::MainJobOptions options;
    options.DataDir = dir;
    options.ApiServer = "http://127.0.0.1:9";
    options.ResourceServer = "http://127.0.0.1:9";
    constexpr int WarmUpFrames = 120;
    int waited = 0;
    long long frames = 0;
    long long allocations = 0;
    long long mark = 0;
    options.EachFrame = [&](Platform::Engine::Engine&, Modules::Common::ManualClock&, bool arrived) {
        const auto* top = Modules::Title::TopSceneComponent::Instance();
        const auto* logic = top != nullptr ? top->Logic() : nullptr;
        if (arrived || logic == nullptr) return !arrived;
        if (logic->CurrentState() != Modules::Title::TopScene::State::WaitForStartButton) return waited == 0;
        if (++waited == WarmUpFrames) mark = BenchAllocations::Count();
        if (waited <= WarmUpFrames) return true;
        allocations = BenchAllocations::Count() - mark;
        if (!state.KeepRunning()) return false;
        ++frames;
        return true;
    };
    std::ostringstream out;
    std::ostringstream err;
    Zorvane::App::RunMainJob(options, out, err);
    fs::remove_all(dir);
    if (waited == 0) {
        state.SkipWithError(("the title never waited at its start button: " + err.str()).c_str());
        return;
    }
    state.counters["allocations_per_frame"] =
        benchmark::Counter(frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
}
BENCHMARK(BM_WaitingTitleFrame)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
