#pragma once
// One chest slot of the player.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct ChestSlot {
    int32_t SlotNo = 0;
    std::optional<int32_t> PlayerChestSlotId;
    std::optional<int32_t> ChestId;
    std::optional<int32_t> League;
    std::optional<int32_t> ChestType;
    std::string ReleaseDatetime;  // UTC "yyyy-MM-dd HH:mm:ss" at which unlocking ends; empty while not unlocking
    bool IsVideo = false;

    ZV_JSON_RECORD(ChestSlot,
        ZV_JSON_FIELD(SlotNo, "slot_no"),
        ZV_JSON_FIELD(PlayerChestSlotId, "player_chest_slot_id"),
        ZV_JSON_FIELD(ChestId, "chest_id"),
        ZV_JSON_FIELD(League, "league"),
        ZV_JSON_FIELD(ChestType, "chest_type"),
        ZV_JSON_FIELD(ReleaseDatetime, "release_datetime"),
        ZV_JSON_FIELD(IsVideo, "is_video"))
};

}  // namespace Zorvane::JsonSchema
