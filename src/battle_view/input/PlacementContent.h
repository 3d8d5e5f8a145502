#pragma once
// The battle sub-scene's placement content: the touch area over the field, the input handler's
// preview templates and parents, the cost overlay, the cost label and the guide lines.

#include "platform/engine/Engine.h"

namespace Modules::BattleView {

class BattleScene;

// Fills in scene.cardUseInputHandler (already made) and adds the touch area to the set-up list.
void BuildPlacementContent(Platform::Engine::Engine& engine, BattleScene& scene, Platform::Engine::GameObject& field,
                           Platform::Engine::GameObject& hud, Platform::Engine::GameObject& movingCanvas);

}  // namespace Modules::BattleView
