/*
 * Keeps a Socket.IO connection to a battle room, sending requests as JSON text and passing what
 * comes back to a listener. Join or an expired retry countdown builds a connection in SetupSocket;
 * its connect event sends the join request, whose answer leads to success, failure or another
 * retry. Room events are parsed inside Guard, which turns exceptions into OnError, while answers
 * to authorisation, ping and log requests go to the caller's callback. The joining, rejoining and
 * connection-lost flags decide how a loss is handled, so the order in which they change matters.
 * Update must be called regularly, since polling and the countdown happen there.
 */
#include "battle_net/BattleNetwork.h"

#include <stdexcept>
#include <utility>

#include "battle_net/JsonEncoder.h"
#include "foundation/Log.h"
#include "schema/CommonSocketBattleDefinitions.h"

namespace Zorvane::Common::Network {

using Modules::Common::JsonUtilities;
using Platform::SocketIO::AckResult;
using Platform::SocketIO::AckStatus;
namespace Schema = Zorvane::JsonSchema;
namespace Events = Platform::SocketIO::SocketEvents;

namespace {

// Every payload of the room arrives as one object text (see JsonEncoder).
const std::string& Payload(const std::vector<std::string>& args) {
    // The throw is caught by the calling handler's Guard and reaches the listener as OnError.
    // Arguments after the first are ignored.
    if (args.empty()) throw std::invalid_argument("event without a payload");
    return args.front();
}

// Used where a failure must not stop the steps that follow: an unreadable answer leaves the result
// at nullopt, and the caller's callback still runs with it.
template <class F>
void Swallow(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

}  // namespace

BattleNetwork::BattleNetwork(std::function<std::int32_t()> localPlayerId, const Modules::Common::IClock& clock)
    : _localPlayerId(std::move(localPlayerId)), _clock(clock) {}

// The socket's handlers capture this, so they must be removed before the object goes away.
BattleNetwork::~BattleNetwork() { CloseSocket(); }

// The state is reset before SetupSocket, whose exceptions are not caught here and reach the
// caller. Address and room are stored so that a reconnection can reuse them. Setting the countdown
// to -1 stops a retry planned earlier from replacing the new connection.
void BattleNetwork::Join(IBattleNetworkListener* listener, std::string serverURL, std::string roomID, int /*playerMax*/) {
    _serverURL = std::move(serverURL);
    _roomID = std::move(roomID);
    _isJoining = true;
    _authToken.clear();
    _isAuthed = false;
    _isMatched = false;
    _listener = listener;
    _joinStartTimeTick = NowTicks();
    _reconnectWaitFrames = -1;
    SetupSocket();
}

void BattleNetwork::Exit() {
    // A reconnection still scheduled would otherwise reopen the room after leaving it.
    _reconnectWaitFrames = -1;
    CloseSocket();
    _isJoining = false;
    _isRejoining = false;
}

// Only sets the flag and starts the countdown; an existing connection stays in place until
// SetupSocket replaces it. The flag matters at the next loss, where it selects the 210 s window
// unless a first join is still pending.
void BattleNetwork::ReJoin() {
    _isRejoining = true;
    TryReconnectLater();
}

void BattleNetwork::TryReconnectLater() { _reconnectWaitFrames = _connectRetryWaitFrame; }

void BattleNetwork::CloseSocket() {
    // Handlers come off first so that closing on purpose is not taken for a lost connection, which
    // could schedule a retry or report OnDisconnected.
    if (_socket) _socket->Off();
    _socket.reset();
    if (_socketManager) _socketManager->Close();
    _socketManager.reset();
}

void BattleNetwork::SetupSocket() {
    CloseSocket();
    Platform::SocketIO::SocketOptions options;
    // The socket neither opens nor reconnects by itself: the handlers below must be in place
    // before Open, and retries are counted in Update.
    options.AutoConnect = false;
    options.Reconnection = false;
    options.ConnectTimeout = std::chrono::milliseconds(20000);
    options.Encoder = std::make_shared<Zorvane::Common::SocketIO::JsonEncoder>();
    options.Clock = &_clock;
    _socketManager = std::make_unique<Platform::SocketIO::SocketManager>(_serverURL, std::move(options));
    _socket = _socketManager->RootSocket();
    _connectionLost = false;
    // Authorisation belongs to a connection: a new one starts unauthorised.
    _isAuthed = false;

    _socket->On(std::string(Events::Connect), [this](const auto&) { OnConnect(); });
    _socket->On(std::string(Events::Disconnect), [this](const auto&) { OnConnectionLost("OnDisconnect"); });
    _socket->On(std::string(Events::Error), [this](const auto&) { OnConnectionLost("OnError"); });
    _socket->On(_eventOnBattleRoomJoinSoon, [this](const auto& args) { OnBattleRoomJoinSoon(args); });
    _socket->On(_eventResBattleRoomMessage, [this](const auto& args) { OnBattleRoomMessage(args); });
    _socket->On(_eventResBattleRoomCommand, [this](const auto& args) { OnBattleRoomCommand(args); });
    _socketManager->Open();
}

void BattleNetwork::Update() {
    Guard("Update", [this] {
        if (_socketManager) _socketManager->Poll();
    });
    // Polling comes first, so a loss reported by Poll starts its countdown in the same call: 60
    // becomes 59 at once, and the 60th Update, counting this one, reconnects. At -1 the first test
    // fails and nothing is decremented. If SetupSocket throws, the listener gets OnError and no
    // further retry is scheduled here.
    if (_reconnectWaitFrames > 0 && --_reconnectWaitFrames == 0) {
        _reconnectWaitFrames = -1;
        Guard("TryReconnectLater", [this] { SetupSocket(); });
    }
}

// Returns false at once, without waiting, when no connection exists.
bool BattleNetwork::WaitForEvents(std::chrono::milliseconds maxWait) {
    return _socketManager && _socketManager->WaitForEvents(maxWait);
}

void BattleNetwork::Guard(const char* source, const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        // An exception from the listener itself is dropped. Only the handler's name is passed on,
        // not the reason for the failure.
        if (_listener) Swallow([&] { _listener->OnError(source); });
    }
}

void BattleNetwork::Trace(const char* direction, const std::string& eventName) const {
    if (!_isLogLevelAll) return;
    std::string line = "battle room ";
    line += direction;
    line += ' ';
    line += eventName;
    Modules::Common::Log::Info(line);
}

void BattleNetwork::EmitText(std::string eventName, std::string json, Platform::SocketIO::Socket::AckCallback onAck) {
    Trace("send", eventName);
    // The callback runs before this returns, so a caller can get its answer while still inside the
    // request call.
    if (!_socket) {
        if (onAck) onAck(AckResult{AckStatus::Disconnected, {}});
        return;
    }
    if (onAck)
        _socket->Emit(std::move(eventName), {std::move(json)}, std::move(onAck));
    else
        _socket->Emit(std::move(eventName), {std::move(json)});
}

// --- requests -----------------------------------------------------------------------------------

void BattleNetwork::RequestAuth(ResponseRoomAuthDelegate onResponse) {
    Schema::SocketBattleRoomAuthRequest request;
    request.AuthToken = _authToken;
    Emit(_eventBattleRoomAuth, request, [this, onResponse = std::move(onResponse)](const AckResult& result) {
        // Stays nullopt on a bad status, an empty or unreadable answer or a nonzero result code,
        // so the caller sees one form for every failure.
        std::optional<std::vector<std::int32_t>> playerIds;
        if (result.Status == AckStatus::Ok && !result.Args.empty()) {
            Swallow([&] {
                auto response = JsonUtilities::FromJson<Schema::SocketBattleRoomAuthResponse>(result.Args.front());
                if (response.Meta.ResultCode == 0) playerIds = std::move(response.PlayerIds);
            });
        }
        // Only the room's acceptance (result code 0) authorises, not the sending of the request;
        // closing a connection drops its pending answers.
        if (playerIds) _isAuthed = true;
        // Runs after _isAuthed is set, so the callback already sees the new state.
        if (onResponse) Swallow([&] { onResponse(std::move(playerIds)); });
    });
}

void BattleNetwork::SendPing(ResponsePingDelegate onResponse) {
    EmitText(_eventBattlePing, "\"\"", [onResponse = std::move(onResponse)](const AckResult& result) {
        // Other outcomes are silent: a caller that wants to notice a missing answer has to time it
        // itself.
        if (result.Status == AckStatus::Ok && onResponse) Swallow([&] { onResponse(); });
    });
}

void BattleNetwork::RequestBattleLog(ResponseBattleLogDelegate onResponse) {
    Emit(_eventBattleRoomLogGet, Schema::SocketBattleRoomLogGetRequest{},
         [onResponse = std::move(onResponse)](const AckResult& result) {
             // A failure on the way leaves this empty, and the callback still runs, with nullopt.
             std::optional<Schema::BattleLogResponse> log;
             if (result.Status == AckStatus::Ok && !result.Args.empty()) {
                 Swallow([&] {
                     auto response = Zorvane::Json::JsonMapper::ToObject<Schema::SocketBattleRoomLogGetResponse>(result.Args.front());
                     if (response.Meta.ResultCode == 0) log = std::move(response.Log);
                 });
             }
             if (onResponse) Swallow([&] { onResponse(std::move(log)); });
         });
}

void BattleNetwork::SendMessageEvent(MessageID messageID, std::string content) {
    Schema::SocketBattleRoomMessageRequest request;
    request.T = static_cast<std::int32_t>(messageID);
    request.C = std::move(content);
    Emit(_eventReqBattleRoomMessage, request);
}

void BattleNetwork::SendMessageEventToPlayer(std::int32_t playerID, MessageID messageID, std::string content) {
    Schema::SocketBattleRoomMessageRequest request;
    request.T = static_cast<std::int32_t>(messageID);
    request.C = std::move(content);
    // P names the receivers; SendMessageEvent leaves it unset to address the whole room.
    request.P = std::vector<std::int32_t>{playerID};
    Emit(_eventReqBattleRoomMessage, request);
}

void BattleNetwork::SendCommandEvent(const std::vector<std::int32_t>& cmd) {
    Schema::SocketBattleRoomCommandRequest request;
    request.C = cmd;
    Emit(_eventReqBattleRoomCommand, request);
}

// --- handlers -----------------------------------------------------------------------------------

void BattleNetwork::OnConnect() {
    Trace("received", std::string(Events::Connect));
    Guard("OnConnect", [this] {
        Schema::SocketBattleRoomJoinRequest request;
        // This runs on each new connection, so the id is asked for again after a reconnection;
        // without a provider it is 0.
        request.PlayerId = _localPlayerId ? _localPlayerId() : 0;
        request.RoomId = _roomID;
        Emit(_eventBattleRoomJoin, request, [this](const AckResult& result) { OnBattleRoomJoin(result); });
    });
}

void BattleNetwork::OnBattleRoomJoin(const AckResult& result) {
    Guard("OnBattleRoomJoin", [&] {
        switch (result.Status) {
            case AckStatus::Disconnected:
                return;  // the socket's own disconnect reports the loss
            case AckStatus::Timeout:
                // No answer: the attempt failed like a lost connection.
                CloseSocket();
                // CloseSocket has removed the handlers, so no disconnect event will report this
                // failure. With the flag cleared, OnConnectionLost cannot return early and applies
                // the usual retry windows.
                _connectionLost = false;
                OnConnectionLost("OnBattleRoomJoin");
                return;
            case AckStatus::BadPayload:
                // Guard turns this throw and the one for an empty answer into OnError; neither
                // schedules a retry.
                throw std::invalid_argument("unreadable join answer");
            case AckStatus::Ok:
                break;
        }
        if (result.Args.empty()) throw std::invalid_argument("empty join answer");
        const auto response = JsonUtilities::FromJson<Schema::CommonSocketBattleDefinitionsEmptyResponse>(result.Args.front());
        if (response.Meta.ResultCode != 0) {
            // The joining and rejoining flags stay as they are, so a later loss of this connection
            // still takes the retry path.
            if (_listener) _listener->OnJoinFailed();
            return;
        }
        // Cleared before the listener is told: from here on a loss means OnDisconnected instead of
        // an automatic retry.
        _isJoining = false;
        _isRejoining = false;
        if (_listener) _listener->OnJoinSucceed();
    });
}

void BattleNetwork::OnConnectionLost(const char* source) {
    Trace("received", source);
    if (_connectionLost) return;
    _connectionLost = true;
    Guard(source, [this] {
        const std::int64_t now = NowTicks();
        if (_isJoining) {
            // A tick is 100 ns. The window is tested only when an attempt fails: a loss 29 s after
            // Join (290,000,000 ticks) still schedules another attempt, which may end after the 30
            // s have passed.
            if (now - _joinStartTimeTick >= _joinTimeoutTicks) {
                if (_listener) _listener->OnJoinFailedFatal();
            } else {
                TryReconnectLater();
            }
        } else if (_isRejoining) {
            // A loss 200 s after the battle's start is 2,000,000,000 ticks and is retried; from
            // 210 s on, OnJoinFailed is reported and no retry is scheduled.
            if (_startTimeTicks != 0 && now - _startTimeTicks >= _reconnectbleTimeTicks) {
                if (_listener) _listener->OnJoinFailed();
            } else {
                TryReconnectLater();
            }
        } else if (_listener) {
            _listener->OnDisconnected();
        }
    });
}

void BattleNetwork::OnBattleRoomMessage(const std::vector<std::string>& args) {
    Trace("received", _eventResBattleRoomMessage);
    Guard("OnBattleRoomMessage", [&] {
        const auto message = JsonUtilities::FromJson<Schema::SocketBattleRoomMessageResponse>(Payload(args));
        const auto id = static_cast<MessageID>(message.T);
        // Match from sender 7 is dropped here, before it can set _isMatched; from sender 0 it
        // passes. Other message ids are not checked, and the listener gets the sender id with
        // them.
        if ((id == MessageID::Prepare || id == MessageID::Match) && message.F != RoomSenderID) {
            Modules::Common::Log::Warning("battle room: dropped room message " + std::to_string(message.T) +
                                          " sent by player " + std::to_string(message.F));
            return;
        }
        if (id == MessageID::Match) _isMatched = true;
        if (_listener) _listener->OnMessageEvent(message.F, id, message.C);
    });
}

void BattleNetwork::OnBattleRoomCommand(const std::vector<std::string>& args) {
    Trace("received", _eventResBattleRoomCommand);
    // An unreadable command ends in OnError and is not delivered; the connection stays open for
    // later ones.
    Guard("OnBattleRoomCommand", [&] {
        const auto command = JsonUtilities::FromJson<Schema::SocketBattleRoomCommandResponse>(Payload(args));
        if (_listener) _listener->OnCommandEvent(command.C);
    });
}

void BattleNetwork::OnBattleRoomJoinSoon(const std::vector<std::string>& args) {
    Trace("received", _eventOnBattleRoomJoinSoon);
    // The player is announced only after the whole record has been parsed, so an unreadable one
    // gives OnError and no OnPlayerReserved.
    Guard("OnBattleRoomJoinSoon", [&] {
        const auto player = JsonUtilities::FromJson<Schema::CommonPlayerBattlesDefinitionsBattlePlayer>(Payload(args));
        if (_listener) _listener->OnPlayerReserved(player.Player.Id, player);
    });
}

}  // namespace Zorvane::Common::Network
