#pragma once
// Deck and card wrappers. Deck saves and purchases wait in the queue (30 s, 5 s) so a burst travels as
// one request; the ids the server knows (owned-card record ids) are put in just before sending, from
// the store of that moment.

#include "schema/PlayerDeckAndCard.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Modules {

class PlayerDeckSet {
public:
    PlayerDeckSet() = delete;
    // Every deck of the store as it stands now, and the active deck number.
    static void Send();
    // A newer deck save replaces a queued one.
    static bool Merge(Zorvane::JsonSchema::PlayerDeckSetRequest& obj, const Zorvane::JsonSchema::PlayerDeckSetRequest& last);
};

class PlayerCardBuy {
public:
    PlayerCardBuy() = delete;
    // The answer's card replaces the store's copy (class-wide, for every purchase request).
    static void Send(std::int32_t cardId, std::int32_t count, std::optional<std::string> publishDate);
    // A queued purchase of the same offer (card id and publish date) is absorbed, counts added.
    static bool Merge(Zorvane::JsonSchema::PlayerCardBuyRequest& obj, const Zorvane::JsonSchema::PlayerCardBuyRequest& last);
};

class PlayerCardLevelUp {
public:
    PlayerCardLevelUp() = delete;
    static void Send(std::int32_t cardId);
};

}  // namespace Modules
