/*
 * Describes a present with its texts, state, expiry and contents; gold, gems and cards have
 * separate members, so one present can hold several kinds at once.
 */
#pragma once
// One present in the player's present box.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct PlayerPresents {
    int32_t Id = 0;
    std::string Title;
    std::string Description;
    // The initial 0 is neither of the two states.
    int32_t Status = 0;  // 1 receivable, 2 received
    int32_t Gold = 0;
    int32_t Gem = 0;
    // Starts at 0, whereas PlayerCard::CardId starts at -1.
    int32_t CardId = 0;
    int32_t CardCount = 0;
    std::string EndDatetime;  // UTC "yyyy-MM-dd HH:mm:ss"

    ZV_JSON_RECORD(PlayerPresents,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(Title, "title"),
        ZV_JSON_FIELD(Description, "description"),
        ZV_JSON_FIELD(Status, "status"),
        ZV_JSON_FIELD(Gold, "gold"),
        ZV_JSON_FIELD(Gem, "gem"),
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(CardCount, "card_count"),
        ZV_JSON_FIELD(EndDatetime, "end_datetime"))
};

}  // namespace Zorvane::JsonSchema
