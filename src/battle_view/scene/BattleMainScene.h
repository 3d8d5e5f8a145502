#pragma once
// The full screen "BattleMain": it owns nothing and only starts the battle on the sub-scene, loading
// the sub-scene first when none is there (its start then does nothing without a finished set-up).

#include "frame/SceneSingleton.h"
#include "platform/engine/Engine.h"

#include <string_view>

namespace Modules::BattleView {

class BattleMainScene : public Platform::Engine::Cloneable<BattleMainScene, Scene0Arg<BattleMainScene>> {
public:
    static constexpr std::string_view TypeName = "BattleMainScene";
    void SceneSetup() override;
    void SceneTerminate() override {}
};

// Registers "BattleMain": one root object with the screen.
void RegisterBattleMainScene(Platform::Engine::Engine& engine);

}  // namespace Modules::BattleView
