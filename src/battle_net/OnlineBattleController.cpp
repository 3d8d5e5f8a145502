/*
 * Keeps a battle in step with its room, with one status deciding what each event does. Human
 * requests go out through the network and reach the manager when OnCommandEvent receives their
 * echo. During a rejoin such echoes are collected instead, until OnBattleLog merges them with the
 * fetched log and resets the manager. Heartbeats pass through HeldHeartBeatTurn to become the turn
 * manager's limit, and their arrival times feed the time-out in Update. A manager has to be set
 * before Start runs in the waiting status or a rejoin begins, because both throw without one.
 */
#include "battle_net/OnlineBattleController.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "foundation/Log.h"
#include "foundation/TimeUtilities.h"

namespace Modules::BattleCore {

using Command::CommandArray;
using Command::CommandBuffer;
using Command::CommandID;
using Zorvane::Common::Network::MessageID;

namespace {

// Turn distances of room input wrap as on every client instead of overflowing.
std::int32_t TurnDistance(std::int32_t later, std::int32_t earlier) {
    // Unsigned subtraction is defined for every pair of values, where a signed overflow is not.
    // Turn 130 against 125 gives 5, the reverse gives -5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
}

}  // namespace

OnlineBattleController::OnlineBattleController(Zorvane::Common::Network::BattleNetwork& battleNetwork,
                                               const Common::IClock& clock)
    : _battleNetwork(&battleNetwork), _clock(&clock), _turnManager(clock) {
    _useCardDelayTurnList.reserve(100);
    _heartBeatDelayMilliSecList.reserve(500);
    _battleNetwork->SetListener(this);
    // OnMessageEvent hears only a Match that arrives after SetListener, so an earlier one has to
    // be picked up here.
    if (_battleNetwork->IsMatched()) {
        _turnManager.SetReady();
    }
}

OnlineBattleController::~OnlineBattleController() {
    // The room must not report to a gone controller.
    if (_battleNetwork->Listener() == this) {
        // The check spares a listener that has replaced this one in the meantime.
        _battleNetwork->SetListener(nullptr);
    }
}

void OnlineBattleController::SetBattleManager(BattleManager* manager) {
    _manager = manager;
    _turnManager.FollowStatusOf(manager);
}

// For paths that cannot go on without a manager. Those that may run without one, such as Exit and
// the sync check, test _manager themselves.
BattleManager& OnlineBattleController::Manager() {
    if (_manager == nullptr) {
        throw std::logic_error("online controller used without a battle manager");
    }
    return *_manager;
}

void OnlineBattleController::Start() {
    if (_status != Status::Waiting) {
        return;
    }
    _battleNetwork->SetStartTimeTicks(_clock->UtcNow().Ticks());
    Manager().OnStarted();
    _status = Status::Play;
}

void OnlineBattleController::Exit() {
    if (_manager != nullptr) {
        _manager->OnExited();
    }
    // OnDisconnected ignores this status, so a loss reported while the room is being left does not
    // start a rejoin.
    _status = Status::Exit;
    _battleNetwork->Exit();
}

std::int32_t OnlineBattleController::RequestUseCard(std::int32_t playerIndex, std::int32_t cardID, std::int32_t x,
                                                    std::int32_t y, bool isComputer) {
    BattleManager& manager = Manager();
    // Computers pass even outside play: their commands are not sent to the room, so a
    // re-simulation from its log has to produce them again.
    if (!isComputer && !manager.IsPlay()) {
        return -1;
    }
    auto cmd = CommandBuffer::CreateUseCard(manager, playerIndex, cardID, x, y);
    // Read first, because the computer branch moves cmd away.
    const std::int32_t requestId = CommandBuffer::GetReqID(cmd);
    if (isComputer) {
        manager.AddCommand(std::move(cmd));
    } else {
        // Runs only once the room echoes it, stamped.
        _battleNetwork->SendCommandEvent(cmd.ToVector());
    }
    manager.OnUseCardRequested(playerIndex, cardID, x, y, requestId);
    return requestId;
}

std::int32_t OnlineBattleController::RequestSelectCard(std::int32_t playerIndex, std::int32_t handPosition) {
    BattleManager& manager = Manager();
    if (!manager.IsPlay()) {
        return -1;
    }
    const auto cmd = CommandBuffer::CreateSelectCard(manager, playerIndex, handPosition);
    _battleNetwork->SendCommandEvent(cmd.ToVector());
    return CommandBuffer::GetReqID(cmd);
}

std::int32_t OnlineBattleController::RequestShowEmotion(std::int32_t playerIndex, std::int32_t emotionID) {
    BattleManager& manager = Manager();
    if (!manager.IsPlay()) {
        return -1;
    }
    const auto cmd = CommandBuffer::CreateShowEmotion(manager, playerIndex, emotionID);
    _battleNetwork->SendCommandEvent(cmd.ToVector());
    return CommandBuffer::GetReqID(cmd);
}

void OnlineBattleController::RequestSyncChek(std::int32_t playerIndex, std::int32_t hash) {
    // A re-simulation's hashes repeat turns the room has seen already.
    if (_manager == nullptr || !_manager->IsPlay()) {
        return;
    }
    _battleNetwork->SendCommandEvent(CommandBuffer::CreateSyncCheck(*_manager, playerIndex, hash).ToVector());
}

void OnlineBattleController::Update() {
    _turnManager.Update();
    // Until the first heartbeat of a connection there is no time to measure from, so the time-out
    // waits for _hasHeartBeat. Rejoin changes the status, which keeps this from firing again on
    // the next frame.
    if (_status == Status::Play && _hasHeartBeat &&
        _clock->SteadyTicks() - _lastHeartBeatTicks > HeartBeatTimeoutTicks) {
        Rejoin();
    }
}

void OnlineBattleController::Rejoin() {
    Manager().OnLeft();
    // Set before the room is asked, so that a join success or a card echo reported from here on is
    // handled as part of the rejoin.
    _status = Status::Rejoin;
    // Commands collected by an attempt that was itself cut off are kept; OnBattleLog sorts out
    // those the new log covers.
    _battleNetwork->ReJoin();
}

void OnlineBattleController::DisconnectForDebug() {
    if (_status == Status::Play) {
        Rejoin();
    }
}

// Refused joins, failed handlers and a missing battle log all end here. The manager learns of the
// error before Exit tells it that the battle is over.
void OnlineBattleController::OnError() {
    if (_manager != nullptr) {
        _manager->OnError();
    }
    Exit();
}

void OnlineBattleController::OnError(const std::string& source) {
    Common::Log::Warning("online battle: room error in " + source);
    OnError();
}

void OnlineBattleController::OnDisconnected() {
    // A loss during a rejoin starts the rejoin over. In Idle and Exit there is no running battle
    // to bring back.
    if (_status == Status::Waiting || _status == Status::Play || _status == Status::Rejoin) {
        Rejoin();
    }
}

void OnlineBattleController::OnMessageEvent(std::int32_t /*senderID*/, MessageID messageID,
                                            const std::string& /*content*/) {
    if (messageID == MessageID::Match) {
        _turnManager.SetReady();
    }
}

void OnlineBattleController::OnJoinSucceed() {
    // A new connection starts unauthorised.
    _battleNetwork->RequestAuth({});
    if (_status != Status::Rejoin) {
        return;
    }
    // Heartbeats of the old connection must not count for the new one: their old time could trip
    // the time-out once play resumes. Clearing _hasHeartBeat also makes the next heartbeat set a
    // new base in HeldHeartBeatTurn.
    _lastHeartBeatTurn = 0;
    _lastHeartBeatTicks = 0;
    _hasHeartBeat = false;
    _heartBeatLeadCount = 0;
    BattleManager& manager = Manager();
    if (!manager.IsFinished()) {
        _battleNetwork->RequestBattleLog([this, alive = std::weak_ptr<bool>(_alive)](
                                             std::optional<Zorvane::JsonSchema::BattleLogResponse> log) {
            if (alive.expired()) {
                return;  // the battle was taken down while the log was on its way
            }
            OnBattleLog(log);
        });
        // The status stays Rejoin until the log arrives, so card uses, selections and emotions
        // echoed meanwhile are collected rather than queued.
        return;
    }
    // Nothing left to re-simulate; what came meanwhile belongs to a finished battle.
    _commandsInRejoin.clear();
    if (manager.Front() != nullptr) {
        manager.Front()->OnReStarted();
    }
    _status = Status::Play;
}

void OnlineBattleController::OnBattleLog(const std::optional<Zorvane::JsonSchema::BattleLogResponse>& log) {
    if (_status != Status::Rejoin) {
        return;  // the battle ended while the log was on its way
    }
    // Without the log the battle cannot be rebuilt, so it ends here instead of resuming with a
    // gap.
    if (!log) {
        OnError();
        return;
    }
    std::vector<CommandArray> merged;
    merged.reserve(log->List.size() + _commandsInRejoin.size());
    for (const auto& pack : log->List) {
        // Logged commands pass the same turn check as live ones; one that fails is left out and
        // the rest still run.
        if (IsWithinRoomTurns(pack.C, "logged")) {
            merged.push_back(pack.C);
        }
    }
    // What came while rejoining and the log does not cover yet, each command once: an echo the
    // log already holds would otherwise execute twice.
    for (auto& cmd : _commandsInRejoin) {
        // With a log turn of 300, a collected command for 299 is dropped as covered, and one for
        // 300 is kept unless the log has it. Contains also searches the collected commands merged
        // so far, so a repeated echo goes in once.
        if (CommandBuffer::GetTurn(cmd) >= log->Turn && !CommandBuffer::Contains(merged, cmd)) {
            merged.push_back(std::move(cmd));
        }
    }
    _commandsInRejoin.clear();
    Manager().ResetBattle(log->Turn, &merged);
    _status = Status::Play;
}

bool OnlineBattleController::IsWithinRoomTurns(const std::vector<std::int32_t>& cmd, const char* what) {
    const auto inRange = [](std::int32_t turn) { return turn >= 0 && turn <= MaxRoomTurn; };
    // The size test comes first because entry 1 is read right after it. A card use too short to
    // hold its requested turn is judged by the stamped turn alone.
    const bool ok = cmd.size() >= 2 && inRange(cmd[1]) &&
                    (cmd[0] != static_cast<std::int32_t>(CommandID::UseCard) ||
                     cmd.size() < static_cast<std::size_t>(CommandBuffer::UseCardSize) ||
                     inRange(CommandBuffer::GetUseCard_OrigTurn(cmd)));
    if (!ok) {
        std::string line = std::string("online battle: dropped a ") + what + " command of kind " +
                           std::to_string(cmd.empty() ? -1 : cmd[0]) + " with turns";
        for (std::size_t i = 1; i < cmd.size(); i += 6) {
            line += " " + std::to_string(cmd[i]);  // entries 1 and 7: the stamped and requested turns
        }
        Common::Log::Warning(line + " outside 0.." + std::to_string(MaxRoomTurn));
    }
    return ok;
}

std::int32_t OnlineBattleController::HeldHeartBeatTurn(std::int32_t turn, std::int64_t now) {
    // The first heartbeat after a join becomes the zero of local time. Its lead is then its own
    // turn, which is also the median, so it is released in full.
    if (!_hasHeartBeat) {
        _heartBeatBaseTicks = now;
        _heartBeatLeadCount = 0;
    }
    const std::int64_t localTurns = (now - _heartBeatBaseTicks) / TurnClock::TicksPerTurn;
    // The ring overwrites its oldest entry: the sixteenth heartbeat replaces the first.
    _heartBeatLeads[_heartBeatLeadCount % HeartBeatWindow] = turn - localTurns;
    ++_heartBeatLeadCount;
    // The lower median of the window: odd heartbeats, early or late, cannot move it far.
    std::array<std::int64_t, HeartBeatWindow> leads = _heartBeatLeads;
    const std::size_t n = std::min(_heartBeatLeadCount, HeartBeatWindow);
    // With 15 entries this is index 7, the eighth smallest; with two it is index 0, the smaller.
    // Take leads of 100, 100 and 160, the last from turn 170 at local turn 10: the median is 100,
    // so 10 + 100 + 20 allows turn 130, unless the limit is already higher.
    const auto middle = leads.begin() + static_cast<std::ptrdiff_t>((n - 1) / 2);
    // This reorders the copy; sorting the ring itself would make later writes replace the wrong
    // entries. Only the first n are looked at, as the rest are not filled since the join.
    std::nth_element(leads.begin(), middle, leads.begin() + static_cast<std::ptrdiff_t>(n));
    // Turns an earlier heartbeat released stay released: the simulation may have run them.
    const std::int64_t allowed =
        std::max<std::int64_t>(localTurns + *middle + HeartBeatAheadTurns, _turnManager.TurnLimit());
    if (turn <= allowed) {
        return turn;
    }
    Common::Log::Warning("online battle: held a heartbeat for turn " + std::to_string(turn) + " back to turn " +
                         std::to_string(allowed) + ", the room's recent pace");
    // The value is below turn here and not below the current limit, so narrowing it loses nothing.
    return static_cast<std::int32_t>(allowed);
}

void OnlineBattleController::OnCommandEvent(const std::vector<std::int32_t>& cmd) {
    // The kind is checked before it is used to look up a required size or select a case.
    if (cmd.empty() || cmd[0] < 0 || cmd[0] > static_cast<std::int32_t>(CommandID::ShowEmotion)) {
        return;
    }
    // The getters below read fixed positions, so the length has to be settled before any of them
    // runs.
    if (cmd.size() < static_cast<std::size_t>(CommandBuffer::RequiredSize(cmd[0]))) {
        Common::Log::Warning("online battle: dropped a short command of kind " + std::to_string(cmd[0]));
        return;
    }
    if (!IsWithinRoomTurns(cmd, "room")) {
        return;
    }
    switch (CommandBuffer::GetID(cmd)) {
        case CommandID::HeartBeat: {
            const std::int64_t now = _clock->SteadyTicks();
            const std::int32_t turn = CommandBuffer::GetTurn(cmd);
            // Has to run before _hasHeartBeat is set below, since it takes a false flag as the
            // sign of a first heartbeat.
            const std::int32_t limit = HeldHeartBeatTurn(turn, now);
            if (_hasHeartBeat) {
                const std::int64_t realMs = Common::TimeUtilities::TicksToMilliSec(now - _lastHeartBeatTicks);
                const std::int64_t turnMs =
                    BattleInterface::BattleInterfaceUtilities::TurnToMilliSec(TurnDistance(turn, _lastHeartBeatTurn));
                // Positive means late: 1100 ms of real time for turns worth 1000 ms gives 100. An
                // early heartbeat gives a negative value.
                _heartBeatDelayMilliSecList.push_back(realMs - turnMs);
            }
            // Keeps the turn as the room sent it, not the held limit, so the next jitter value
            // compares two room turns.
            _lastHeartBeatTurn = turn;
            _lastHeartBeatTicks = now;
            _hasHeartBeat = true;
            _turnManager.SetTurnLimit(limit);
            return;
        }
        case CommandID::SyncCheck:
            if (_manager != nullptr) {
                _manager->CheckBattleStatusSync(CommandBuffer::GetPIndex(cmd), CommandBuffer::GetTurn(cmd),
                                                CommandBuffer::GetSyncCheck_Hash(cmd));
            }
            return;
        case CommandID::UseCard: {
            if (_status == Status::Rejoin) {
                _commandsInRejoin.push_back(cmd);
                return;
            }
            if (_status != Status::Play) {
                return;
            }
            BattleManager& manager = Manager();
            // Measured before the lateness check, so a card dropped below is counted too. Stamped
            // for turn 130 and requested at 124, it adds 6.
            if (CommandBuffer::GetPIndex(cmd) == manager.MyPlayerIndex()) {
                _useCardDelayTurnList.push_back(
                    TurnDistance(CommandBuffer::GetTurn(cmd), CommandBuffer::GetUseCard_OrigTurn(cmd)));
            }
            const std::int32_t currentTurn = manager.GetBackEnd()->CurrentTurn();
            // The stamped turn must still lie ahead: at current turn 120 a card for 121 is queued
            // and one for 120 is dropped.
            if (currentTurn < CommandBuffer::GetTurn(cmd)) {
                manager.AddCommand(cmd);
            } else {
                // The room released this turn already: the card cannot run where the others ran it.
                Common::Log::Warning("online battle: dropped a card use of player " +
                                     std::to_string(CommandBuffer::GetPIndex(cmd)) + " for turn " +
                                     std::to_string(CommandBuffer::GetTurn(cmd)) + " echoed at turn " +
                                     std::to_string(currentTurn));
            }
            return;
        }
        case CommandID::SelectCard:
        case CommandID::ShowEmotion:
            // Unlike card uses, these are queued without comparing their turn with the current
            // one. Outside Rejoin and Play they are ignored.
            if (_status == Status::Rejoin) {
                _commandsInRejoin.push_back(cmd);
            } else if (_status == Status::Play) {
                Manager().AddCommand(cmd);
            }
            return;
    }
}

}  // namespace Modules::BattleCore
