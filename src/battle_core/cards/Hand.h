#pragma once
// The four hand slots of a player, the next card and the refill timer.
//
// A played slot is emptied at once and its card goes to the back of the hand's own queue, so the
// slots, NextCard and the queue always hold the whole deck. Emptied slots wait in emptying order;
// the slot being refilled receives NextCard on the 201st hand update that handles it, and the next
// waiting slot starts its own count on the update after.

#include <array>
#include <cstdint>
#include <vector>

#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/Deck.h"

namespace Modules::BattleCore {

class Hand {
public:
    static constexpr std::int32_t SlotCount = 4;

    // Copies deck: the hand draws from its own queue.
    explicit Hand(const BattleCore::Deck& deck);

    // Fills slots 0..3 in order, then NextCard, stopping when the queue runs dry.
    void Setup();
    // Once per turn; true when a slot was refilled this turn. A full hand answers inline.
    bool UpdateTurn() { return (emptySlot >= 0 || !emptySlotQueue.empty()) && UpdateRefill(); }
    // Puts NextCard into the slot and draws the following one. index must be 0..3.
    void Draw(std::int32_t emptySlot);
    // Empties the slot for a play and answers its card; null for an index outside 0..3 or an empty slot.
    const CardDef* Put(std::int32_t index);
    void Back(const CardDef* card) { Deck.Back(card); }
    // The lowest slot holding that card id, or -1.
    std::int32_t GetIndexFromCardId(std::int32_t cardId) const;

    std::int32_t DrawInterval() const { return _drawInterval; }
    std::int32_t DrawCount() const { return _drawCount; }
    // The slot being refilled, -1 for none.
    std::int32_t EmptySlotIndex() const { return emptySlot; }

    BattleCore::Deck Deck;
    std::array<const CardDef*, SlotCount> Cards{};
    const CardDef* NextCard = nullptr;

private:
    bool UpdateRefill();

    // Turns between a slot emptying and its refill.
    static constexpr std::int32_t _drawInterval = 200;

    std::int32_t _drawCount = 0;
    // Emptied slots in emptying order, front first. A slot joins only when it goes from filled to
    // empty, so it rarely holds more than the four reserved entries and plays do not allocate.
    std::vector<std::int32_t> emptySlotQueue;
    std::int32_t emptySlot = -1;
};

}  // namespace Modules::BattleCore
