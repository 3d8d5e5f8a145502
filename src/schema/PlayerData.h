/*
 * Bundles the player record, chest slots, decks and owned cards into one object, held by value, so
 * a default-built snapshot has a default player and three empty lists. Copying it copies all the
 * lists.
 */
#pragma once
// The player-data snapshot of logins and some replies.
#include "schema/ChestSlot.h"
#include "schema/Player.h"
#include "schema/PlayerCard.h"
#include "schema/PlayerDeck.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct PlayerData {
    JsonSchema::Player Player;
    std::vector<ChestSlot> ChestSlots;
    std::vector<PlayerDeck> Deck;
    std::vector<PlayerCard> Cards;

    ZV_JSON_RECORD(PlayerData,
        ZV_JSON_FIELD(Player, "player"),
        ZV_JSON_FIELD(ChestSlots, "chest_slots"),
        ZV_JSON_FIELD(Deck, "deck"),
        ZV_JSON_FIELD(Cards, "cards"))
};

}  // namespace Zorvane::JsonSchema
