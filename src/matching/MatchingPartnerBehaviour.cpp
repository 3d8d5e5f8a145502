/*
 * Follows a room that another player runs: Run or Retry joins it, the battle info supplies the
 * players and the token, and the room's Prepare ends the wait. _lastHealthCheckTicks is both the
 * switch and the last mark of the health watch: the battle info sets it, Health messages renew it,
 * and Prepare or Reset turns it off. The first accepted address fixes _roomHost, which limits
 * later rooms.
 */
#include "matching/MatchingPartnerBehaviour.h"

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

// Unlike in MatchingBehaviour, Reset here leaves the client's listener in place. The player id
// falls back to 0 without a player data manager.
MatchingPartnerBehaviour::MatchingPartnerBehaviour(BattleNetwork& battleNetwork,
                                                   BattleCore::BattleCoreConstants::BattleType battleType,
                                                   std::int32_t playerMax, std::int32_t partnerId,
                                                   const Common::IClock& clock, MatchingWebApi api,
                                                   std::optional<std::int32_t> myPlayerId)
    : _battleNetwork(&battleNetwork),
      _battleType(battleType),
      _playerMax(playerMax),
      _partnerId(partnerId),
      _clock(&clock),
      _api(std::move(api)) {
    const PlayerDataManager* manager = PlayerDataManager::Instance();
    _myPlayerId = myPlayerId.value_or(manager != nullptr ? manager->PlayerData->Player.Id : 0);
    Reset();
}

// Once Prepare has detached this object, the client may have another listener, which must stay.
MatchingPartnerBehaviour::~MatchingPartnerBehaviour() {
    if (_battleNetwork->Listener() == this) {
        _battleNetwork->SetListener(nullptr);
    }
}

bool MatchingPartnerBehaviour::Run(const std::optional<JS::BattleCreateResponse>& response) {
    if (!response) {
        return true;
    }
    return Join(*response);
}

bool MatchingPartnerBehaviour::Retry(const JS::BattleCreateResponse& response) {
    // Both checks come before CancelBattle, so a refusal leaves the current room untouched. If Run
    // was given no room, _roomHost is still unset and the first usable host is accepted.
    const auto host = MatchingUtilities::RoomServerHost(response.BattleEngineUrl);
    if (!host || (_roomHost && *host != *_roomHost)) {
        Common::Log::Warning("matching: refused a room on another battle server");
        return false;
    }
    CancelBattle();
    return Join(response);
}

bool MatchingPartnerBehaviour::Join(const JS::BattleCreateResponse& response) {
    const auto host = MatchingUtilities::RoomServerHost(response.BattleEngineUrl);
    if (!host) {
        Common::Log::Warning("matching: refused a room address that is no battle server");
        return false;
    }
    // Kept before the join is tried, so the host stays fixed even when the join throws.
    if (!_roomHost) {
        _roomHost = host;
    }
    try {
        _battleNetwork->Join(this, response.BattleEngineUrl, response.RoomId, _playerMax);
    } catch (const std::exception& error) {
        Common::Log::Warning(std::string("matching: cannot join the room: ") + error.what());
        return false;
    }
    return true;
}

void MatchingPartnerBehaviour::Cancel() { CancelBattle(); }

void MatchingPartnerBehaviour::Update() {
    // With the last mark at tick 500,000,000 the failure comes at 600,000,000, not one tick
    // earlier.
    if (_lastHealthCheckTicks != 0 && _clock->UtcNow().Ticks() - _lastHealthCheckTicks >= _healthTimeoutTicks) {
        OnMatchingFailed();
    }
}

void MatchingPartnerBehaviour::OnJoinSucceed() {
    JS::BattleInfoGetRequest request;
    request.BattleType = APIUtilities::ToBattleType(BattleCore::BattleCoreConstants::BattleType::Guild, 4);
    // No room id is stored in this class, so the one held by the client is used.
    request.RoomId = _battleNetwork->RoomID();
    std::weak_ptr<bool> alive = _alive;
    _api.InfoGet(std::move(request), [this, alive](const JS::BattleInfoGetResponse* info) {
        if (alive.expired() || info == nullptr) return;
        if (_roomJoinedCount == 0) {
            OnMatchingReady();
        }
        ++_roomJoinedCount;
        for (const auto& player : info->BattlePlayers) {
            _playerDic.Set(player.Player.Id, player);
        }
        _battleNetwork->SetAuthToken(info->AuthToken);
        // The token and this player's announcement can come in either order; OnPlayerReserved
        // makes the same test from the other side. No callback is passed, because this side does
        // not count authorised players.
        if (!_battleNetwork->AuthToken().empty() && _isMyReserveReceived) {
            _battleNetwork->RequestAuth(nullptr);
        }
        // The watch starts here, which gives the inviting player the full limit to send the first
        // Health.
        _lastHealthCheckTicks = _clock->UtcNow().Ticks();
    });
}

void MatchingPartnerBehaviour::OnJoinFailedFatal() { OnMatchingFailed(); }

void MatchingPartnerBehaviour::OnPlayerReserved(std::int32_t,
                                                const JS::CommonPlayerBattlesDefinitionsBattlePlayer& player) {
    const std::int32_t key = player.Player.Id;
    if (!_playerDic.Contains(key)) {
        _playerDic.Set(key, player);
    }
    if (key == _myPlayerId) {
        _isMyReserveReceived = true;
        if (!_battleNetwork->AuthToken().empty()) {
            _battleNetwork->RequestAuth(nullptr);
        }
    }
}

void MatchingPartnerBehaviour::OnMessageEvent(std::int32_t, MessageID messageID, const std::string& content) {
    if (messageID == MessageID::Health) {
        // A Health that arrives before the battle info or after a cancel must not start the watch.
        if (_lastHealthCheckTicks == 0) {
            return;
        }
        const std::int64_t now = _clock->UtcNow().Ticks();
        // The limit is tested here too, so a late message cannot hide the gap when no Update ran
        // in between.
        if (now - _lastHealthCheckTicks < _healthTimeoutTicks) {
            _lastHealthCheckTicks = now;
        } else {
            OnMatchingFailed();
        }
        return;
    }
    if (messageID == MessageID::Prepare) {
        OnPrepare(content);
    }
}

void MatchingPartnerBehaviour::OnPrepare(const std::string& content) {
    const auto numbers = MessageFactory::ParseStartCommand(content);
    // Four places need five numbers: the start time and then four ids.
    if (!numbers || static_cast<std::int32_t>(numbers->size()) != _playerMax + 1) {
        Common::Log::Warning("matching: unreadable Prepare");
        OnMatchingFailed();
        return;
    }
    // The inviting player drops its pinger on Prepare and sends no more Health, so a watch left
    // running would end in a failure.
    _lastHealthCheckTicks = 0;
    _commonStartTime = (*numbers)[0];
    auto players = MatchingUtilities::PreparedPlayers(*numbers, _playerDic);
    if (std::find(numbers->begin() + 1, numbers->end(), _myPlayerId) == numbers->end()) {
        OnMatchingFailed();
        return;
    }
    // Detached before the handler runs, so that a listener attached there is kept.
    _battleNetwork->SetListener(nullptr);
    OnMatchingSucceed(std::move(players), _commonStartTime);
}

void MatchingPartnerBehaviour::CancelBattle() {
    Reset();
    _battleNetwork->Exit();
}

// _roomHost and _roomJoinedCount survive, so after a Retry the host limit still holds and
// OnMatchingReady is not raised again.
void MatchingPartnerBehaviour::Reset() {
    _battleNetwork->SetAuthToken("");
    _playerDic.Clear();
    _lastHealthCheckTicks = 0;
    _isMyReserveReceived = false;
}

}  // namespace Modules::Matching
