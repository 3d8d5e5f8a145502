// The moving units' per-step work: the route choice (target search over the unit list with a route
// estimate per enemy) and the next-step choice (re-plan plus the staged neighbour search), for one
// unit with 0, 20 and 100 enemies on the field and with every neighbour held by a heavier friend.
// Reports ns per call and heap allocations per call after warm-up (counted by replacing the global
// operator new in this binary); both calls must allocate nothing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardManager.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/movement/MoveRoute.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/PlayerRankInfoList.h"
#include "battle_core/AllocationCounter.h"


namespace {

using namespace Modules::BattleCore;
using Modules::BattleInterface::FieldPosition;
using Modules::BattleCore::UnitMoveAlgorithms::MoveRoute;
using Modules::BattleCore::UnitMoveAlgorithms::MoveRouteTarget;

struct RouteBattle {
    RouteBattle()
        : cards(Modules::MasterDataDefs::CardDefList::Load(ZV_MASTERDATA_SAMPLES)),
          levels(Modules::MasterDataDefs::CardLevelInfoList::Load(ZV_MASTERDATA_SAMPLES)),
          ranks(Modules::MasterDataDefs::PlayerRankInfoList::Load(ZV_MASTERDATA_SAMPLES)),
          manager(cards, levels, ranks),
          walker(cards, levels, ranks, 9001, 1),
          heavy(cards, levels, ranks, 9002, 1) {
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
        for (CardDef* card : {&walker, &heavy}) {
            card->Type = Zorvane::JsonSchema::CardType::UnitGround;
            card->CollisionFlags = CollisionFlag::Ground;
            card->AttackTarget = Zorvane::JsonSchema::AttackTarget::Ground;
            card->CellSize = 1;
            card->HitPoint = 1000;
            card->AttackRange2 = -1;
            card->TurnPerCellMove = 20;
            card->Weight = 10;
        }
        heavy.Weight = 20;
        backEnd = std::make_unique<BackEnd>(pools, manager, players, std::span<const IOverridePlayerParams* const>(),
                                            [](Modules::BattleInterface::BackEndMessagePtr) {}, BattleOptions());
    }

    MovableUnitState& Add(const CardDef& card, std::int32_t teamId, FieldPosition cell) {
        CardStateCore* core = CardStateCore::Get(&card, BattleCoreConstants::CardGeneratedType::Hand, 0, backEnd.get(),
                                                 -1, teamId, &backEnd->Player(static_cast<std::size_t>(teamId)), -1,
                                                 false, cell);
        return *static_cast<MovableUnitState*>(backEnd->CreateUnitState(core, nullptr));
    }

    // The unit at (20, 19) and enemies of the same weight, half of them within route length 20 on
    // its own bank, half across the river.
    MovableUnitState& Populate(std::int32_t enemies, bool blocked) {
        MovableUnitState& unit = Add(walker, 0, {20, 19});
        for (std::int32_t k = 0; k < enemies; ++k) {
            const FieldPosition near(24 + (k * 7) % 18, 2 + (k * 5) % 34);
            const FieldPosition far(50 + (k * 11) % 40, 2 + (k * 13) % 34);
            Add(walker, 1, k % 2 == 0 ? near : far);
        }
        if (blocked) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                for (std::int32_t dy = -1; dy <= 1; ++dy) {
                    if (dx != 0 || dy != 0) {
                        Add(heavy, 0, {20 + dx, 19 + dy});
                    }
                }
            }
        }
        backEnd->TurnUpdate(0);  // out of placement: everyone targetable
        return unit;
    }

    Modules::MasterDataDefs::CardDefList cards;
    Modules::MasterDataDefs::CardLevelInfoList levels;
    Modules::MasterDataDefs::PlayerRankInfoList ranks;
    CardManager manager;
    CardDef walker;
    CardDef heavy;
    std::vector<Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> players;
    BattlePools pools;
    std::unique_ptr<BackEnd> backEnd;
};

template <class F>
void Measure(benchmark::State& state, F&& call) {
    for (int i = 0; i < 100; ++i) {
        call();
    }
    const long long before = BenchAllocations::Count();
    long long calls = 0;
    for (auto _ : state) {
        call();
        ++calls;
    }
    const long long allocations = BenchAllocations::Count() - before;
    state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(calls);
    state.SetItemsProcessed(calls);
}

void BM_RouteChoice(benchmark::State& state) {
    RouteBattle battle;
    MovableUnitState& unit = battle.Populate(static_cast<std::int32_t>(state.range(0)), false);
    MoveRouteTarget waypoint;
    Measure(state, [&] { benchmark::DoNotOptimize(MoveRoute::GetTargetAndRoute(unit, waypoint)); });
}
BENCHMARK(BM_RouteChoice)->ArgName("enemies")->Arg(0)->Arg(20)->Arg(100);

void BM_NextStep(benchmark::State& state) {
    RouteBattle battle;
    MovableUnitState& unit = battle.Populate(static_cast<std::int32_t>(state.range(0)), false);
    Measure(state, [&] {
        unit.Route().Update(unit, nullptr);
        benchmark::DoNotOptimize(unit.Route().GetMoveTarget(unit));
    });
}
BENCHMARK(BM_NextStep)->ArgName("enemies")->Arg(0)->Arg(20)->Arg(100);

// Every neighbour held by a heavier friend: stages 0 and 1 fail all eight cells, stage 2 passes.
void BM_NextStepBlockedNeighbourhood(benchmark::State& state) {
    RouteBattle battle;
    MovableUnitState& unit = battle.Populate(static_cast<std::int32_t>(state.range(0)), true);
    Measure(state, [&] {
        unit.Route().Update(unit, nullptr);
        benchmark::DoNotOptimize(unit.Route().GetMoveTarget(unit));
    });
}
BENCHMARK(BM_NextStepBlockedNeighbourhood)->ArgName("enemies")->Arg(0)->Arg(20)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
