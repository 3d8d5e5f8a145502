// A real battle's frame on the battle screen: a sample-deck battle between random computers, the
// screen's frame loop and its views, against the same battle without a screen in the same run.
// Reports ns per frame (the benchmark's time), views per frame and allocations per frame. Arg 0
// switches every camera off: the screen's own work alone. Arg 1 draws the cameras through the
// program's own painter at the program's picture size, as a screenshot or the window does.

#include "BattleScreenBench.h"

#include "battle_core/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace BattleViewBench;

// Frames until turn 3000 have filled the field; then the measured frames.
constexpr int WarmFrames = 1800;

void BM_BattleFrameWithScreen(benchmark::State& state) {
    const bool drawn = state.range(0) == 1;
    BattleScreen s(drawn ? ProgramWidth : 0, drawn ? ProgramHeight : 0, drawn ? ProgramPainter() : nullptr);
    const Modules::BattleCore::BattleManager* manager = s.Open(std::make_unique<ComputerBattle>(s.clock)).Manager.get();
    for (int i = 0; i < WarmFrames; ++i) {
        s.Frame();
    }
    if (!drawn) {
        s.CamerasOff();
    }
    long long views = 0;
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        s.Frame();
        views += static_cast<long long>(s.screen->UnitViewCount());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["views_per_frame"] = static_cast<double>(views) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(BenchAllocations::Count() - before) / frames;
    state.counters["finished"] = manager->IsFinished() ? 1 : 0;
}
BENCHMARK(BM_BattleFrameWithScreen)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_BattleFrameHeadless(benchmark::State& state) {
    HeadlessBattle<ComputerBattle> headless;
    for (int i = 0; i < WarmFrames; ++i) {
        headless.Frame();
    }
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        headless.Frame();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BattleFrameHeadless)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
