// The unit factory's pool build for the two sample decks of a battle: the frames of the battle
// screen's set-up while the factory builds, timed one by one on the wall clock. Reports the whole
// build (the benchmark's time), its longest frame, that frame's share of the build, the frames it
// is spread over and the unit views it pools.

#include "BattleScreenBench.h"

#include "battle_view/units/UnitFactory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using namespace BattleViewBench;
using Modules::BattleView::BattleScene;

void BM_UnitFactoryPoolBuild(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double longestTotal = 0;
    double shareTotal = 0;
    double frames = 0;
    double views = 0;
    std::uint32_t seed = 5;
    for (auto _ : state) {
        // The battle starts in the frame its set-up ends, and its first picture is the painter's
        // work, not the factory's: a tiny screen keeps it out of the figures.
        BattleScreen s(16, 9);
        // Opened on its own, the sub-scene sets the running battle up itself.
        s.Open(std::make_unique<ComputerBattle>(s.clock, seed++));
        auto frame = [&] { s.Frame(); };
        BattleScene* screen = s.screen;
        Modules::BattleView::UnitFactory& factory = *screen->unitFactory;
        double build = 0;
        double longest = 0;
        int buildFrames = 0;
        for (int i = 0; i < 5000 && !screen->IsSetup(); ++i) {
            const bool before = factory.IsSetupRunning();
            const auto start = Clock::now();
            frame();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (before || factory.IsSetupRunning()) {
                build += seconds;
                longest = std::max(longest, seconds);
                ++buildFrames;
            }
        }
        state.SetIterationTime(build);
        longestTotal += longest;
        shareTotal += build > 0 ? longest / build : 0;
        frames += buildFrames;
        for (const auto& [name, isEnemy] : factory.UnitPoolKeys()) {
            views += factory.UnitPool(name, isEnemy)->IdleCount();
        }
        state.PauseTiming();
        s.engine.UnloadAsync("Battle");
        frame();
        frame();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["longest_step_ms"] = longestTotal / n * 1000;
    state.counters["longest_share"] = shareTotal / n;
    state.counters["frames"] = frames / n;
    state.counters["idle_views"] = views / n;
}
BENCHMARK(BM_UnitFactoryPoolBuild)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
