#pragma once
// Drives a battle played in a battle room: the lockstep client.
//
// The local player's commands are not executed when made but sent to the room, which stamps them
// and echoes every player's commands to every player; only echoes are queued. Heartbeats from the
// room release turns: the online clock never runs past the last one and changes speed to stay a
// little behind it. Computer players' commands are queued locally, since every client runs the
// same computers from the same random stream.
//
// A lost connection (the room reports it, or no heartbeat for more than 5 s while playing) starts
// a rejoin: the manager stops, the room is joined again, its battle log is fetched and the whole
// battle is re-simulated from turn 0 with the log plus the commands that arrived meanwhile, each
// command once. Everything runs on the main thread, from BattleNetwork::Update() and the frame.
//
// Room input is bounded: a heartbeat or a stamped command whose turn lies outside what a battle
// record may hold (0..MaxRoomTurn) is dropped with a log line. A heartbeat is also held to the
// room clock as the recent heartbeats show it (their median lead over this client's own clock):
// one far ahead of that releases no more than HeartBeatAheadTurns past it, so an odd heartbeat
// cannot make this client run ahead of the others.
//
// Lives in battle_net because it drives BattleNetwork; battle_core knows nothing of the room.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_core/control/CommandBuffer.h"
#include "battle_core/control/IController.h"
#include "battle_core/control/OnlineTurnManager.h"
#include "battle_net/BattleNetwork.h"
#include "battle_net/IBattleNetworkListener.h"
#include "foundation/Clock.h"
#include "schema/BattleRecordValidation.h"

namespace Modules::BattleCore {

class OnlineBattleController : public IController, public Zorvane::Common::Network::IBattleNetworkListener {
public:
    enum class Status : std::int32_t { Idle = 0, Waiting = 1, Play = 2, Rejoin = 3, Exit = 4 };

    // More than 5 s without a heartbeat while playing starts a rejoin.
    static constexpr std::int64_t HeartBeatTimeoutTicks = 50'000'000;
    // The last turn a battle record may hold a command for; room turns beyond it are not believed.
    static constexpr std::int32_t MaxRoomTurn = Zorvane::JsonSchema::BattleRecordLimits::MaxCommandTurn;
    // Heartbeats the room clock is judged by: enough that a few odd ones are outvoted.
    static constexpr std::size_t HeartBeatWindow = 15;
    // How far a heartbeat may release past that judgement: the network's jitter between heartbeats.
    static constexpr std::int64_t HeartBeatAheadTurns = 20;

    // Becomes the network's listener; a room that already reported Match makes the clock ready at
    // once. Both must outlive this object; clock times the heartbeats and the turn clock.
    OnlineBattleController(Zorvane::Common::Network::BattleNetwork& battleNetwork, const Common::IClock& clock);
    ~OnlineBattleController() override;
    OnlineBattleController(const OnlineBattleController&) = delete;
    OnlineBattleController& operator=(const OnlineBattleController&) = delete;

    // IController.
    void SetBattleManager(BattleManager* manager) override;
    void Setup() override { _status = Status::Waiting; }
    // Only while waiting: the rejoin window counts from here.
    void Start() override;
    // Ends the battle and leaves the room.
    void Exit() override;
    // Human requests only while the manager plays (else -1): sent, not queued. Computer requests
    // are queued locally.
    std::int32_t RequestUseCard(std::int32_t playerIndex, std::int32_t cardID, std::int32_t x, std::int32_t y,
                                bool isComputer) override;
    std::int32_t RequestSelectCard(std::int32_t playerIndex, std::int32_t handPosition) override;
    std::int32_t RequestShowEmotion(std::int32_t playerIndex, std::int32_t emotionID) override;
    // Sends the status hash while the manager plays.
    void RequestSyncChek(std::int32_t playerIndex, std::int32_t hash) override;
    // The clock, then the heartbeat time-out.
    void Update() override;
    ITurnManager& TurnManager() override { return _turnManager; }
    OnlineTurnManager& OnlineClock() { return _turnManager; }

    // IBattleNetworkListener.
    void OnJoinSucceed() override;
    void OnJoinFailed() override { OnError(); }
    void OnJoinFailedFatal() override { OnError(); }
    void OnPlayerReserved(std::int32_t, const Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer&) override {}
    void OnMessageEvent(std::int32_t senderID, Zorvane::Common::Network::MessageID messageID,
                        const std::string& content) override;
    void OnCommandEvent(const std::vector<std::int32_t>& cmd) override;
    void OnDisconnected() override;
    void OnError(const std::string& source) override;

    // Debug aid: acts as if the connection were lost (only while playing).
    void DisconnectForDebug();
    void SetStatus(Status status) { _status = status; }
    Status GetStatus() const { return _status; }

    // For each echoed card use of the local player: stamped turn minus requested turn.
    const std::vector<std::int32_t>& UseCardDelayTurnList() const { return _useCardDelayTurnList; }
    // Heartbeat jitter: real milliseconds between two heartbeats minus their distance in turns.
    const std::vector<std::int64_t>& HeartBeatDelayMilliSecList() const { return _heartBeatDelayMilliSecList; }
    // Commands that arrived during the rejoin in progress.
    const std::vector<Command::CommandArray>& CommandsInRejoin() const { return _commandsInRejoin; }
    // Turn of the last heartbeat since the last (re)join, 0 before.
    std::int32_t LastHeartBeatTurn() const { return _lastHeartBeatTurn; }

private:
    BattleManager& Manager();
    void Rejoin();
    void OnError();
    void OnBattleLog(const std::optional<Zorvane::JsonSchema::BattleLogResponse>& log);
    // Whether a command's turns lie within what the room may stamp; logs the ones that do not.
    static bool IsWithinRoomTurns(const std::vector<std::int32_t>& cmd, const char* what);
    // The turn limit a heartbeat may release, given the recent heartbeats' lead over local time.
    std::int32_t HeldHeartBeatTurn(std::int32_t turn, std::int64_t now);

    Zorvane::Common::Network::BattleNetwork* _battleNetwork;
    const Common::IClock* _clock;
    BattleManager* _manager = nullptr;
    Status _status = Status::Idle;
    std::vector<Command::CommandArray> _commandsInRejoin;
    std::vector<std::int32_t> _useCardDelayTurnList;
    std::vector<std::int64_t> _heartBeatDelayMilliSecList;
    std::int32_t _lastHeartBeatTurn = 0;
    // Steady ticks of the last heartbeat, valid while _hasHeartBeat.
    std::int64_t _lastHeartBeatTicks = 0;
    bool _hasHeartBeat = false;
    // Lead of each recent heartbeat's turn over the turns of local time since the first one of
    // this (re)join; a ring of HeartBeatWindow entries.
    std::int64_t _heartBeatBaseTicks = 0;
    std::array<std::int64_t, HeartBeatWindow> _heartBeatLeads{};
    std::size_t _heartBeatLeadCount = 0;
    OnlineTurnManager _turnManager;
    // Callbacks left with the network check it: the network may outlive this controller.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Modules::BattleCore
