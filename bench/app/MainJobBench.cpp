// The program's main job headless, from start to home on the built-in data in a fresh data folder:
// wall time, frames, allocations and the process's peak memory. Goal: under a second on one core.
// In a window (where a display is open: Xvfb in CI): the title's first frame after the window
// opens (goal: within 100 ms), and the idle home frame: main-thread time of a frame when nothing
// changed (goal: under 0.5 ms) and the process's CPU over 10 s of them (goal: under 15 % of a core).

#include "app/Cli.h"
#include "app/MainJob.h"
#include "title/TopSceneComponent.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "assets/AssetsUtility.h"
#include "battle_core/AllocationCounter.h"
#include "frame/SceneController.h"
#include "platform/window/HostLoop.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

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

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != 0;
}

double CpuSeconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// From the window's making to the end of its first drawn frame (the title's), in a fresh folder.
void BM_TitleFirstFrameInAWindow(benchmark::State& state) {
    if (!HasDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    Modules::AssetsUtility::SetBuiltinDataFolder(fs::path(ZV_PROGRAM_DATA) / "masterdata");
    const fs::path dir = fs::temp_directory_path() / ("zv_window_title_bench_" + std::to_string(::getpid()));
    double frameMs = 0;
    long long frames = 0;
    for (auto _ : state) {
        fs::remove_all(dir);
        Zorvane::App::MainJobOptions options;
        options.DataDir = dir;
        options.Window = true;
        double first = -1;
        double work = 0;
        options.WindowFrame = [&](Platform::Engine::Engine&, const Platform::Window::HostLoopFrame& frame) {
            work += frame.workSeconds;
            if (!frame.drawn) return true;
            first = frame.sinceOpened;
            frames = frame.index;
            return false;
        };
        std::ostringstream out;
        std::ostringstream err;
        Zorvane::App::RunMainJob(options, out, err);
        if (first < 0) {
            state.SkipWithError(("no frame was drawn: " + err.str()).c_str());
            break;
        }
        state.SetIterationTime(first);
        // The rest is the set-up before the first frame (the job, the title's scene).
        frameMs = work * 1e3;
    }
    fs::remove_all(dir);
    state.counters["frames_ms"] = frameMs;
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_TitleFirstFrameInAWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Home in a window once it is idle (a second of frames with nothing drawn): each iteration is one
// frame of the real loop, timed by the loop (pump, step, draw and present, no sleep). 600 frames
// are 10 s at 60 frames a second, over which the process's CPU is taken.
void BM_IdleHomeFrameInAWindow(benchmark::State& state) {
    if (!HasDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    Modules::AssetsUtility::SetBuiltinDataFolder(fs::path(ZV_PROGRAM_DATA) / "masterdata");
    const fs::path dir = fs::temp_directory_path() / ("zv_window_home_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    constexpr int IdleFramesFirst = 60;
    constexpr long long GiveUpFrame = 60 * 60;
    int idle = 0;
    bool measuring = false;
    long long frames = 0;
    long long drawn = 0;
    double processStart = 0;
    double threadStart = 0;
    double wallStart = 0;
    double processCpu = 0;
    double threadCpu = 0;
    double wall = 0;
    Zorvane::App::MainJobOptions options;
    options.DataDir = dir;
    options.Window = true;
    options.WindowFrame = [&](Platform::Engine::Engine&, const Platform::Window::HostLoopFrame& frame) {
        if (!measuring) {
            const auto* controller = Modules::SceneController::Instance();
            const bool home = controller != nullptr && controller->CurrentScene() != nullptr &&
                              controller->CurrentScene()->Name == "Home" && !controller->IsBusy();
            idle = home && !frame.drawn ? idle + 1 : 0;
            if (idle < IdleFramesFirst) return frame.index < GiveUpFrame;
            measuring = true;
            processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            threadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            wallStart = CpuSeconds(CLOCK_MONOTONIC);
        } else {
            state.SetIterationTime(frame.workSeconds);
            ++frames;
            drawn += frame.drawn ? 1 : 0;
        }
        if (state.KeepRunning()) return true;
        processCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        threadCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
        wall = CpuSeconds(CLOCK_MONOTONIC) - wallStart;
        return false;
    };
    std::ostringstream out;
    std::ostringstream err;
    Zorvane::App::RunMainJob(options, out, err);
    fs::remove_all(dir);
    if (!measuring) {
        state.SkipWithError(("home never went idle: " + err.str()).c_str());
        return;
    }
    state.counters["drawn_frames"] = static_cast<double>(drawn);
    state.counters["main_thread_cpu_ms_per_frame"] = frames > 0 ? threadCpu * 1e3 / static_cast<double>(frames) : 0.0;
    state.counters["process_cpu_percent"] = wall > 0 ? 100 * processCpu / wall : 0.0;
}
BENCHMARK(BM_IdleHomeFrameInAWindow)->Unit(benchmark::kMillisecond)->Iterations(600)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
