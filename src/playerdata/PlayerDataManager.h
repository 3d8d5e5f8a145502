#pragma once
// The one player-state store of the process. Each data setup drops the manager (Kill) and creates it
// again (Init) with an empty store, and the local debug mode installs a dummy store in its place, so
// users read PlayerDataManager::Instance()->PlayerData each time instead of keeping the store.

#include <memory>

#include "foundation/SimpleSingleton.h"
#include "playerdata/PlayerData.h"
#include "playerdata/PlayerDataServices.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"

namespace Modules {

class PlayerDataManager : public Common::SimpleSingleton<PlayerDataManager> {
public:
    PlayerDataManager() : PlayerData(std::make_unique<::Modules::PlayerData>()) {}

    // Never null.
    std::unique_ptr<::Modules::PlayerData> PlayerData;

    // The local player's place in a battle: player, guild (when in a guild room) and the active deck's
    // owned cards at their owned levels. Throws std::out_of_range when the active deck does not exist.
    Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer CreateBattlePlayer() const;

    // The guild room and the footer, for every store of the run.
    static void SetServices(PlayerDataServices services) { _services = services; }
    static const PlayerDataServices& Services() { return _services; }

private:
    inline static PlayerDataServices _services;
};

}  // namespace Modules
