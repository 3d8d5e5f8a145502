#pragma once
// The content of the "Battle" sub-scene, built in code as the root scene's is.

#include "platform/engine/Engine.h"

namespace Modules::BattleView {

struct BattleSceneConfig {
    // The field camera looks down at the field from this tilt about x: below 90 degrees, so units
    // show their fronts.
    float FieldCameraTilt = 60;
    // Half the field's height in scene units, with a margin for the heads-up displays.
    float FieldCameraSize = 9;
    // Where the camera sits, back along its view from the field centre.
    float FieldCameraDistance = 30;
};

// Builds the content under one root object "BattleScene" whose controller is the BattleScene.
void BuildBattleScene(Platform::Engine::Engine& engine, const BattleSceneConfig& config = {});
// Registers "Battle" with this content.
void RegisterBattleScene(Platform::Engine::Engine& engine, const BattleSceneConfig& config = {});

}  // namespace Modules::BattleView
