#pragma once
// The root scene "Root" as content built in code: the frame controller with its input mask,
// scene-change cover and toast controller, the input module, and the nine display layers.
// The cover and the toasts are canvases in front of the root scene's own cameras (depths 10 and
// 100), which see only the root scene's layer; the input mask's blocking layer is an overlay.

#include "frame/AnimationCurve.h"
#include "platform/engine/Engine.h"

namespace Modules {

struct RootSceneConfig {
    // Each half of a screen fade: long enough to read as a fade, short enough not to slow changes.
    float SceneEffectDuration = 0.5f;
    // A popup's opening and closing.
    float DialogAnimationDuration = 0.2f;
    AnimationCurve DialogShowAnimationScaleAnimation = AnimationCurve::ZeroToOne();
    AnimationCurve DialogHideAnimationScaleAnimation = AnimationCurve::ZeroToOne();
    // The first of nine consecutive layers "Active0".."PrevActive2"; 8 leaves the engine's low
    // layers free.
    int FirstFrameLayer = 8;
    // The layer of the root scene's own canvases (cover, toasts), seen only by its own cameras: a
    // mature engine's interface layer.
    static constexpr const char* RootUILayerName = "UI";
    int RootUILayer = 5;
};

// Names the nine layers in the engine's layer settings, from config.FirstFrameLayer on, and the
// root scene's own layer.
void DefineFrameLayers(Platform::Engine::Engine& engine, const RootSceneConfig& config = {});
// Builds the content of "Root" into `scene`.
void BuildRootScene(Platform::Engine::Engine& engine, Platform::Engine::Scene& scene, const RootSceneConfig& config = {});
// Defines the layers and registers "Root" with this content.
void RegisterRootScene(Platform::Engine::Engine& engine, const RootSceneConfig& config = {});

}  // namespace Modules
