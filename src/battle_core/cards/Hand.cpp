/*
 * Cycles a player's cards through four slots, a next card and a queue. Put sends a played card to
 * the back of the queue and notes its slot, UpdateRefill serves the noted slots one at a time, and
 * Draw moves NextCard into the slot and pulls its successor.
 */
#include "battle_core/cards/Hand.h"

#include <stdexcept>
#include <string>

namespace Modules::BattleCore {

Hand::Hand(const BattleCore::Deck& deck) : Deck(deck) { emptySlotQueue.reserve(SlotCount); }

void Hand::Setup() {
    for (auto& slot : Cards) {
        slot = Deck.Draw();
        if (slot == nullptr) {
            break;
        }
    }
    NextCard = Deck.Draw();
}

bool Hand::UpdateRefill() {
    // UpdateTurn calls this only while a slot is being refilled or one waits, so front() has an
    // entry here.
    if (emptySlot < 0) {
        emptySlot = emptySlotQueue.front();
        emptySlotQueue.erase(emptySlotQueue.begin());
    }
    if (_drawCount != _drawInterval) {
        ++_drawCount;
        return false;
    }
    _drawCount = 0;
    Draw(emptySlot);
    emptySlot = -1;
    return true;
}

void Hand::Draw(std::int32_t slot) {
    if (slot < 0 || slot >= SlotCount) {
        throw std::out_of_range("hand slot " + std::to_string(slot));
    }
    Cards[static_cast<std::size_t>(slot)] = NextCard;
    NextCard = Deck.Draw();
}

const CardDef* Hand::Put(std::int32_t index) {
    if (index < 0 || index >= SlotCount) {
        return nullptr;
    }
    const CardDef* card = Cards[static_cast<std::size_t>(index)];
    if (card == nullptr) {
        return nullptr;
    }
    // Emptied before queueing: a second Put on this slot answers null, so it cannot wait twice.
    Cards[static_cast<std::size_t>(index)] = nullptr;
    Deck.Back(card);
    emptySlotQueue.push_back(index);
    return card;
}

std::int32_t Hand::GetIndexFromCardId(std::int32_t cardId) const {
    for (std::int32_t i = 0; i < SlotCount; ++i) {
        const CardDef* card = Cards[static_cast<std::size_t>(i)];
        if (card != nullptr && card->CardId == cardId) {
            return i;
        }
    }
    return -1;
}

}  // namespace Modules::BattleCore
