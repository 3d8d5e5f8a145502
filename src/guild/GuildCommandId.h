#pragma once
// The command of a guild chat-room message between members (an int on the wire).

#include <cstdint>

namespace Modules::Guild {

enum class GuildCommandId : std::int32_t {
    PartnerRequest = 0,
    PartnerRequestSucceeded = 1,
    PartnerRequestFailed = 2,
    BattleCreated = 3,
    Ping = 4,  // the connection check; never handed on as a member message
};

}  // namespace Modules::Guild
