/*
 * Connects and disconnects the battle screen's way back to home, moving the optional reward into
 * HomeScene::Go so that its animations can run there.
 */
#include "home/HomeBattleHooks.h"

#include "battle_view/scene/BattleSceneServices.h"
#include "home/HomeScene.h"

namespace Modules::Home {

void BindBattleSceneHooks() {
    BattleView::BattleSceneServices::Current().OpenHome = [](std::optional<BattleView::BattleReward> reward) {
        HomeScene::Go(std::move(reward));
    };
}

void UnbindBattleSceneHooks() { BattleView::BattleSceneServices::Current().OpenHome = nullptr; }

}  // namespace Modules::Home
