#pragma once
// A back end over two sample players (one deck of eight level-1 sample cards each) on the sample
// master data, for the benchmarks that time its turns.

#include <memory>
#include <span>
#include <vector>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardManager.h"
#include "support/SampleBattleData.h"

namespace BenchBattle {

struct SampleBackEnd {
    explicit SampleBackEnd(Modules::BattleCore::BattleOptions battleOptions)
        : manager(lists.Cards, lists.Levels, lists.Ranks), players(TestSupport::SamplePlayers(2)), options(battleOptions) {
        Reset();
    }

    // A new battle over the same pools; the old back end is destroyed first, so only one holds them.
    void Reset() {
        backEnd.reset();
        backEnd = std::make_unique<Modules::BattleCore::BackEnd>(
            pools, manager, players, std::span<const Modules::BattleCore::IOverridePlayerParams* const>(),
            [](Modules::BattleInterface::BackEndMessagePtr) {}, options);
    }

    TestSupport::SampleLists lists;
    Modules::BattleCore::CardManager manager;
    std::vector<Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> players;
    Modules::BattleCore::BattlePools pools;
    Modules::BattleCore::BattleOptions options;
    std::unique_ptr<Modules::BattleCore::BackEnd> backEnd;
};

}  // namespace BenchBattle
