// One headless frame with N live components (a per-frame and an after-frame call each), 100
// running routines and 100 frame streams, against a plain loop of the same virtual calls as the
// peer. Reports the cost per component and the allocations per frame after warm-up (goal: 0).

#include "battle_core/AllocationCounter.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace eng = Platform::Engine;

long long g_sink = 0;

// The same work as the peer's: a counter of its own, so no call waits on another's store.
class Ticker : public eng::Cloneable<Ticker> {
public:
    long long count = 0;

protected:
    void Update() override { benchmark::DoNotOptimize(++count); }
    void LateUpdate() override { benchmark::DoNotOptimize(count += 2); }
};

eng::Routine Spin() {
    for (;;) {
        ++g_sink;
        co_await eng::NextFrame{};
    }
}

constexpr int RoutineCount = 100;
constexpr int StreamCount = 100;
constexpr int WarmUpFrames = 3;

void BM_EngineFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Modules::Common::ManualClock clock;
    eng::Engine engine(clock);
    engine.RegisterScene("Root", [n](eng::Engine& e, eng::Scene&) {
        for (int i = 0; i < n; ++i) {
            e.CreateGameObject("Ticker").AddComponent<Ticker>();
        }
    });
    engine.Boot();
    eng::GameObject& host = engine.CreateGameObject("Routines");
    auto& owner = host.AddComponent<Ticker>();
    for (int i = 0; i < RoutineCount; ++i) {
        owner.StartRoutine(Spin());
    }
    for (int i = 0; i < StreamCount; ++i) {
        engine.EachFrame(&owner, [] { ++g_sink; });
    }
    for (int i = 0; i < WarmUpFrames; ++i) {
        engine.Step(1.0f / 60);
    }
    long long allocationsBefore = BenchAllocations::Count();
    for (auto _ : state) {
        engine.Step(1.0f / 60);
    }
    long long allocations = BenchAllocations::Count() - allocationsBefore;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(n + 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["routines"] = static_cast<double>(engine.RunningRoutineCount());
    state.counters["streams"] = static_cast<double>(engine.ActiveSubscriptionCount());
    benchmark::DoNotOptimize(g_sink);
}
// Arg 0: the fixed cost of the routines and frame streams alone.
BENCHMARK(BM_EngineFrame)->Arg(0)->Arg(1000)->Arg(10000);

// The peer: the same two virtual calls per component in a plain loop, no engine bookkeeping.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
    virtual void LateUpdate() = 0;
};
struct PlainTicker : PlainBase {
    void Update() override { benchmark::DoNotOptimize(++count); }
    void LateUpdate() override { benchmark::DoNotOptimize(count += 2); }
    long long count = 0;
};

void BM_PlainVirtualLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < n + 1; ++i) {
        objects.push_back(std::make_unique<PlainTicker>());
    }
    for (auto _ : state) {
        for (auto& o : objects) {
            o->Update();
        }
        for (auto& o : objects) {
            o->LateUpdate();
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(n + 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000);

}  // namespace
