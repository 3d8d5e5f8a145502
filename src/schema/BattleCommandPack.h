#pragma once
// One battle command wrapped for JSON: {"c": [id, turn, player index, request id, payload...]}.
// Battle records and the battle room's log carry their commands in this form.

#include <cstdint>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct BattleCommandPack {
    std::vector<std::int32_t> C;

    ZV_JSON_RECORD(BattleCommandPack,
        ZV_JSON_FIELD(C, "c"))
};

}  // namespace Zorvane::JsonSchema
