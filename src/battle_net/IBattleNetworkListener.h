#pragma once
// What a battle room reports. Implemented by matching, the online controller and debug screens.
// Every call comes from BattleNetwork::Update() on the main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "battle_net/MessageID.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"

namespace Zorvane::Common::Network {

class IBattleNetworkListener {
public:
    virtual ~IBattleNetworkListener() = default;

    // The room accepted the join (first join or a rejoin).
    virtual void OnJoinSucceed() = 0;
    // The room refused the join, or a rejoin ran out of its window.
    virtual void OnJoinFailed() = 0;
    // The first join could not get through within its window.
    virtual void OnJoinFailedFatal() = 0;
    // A player was reserved for the room ("on_battle_room_join_soon").
    virtual void OnPlayerReserved(std::int32_t senderID, const JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer& player) = 0;
    // A room message ("n"); messageID may hold a value outside MessageID.
    virtual void OnMessageEvent(std::int32_t senderID, MessageID messageID, const std::string& content) = 0;
    // A command echoed by the room ("s"), heartbeats included.
    virtual void OnCommandEvent(const std::vector<std::int32_t>& cmd) = 0;
    // The connection was lost outside joining and rejoining.
    virtual void OnDisconnected() = 0;
    // A handler failed; source is the handler's name.
    virtual void OnError(const std::string& source) = 0;
};

}  // namespace Zorvane::Common::Network
