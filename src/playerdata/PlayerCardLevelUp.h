#pragma once
// The card level-up rule the client applies before the server confirms: the next level costs the
// copies and gold of its card-level cell and gives the player that cell's experience.

#include <cstdint>
#include <optional>

#include "playerdata/CardInfo.h"

namespace Modules {
class PlayerData;
}

namespace Modules::PlayerDataDefs {

struct PlayerCardLevelUpRequest {
    std::int32_t rarity = 0;
    std::int32_t level = 0;
    std::int32_t count = 0;
    std::int32_t gold = 0;
};

struct PlayerCardLevelUpResponse {
    bool result = false;
    std::int32_t level = 0;
    std::int32_t count = 0;
    std::int32_t gold = 0;
    std::int32_t exp = 0;
    friend bool operator==(const PlayerCardLevelUpResponse&, const PlayerCardLevelUpResponse&) = default;
};

class PlayerCardLevelUp {
public:
    // Refused (result false, the request's values, exp 0) when either cell is missing or copies or gold
    // fall short. Reads the current master data.
    static PlayerCardLevelUpResponse Do(const PlayerCardLevelUpRequest& request);
    // A preview of an owned card one level up; nothing when the card is not owned.
    static std::optional<CardInfo> GetNextLevelCard(::Modules::PlayerData& playerData, std::int32_t cardId);
};

}  // namespace Modules::PlayerDataDefs
