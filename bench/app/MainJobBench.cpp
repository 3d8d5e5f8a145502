// The program's main job headless, from start to home on the built-in data in a fresh data folder:
// wall time, frames, allocations and the process's peak memory. Goal: under a second on one core.

#include "app/Cli.h"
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

}  // namespace

BENCHMARK_MAIN();
