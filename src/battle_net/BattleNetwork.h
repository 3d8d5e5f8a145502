#pragma once
// Client of one battle room over Socket.IO.
//
// Course of a room: Join -> connect -> "socket_battle_room_join" acknowledged -> OnJoinSucceed ->
// RequestAuth -> room messages (Start, Prepare, Ready, Match) -> commands and heartbeats -> Finish
// -> Exit. Every event and acknowledgement is handled inside Update(), the per-frame step, which
// polls the socket and counts down a scheduled reconnection; nothing runs on another thread.
//
// Lost connections: every attempt uses a new Socket.IO connection. While the first join has not
// succeeded, a loss is retried after 60 frames until 30 s have passed since Join (then
// OnJoinFailedFatal); while rejoining, until 210 s after StartTimeTicks (then OnJoinFailed; no
// limit while StartTimeTicks is 0); otherwise the listener hears OnDisconnected and decides
// (the online controller calls ReJoin). One connection reports its loss once, even when the
// socket raises both "disconnect" and "error".
//
// Each handler reports a failure of its own work to the listener's OnError with its name; no
// exception leaves a handler. Without a listener, events are read and dropped.
//
// Prepare and Match speak for the room itself (the start time and seats, everyone ready), so they
// are taken only with the room's own sender id, never from a player whose message the room relays.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_net/IBattleNetworkListener.h"
#include "battle_net/MessageID.h"
#include "foundation/Clock.h"
#include "json/JsonUtilities.h"
#include "platform/socketio/SocketManager.h"
#include "schema/SocketBattleRoom.h"

namespace Zorvane::Common::Network {

// The room's players, or nullopt when the room refused or did not answer.
using ResponseRoomAuthDelegate = std::function<void(std::optional<std::vector<std::int32_t>> playerIDs)>;
// The room's battle log, or nullopt on an error or an unreadable answer.
using ResponseBattleLogDelegate = std::function<void(std::optional<JsonSchema::BattleLogResponse> battleLog)>;
using ResponsePingDelegate = std::function<void()>;

class BattleNetwork {
public:
    static constexpr int _connectRetryWaitFrame = 60;                        // about one second of frames
    static constexpr std::int64_t _reconnectbleTimeTicks = 2'100'000'000;    // 210 s after the battle's start
    static constexpr std::int64_t _joinTimeoutTicks = 300'000'000;           // 30 s after Join
    static constexpr const char* _eventBattlePing = "socket_battle_ping";
    static constexpr const char* _eventBattleRoomJoin = "socket_battle_room_join";
    static constexpr const char* _eventBattleRoomAuth = "socket_battle_room_auth";
    static constexpr const char* _eventBattleRoomLogGet = "socket_battle_room_log_get";
    static constexpr const char* _eventOnBattleRoomJoinSoon = "on_battle_room_join_soon";
    static constexpr const char* _eventReqBattleRoomMessage = "m";
    static constexpr const char* _eventResBattleRoomMessage = "n";
    static constexpr const char* _eventReqBattleRoomCommand = "q";
    static constexpr const char* _eventResBattleRoomCommand = "s";
    // Sender id ("f") of the messages the room itself sends; no player has id 0 (an empty seat).
    static constexpr std::int32_t RoomSenderID = 0;

    // `localPlayerId` gives the id sent as "player_id" on every join; `clock` times the join and
    // rejoin windows and the socket's deadlines, and must outlive this object.
    explicit BattleNetwork(std::function<std::int32_t()> localPlayerId,
                           const Modules::Common::IClock& clock = Modules::Common::SystemClock::Instance());
    ~BattleNetwork();
    BattleNetwork(const BattleNetwork&) = delete;
    BattleNetwork& operator=(const BattleNetwork&) = delete;

    // Starts joining a room; clears AuthToken, IsAuthed and IsMatched. playerMax is not used.
    // Throws std::invalid_argument on a malformed server address.
    void Join(IBattleNetworkListener* listener, std::string serverURL, std::string roomID, int playerMax);
    // Leaves the room: closes the connection and cancels a scheduled reconnection.
    void Exit();
    // Reconnects to the same room after 60 frames; the join then counts as a rejoin.
    void ReJoin();

    // Authorises with AuthToken. IsAuthed turns true only when the room answers with result code 0,
    // and the callback then gets the player ids (nullopt on any other code); onResponse may be
    // empty. Setting IsAuthed as soon as the request goes out, and passing on the ids whatever the
    // code, would report a refused token as authorised.
    void RequestAuth(ResponseRoomAuthDelegate onResponse);
    // The callback runs when the room answers.
    void SendPing(ResponsePingDelegate onResponse);
    void RequestBattleLog(ResponseBattleLogDelegate onResponse);
    // A room message to every player of the room.
    void SendMessageEvent(MessageID messageID, std::string content);
    // A room message to one player.
    void SendMessageEventToPlayer(std::int32_t playerID, MessageID messageID, std::string content);
    // One command on "q"; not acknowledged.
    void SendCommandEvent(const std::vector<std::int32_t>& cmd);

    // Sends a record as the event's single argument, optionally acknowledged. Dropped while no
    // connection exists (an acknowledgement then ends as Disconnected at once).
    template <class T>
    void Emit(std::string eventName, const T& content, Platform::SocketIO::Socket::AckCallback onAck = {}) {
        EmitText(std::move(eventName), Modules::Common::JsonUtilities::ToJson(content), std::move(onAck));
    }

    // Per-frame step: delivers what the room sent, then counts down a scheduled reconnection.
    void Update();
    // Blocks until the socket has something for Update() or maxWait passed; for tools and tests.
    bool WaitForEvents(std::chrono::milliseconds maxWait);

    const std::string& AuthToken() const { return _authToken; }
    void SetAuthToken(std::string token) { _authToken = std::move(token); }
    bool IsAuthed() const { return _isAuthed; }
    void SetIsAuthed(bool value) { _isAuthed = value; }
    bool IsMatched() const { return _isMatched; }
    void SetIsMatched(bool value) { _isMatched = value; }
    // UTC ticks of the battle's start (0 before); the rejoin window counts from here.
    std::int64_t StartTimeTicks() const { return _startTimeTicks; }
    void SetStartTimeTicks(std::int64_t ticks) { _startTimeTicks = ticks; }
    IBattleNetworkListener* Listener() const { return _listener; }
    void SetListener(IBattleNetworkListener* listener) { _listener = listener; }
    const std::string& RoomID() const { return _roomID; }
    // "<server address> <room id>", for diagnostic reports.
    std::string Description() const { return _serverURL + " " + _roomID; }
    // When set, the names of the events sent and received go to the log (never their contents).
    bool IsLogLevelAll() const { return _isLogLevelAll; }
    void SetIsLogLevelAll(bool value) { _isLogLevelAll = value; }

private:
    void SetupSocket();
    void CloseSocket();
    void TryReconnectLater();
    void EmitText(std::string eventName, std::string json, Platform::SocketIO::Socket::AckCallback onAck);
    void Trace(const char* direction, const std::string& eventName) const;

    // Runs a handler's work; a failure goes to the listener's OnError under the handler's name.
    void Guard(const char* source, const std::function<void()>& work);
    void OnConnect();
    void OnConnectionLost(const char* source);
    void OnBattleRoomJoin(const Platform::SocketIO::AckResult& result);
    void OnBattleRoomMessage(const std::vector<std::string>& args);
    void OnBattleRoomCommand(const std::vector<std::string>& args);
    void OnBattleRoomJoinSoon(const std::vector<std::string>& args);

    std::int64_t NowTicks() const { return _clock.UtcNow().Ticks(); }

    std::string _authToken;
    bool _isAuthed = false;
    bool _isMatched = false;
    std::int64_t _startTimeTicks = 0;
    IBattleNetworkListener* _listener = nullptr;
    std::unique_ptr<Platform::SocketIO::SocketManager> _socketManager;
    std::shared_ptr<Platform::SocketIO::Socket> _socket;
    std::string _serverURL;
    std::string _roomID;
    bool _isJoining = false;
    bool _isRejoining = false;
    std::int64_t _joinStartTimeTick = 0;

    std::function<std::int32_t()> _localPlayerId;
    const Modules::Common::IClock& _clock;
    bool _isLogLevelAll = false;
    bool _connectionLost = false;   // the current connection already reported its loss
    int _reconnectWaitFrames = -1;  // frames left before a reconnection; -1 when none is scheduled
};

}  // namespace Zorvane::Common::Network
