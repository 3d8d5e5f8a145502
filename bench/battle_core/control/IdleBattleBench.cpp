// Turns of an idle battle (the six towers, no cards): time per turn, and heap allocations per turn
// after warm-up, counted by replacing the global operator new in this binary.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardManager.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/PlayerRankInfoList.h"
#include "battle_core/AllocationCounter.h"


namespace {

using namespace Modules::BattleCore;

struct IdleBattle {
    IdleBattle()
        : cards(Modules::MasterDataDefs::CardDefList::Load(ZV_MASTERDATA_SAMPLES)),
          levels(Modules::MasterDataDefs::CardLevelInfoList::Load(ZV_MASTERDATA_SAMPLES)),
          ranks(Modules::MasterDataDefs::PlayerRankInfoList::Load(ZV_MASTERDATA_SAMPLES)),
          manager(cards, levels, ranks) {
        players.resize(2);
        for (auto& player : players) {
            player.Player.Rank = 1;
            for (std::int32_t id : {2, 3, 5, 6, 9, 10, 11, 13}) {
                Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattleDeckItems item;
                item.CardId = id;
                item.Level = 1;
                player.Deck.push_back(item);
            }
        }
        Reset();
    }
    void Reset() {
        backEnd.reset();
        backEnd = std::make_unique<BackEnd>(pools, manager, players, std::span<const IOverridePlayerParams* const>(),
                                            [](Modules::BattleInterface::BackEndMessagePtr) {}, BattleOptions());
        next = 0;
    }
    Modules::MasterDataDefs::CardDefList cards;
    Modules::MasterDataDefs::CardLevelInfoList levels;
    Modules::MasterDataDefs::PlayerRankInfoList ranks;
    CardManager manager;
    std::vector<Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> players;
    BattlePools pools;
    std::unique_ptr<BackEnd> backEnd;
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
            battle.Reset();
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
