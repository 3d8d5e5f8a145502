/*
 * Collects the playable card ids once, then draws each player's deck from a fresh copy of that
 * pool by a partial shuffle on one shared random stream, so two players may hold the same card.
 */
#include "debug/SampleDecks.h"

#include <stdexcept>
#include <utility>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/MT19937.h"
#include "masterdata/CardDefList.h"

namespace Modules::Debug {

void DealSampleDecks(std::vector<BattleCore::BattleManager::BattlePlayer>& players,
                     const MasterDataDefs::CardDefList& cards, std::uint32_t seed) {
    constexpr std::size_t DeckSize = 8;
    std::vector<std::int32_t> pool;
    for (const auto& card : cards.List) {
        if (card.CardId != BattleCore::BackEnd::KingCardId && card.CardId != BattleCore::BackEnd::FortCardId) {
            pool.push_back(card.CardId);
        }
    }
    // From 8 ids up, the bound handed to the generator below stays at 1 or more, even for the last
    // pick.
    if (pool.size() < DeckSize) {
        throw std::runtime_error("the data set has fewer than 8 playable cards");
    }
    BattleCore::MT19937 random(seed);
    for (auto& player : players) {
        std::vector<std::int32_t> choice = pool;
        player.Deck.clear();
        for (std::size_t n = 0; n < DeckSize; ++n) {
            // Slots before n hold the cards already dealt: with 10 ids and n = 3 the bound is 7
            // and the offset of 3 skips them.
            const std::size_t j =
                n + static_cast<std::size_t>(random.Get(static_cast<std::int32_t>(choice.size() - n)));
            std::swap(choice[n], choice[j]);
            Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattleDeckItems item;
            item.CardId = choice[n];
            item.Level = 1;
            player.Deck.push_back(item);
        }
        random.UpdateTurn();
    }
}

}  // namespace Modules::Debug
