#pragma once
// Where the guild chat room lives.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct CommonResponseDefinitionsChatEngine {
    std::string Engine;
    std::string Url;  // the chat-room server address
    int32_t GuildId = 0;

    ZV_JSON_RECORD(CommonResponseDefinitionsChatEngine,
        ZV_JSON_FIELD(Engine, "engine"),
        ZV_JSON_FIELD(Url, "url"),
        ZV_JSON_FIELD(GuildId, "guild_id"))
};

}  // namespace Zorvane::JsonSchema
