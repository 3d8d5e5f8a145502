#pragma once
// The owner of the player's guild chat room, so far in its least form: the room state the
// player-state store drives (Connect with the guild id and the chat server of the chat-engine
// section, Disconnect), the guild record once the room is joined and the guild info answered, and
// the member-to-member room messages: SendEventToPlayer out, OnGuildRoomMessage in. The socket
// itself is not here yet: what the room sends arrives through the handlers below (OnGuildInfoGet,
// OnChatRoomMessage) and what the manager sends leaves through the room emitter; without one,
// nothing is sent.
//
// States: Idle (neither flag) -> Connecting (Connect) -> Active (the guild info answered);
// Disconnect goes back to Idle from anywhere and raises nothing. Member messages are handed on
// only while Active.
//
// A component singleton of the root scene: while it lives it is the store's guild connection
// (PlayerDataManager::SetServices). Main thread only.

#include "foundation/Event.h"
#include "frame/ComponentSingleton.h"
#include "guild/GuildCommandId.h"
#include "platform/engine/Component.h"
#include "playerdata/PlayerDataServices.h"
#include "schema/GlobalGuild.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Guild {

class GuildManager : public Platform::Engine::Cloneable<GuildManager, ComponentSingleton<GuildManager>>,
                     public IGuildConnection {
public:
    static constexpr std::string_view RoomIdPrefix = "chat_room_";
    static constexpr std::string_view _eventChatRoomMessage = "socket_chat_room_message";
    static constexpr std::string_view _eventOnChatRoomMessage = "on_chat_room_message";

    // Sends one event with its JSON payload on the room's socket.
    using RoomEmitter = std::function<void(std::string_view eventName, const std::string& payload)>;

    GuildManager() = default;
    GuildManager(const GuildManager& other);

    // IGuildConnection.
    // Starts a connection to room "chat_room_" + guildId; drops the current guild data. isForce
    // changes nothing.
    void Connect(std::int32_t guildId, std::string_view serverUrl, bool isForce) override;
    void Disconnect() override;
    bool IsActive() const override { return _isActive; }
    bool IsInRoom(std::int32_t guildId, std::string_view serverUrl) const override;
    const Zorvane::JsonSchema::GlobalGuild* Guild() const override;

    bool IsConnecting() const { return _isConnecting; }
    const std::string& RoomId() const { return _roomId; }
    const std::string& ServerURL() const { return _serverURL; }

    // A member's message other than a ping, while active: sender, command, content. A handler's
    // exception is caught and dropped by the manager (the handlers after it miss that message).
    Common::Event<std::int32_t, GuildCommandId, const std::string&> OnGuildRoomMessage;

    // A room message of that command to that one member.
    void SendEventToPlayer(std::int32_t playerID, GuildCommandId commandId, std::string_view content);

    // The room's hand-over points. The guild info answer after the join: with a guild the room is
    // active; none changes nothing.
    void OnGuildInfoGet(const std::optional<Zorvane::JsonSchema::GlobalGuild>& guild);
    // The payload of "on_chat_room_message"; an unreadable one is dropped.
    void OnChatRoomMessage(std::string_view payload);
    void SetRoomEmitter(RoomEmitter emitter) { _emitter = std::move(emitter); }

protected:
    void UserAwake() override;
    void UserOnDestroy() override;

private:
    void RequestRoomMessage(GuildCommandId commandId, std::string_view content,
                            std::optional<std::vector<std::int32_t>> playerIds);

    std::optional<Zorvane::JsonSchema::GlobalGuild> _guild;
    std::int32_t _guildId = 0;
    std::string _serverURL;
    std::string _roomId;
    bool _isActive = false;
    bool _isConnecting = false;
    RoomEmitter _emitter;
};

}  // namespace Modules::Guild
