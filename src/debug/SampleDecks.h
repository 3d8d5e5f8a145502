#pragma once
// Decks for sample battles: eight cards a player, dealt without repeat from every playable card
// of the data set (king and forts left out). The random stream moves on one turn after each deck,
// so a seed names every deck of a battle.

#include <cstdint>
#include <vector>

#include "battle_core/control/BattleManager.h"

namespace Modules::MasterDataDefs {
class CardDefList;
}

namespace Modules::Debug {

// Fills every player's deck at level 1; std::runtime_error when the data set has fewer than 8
// playable cards.
void DealSampleDecks(std::vector<BattleCore::BattleManager::BattlePlayer>& players,
                     const MasterDataDefs::CardDefList& cards, std::uint32_t seed);

}  // namespace Modules::Debug
