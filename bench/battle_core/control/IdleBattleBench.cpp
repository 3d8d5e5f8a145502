// Turns of an idle battle (the six towers, no cards): time per turn, and heap allocations per turn
// after warm-up, counted by replacing the global operator new in this binary.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "battle_core/AllocationCounter.h"
#include "battle_core/SampleBackEnd.h"

namespace {

using namespace Modules::BattleCore;

// The turn counter beside the back end: a new battle counts again from 0.
struct IdleBattle : BenchBattle::SampleBackEnd {
    IdleBattle() : SampleBackEnd(BattleOptions()) {}
    void Restart() {
        Reset();
        next = 0;
    }
    std::int32_t next = 0;
};

void BM_IdleBattleTurn(benchmark::State& state) {
    IdleBattle battle;
    // Warm-up: the first turns lift the towers' invincibility.
    for (; battle.next < 100; ++battle.next) {
        battle.backEnd->TurnUpdate(battle.next);
    }
    long long turns = 0;
    long long allocations = 0;
    for (auto _ : state) {
        if (battle.next >= BackEnd::BattleTurn) {
            state.PauseTiming();
            battle.Restart();
            for (; battle.next < 100; ++battle.next) {
                battle.backEnd->TurnUpdate(battle.next);
            }
            state.ResumeTiming();
        }
        const long long before = BenchAllocations::Count();
        battle.backEnd->TurnUpdate(battle.next++);
        allocations += BenchAllocations::Count() - before;
        ++turns;
    }
    state.SetItemsProcessed(turns);
    state.counters["ns_per_turn"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_turn"] = static_cast<double>(allocations) / static_cast<double>(turns);
}
BENCHMARK(BM_IdleBattleTurn);

}  // namespace

BENCHMARK_MAIN();
