#pragma once
// A free battle's numbered room, for one player, from joining the battle room until Prepare hands
// the battle over or the room fails.
//
// The host holds slot 0 and the authoritative slot list; a guest enters (the host's JoinReturn
// gives the slots and the seconds left), then asks for a free slot itself with SlotJoin, which
// every client applies and the host answers. Start (any client) makes the room send Prepare.
// The host pings with Health every 5 s (its own Health coming back is the answer); a guest fails
// after 10 s without a host Health. Every failure event is raised after the room has been left.
//
// Room messages come from any member, so the slot list only changes through checked messages: a
// SlotJoin must name a slot of the room and come from an unseated player, and a guest takes the
// slot lists of JoinReturn and SlotJoinReturn only from the host (the player its first accepted
// JoinReturn puts in slot 0).
//
// Plain object owned by its screen and driven once per frame (Update) on the injected device
// clock. Callbacks of requests that answer after the behaviour has gone do nothing. Main thread only.

#include "battle_net/IBattleNetworkListener.h"
#include "foundation/Clock.h"
#include "matching/MatchingUtilities.h"
#include "matching/Pinger.h"
#include "schema/BattleMatching.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane::Common::Network {
class BattleNetwork;
}

namespace Modules::Matching {

// One occupied slot as the room screen shows it.
struct MatchingSlotData {
    std::int32_t Id = 0;
    std::string Name;
    std::int32_t Rank = 0;
    std::int32_t RatingPoint = 0;
    std::string GuildName;  // "Player_GuildUnassigned"'s text without a guild
    std::int32_t GuildIconId = 0;

    static MatchingSlotData From(const MatchingPlayer& player);
};

// One entry per slot, the index being the slot number; an empty slot is nullopt.
using MatchingSlots = std::vector<std::optional<MatchingSlotData>>;

using OnRoomJoinedHandler = std::function<void(std::int32_t leftSec, const MatchingSlots& slots)>;
using OnPlayersUpdateHandler = std::function<void(const MatchingSlots& slots)>;

class FreeBattleMatchingBehaviour final : public Zorvane::Common::Network::IBattleNetworkListener {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t _pingIntervalTime = 5 * TicksPerSecond;
    static constexpr std::int64_t _pingHostTimeoutTime = 3 * TicksPerSecond;
    static constexpr std::int64_t _healthTimeoutTicks = 100'000'000;  // the longest gap between host Health messages

    // battleType: FreeSingle or FreeTag; playerMax: 2 or 4; getLeftSec: the screen's countdown.
    // myPlayerId: the local player's id (the player state's when absent). battleNetwork and clock
    // must outlive the behaviour.
    FreeBattleMatchingBehaviour(Zorvane::Common::Network::BattleNetwork& battleNetwork,
                                Zorvane::JsonSchema::BattleType battleType, std::int32_t playerMax, bool isHost,
                                std::function<std::int32_t()> getLeftSec, const Common::IClock& clock,
                                MatchingWebApi api = MatchingWebApi::Default(),
                                std::optional<std::int32_t> myPlayerId = std::nullopt);
    ~FreeBattleMatchingBehaviour() override;
    FreeBattleMatchingBehaviour(const FreeBattleMatchingBehaviour&) = delete;
    FreeBattleMatchingBehaviour& operator=(const FreeBattleMatchingBehaviour&) = delete;

    OnMatchingSucceedHandler OnMatchingSucceed = [](std::vector<MatchingPlayer>, std::int64_t) {};
    OnMatchingFailedHandler OnMatchingFailed = [] {};
    OnRoomJoinedHandler OnRoomJoined = [](std::int32_t, const MatchingSlots&) {};
    std::function<void()> OnRoomBreakup = [] {};
    std::function<void()> OnRoomFull = [] {};
    std::function<void()> OnRoomTimeup = [] {};
    OnPlayersUpdateHandler OnPlayersUpdate = [](const MatchingSlots&) {};

    // Joins the room of the response; nothing without one.
    void CreateBattle(const std::optional<Zorvane::JsonSchema::BattleCreateResponse>& response);
    void Run(const std::optional<Zorvane::JsonSchema::BattleCreateResponse>& response) { CreateBattle(response); }
    // Leaves the room: gives the slot up (the host also cancels the room) and closes the socket.
    void CancelBattle();
    void Cancel() { CancelBattle(); }
    // Sends Start with the slots' player ids (0 for an empty slot).
    void RequestStart();
    void StartBattle() { RequestStart(); }
    void JoinSlot(std::int32_t slotIndex);
    // False for a slot the room does not have.
    bool IsSlotEmpty(std::int32_t slotIndex) const;
    std::int32_t MySlotIndex() const;
    bool IsFillSlots() const;
    void Update();
    void OnApplicationPause(bool pausing);
    void Terminate() {}

    const MatchingSlots& Slots() const { return _slot; }
    bool IsHost() const { return _isHost; }
    std::int32_t PlayerMax() const { return _playerMax; }
    const Pinger* CurrentPinger() const { return _pinger.get(); }
    std::int64_t LastHealthCheckTicks() const { return _lastHealthCheckTicks; }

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

private:
    void Reset();
    void Authorize();
    void Fail(const std::function<void()>& event);
    void OnJoin(std::int32_t sender);
    void OnSlotJoin(std::int32_t sender, const std::string& content);
    void OnJoinReturn(std::int32_t sender, const std::string& content);
    void OnSlotJoinReturn(std::int32_t sender, const std::string& content);
    void OnHealth();
    void OnSlotLeave(std::int32_t sender);
    void OnPrepare(const std::string& content);
    // The slots of a host's id list: _playerMax of them, unknown ids and 0 empty.
    void SetSlots(const std::vector<std::int32_t>& ids);
    std::optional<MatchingSlotData> SlotOf(std::int32_t playerId) const;
    std::int32_t SlotIndexOf(std::int32_t playerId) const;
    // A slot list taken from this sender counts (see the header comment).
    bool IsFromHost(std::int32_t sender) const { return _hostId != 0 && sender == _hostId; }
    std::int64_t Now() const { return _clock->UtcNow().Ticks(); }

    Zorvane::Common::Network::BattleNetwork* _battleNetwork;
    Zorvane::JsonSchema::BattleType _battleType;
    std::int32_t _playerMax;
    bool _isHost;
    std::int32_t _myPlayerId = 0;
    std::function<std::int32_t()> _getLeftSecFunc;
    const Common::IClock* _clock;
    MatchingWebApi _api;

    PlayerDictionary _playerDic;
    MatchingSlots _slot;
    std::unique_ptr<Pinger> _pinger;
    bool _pingTimedOut = false;
    bool _isMyReserveReceived = false;
    std::int32_t _hostId = 0;  // the player whose slot lists a guest takes; 0 until known
    std::int64_t _commonStartTime = 0;
    std::int64_t _lastHealthCheckTicks = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Modules::Matching
