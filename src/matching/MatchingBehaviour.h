#pragma once
// Ranked matching (two places) and the inviting player's guild matching (four places).
//
// Course: create the room ("/battle_create", or take the one given to Run) -> join it on the
// battle room -> "/battle_info_get" gives the players and the token -> authorise once the room has
// announced this player -> count the authorised players -> enough of them (or the screen's
// time-up): send Start with this player (and its partner) first -> the room's Prepare gives the
// start time and the place order -> OnMatchingSucceed. Every failure reaches the screen as
// OnMatchingFailed; a refused join and a player left unauthorised for 3 s give the room up and
// create a new one. The behaviour never cancels itself: its screen does.
//
// Plain object owned by its screen and driven once per frame (Update), which also runs the
// reservation timers and the pinger on the injected device clock. Callbacks of requests that
// answer after the behaviour has gone do nothing. Main thread only.

#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_net/IBattleNetworkListener.h"
#include "foundation/Clock.h"
#include "matching/MatchingUtilities.h"
#include "matching/Pinger.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane::Common::Network {
class BattleNetwork;
}

namespace Modules::Matching {

using OnBattleCreatedHandler = std::function<void(const Zorvane::JsonSchema::BattleCreateResponse&)>;
using OnMatchingReadyHandler = std::function<void()>;
using OnMatchingMetHandler = std::function<void()>;

class MatchingBehaviour final : public Zorvane::Common::Network::IBattleNetworkListener {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t _joinLimitTime = 3 * TicksPerSecond;      // unauthorised after the announcement
    static constexpr std::int64_t _pingIntervalTime = 5 * TicksPerSecond;
    static constexpr std::int64_t _pingTimeoutTime = 3 * TicksPerSecond;

    // myPlayerId: the local player's id (the player state's when absent). battleNetwork and clock
    // must outlive the behaviour.
    MatchingBehaviour(Zorvane::Common::Network::BattleNetwork& battleNetwork,
                      BattleCore::BattleCoreConstants::BattleType battleType, std::int32_t playerMax,
                      std::int32_t partnerId, const Common::IClock& clock, MatchingWebApi api = MatchingWebApi::Default(),
                      std::optional<std::int32_t> myPlayerId = std::nullopt);
    ~MatchingBehaviour() override;
    MatchingBehaviour(const MatchingBehaviour&) = delete;
    MatchingBehaviour& operator=(const MatchingBehaviour&) = delete;

    OnMatchingSucceedHandler OnMatchingSucceed = [](std::vector<MatchingPlayer>, std::int64_t) {};
    OnMatchingFailedHandler OnMatchingFailed = [] {};
    OnBattleCreatedHandler OnBattleCreated = [](const Zorvane::JsonSchema::BattleCreateResponse&) {};
    OnMatchingReadyHandler OnMatchingReady = [] {};
    OnMatchingMetHandler OnMatchingMet = [] {};

    // Starts matching in the given room, or in a new one.
    void Run(const std::optional<Zorvane::JsonSchema::BattleCreateResponse>& response = std::nullopt);
    void Cancel();
    // Gives the room up and creates a new one.
    void Retry();
    // The screen's countdown ran out: the start goes out now with whoever is authorised.
    void Timeup();
    void Update();
    void OnApplicationPause(bool paused);
    void Terminate();

    // ---- IBattleNetworkListener
    void OnJoinSucceed() override;
    void OnJoinFailed() override;
    void OnJoinFailedFatal() override;
    void OnPlayerReserved(std::int32_t senderID,
                          const Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer& player) override;
    void OnMessageEvent(std::int32_t senderID, Zorvane::Common::Network::MessageID messageID,
                        const std::string& content) override;
    void OnCommandEvent(const std::vector<std::int32_t>&) override {}
    void OnDisconnected() override {}
    void OnError(const std::string&) override {}

    // ---- For the screen and tests.
    const std::string& RoomId() const { return _roomId; }
    bool IsStartRequested() const { return _isStartRequested; }
    std::size_t ReserveTimerCount() const { return _reserveTimers.size(); }
    const Pinger* CurrentPinger() const { return _pinger.get(); }

private:
    void CreateRoom();
    void Join(const std::string& url, const std::string& roomId);
    void CancelBattle();
    void Reset();
    void StartReserveTimer(std::int32_t playerId);
    void Authorize(std::int32_t playerId);
    void CheckAuthorization();
    void CheckStart();
    void RequestStart();
    void OnPrepare(const std::string& content);
    void Fail();
    // Reports a ping time-out the pinger noted.
    void RaisePingTimeout();

    Zorvane::Common::Network::BattleNetwork* _battleNetwork;
    BattleCore::BattleCoreConstants::BattleType _battleType;
    std::int32_t _playerMax;
    std::int32_t _myPlayerId = 0;
    std::int32_t _partnerId;
    const Common::IClock* _clock;
    MatchingWebApi _api;

    PlayerDictionary _playerDic;
    std::map<std::int32_t, std::int64_t> _reserveTimers;  // player id -> deadline in device ticks
    std::vector<std::int32_t> _authorizedPlayers;         // in the order of their first authorisation
    std::unique_ptr<Pinger> _pinger;
    bool _pingTimedOut = false;
    bool _isStartRequested = false;
    bool _isMatchingSucceed = false;
    bool _isMyReserveReceived = false;
    bool _isRoomCreated = false;
    bool _isRoomCanceld = false;
    std::int64_t _commonStartTime = 0;
    std::int32_t _roomJoinedCount = 0;
    std::string _roomId;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Modules::Matching
