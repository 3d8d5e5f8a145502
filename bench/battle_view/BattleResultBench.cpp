// The result meter's per-frame step: both bars resized and every point text rewritten each frame
// (steps per second, allocations per step; the goal is 0).

#include "battle_core/AllocationCounter.h"
#include "battle_view/finish/BattleResultHUD.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <benchmark/benchmark.h>

namespace {

namespace eng = Platform::Engine;
using Modules::BattleView::BattleResultHUD;
using Modules::BattleView::BattleResultOutcome;

void BM_ResultMeterStep(benchmark::State& state) {
    Modules::Common::ManualClock clock;
    eng::Engine engine(clock);
    engine.GetDevice().SetScreenSize(1334, 750);
    BattleResultHUD* hud = nullptr;
    engine.RegisterScene("Root", [&hud](eng::Engine& e, eng::Scene&) {
        hud = &Modules::BattleView::BuildBattleResultHUD(e, nullptr);
    });
    engine.Boot();
    hud->GetGameObject().SetActive(true);
    BattleResultOutcome outcome;
    outcome.BrokenTowerNum = {3, 3};
    // Large points, so that every step changes every text.
    outcome.BattlePoint = {3'000'000, 1'000'000};
    hud->Setup(outcome, nullptr);
    // A curve long enough that the count never ends within the run.
    hud->_meter->_moveCurve = eng::AnimationCurve::Linear(0, 0, 1e6f, 1);
    hud->OnMeterMove();
    for (int warm = 0; warm < 10; ++warm) hud->_meter->Step(1.0f / 60);
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(hud->_meter->Step(1.0f / 60));
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResultMeterStep);

}  // namespace
