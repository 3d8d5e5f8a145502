#pragma once
// The content of the "Battle" sub-scene, built in code as the root scene's is.

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"

namespace Modules::BattleView {

struct BattleSceneConfig {
    // The field camera looks down at the field from this tilt about x: below 90 degrees, so units
    // show their fronts.
    float FieldCameraTilt = 60;
    // Half the field's height in scene units, with a margin for the heads-up displays.
    float FieldCameraSize = 9;
    // The width that stays in view with it: the field and its margins at the program's 1334 x 750.
    // Narrower screens keep this width (the size grows), wider ones the height.
    float FieldCameraReferenceWidth = 32;
    // Where the camera sits, back along its view from the field centre.
    float FieldCameraDistance = 30;
};

// A camera at `depth` that draws only the canvases given to it: they keep their place in the
// screen's camera order, so popups, whose cameras sit in front, come over them.
Platform::Engine::Camera& BattleCanvasCamera(Platform::Engine::Engine& engine, Platform::Engine::Transform* parent,
                                             const char* name, float depth);
// Puts `canvas` (its root object) on the layer `camera` draws and gives it that camera, placed so
// that the canvas keeps an overlay canvas's world points.
void DrawCanvasBy(Platform::Engine::GameObject& canvas, Platform::Engine::Camera& camera);

// Builds the content under one root object "BattleScene" whose controller is the BattleScene.
void BuildBattleScene(Platform::Engine::Engine& engine, const BattleSceneConfig& config = {});
// Registers "Battle" with this content.
void RegisterBattleScene(Platform::Engine::Engine& engine, const BattleSceneConfig& config = {});

}  // namespace Modules::BattleView
