#pragma once
// What the player-state store needs from subsystems built on top of it: the guild chat room (filled by
// the guild subsystem) and the footer's badges (filled by the frame). Both are optional: without them
// the store keeps its state and simply has nobody to tell.

#include <cstdint>
#include <string_view>

#include "schema/GlobalGuild.h"

namespace Modules {

// The guild chat-room connection, as the store drives it from the chat-engine sync section.
class IGuildConnection {
public:
    virtual ~IGuildConnection() = default;
    // Joins room "chat_room_" + guildId at serverUrl.
    virtual void Connect(std::int32_t guildId, std::string_view serverUrl, bool isForce) = 0;
    virtual void Disconnect() = 0;
    // Joined to a room and answered.
    virtual bool IsActive() const = 0;
    // Joined to, or still joining, exactly this room at this address.
    virtual bool IsInRoom(std::int32_t guildId, std::string_view serverUrl) const = 0;
    // The current guild while active, else null.
    virtual const Zorvane::JsonSchema::GlobalGuild* Guild() const = 0;
};

// The footer's badge targets; the numbers are the footer's own.
enum class BadgeTarget : std::int32_t {
    Shop = 0,
    Deck = 1,
    DeckNew = 2,
    Home = 3,
    GuildChat = 4,
    GuildRequest = 5,
    GuildBattle = 6,
    BattleRecord = 7,
};

class PlayerDataHost {
public:
    virtual ~PlayerDataHost() = default;
    virtual void SetBadge(BadgeTarget /*target*/, bool /*active*/, std::int32_t /*value*/) {}
    // Re-checks the shop badge against the day of the last card-shop visit.
    virtual void UpdateShopBadge() {}
};

// Process-wide: the guild room and the footer live for the whole run, the store only until the next
// data setup. Both pointers may be null and must outlive their registration.
struct PlayerDataServices {
    IGuildConnection* Guild = nullptr;
    PlayerDataHost* Host = nullptr;
};

}  // namespace Modules
