/*
 * Reads four master data lists from ZV_MASTERDATA_SAMPLES and builds battle players in memory. The
 * two halves are independent: SamplePlayers does not look at a SampleLists, so the caller brings
 * them together.
 */
#pragma once
// The sample master data the battle tests load, and players who all hold one deck of sample cards.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/LeagueInfoList.h"
#include "masterdata/PlayerRankInfoList.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"

namespace TestSupport {

struct SampleLists {
    SampleLists()
        : Cards(Modules::MasterDataDefs::CardDefList::Load(ZV_MASTERDATA_SAMPLES)),
          Levels(Modules::MasterDataDefs::CardLevelInfoList::Load(ZV_MASTERDATA_SAMPLES)),
          Ranks(Modules::MasterDataDefs::PlayerRankInfoList::Load(ZV_MASTERDATA_SAMPLES)),
          Leagues(Modules::MasterDataDefs::LeagueInfoList::Load(ZV_MASTERDATA_SAMPLES)) {}
    // Members initialize in this declaration order, whatever order the constructor names them in.
    Modules::MasterDataDefs::CardDefList Cards;
    Modules::MasterDataDefs::CardLevelInfoList Levels;
    Modules::MasterDataDefs::PlayerRankInfoList Ranks;
    Modules::MasterDataDefs::LeagueInfoList Leagues;
};

// Ids firstId, firstId + 1, ...; rank 1; eight level-1 cards of the common kinds.
inline std::vector<Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> SamplePlayers(
    std::size_t count, std::int32_t firstId = 100) {
    std::vector<Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> players(count);
    // These ids are written out by hand and not checked against SampleLists::Cards, so a change to
    // the sample cards has to be matched here.
    const std::int32_t deck[8] = {2, 3, 5, 6, 9, 10, 11, 13};
    for (std::size_t i = 0; i < count; ++i) {
        // SamplePlayers(3) gives ids 100, 101 and 102; two groups that must not share ids need
        // firstId values at least count apart.
        players[i].Player.Id = firstId + static_cast<std::int32_t>(i);
        players[i].Player.Rank = 1;
        for (std::int32_t id : deck) {
            Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattleDeckItems item;
            item.CardId = id;
            item.Level = 1;
            players[i].Deck.push_back(item);
        }
    }
    return players;
}

}  // namespace TestSupport
