#pragma once
// Sums over a player record's currency buckets.
//
// The local rules and their small helpers live in PlayerDataDefs: their short names (PlayerRankUp,
// PlayerCardLevelUp, Constants) are also taken by the endpoint wrappers of the same operations.

#include <cstdint>

#include "schema/Player.h"

namespace Modules::PlayerDataDefs {

class PlayerDataUtilities {
public:
    // The five gold (gem) buckets added up; a sum past the 32-bit range is held at its edge.
    static std::int32_t GetTotalGold(const Zorvane::JsonSchema::Player& player);
    static std::int32_t GetTotalGem(const Zorvane::JsonSchema::Player& player);
};

}  // namespace Modules::PlayerDataDefs
