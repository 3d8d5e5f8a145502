#pragma once
// Texts of the free-battle room messages SlotJoin and SlotJoinReturn.

#include <cstdint>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

// The slot a player asks for.
struct BattleSlotJoinCommand {
    std::int32_t Sindex = 0;

    ZV_JSON_RECORD(BattleSlotJoinCommand,
        ZV_JSON_FIELD(Sindex, "sindex"))
};

// The host's answer: the result and the player id per slot (0: empty).
struct BattleSlotJoinReturnCommand {
    std::int32_t Ret = 0;
    std::vector<std::int32_t> Players;

    ZV_JSON_RECORD(BattleSlotJoinReturnCommand,
        ZV_JSON_FIELD(Ret, "ret"),
        ZV_JSON_FIELD(Players, "players"))
};

}  // namespace Zorvane::JsonSchema
