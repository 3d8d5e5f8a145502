/*
 * Starts the battle on the battle sub-scene: at once when that screen exists, otherwise from the
 * callback of its load, which does nothing on a null screen. The registered scene's root object
 * carries the component that does this.
 */
#include "battle_view/scene/BattleMainScene.h"

#include "battle_view/scene/BattleScene.h"
#include "platform/engine/GameObject.h"

namespace Modules::BattleView {

void BattleMainScene::SceneSetup() {
    if (BattleScene* screen = BattleScene::InstanceNoWarn()) {
        screen->BattleStart();
        return;
    }
    BattleScene::Load([](BattleScene* screen) {
        if (screen != nullptr) {
            screen->BattleStart();
        }
    });
}

void RegisterBattleMainScene(Platform::Engine::Engine& engine) {
    engine.RegisterScene("BattleMain", [](Platform::Engine::Engine& e, Platform::Engine::Scene&) {
        e.CreateGameObject("BattleMainRoot").AddComponent<BattleMainScene>();
    });
}

}  // namespace Modules::BattleView
