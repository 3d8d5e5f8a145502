// Card look-ups: a cached GetCardDef against building the same definition from the master lists,
// the cost a miss pays once per (card id, level); and the per-player set-up that fills the cache.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardManager.h"
#include "battle_core/cards/PlayerInfo.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/PlayerRankInfoList.h"

namespace {

namespace md = Modules::MasterDataDefs;
using Modules::BattleCore::CardDef;
using Modules::BattleCore::CardManager;
using Modules::BattleCore::PlayerInfo;

struct Lists {
    md::CardDefList Cards = md::CardDefList::Load(ZV_MASTERDATA_SAMPLES);
    md::CardLevelInfoList Levels = md::CardLevelInfoList::Load(ZV_MASTERDATA_SAMPLES);
    md::PlayerRankInfoList Ranks = md::PlayerRankInfoList::Load(ZV_MASTERDATA_SAMPLES);
};

const Lists& Samples() {
    static const Lists lists;
    return lists;
}

// Every sample card at levels 1..13: the pairs a battle and the card screens ask for.
std::vector<std::pair<int, int>> Pairs() {
    std::vector<std::pair<int, int>> pairs;
    for (const auto& card : Samples().Cards.List) {
        for (int level = 1; level <= 13; ++level) {
            pairs.emplace_back(card.CardId, level);
        }
    }
    return pairs;
}

void BM_CardManagerCachedLookup(benchmark::State& state) {
    const auto& lists = Samples();
    CardManager manager(lists.Cards, lists.Levels, lists.Ranks);
    const auto pairs = Pairs();
    for (const auto& [id, level] : pairs) {
        (void)manager.GetCardDef(id, level);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [id, level] = pairs[i];
        benchmark::DoNotOptimize(&manager.GetCardDef(id, level));
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CardManagerCachedLookup);

// The peer: what every look-up would cost without the cache.
void BM_CardDefBuild(benchmark::State& state) {
    const auto& lists = Samples();
    const auto pairs = Pairs();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [id, level] = pairs[i];
        CardDef def(lists.Cards, lists.Levels, lists.Ranks, id, level);
        benchmark::DoNotOptimize(def.HitPoint);
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CardDefBuild);

// Eight-card player set-up over a warm cache, as each back end of a battle does it.
void BM_PlayerInfoSetup(benchmark::State& state) {
    const auto& lists = Samples();
    CardManager manager(lists.Cards, lists.Levels, lists.Ranks);
    Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer record;
    for (const int id : {1, 2, 3, 5, 6, 7, 8, 9}) {
        record.Deck.push_back({id, 5});
    }
    const std::string computerName = "Computer";
    for (auto _ : state) {
        PlayerInfo player(manager, 0, 0, record, nullptr, computerName);
        benchmark::DoNotOptimize(player.Hand.NextCard);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerInfoSetup);

}  // namespace
