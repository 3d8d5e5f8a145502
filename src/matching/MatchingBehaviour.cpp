/*
 * Takes a room from creation to the start signal through answers that arrive later: web API
 * callbacks and battle network events fill the player dictionary and the authorised list. Because
 * those answers can come in different orders, CheckAuthorization and CheckStart are called from
 * several places and return early until their conditions hold. Update does the timed work, and
 * Reset readies the same object for another room. Callbacks handed to the web API or the client
 * hold a weak pointer to _alive and test it before they touch a member.
 */
#include "matching/MatchingBehaviour.h"

#include "battle_net/BattleNetwork.h"
#include "battle_net/MessageFactory.h"
#include "foundation/Log.h"
#include "playerdata/PlayerData.h"
#include "playerdata/PlayerDataManager.h"
#include "webapi/BattleWrappers.h"

#include <algorithm>
#include <exception>

namespace Modules::Matching {

namespace JS = Zorvane::JsonSchema;
using Zorvane::Common::Network::BattleNetwork;
using Zorvane::Common::Network::MessageFactory;
using Zorvane::Common::Network::MessageID;

namespace {

// Gives 0 when there is no player data manager. The argument of value_or is evaluated first, so
// this runs even when the constructor was given an id.
std::int32_t LocalPlayerId() {
    const PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData->Player.Id : 0;
}

// Ids 7, 9, 12 and 0 become "[7,9,12,0]", without spaces; an empty list becomes "[]".
std::string IdListText(const std::vector<std::int32_t>& ids) {
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(ids[i]);
    }
    return text + "]";
}

}  // namespace

// Reset also clears the token and the listener of the client passed in, so constructing a
// behaviour detaches whoever was listening before.
MatchingBehaviour::MatchingBehaviour(BattleNetwork& battleNetwork, BattleCore::BattleCoreConstants::BattleType battleType,
                                     std::int32_t playerMax, std::int32_t partnerId, const Common::IClock& clock,
                                     MatchingWebApi api, std::optional<std::int32_t> myPlayerId)
    : _battleNetwork(&battleNetwork),
      _battleType(battleType),
      _playerMax(playerMax),
      _myPlayerId(myPlayerId.value_or(LocalPlayerId())),
      _partnerId(partnerId),
      _clock(&clock),
      _api(std::move(api)) {
    Reset();
}

// After a successful Prepare the client may already have another listener, so only this object's
// own registration is removed.
MatchingBehaviour::~MatchingBehaviour() {
    if (_battleNetwork->Listener() == this) {
        _battleNetwork->SetListener(nullptr);
    }
}

void MatchingBehaviour::Run(const std::optional<JS::BattleCreateResponse>& response) {
    // Left raised by an earlier Cancel, this flag would make the creation callbacks drop their
    // answer.
    _isRoomCanceld = false;
    if (response) {
        _roomId = response->RoomId;
        Join(response->BattleEngineUrl, response->RoomId);
        return;
    }
    CreateRoom();
}

void MatchingBehaviour::CreateRoom() {
    JS::BattleCreateRequest request;
    request.BattleType = APIUtilities::ToBattleType(_battleType, _playerMax);
    if (_partnerId != 0) {
        request.PartnerPlayerId = _partnerId;
    }
    std::weak_ptr<bool> alive = _alive;
    _api.Create(
        std::move(request),
        [this, alive](const JS::BattleCreateResponse& created) {
            if (alive.expired()) return;
            // Stored ahead of the cancel test, because a cancel waiting behind this creation reads
            // _roomId just before it is sent.
            _roomId = created.RoomId;
            if (_isRoomCanceld) return;
            _isRoomCreated = true;
            OnBattleCreated(created);
            Join(created.BattleEngineUrl, created.RoomId);
        },
        // No such room, or no login: matching cannot go on, so the screen hears of it.
        [this, alive] {
            if (alive.expired() || _isRoomCanceld) return;
            Common::Log::Warning("matching: the room could not be created");
            Fail();
        });
}

// An exception from the client becomes OnMatchingFailed here and does not escape into the caller,
// which may be a web API callback.
void MatchingBehaviour::Join(const std::string& url, const std::string& roomId) {
    try {
        _battleNetwork->Join(this, url, roomId, _playerMax);
    } catch (const std::exception& error) {
        Common::Log::Warning(std::string("matching: cannot join the room: ") + error.what());
        Fail();
    }
}

void MatchingBehaviour::Cancel() { CancelBattle(); }

// CancelBattle raises _isRoomCanceld, so the flag must be lowered again before CreateRoom or the
// new room's answer would be ignored.
void MatchingBehaviour::Retry() {
    CancelBattle();
    _isRoomCanceld = false;
    CreateRoom();
}

// Skips the head count and OnMatchingMet. A start already sent is not repeated.
void MatchingBehaviour::Timeup() {
    if (!_isStartRequested) {
        RequestStart();
    }
}

void MatchingBehaviour::Update() {
    if (_pinger) {
        _pinger->Update();
    }
    // The pinger's update just above may have raised this flag. The screen's handler runs inside
    // the report and may cancel, so the timers are not looked at afterwards.
    if (_pingTimedOut) {
        RaisePingTimeout();
        return;
    }
    const std::int64_t now = _clock->UtcNow().Ticks();
    for (const auto& [id, deadline] : _reserveTimers) {
        if (now >= deadline) {
            Common::Log::Info("matching: player " + std::to_string(id) + " did not authorise in time; a new room");
            Retry();
            // Retry has emptied _reserveTimers through Reset, which invalidates the loop's
            // iterator and the id reference, so the loop must end here.
            break;
        }
    }
}

void MatchingBehaviour::OnApplicationPause(bool paused) {
    if (paused && _pinger) {
        _pinger->ReqestPing();
    }
}

// Drops the deadlines only, so Update no longer replaces the room for a late player; the listener
// and the pinger stay as they are.
void MatchingBehaviour::Terminate() { _reserveTimers.clear(); }

void MatchingBehaviour::OnJoinSucceed() {
    JS::BattleInfoGetRequest request;
    request.BattleType = APIUtilities::ToBattleType(_battleType, _playerMax);
    request.RoomId = _roomId;
    std::weak_ptr<bool> alive = _alive;
    _api.InfoGet(std::move(request), [this, alive](const JS::BattleInfoGetResponse* info) {
        if (alive.expired() || info == nullptr) return;
        // Reset does not clear this count, so OnMatchingReady is raised for the first battle info
        // only and not again after a Retry.
        if (_roomJoinedCount == 0) {
            OnMatchingReady();
        }
        ++_roomJoinedCount;
        // The battle info replaces an existing entry, whereas an announcement only adds a missing
        // one.
        for (const auto& player : info->BattlePlayers) {
            _playerDic.Set(player.Player.Id, player);
        }
        _battleNetwork->SetAuthToken(info->AuthToken);
        CheckAuthorization();
        // The pinger belongs to this object, so its own callbacks need no _alive test. With a
        // partner it sends Health and the answer comes in through OnMessageEvent; otherwise it
        // sends a ping with its own answer callback.
        _pinger = std::make_unique<Pinger>(
            [this, alive] {
                if (_partnerId != 0) {
                    _battleNetwork->SendMessageEvent(MessageID::Health, "");
                    return;
                }
                _battleNetwork->SendPing([this, alive] {
                    // Prepare or Reset may have dropped the pinger while the ping was under way.
                    if (alive.expired() || !_pinger) return;
                    _pinger->Response();
                    RaisePingTimeout();
                });
            },
            // Raised on the next step, not from inside the pinger, which the screen's cancel drops.
            [this] { _pingTimedOut = true; }, *_clock);
        _pinger->SetPingInterval(Common::TimeSpan(_pingIntervalTime));
        _pinger->SetPingTimeout(Common::TimeSpan(_pingTimeoutTime));
    });
}

void MatchingBehaviour::OnJoinFailed() { Retry(); }

void MatchingBehaviour::OnJoinFailedFatal() { Fail(); }

void MatchingBehaviour::OnPlayerReserved(std::int32_t, const JS::CommonPlayerBattlesDefinitionsBattlePlayer& player) {
    const std::int32_t key = player.Player.Id;
    // A player already known from the battle info or an earlier announcement starts no timer, nor
    // does one whose Join message came first. CheckStart runs here because a new NPC partner
    // lowers the number needed.
    if (!_playerDic.Contains(key)) {
        _playerDic.Set(key, player);
        if (std::find(_authorizedPlayers.begin(), _authorizedPlayers.end(), key) == _authorizedPlayers.end()) {
            StartReserveTimer(key);
        }
        CheckStart();
    }
    if (key == _myPlayerId) {
        _isMyReserveReceived = true;
        CheckAuthorization();
    }
}

void MatchingBehaviour::OnMessageEvent(std::int32_t senderID, MessageID messageID, const std::string& content) {
    switch (messageID) {
        case MessageID::Prepare: OnPrepare(content); return;
        case MessageID::Health:
            // An answer counts only while CheckTimeout is false, so a late one does not renew the
            // pinger.
            if (_partnerId != 0 && _pinger && !_pinger->CheckTimeout()) {
                _pinger->Response();
            }
            RaisePingTimeout();
            return;
        case MessageID::Join:
            Authorize(senderID);
            CheckStart();
            return;
        default: return;
    }
}

// The first deadline stands: a timer started at tick 100,000,000 ends at 130,000,000, and a second
// call does not extend it.
void MatchingBehaviour::StartReserveTimer(std::int32_t playerId) {
    if (_reserveTimers.contains(playerId)) {
        return;
    }
    _reserveTimers[playerId] = _clock->UtcNow().Ticks() + _joinLimitTime;
}

// Keeps each id once, since CheckStart compares the size of the list with the places and both a
// Join message and the authorisation answer can name the same player.
void MatchingBehaviour::Authorize(std::int32_t playerId) {
    if (std::find(_authorizedPlayers.begin(), _authorizedPlayers.end(), playerId) == _authorizedPlayers.end()) {
        _authorizedPlayers.push_back(playerId);
    }
    _reserveTimers.erase(playerId);
}

// Needs the token from the battle info and this player's own announcement, in either order. Both
// handlers call this, and the request goes out once the second has arrived.
void MatchingBehaviour::CheckAuthorization() {
    if (_battleNetwork->AuthToken().empty() || !_isMyReserveReceived) {
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    _battleNetwork->RequestAuth([this, alive](std::optional<std::vector<std::int32_t>> playerIds) {
        if (alive.expired() || _isStartRequested || _isMatchingSucceed || !playerIds) return;
        for (const std::int32_t id : *playerIds) {
            Authorize(id);
        }
        CheckStart();
    });
}

// With four places, each NPC partner in the dictionary lowers the number needed: one such entry
// leaves 3 authorised players to wait for, two leave 2.
void MatchingBehaviour::CheckStart() {
    if (_isStartRequested || _isMatchingSucceed || !_battleNetwork->IsAuthed()) {
        return;
    }
    std::int32_t needed = _playerMax;
    if (_playerMax == 4) {
        for (const auto& [id, player] : _playerDic) {
            if (player.Player.IsNpcPartner.value_or(0) == 1) {
                --needed;
            }
        }
    }
    if (static_cast<std::int32_t>(_authorizedPlayers.size()) >= needed) {
        OnMatchingMet();
        RequestStart();
    }
}

// With four places, own id 7, partner 9 and authorised players 7, 12, 9, the list starts as 7, 9,
// gains 12, skips the repeats and is padded with 0, giving "[7,9,12,0]". Authorised players beyond
// the last place are left out.
void MatchingBehaviour::RequestStart() {
    std::vector<std::int32_t> ids{_myPlayerId};
    if (_playerMax == 4) {
        ids.push_back(_partnerId);
    }
    for (const std::int32_t id : _authorizedPlayers) {
        if (static_cast<std::int32_t>(ids.size()) >= _playerMax) break;
        if (id != _myPlayerId && id != _partnerId) ids.push_back(id);
    }
    while (static_cast<std::int32_t>(ids.size()) < _playerMax) {
        ids.push_back(0);
    }
    _battleNetwork->SendMessageEvent(MessageID::Start, IdListText(ids));
    _isStartRequested = true;
}

void MatchingBehaviour::OnPrepare(const std::string& content) {
    const auto numbers = MessageFactory::ParseStartCommand(content);
    // A Prepare for another room size would build a battle of the wrong size.
    if (!numbers || static_cast<std::int32_t>(numbers->size()) != _playerMax + 1) {
        Common::Log::Warning("matching: unreadable Prepare");
        Fail();
        return;
    }
    _pinger.reset();
    _commonStartTime = (*numbers)[0];
    _isMatchingSucceed = true;
    _reserveTimers.clear();
    auto players = MatchingUtilities::PreparedPlayers(*numbers, _playerDic);
    // The search skips the first number, which is the start time and could otherwise match a
    // player id.
    const bool mine = std::find(numbers->begin() + 1, numbers->end(), _myPlayerId) != numbers->end();
    if (!mine) {
        Fail();
        return;
    }
    // The battle's online controller takes the client over.
    _battleNetwork->SetListener(nullptr);
    // Runs after the listener is cleared, because a listener attached by the handler would be
    // removed if the order were reversed.
    OnMatchingSucceed(std::move(players), _commonStartTime);
}

void MatchingBehaviour::CancelBattle() {
    _isRoomCanceld = true;
    JS::BattleCancelRequest request;
    request.BattleType = APIUtilities::ToBattleType(_battleType, _playerMax);
    request.RoomId = _roomId;
    std::weak_ptr<bool> alive = _alive;
    // The room id is read again as the cancel leaves the queue: a cancel queued behind a pending
    // creation names the room that creation returned.
    _api.Cancel(
        std::move(request),
        [this, alive](JS::BattleCancelRequest& r) {
            if (!alive.expired()) r.RoomId = _roomId;
        },
        [this, alive] {
            if (!alive.expired()) _roomId.clear();
        });
    // Must be read before Reset, which lowers it.
    if (_isRoomCreated) {
        _battleNetwork->Exit();
    }
    Reset();
}

// Leaves _roomId alone, since a waiting cancel still reads it, and _isRoomCanceld, which Run and
// Retry lower themselves.
void MatchingBehaviour::Reset() {
    _battleNetwork->SetAuthToken("");
    _battleNetwork->SetListener(nullptr);
    _playerDic.Clear();
    _authorizedPlayers.clear();
    _pinger.reset();
    _pingTimedOut = false;
    _reserveTimers.clear();
    _isStartRequested = false;
    _isMatchingSucceed = false;
    _isMyReserveReceived = false;
    _isRoomCreated = false;
}

void MatchingBehaviour::Fail() { OnMatchingFailed(); }

// The flag is lowered before the handler runs, so one time-out gives one failure even if the
// handler leads back here.
void MatchingBehaviour::RaisePingTimeout() {
    if (_pingTimedOut) {
        _pingTimedOut = false;
        Common::Log::Warning("matching: the room did not answer a ping");
        Fail();
    }
}

}  // namespace Modules::Matching
