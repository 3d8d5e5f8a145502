// Turns of a crowded two-player battle: both sides play a small-unit card every turn (energy
// refilled each turn, any card playable, no time limit) until the field holds the wanted number
// of live units, which are invincible so that the crowd stays; then the time per turn with that
// crowd, per live unit, and heap allocations per measured turn.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

#include "battle_core/AllocationCounter.h"
#include "battle_core/BattleTestSupport.h"
#include "battle_core/SampleBackEnd.h"

namespace {

using namespace Modules::BattleCore;

// Turns the crowd walks and fights after the last card before it is measured.
constexpr std::int32_t SettleTurns = 300;

struct CrowdBattle : BenchBattle::SampleBackEnd {
    explicit CrowdBattle(std::size_t liveUnits) : SampleBackEnd(BattleTest::CrowdOptions(true)) {
        std::int32_t request = 0;
        while (backEnd->UnitList().size() < liveUnits) {
            for (std::int32_t player = 0; player < 2; ++player) {
                BattleTest::PlayCrowdCard(*backEnd, turn, player, request++);
            }
            backEnd->TurnUpdate(turn++);
        }
        for (std::int32_t i = 0; i < SettleTurns; ++i) {
            backEnd->TurnUpdate(turn++);
        }
    }

    std::int32_t turn = 0;
};

void BM_CrowdBattleTurn(benchmark::State& state) {
    CrowdBattle battle(static_cast<std::size_t>(state.range(0)));
    long long turns = 0;
    long long allocations = 0;
    std::size_t unitSum = 0;
    for (auto _ : state) {
        const long long before = BenchAllocations::Count();
        battle.backEnd->TurnUpdate(battle.turn++);
        allocations += BenchAllocations::Count() - before;
        unitSum += battle.backEnd->UnitList().size();
        ++turns;
    }
    const double liveUnits = static_cast<double>(unitSum) / static_cast<double>(turns);
    state.SetItemsProcessed(turns);
    state.counters["live_units"] = liveUnits;
    state.counters["ns_per_turn"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_unit"] = benchmark::Counter(static_cast<double>(turns) * liveUnits,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_turn"] = static_cast<double>(allocations) / static_cast<double>(turns);
}
BENCHMARK(BM_CrowdBattleTurn)->Arg(100)->Arg(300)->Arg(600)->Arg(900)->MinTime(1.0);

}  // namespace
