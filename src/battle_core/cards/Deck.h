#pragma once
// A player's draw queue of card definitions: drawing takes from the front, a played card goes
// back at the end. The definitions belong to the CardManager.

#include <cstddef>
#include <vector>

#include "battle_core/cards/CardDef.h"

namespace Modules::BattleCore {

class Deck {
public:
    static constexpr std::size_t InitialCapacity = 8;

    Deck() { CardDefList.reserve(InitialCapacity); }
    Deck(const Deck& other) = default;
    Deck& operator=(const Deck& other) = default;

    // The front card, removed; null when the deck is empty.
    const CardDef* Draw() {
        if (CardDefList.empty()) {
            return nullptr;
        }
        const CardDef* card = CardDefList.front();
        CardDefList.erase(CardDefList.begin());
        return card;
    }
    void Back(const CardDef* card) { CardDefList.push_back(card); }
    // The battle orders the deck records before the decks are built, so there is nothing to do.
    void Shuffle() {}

    std::vector<const CardDef*> CardDefList;
};

}  // namespace Modules::BattleCore
