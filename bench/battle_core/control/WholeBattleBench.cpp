// Whole random-computer battles of 2 and 4 players, all 18,001 turns, as the battle screen drives
// them: the battle manager on the offline clock, every place a random computer. Reports the mean
// and p99 time of one turn (one turn per frame), the slowest 1000-turn frame (the catch-up step)
// and heap allocations per turn after warm-up (ten other battles, then the measured battle's first
// 1000 turns), counted by replacing the global operator new in this binary. What is left is pool
// growth: an object made when a battle has more of a kind alive than any earlier one. BM_SummonIdCensus counts summon-id collisions over many battles (debug builds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_core/computers/RandomComputer.h"
#include "debug/ReplayRun.h"
#include "foundation/Clock.h"
#include "battle_core/AllocationCounter.h"


namespace {

using namespace Modules::BattleCore;
using Clock = std::chrono::steady_clock;

// Turns before allocations are counted: set-up, the first hands and the first card plays.
constexpr std::int32_t WarmUpTurns = 1000;
constexpr std::int32_t FrameTurns = 1000;
// Other battles played before the measured ones.
constexpr std::int64_t WarmUpBattles = 10;

const Modules::Debug::BattleData& Data() {
    static const Modules::Debug::BattleData data(ZV_MASTERDATA_SAMPLES);
    return data;
}

// One battle, set up and started; Frame runs the turns the clock makes due.
struct ComputerBattle {
    explicit ComputerBattle(std::int32_t players, std::int64_t startTime = 20240601) : Controller(TimeSource) {
        std::vector<BattleManager::BattlePlayer> records(static_cast<std::size_t>(players));
        // Units, both building kinds and both spells.
        const std::int32_t decks[2][8] = {{1, 2, 3, 6, 7, 8, 10, 48}, {3, 5, 6, 9, 11, 13, 18, 19}};
        std::vector<Computer*> places;
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].Player.Id = static_cast<std::int32_t>(i) + 1;
            records[i].Player.Rank = 1;
            for (std::int32_t id : decks[i % 2]) {
                Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattleDeckItems item;
                item.CardId = id;
                item.Level = 1;
                records[i].Deck.push_back(item);
            }
            Computers.push_back(std::make_unique<RandomComputer>());
            places.push_back(Computers.back().get());
        }
        BattleEnvironment env = Data().Environment();
        env.Clock = &TimeSource;
        Manager = BattleManager::Init(Controller, BattleCoreConstants::BattleType::Computer, std::move(records), places,
                                      env, "bench", "bench", startTime, nullptr);
        Manager->SetFront(&Front);
        Controller.Start();
    }
    bool Running() const { return !Manager->IsFinished(); }
    std::int32_t Turn() { return Manager->GetBackEnd()->CurrentTurn(); }
    // One frame of exactly `turns` turns.
    void Frame(std::int32_t turns) {
        Controller.OfflineClock().StepTurnsForEditor = turns;
        Manager->Update();
    }

    Modules::Common::ManualClock TimeSource;
    OfflineBattleController Controller;
    Modules::BattleInterface::NullFront Front;
    std::vector<std::unique_ptr<RandomComputer>> Computers;
    std::unique_ptr<BattleManager> Manager;
};

// Pools keep the size the largest battle of the process grew them to, as they would on a player's
// device after the first battle: play other battles first, not the measured one.
void WarmUp(std::int32_t players) {
    for (std::int64_t startTime = 1; startTime <= WarmUpBattles; ++startTime) {
        ComputerBattle battle(players, startTime);
        while (battle.Running()) {
            battle.Frame(FrameTurns);
        }
    }
}

void BM_WholeBattleTurns(benchmark::State& state) {
    const auto players = static_cast<std::int32_t>(state.range(0));
    WarmUp(players);
    // Room for every iteration's turns, so that recording a turn never grows the vector inside
    // the counted span.
    std::vector<std::int64_t> turnNs;
    turnNs.reserve(static_cast<std::size_t>(state.max_iterations) * (BackEnd::BattleTurn + 1));
    long long countedTurns = 0;
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<ComputerBattle>(players);
        state.ResumeTiming();
        while (battle->Running()) {
            const bool counted = battle->Turn() >= WarmUpTurns;
            const long long before = BenchAllocations::Count();
            const auto start = Clock::now();
            battle->Frame(1);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            if (counted) {
                allocations += BenchAllocations::Count() - before;
                ++countedTurns;
            }
            turnNs.push_back(ns);
        }
        state.PauseTiming();
        battle.reset();
        state.ResumeTiming();
    }
    std::vector<std::int64_t> sorted = turnNs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (std::int64_t ns : sorted) {
        sum += static_cast<double>(ns);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(turnNs.size()));
    state.counters["turns"] = static_cast<double>(turnNs.size()) / static_cast<double>(state.iterations());
    state.counters["ns_per_turn_mean"] = sum / static_cast<double>(sorted.size());
    state.counters["ns_per_turn_p99"] = static_cast<double>(sorted[sorted.size() * 99 / 100]);
    state.counters["ns_per_turn_max"] = static_cast<double>(sorted.back());
    state.counters["allocs_per_turn"] = static_cast<double>(allocations) / static_cast<double>(countedTurns);
}
BENCHMARK(BM_WholeBattleTurns)->Arg(2)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond);

// The catch-up step of a re-simulation: frames of 1000 turns each.
void BM_WholeBattleThousandTurnFrames(benchmark::State& state) {
    const auto players = static_cast<std::int32_t>(state.range(0));
    std::int64_t maxFrameNs = 0;
    double sumFrameNs = 0;
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<ComputerBattle>(players);
        state.ResumeTiming();
        while (battle->Running()) {
            const auto start = Clock::now();
            battle->Frame(FrameTurns);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            maxFrameNs = std::max<std::int64_t>(maxFrameNs, ns);
            sumFrameNs += static_cast<double>(ns);
            ++frames;
        }
        state.PauseTiming();
        battle.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["frame_ms_mean"] = sumFrameNs / static_cast<double>(frames) / 1e6;
    state.counters["frame_ms_max"] = static_cast<double>(maxFrameNs) / 1e6;
}
BENCHMARK(BM_WholeBattleThousandTurnFrames)->Arg(2)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond);

// Not a timing: how often a new summon id meets a live object's id in whole computer battles.
// Counts only in debug builds (the check is compiled out elsewhere; "checked" is then 0).
void BM_SummonIdCensus(benchmark::State& state) {
    const auto players = static_cast<std::int32_t>(state.range(0));
    constexpr std::int32_t Battles = 150;
    long long collisions = 0;
    long long battlesWithOne = 0;
    for (auto _ : state) {
        for (std::int32_t n = 0; n < Battles; ++n) {
            ComputerBattle battle(players, 1000 + n);
            while (battle.Running()) {
                battle.Frame(FrameTurns);
            }
            const std::int32_t found = battle.Manager->GetBackEnd()->SummonIdCollisions();
            collisions += found;
            battlesWithOne += found > 0 ? 1 : 0;
        }
    }
#ifdef NDEBUG
    state.counters["checked"] = 0;
#else
    state.counters["checked"] = 1;
#endif
    state.counters["battles"] = Battles;
    state.counters["collisions"] = static_cast<double>(collisions);
    state.counters["battles_with_collision"] = static_cast<double>(battlesWithOne);
}
BENCHMARK(BM_SummonIdCensus)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
