#pragma once
// Starts a battle on the battle screen: the battle is set up (BattleManager::Init, or a record
// read into a replay), handed to the screen, which keeps it to its end, and the screen's set-up
// begins; onStart runs once the turn clock is ready. A battle that cannot be set up, or whose
// record is refused, takes the screen's fatal-error path and the call answers false.

#include "battle_core/control/BattleManager.h"
#include "battle_core/control/RecordBattle.h"
#include "battle_view/BattleScene.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Modules::MasterDataDefs {
class PlayerRankInfoList;
}

namespace Modules::Matching {

class BattleLoader {
public:
    using LoadScene = BattleView::BattleScene::LoadScene;

    // An offline battle of the given players, each place played by the given computer (null for a
    // person). The clock is env.Clock (required): the engine's injected clock.
    static bool StartComputerBattle(BattleView::BattleScene& screen, BattleCore::BattleEnvironment env,
                                    std::vector<BattleCore::BattleManager::BattlePlayer> players,
                                    std::vector<std::unique_ptr<BattleCore::Computer>> computers, std::int64_t seed,
                                    LoadScene finishLoadScene, std::function<void()> onStart);
    // The replay of a stored record; env.Clock (required) drives its turn clock.
    static bool StartRecordBattle(BattleView::BattleScene& screen, std::string_view recordText,
                                  BattleCore::BattleEnvironment env, const MasterDataDefs::PlayerRankInfoList& ranks,
                                  const BattleCore::RecordBattle::ComputerFactory& makeComputer,
                                  LoadScene finishLoadScene, std::function<void()> onStart);
};

}  // namespace Modules::Matching
