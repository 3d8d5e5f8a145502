/*
 * Assembles the local player's entry for a battle from the current store and the guild connection,
 * and changes neither.
 */
#include "playerdata/PlayerDataManager.h"

#include <cstddef>
#include <stdexcept>

namespace Modules {

Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer PlayerDataManager::CreateBattlePlayer() const {
    const ::Modules::PlayerData& store = *PlayerData;
    Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer entry;
    entry.Player.Id = store.Player.Id;
    entry.Player.Name = store.Player.Name;
    entry.Player.Rank = store.Player.Rank;
    entry.Player.RatingPoint = store.Player.RatingPoint;
    entry.Player.Ranking.reset();

    if (const IGuildConnection* guild = _services.Guild; guild != nullptr) {
        if (const auto* current = guild->Guild(); current != nullptr) {
            entry.Guild = Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayerGuild{current->Name, current->Icon};
        }
    }

    // Deck numbers count from 1: with three decks, number 3 gives index 2, while 0 and 4 throw.
    // Widening first keeps the subtraction from overflowing.
    const std::int64_t index = static_cast<std::int64_t>(store.Player.ActiveDeckNo) - 1;
    if (index < 0 || index >= static_cast<std::int64_t>(store.Deck.size())) {
        throw std::out_of_range("the active deck " + std::to_string(store.Player.ActiveDeckNo) + " does not exist");
    }
    for (const auto& deckCard : store.Deck[static_cast<std::size_t>(index)].Cards) {
        // The map lookup may build the map and so cannot run on a const store; the list is scanned
        // instead. A deck card that is not owned adds nothing, so the entry can hold fewer cards
        // than the deck.
        for (const auto& owned : store.Cards()) {
            if (owned.CardId != deckCard.CardId) continue;
            // The owned level counts, not the one the deck remembers.
            entry.Deck.push_back({owned.CardId, owned.Level});
            break;
        }
    }
    return entry;
}

}  // namespace Modules
