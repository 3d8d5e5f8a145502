#pragma once
// The guild waiting times in seconds (guild_const.bin, first row).

#include <cstdint>

namespace Zorvane::JsonSchema {

struct GuildConst {
    std::int32_t GuildJoinChestOpenWaitTime = 0;
    std::int32_t GuildJoinDonationWaitTime = 0;

    bool operator==(const GuildConst&) const = default;
};

}  // namespace Zorvane::JsonSchema
