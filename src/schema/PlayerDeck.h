/*
 * Describes a numbered deck as a list of card entries, each with a card id and a level of its own.
 */
#pragma once
// One of the player's decks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct PlayerDeckCard {
    // Starts at -1, so an unfilled entry differs from card id 0.
    int32_t CardId = -1;
    int32_t Level = 0;

    ZV_JSON_RECORD(PlayerDeckCard,
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(Level, "level"))
};

struct PlayerDeck {
    int32_t DeckNo = 0;
    std::vector<PlayerDeckCard> Cards;

    ZV_JSON_RECORD(PlayerDeck,
        ZV_JSON_FIELD(DeckNo, "deck_no"),
        ZV_JSON_FIELD(Cards, "cards"))
};

}  // namespace Zorvane::JsonSchema
