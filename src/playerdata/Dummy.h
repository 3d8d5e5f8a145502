#pragma once
// Offline player data of the local debug mode: every shown card at a high level, and three random
// decks. Exists only for debugging without a server; nothing here is sent anywhere.

#include <cstdint>

namespace Modules {
class PlayerData;
}

namespace Modules::PlayerDataDefs {

class Dummy {
public:
    // Attempts per deck slot to find a card the deck does not hold yet.
    static constexpr std::int32_t MaxCardRandomize = 10000;

    // One card per shown master card (ids = master index), then filler cards up to wantedCount.
    static void ResetCards(::Modules::PlayerData& playerData, std::int32_t wantedCount);
    // Three decks of eight distinct owned cards from a generator seeded with 0.
    static void ResetDecks(::Modules::PlayerData& playerData);
    // Adds every shown master card not owned yet, at level 1.
    static void AddMissingCards(::Modules::PlayerData& playerData);
};

}  // namespace Modules::PlayerDataDefs
