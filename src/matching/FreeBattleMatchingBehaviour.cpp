/*
 * Keeps one player's view of a free-battle room from the join until the battle takes over. After
 * the join it fetches the room's players and token, and asks for authorization once both the token
 * and the player's own reservation are there. Messages then change the slots: the host answers
 * requests, and a guest takes slot lists only from the player it has recognised as host. The host
 * pings while a guest watches the time of the last Health message, and Update turns silence into a
 * failure. Fail leaves the room before it raises its event; a valid Prepare hands over the players
 * and the start time.
 */
#include "matching/FreeBattleMatchingBehaviour.h"

#include "battle_net/BattleNetwork.h"
#include "battle_net/MessageFactory.h"
#include "foundation/Log.h"
#include "frame/menu/MenuServices.h"
#include "json/JsonUtilities.h"
#include "playerdata/PlayerData.h"
#include "playerdata/PlayerDataManager.h"
#include "schema/BattleRoomMessages.h"
#include "schema/BattleSlotCommands.h"

#include <algorithm>
#include <exception>

namespace Modules::Matching {

namespace JS = Zorvane::JsonSchema;
using Zorvane::Common::Network::BattleNetwork;
using Zorvane::Common::Network::MessageFactory;
using Zorvane::Common::Network::MessageID;

namespace {

std::int32_t LocalPlayerId() {
    const PlayerDataManager* manager = PlayerDataManager::Instance();
    // 0 stands for no player, the value SlotOf also reads as an empty slot.
    return manager != nullptr ? manager->PlayerData->Player.Id : 0;
}

// Positions are kept by writing an empty slot as 0: players 7 and 12 in the first and third of
// four slots give "[7,0,12,0]".
std::string IdListText(const MatchingSlots& slots) {
    std::string text = "[";
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(slots[i] ? slots[i]->Id : 0);
    }
    return text + "]";
}

}  // namespace

MatchingSlotData MatchingSlotData::From(const MatchingPlayer& player) {
    MatchingSlotData slot;
    slot.Id = player.Player.Id;
    slot.Name = player.Player.Name;
    slot.Rank = player.Player.Rank;
    slot.RatingPoint = player.Player.RatingPoint;
    if (player.Guild) {
        slot.GuildName = player.Guild->Name;
        slot.GuildIconId = player.Guild->Icon;
    } else {
        // Without a guild the name field carries a placeholder text and the icon id keeps its
        // default.
        slot.GuildName = MenuServices::GetText("Player_GuildUnassigned");
    }
    return slot;
}

// A missing getLeftSec is replaced by a function that returns 0, so OnJoin can call it without a
// test. The Reset in the body relies on the network and room size being set by then, and it also
// clears the token held by the shared network object.
FreeBattleMatchingBehaviour::FreeBattleMatchingBehaviour(BattleNetwork& battleNetwork, JS::BattleType battleType,
                                                         std::int32_t playerMax, bool isHost,
                                                         std::function<std::int32_t()> getLeftSec,
                                                         const Common::IClock& clock, MatchingWebApi api,
                                                         std::optional<std::int32_t> myPlayerId)
    : _battleNetwork(&battleNetwork),
      _battleType(battleType),
      _playerMax(playerMax),
      _isHost(isHost),
      _myPlayerId(myPlayerId.value_or(LocalPlayerId())),
      _getLeftSecFunc(getLeftSec ? std::move(getLeftSec) : [] { return 0; }),
      _clock(&clock),
      _api(std::move(api)) {
    Reset();
}

FreeBattleMatchingBehaviour::~FreeBattleMatchingBehaviour() {
    // OnPrepare gives the listener place up before the battle starts, so by now it may belong to
    // another object, which must not be unhooked.
    if (_battleNetwork->Listener() == this) {
        _battleNetwork->SetListener(nullptr);
    }
}

// Returns to the state before a join. The zeros carry meaning: no health time switches the guest's
// timeout off, and no host id lets the next join answer name one.
void FreeBattleMatchingBehaviour::Reset() {
    _battleNetwork->SetAuthToken("");
    _playerDic.Clear();
    _pinger.reset();
    _pingTimedOut = false;
    _lastHealthCheckTicks = 0;
    _slot.assign(static_cast<std::size_t>(_playerMax), std::nullopt);
    _isMyReserveReceived = false;
    _hostId = 0;
}

void FreeBattleMatchingBehaviour::CreateBattle(const std::optional<JS::BattleCreateResponse>& response) {
    if (!response) {
        return;
    }
    try {
        _battleNetwork->Join(this, response->BattleEngineUrl, response->RoomId, _playerMax);
    } catch (const std::exception& error) {
        // A join that throws is reported like one that fails later, through OnMatchingFailed.
        Common::Log::Warning(std::string("free battle: cannot join the room: ") + error.what());
        Fail(OnMatchingFailed);
    }
}

void FreeBattleMatchingBehaviour::CancelBattle() {
    // Read before Reset empties the slots. A player without a seat sends nothing and just leaves.
    const std::int32_t mine = MySlotIndex();
    if (mine >= 0) {
        _battleNetwork->SendMessageEvent(MessageID::SlotCancel, "");
        // Slot 0 is the host's, so leaving it also cancels the room through the web API. The
        // result of that request is ignored, as the local side leaves either way.
        if (mine == 0) {
            JS::BattleCancelRequest request;
            request.BattleType = _battleType;
            request.RoomId = _battleNetwork->RoomID();
            _api.Cancel(std::move(request), [](JS::BattleCancelRequest&) {}, [] {});
        }
    }
    Reset();
    _battleNetwork->Exit();
}

// The slots are cleared and the room is left before the event runs, so a handler sees no remains
// of the old room.
void FreeBattleMatchingBehaviour::Fail(const std::function<void()>& event) {
    CancelBattle();
    event();
}

void FreeBattleMatchingBehaviour::RequestStart() {
    _battleNetwork->SendMessageEvent(MessageID::Start, IdListText(_slot));
}

void FreeBattleMatchingBehaviour::JoinSlot(std::int32_t slotIndex) {
    _battleNetwork->SendMessageEvent(MessageID::SlotJoin, MessageFactory::CreateSlotJoin(slotIndex));
}

// An index outside the room counts as not empty, so OnSlotJoin can pass a slot number straight
// from a message.
bool FreeBattleMatchingBehaviour::IsSlotEmpty(std::int32_t slotIndex) const {
    return slotIndex >= 0 && slotIndex < _playerMax && !_slot[static_cast<std::size_t>(slotIndex)];
}

std::int32_t FreeBattleMatchingBehaviour::SlotIndexOf(std::int32_t playerId) const {
    for (std::size_t i = 0; i < _slot.size(); ++i) {
        if (_slot[i] && _slot[i]->Id == playerId) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t FreeBattleMatchingBehaviour::MySlotIndex() const { return SlotIndexOf(_myPlayerId); }

bool FreeBattleMatchingBehaviour::IsFillSlots() const {
    return std::all_of(_slot.begin(), _slot.end(), [](const auto& slot) { return slot.has_value(); });
}

std::optional<MatchingSlotData> FreeBattleMatchingBehaviour::SlotOf(std::int32_t playerId) const {
    if (playerId == 0) return std::nullopt;
    // The lookup needs the player's data, so the room info or a reservation must have supplied it
    // before an id can fill a slot.
    const MatchingPlayer* player = _playerDic.Find(playerId);
    if (player == nullptr) return std::nullopt;
    return MatchingSlotData::From(*player);
}

void FreeBattleMatchingBehaviour::SetSlots(const std::vector<std::int32_t>& ids) {
    // The room has _playerMax slots whatever the list says: extra entries are dropped, missing ones empty.
    _slot.assign(static_cast<std::size_t>(_playerMax), std::nullopt);
    for (std::size_t i = 0; i < _slot.size() && i < ids.size(); ++i) {
        _slot[i] = SlotOf(ids[i]);
    }
}

void FreeBattleMatchingBehaviour::Update() {
    if (_pinger) {
        _pinger->Update();
    }
    // The flag is set by the pinger's callback and acted on only here, after the pinger's own
    // Update has returned, because Fail destroys the pinger.
    if (_pingTimedOut) {
        _pingTimedOut = false;
        Common::Log::Warning("free battle: the room did not answer a ping");
        Fail(OnMatchingFailed);
        return;
    }
    // Runs on a guest once its room info has arrived. Silence of exactly the timeout already
    // counts as a failure.
    if (_lastHealthCheckTicks != 0 && Now() - _lastHealthCheckTicks >= _healthTimeoutTicks) {
        Common::Log::Warning("free battle: no word from the host");
        Fail(OnMatchingFailed);
    }
}

void FreeBattleMatchingBehaviour::OnApplicationPause(bool pausing) {
    // A pinger exists only on the host, so a guest going to the background sends nothing.
    if (pausing && _pinger) {
        _pinger->ReqestPing();
    }
}

void FreeBattleMatchingBehaviour::OnJoinSucceed() {
    JS::BattleInfoGetRequest request;
    request.BattleType = _battleType;
    request.RoomId = _battleNetwork->RoomID();
    // The answer may arrive after this object is gone. The weak pointer is tested before any
    // member is touched through the captured this.
    std::weak_ptr<bool> alive = _alive;
    _api.InfoGet(std::move(request), [this, alive](const JS::BattleInfoGetResponse* info) {
        if (alive.expired() || info == nullptr) return;
        for (const auto& player : info->BattlePlayers) {
            _playerDic.Set(player.Player.Id, player);
        }
        if (_isHost) {
            // The host seats itself without a request. This must follow the loop above, since
            // SlotOf looks the player up there.
            _slot[0] = SlotOf(_myPlayerId);
        }
        _battleNetwork->SetAuthToken(info->AuthToken);
        // Does nothing if the own reservation has not come yet; OnPlayerReserved then makes the
        // call that goes through.
        Authorize();
        if (_isHost) {
            _pinger = std::make_unique<Pinger>(
                [this] { _battleNetwork->SendMessageEvent(MessageID::Health, ""); },
                // Handled on the next step, not inside the pinger, which the cancel drops.
                [this] { _pingTimedOut = true; }, *_clock);
            _pinger->SetPingInterval(Common::TimeSpan(_pingIntervalTime));
            _pinger->SetPingTimeout(Common::TimeSpan(_pingHostTimeoutTime));
        } else {
            // The watch starts now, so a host that never sends Health is noticed after one full
            // timeout.
            _lastHealthCheckTicks = Now();
        }
    });
}

void FreeBattleMatchingBehaviour::OnJoinFailed() { Fail(OnMatchingFailed); }

void FreeBattleMatchingBehaviour::OnJoinFailedFatal() { Fail(OnMatchingFailed); }

void FreeBattleMatchingBehaviour::OnPlayerReserved(std::int32_t, const JS::CommonPlayerBattlesDefinitionsBattlePlayer& player) {
    const std::int32_t key = player.Player.Id;
    // Data already taken from the room info is kept; a reservation only adds players not known
    // yet.
    if (!_playerDic.Contains(key)) {
        _playerDic.Set(key, player);
    }
    if (key == _myPlayerId) {
        _isMyReserveReceived = true;
        Authorize();
    }
}

// The token and the reservation arrive independently, so both handlers call this and the later one
// triggers the request.
void FreeBattleMatchingBehaviour::Authorize() {
    if (!_battleNetwork->AuthToken().empty() && _isMyReserveReceived) {
        _battleNetwork->RequestAuth(nullptr);
    }
}

void FreeBattleMatchingBehaviour::OnMessageEvent(std::int32_t senderID, MessageID messageID, const std::string& content) {
    switch (messageID) {
        case MessageID::Join: OnJoin(senderID); return;
        case MessageID::JoinReturn: OnJoinReturn(senderID, content); return;
        case MessageID::SlotJoin: OnSlotJoin(senderID, content); return;
        case MessageID::SlotJoinReturn: OnSlotJoinReturn(senderID, content); return;
        case MessageID::Health: OnHealth(); return;
        case MessageID::SlotCancel:
        case MessageID::Leave: OnSlotLeave(senderID); return;
        case MessageID::Prepare: OnPrepare(content); return;
        default: return;
    }
}

void FreeBattleMatchingBehaviour::OnJoin(std::int32_t sender) {
    // Guests stay silent, so a newcomer gets one answer, from the host. A refusal still carries
    // the seconds left but no slots.
    if (!_isHost) return;
    const bool hasRoom = std::any_of(_slot.begin(), _slot.end(), [](const auto& slot) { return !slot; });
    const std::int32_t leftSec = _getLeftSecFunc();
    const std::string answer = hasRoom ? MessageFactory::CreateJoinReturn(1, leftSec, _slot)
                                       : MessageFactory::CreateJoinReturn(0, leftSec, MatchingSlots{});
    _battleNetwork->SendMessageEventToPlayer(sender, MessageID::JoinReturn, answer);
}

void FreeBattleMatchingBehaviour::OnSlotJoin(std::int32_t sender, const std::string& content) {
    const auto command = Common::JsonUtilities::FromJson<JS::BattleSlotJoinCommand>(content);
    const std::int32_t k = command.Sindex;
    // A slot the room lacks, a taken one, or a second slot for a seated player: nothing changes.
    const bool grantable = IsSlotEmpty(k) && SlotIndexOf(sender) < 0;
    // Guests apply the request too, because the host's answer below goes only to the player who
    // asked.
    if (grantable) {
        _slot[static_cast<std::size_t>(k)] = SlotOf(sender);
        OnPlayersUpdate(_slot);
    }
    if (!_isHost) return;
    const std::string answer = grantable ? MessageFactory::CreateSlotJoinReturn(1, _slot)
                                         : MessageFactory::CreateSlotJoinReturn(0, MatchingSlots{});
    _battleNetwork->SendMessageEventToPlayer(sender, MessageID::SlotJoinReturn, answer);
}

void FreeBattleMatchingBehaviour::OnJoinReturn(std::int32_t sender, const std::string& content) {
    const auto command = Common::JsonUtilities::FromJson<JS::BattleJoinReturnCommand>(content);
    if (_hostId == 0) {
        // The first accepted answer names the host: it sits in its own slot 0. A refusal carries no
        // slots, so it counts from any player the room announced.
        const bool names = command.Ret == 1 ? !command.Players.empty() && command.Players[0] == sender
                                            : sender != _myPlayerId && _playerDic.Contains(sender);
        if (!names) {
            Common::Log::Warning("free battle: a room answer from a player who does not host");
            return;
        }
    } else if (!IsFromHost(sender)) {
        Common::Log::Warning("free battle: a room answer from a player who does not host");
        return;
    }
    // Any result but 1 is a refusal: the player leaves the room and is told that it is full.
    if (command.Ret != 1) {
        Fail(OnRoomFull);
        return;
    }
    // From here on, answers from other players are rejected. The slots are filled before
    // OnRoomJoined, which passes them on with the host's seconds left.
    _hostId = sender;
    SetSlots(command.Players);
    OnRoomJoined(command.Time, _slot);
}

void FreeBattleMatchingBehaviour::OnSlotJoinReturn(std::int32_t sender, const std::string& content) {
    const auto command = Common::JsonUtilities::FromJson<JS::BattleSlotJoinReturnCommand>(content);
    if (!IsFromHost(sender)) {
        Common::Log::Warning("free battle: a slot answer from a player who does not host");
        return;
    }
    if (command.Ret != 1) return;
    // The host's list replaces all slots, not just the granted one, so differences in the local
    // view are corrected. A refusal leaves them as they are.
    SetSlots(command.Players);
    OnPlayersUpdate(_slot);
}

void FreeBattleMatchingBehaviour::OnHealth() {
    // On the host a Health message counts as the answer to its ping; on a guest it renews the time
    // of the last word from the host.
    if (_pinger) {
        _pinger->Response();
    }
    if (_lastHealthCheckTicks == 0) return;
    const std::int64_t now = Now();
    // A message that comes after the timeout does not revive the room: it fails here even if
    // Update has not noticed yet.
    if (now - _lastHealthCheckTicks < _healthTimeoutTicks) {
        _lastHealthCheckTicks = now;
    } else {
        Fail(OnMatchingFailed);
    }
}

void FreeBattleMatchingBehaviour::OnSlotLeave(std::int32_t sender) {
    const std::int32_t index = SlotIndexOf(sender);
    if (index < 0) return;
    // The host leaving slot 0 ends the room for everyone seated behind it, so this is a break-up
    // and not a freed slot.
    if (index == 0) {
        Fail(OnRoomBreakup);
        return;
    }
    _slot[static_cast<std::size_t>(index)].reset();
    OnPlayersUpdate(_slot);
}

void FreeBattleMatchingBehaviour::OnPrepare(const std::string& content) {
    // The battle is starting without this player, who never got a seat, so it is reported as time
    // running out and not as a failure.
    if (MySlotIndex() < 0) {
        Fail(OnRoomTimeup);
        return;
    }
    const auto numbers = MessageFactory::ParseStartCommand(content);
    // A Prepare for another room size would build a battle of the wrong size.
    if (!numbers || static_cast<std::int32_t>(numbers->size()) != _playerMax + 1) {
        Common::Log::Warning("free battle: unreadable Prepare");
        Fail(OnMatchingFailed);
        return;
    }
    // The health checks end here; otherwise a later Update could fail a match that has already
    // been handed over.
    _pinger.reset();
    _pingTimedOut = false;
    _lastHealthCheckTicks = 0;
    _commonStartTime = (*numbers)[0];
    auto players = MatchingUtilities::PreparedPlayers(*numbers, _playerDic);
    // The search skips the first number, so the start time cannot be mistaken for a player id.
    const bool mine = std::find(numbers->begin() + 1, numbers->end(), static_cast<std::int64_t>(_myPlayerId)) != numbers->end();
    if (!mine) {
        Fail(OnMatchingFailed);
        return;
    }
    // Given up before the event, so the battle can install its own listener. The room is not left,
    // as the battle goes on in it.
    _battleNetwork->SetListener(nullptr);
    OnMatchingSucceed(std::move(players), _commonStartTime);
}

}  // namespace Modules::Matching
