#pragma once
// The invited partner's guild matching: it joins only the room it is told of, authorises itself,
// watches the inviting player's Health messages (a gap of 10 s or more fails) and waits for the
// room's Prepare. It never creates or cancels a room on the web API and sends neither Start nor
// Health. A re-created room reaches it through the guild chat (Retry).
//
// A room address arrives in another player's chat message, so it is followed only when it is a
// ws, wss, http or https address with a host, and a re-created room only on the host of the room
// the partner was first given. Driven once per frame (Update) on the injected device clock.

#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_net/IBattleNetworkListener.h"
#include "foundation/Clock.h"
#include "matching/MatchingBehaviour.h"
#include "matching/MatchingUtilities.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Modules::Matching {

class MatchingPartnerBehaviour final : public Zorvane::Common::Network::IBattleNetworkListener {
public:
    static constexpr std::int64_t _healthTimeoutTicks = 100'000'000;  // 10 s between two Health messages

    MatchingPartnerBehaviour(Zorvane::Common::Network::BattleNetwork& battleNetwork,
                             BattleCore::BattleCoreConstants::BattleType battleType, std::int32_t playerMax,
                             std::int32_t partnerId, const Common::IClock& clock,
                             MatchingWebApi api = MatchingWebApi::Default(),
                             std::optional<std::int32_t> myPlayerId = std::nullopt);
    ~MatchingPartnerBehaviour() override;
    MatchingPartnerBehaviour(const MatchingPartnerBehaviour&) = delete;
    MatchingPartnerBehaviour& operator=(const MatchingPartnerBehaviour&) = delete;

    OnMatchingSucceedHandler OnMatchingSucceed = [](std::vector<MatchingPlayer>, std::int64_t) {};
    OnMatchingFailedHandler OnMatchingFailed = [] {};
    OnMatchingReadyHandler OnMatchingReady = [] {};

    // Joins the room of the response; without one it waits for Retry. False when the room's
    // address is refused.
    bool Run(const std::optional<Zorvane::JsonSchema::BattleCreateResponse>& response);
    // Leaves the current room and joins the given one; false (and the current room kept) when its
    // address is refused or lies on another host than the first room's.
    bool Retry(const Zorvane::JsonSchema::BattleCreateResponse& response);
    void Cancel();
    void Update();
    void OnApplicationPause(bool) {}
    void Terminate() {}

    // Device ticks of the last accepted Health; 0 while the watch is off.
    std::int64_t LastHealthCheckTicks() const { return _lastHealthCheckTicks; }

    // ---- IBattleNetworkListener
    void OnJoinSucceed() override;
    void OnJoinFailed() override {}
    void OnJoinFailedFatal() override;
    void OnPlayerReserved(std::int32_t senderID,
                          const Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer& player) override;
    void OnMessageEvent(std::int32_t senderID, Zorvane::Common::Network::MessageID messageID,
                        const std::string& content) override;
    void OnCommandEvent(const std::vector<std::int32_t>&) override {}
    void OnDisconnected() override {}
    void OnError(const std::string&) override {}

private:
    bool Join(const Zorvane::JsonSchema::BattleCreateResponse& response);
    void CancelBattle();
    void Reset();
    void OnPrepare(const std::string& content);

    Zorvane::Common::Network::BattleNetwork* _battleNetwork;
    BattleCore::BattleCoreConstants::BattleType _battleType;
    std::int32_t _playerMax;
    std::int32_t _myPlayerId = 0;
    std::int32_t _partnerId;
    const Common::IClock* _clock;
    MatchingWebApi _api;
    PlayerDictionary _playerDic;
    bool _isMyReserveReceived = false;
    std::int64_t _commonStartTime = 0;
    std::int64_t _lastHealthCheckTicks = 0;
    std::int32_t _roomJoinedCount = 0;
    std::optional<std::string> _roomHost;  // of the first room followed
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Modules::Matching
