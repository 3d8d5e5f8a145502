/*
 * Holds the state of one guild chat room and carries messages both ways. Connect records the room
 * and starts the wait, OnGuildInfoGet ends it, and from then on OnChatRoomMessage parses payloads
 * and raises them as an event. Outgoing messages take a separate path, through RequestRoomMessage
 * to the emitter as JSON.
 */
#include "guild/GuildManager.h"

#include "json/JsonMapper.h"
#include "playerdata/PlayerDataManager.h"
#include "schema/SocketChatRoom.h"

namespace Modules::Guild {

namespace JS = Zorvane::JsonSchema;

// A copy is a new manager: no room, no handlers.
GuildManager::GuildManager(const GuildManager& other) : Cloneable(other), IGuildConnection() {}

void GuildManager::UserAwake() {
    PlayerDataServices services = PlayerDataManager::Services();
    services.Guild = this;
    PlayerDataManager::SetServices(services);
}

void GuildManager::UserOnDestroy() {
    PlayerDataServices services = PlayerDataManager::Services();
    // Clears the registration only if it is still this object's, so a manager destroyed late does
    // not unhook one that has since taken its place.
    if (services.Guild == this) {
        services.Guild = nullptr;
        PlayerDataManager::SetServices(services);
    }
}

void GuildManager::Connect(std::int32_t guildId, std::string_view serverUrl, bool /*isForce*/) {
    _guildId = guildId;
    _serverURL = std::string(serverUrl);
    // Guild 42 gives "chat_room_42".
    _roomId = std::string(RoomIdPrefix) + std::to_string(guildId);
    _isActive = false;
    _isConnecting = true;
    _guild.reset();
}

// The record and the room's names keep their values; clearing both flags is enough for Guild() to
// give null and IsInRoom to give false.
void GuildManager::Disconnect() {
    _isActive = false;
    _isConnecting = false;
}

// A room still being joined counts as well, so a caller can tell that a join to the same guild and
// server is already under way.
bool GuildManager::IsInRoom(std::int32_t guildId, std::string_view serverUrl) const {
    return (_isActive || _isConnecting) && _guildId == guildId && _serverURL == serverUrl;
}

const JS::GlobalGuild* GuildManager::Guild() const { return _isActive && _guild ? &*_guild : nullptr; }

void GuildManager::OnGuildInfoGet(const std::optional<JS::GlobalGuild>& guild) {
    // With neither flag set, the answer belongs to a connection already given up; taking it would
    // make the room active again after Disconnect.
    if (!guild || !(_isActive || _isConnecting)) return;
    _guild = guild;
    _isActive = true;
    _isConnecting = false;
}

void GuildManager::OnChatRoomMessage(std::string_view payload) {
    if (!_isActive) return;
    try {
        const auto message = Zorvane::Json::JsonMapper::ToObject<JS::SocketChatRoomMessageResponse>(payload);
        if (message.Meta.ResultCode != 0) return;
        const auto command = static_cast<GuildCommandId>(message.MessageType);
        if (command == GuildCommandId::Ping) return;
        OnGuildRoomMessage.Invoke(message.FromPlayerId, command, message.Message);
    } catch (...) {
        // A socket event never takes the manager down: unreadable content and handler failures
        // are dropped with the event, unreported.
    }
}

void GuildManager::SendEventToPlayer(std::int32_t playerID, GuildCommandId commandId, std::string_view content) {
    RequestRoomMessage(commandId, content, std::vector<std::int32_t>{playerID});
}

void GuildManager::RequestRoomMessage(GuildCommandId commandId, std::string_view content,
                                      std::optional<std::vector<std::int32_t>> playerIds) {
    // Before any Connect there is no room to send to.
    if (!_emitter || _roomId.empty()) return;
    JS::SocketChatRoomMessageRequest request;
    // Without a player manager the request still goes out, with the sender id left at its default.
    if (const auto* store = PlayerDataManager::Instance()) {
        request.Meta.PlayerId = store->PlayerData->Player.Id;
    }
    request.RoomId = _roomId;
    request.MessageType = static_cast<std::int32_t>(commandId);
    request.Message = std::string(content);
    request.PlayerIds = std::move(playerIds);
    _emitter(_eventChatRoomMessage, Zorvane::Json::JsonMapper::ToJson(request));
}

}  // namespace Modules::Guild
