#pragma once
// What the replay list reaches outside this area: what a replay battle is built from, the screen
// opened when it starts, the card detail popup (its area links this one) and the player profile.
// An unbound hook opens nothing. Tests bind what they observe.

#include "battle_core/control/BattleManager.h"
#include "battle_core/control/RecordBattle.h"
#include "battle_view/scene/BattleScene.h"
#include "frame/CardWidgets.h"
#include "platform/engine/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Modules::MasterDataDefs {
class PlayerRankInfoList;
}

namespace Modules::Matching {

struct BattleRecordServices {
    using LoadScene = BattleView::BattleScene::LoadScene;

    // What a replay is built on: the battle's environment (its clock required), the rank table and
    // the computers of the places a computer played.
    struct ReplaySetup {
        BattleCore::BattleEnvironment Environment;
        const MasterDataDefs::PlayerRankInfoList* Ranks = nullptr;
        BattleCore::RecordBattle::ComputerFactory MakeComputer;
    };
    // Bound: the replay runs on this set-up (tests). Unbound: through the battle loader's record
    // entry, on the loader's environment.
    std::function<ReplaySetup()> Replay;
    // Replaces the loading of the battle field and the record entry (tests).
    std::function<void(std::string recordText, LoadScene back)> LoadBattleSceneAndRecord;
    // The battle screen, once the replay's turn clock is ready.
    std::function<void()> OpenBattleMain;
    // CardDetailDialogScene with the cards, the card shown first, and no upgrade.
    std::function<void(std::vector<Common::CardRecord> cards, std::int32_t showListNo)> OpenCardDetail;
    // The profile popup of a player, after its request.
    std::function<void(std::int32_t playerId)> OpenPlayerDetail;
    // A toast; unbound: the frame's toast controller.
    std::function<void(const std::string& message, Platform::Engine::Color color)> Toast;

    static BattleRecordServices& Current();
    static void Reset();
};

// A battle field is loaded (a replay is loading or running).
bool IsBattleFieldLoaded();
void ShowToast(const std::string& message, Platform::Engine::Color color);
// Loads the battle field, replays `recordText` (stored order) through the battle loader's record
// entry and opens the battle screen; the battle screen goes back to `back` after it. Nothing while a
// battle field is loaded, or for a text that is no record.
void PlayBattleRecord(std::string recordText, BattleRecordServices::LoadScene back);

}  // namespace Modules::Matching
