/*
 * Builds the objects of the client's root scene: the frame's own root, the services, and the
 * cameras, canvases and overlays shared by the screens. RegisterClientRoot does the registrations
 * and hands the engine a builder for the root scene; that builder calls BuildClientRoot and then
 * the caller's own additions. The small helpers each create one piece and connect its component to
 * the objects made with it.
 */
#include "app/RootContent.h"

#include <string>

#include "frame/BlurTexture.h"
#include "frame/DialogContent.h"
#include "frame/EmblemContent.h"
#include "frame/FocusScreenController.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/menu/HeaderFooterContent.h"
#include "guild/GuildManager.h"
#include "matching/BattleRecordManager.h"
#include "platform/engine/render/Camera.h"
#include "services/TaskManager.h"
#include "services/TimeManager.h"
#include "tutorial/Tutorial.h"
#include "unit_models/GameDesignConstantsBehaviour.h"
#include "unit_models/SampleDesignConstants.h"
#include "unit_models/ModelLoader.h"

namespace Zorvane::App {

namespace eng = Platform::Engine;

namespace {

void BuildFocus(eng::Engine& e) {
    auto& canvas = e.CreateGameObject("FocusCanvas");
    auto& canvasRect = canvas.AddComponent<eng::RectTransform>();
    auto& canvasComponent = canvas.AddComponent<eng::Canvas>();
    auto& mask = e.CreateGameObject("Mask", &canvas.GetTransform());
    mask.AddComponent<eng::RectTransform>();
    auto& image = mask.AddComponent<eng::RawImage>();
    auto& block = e.CreateGameObject("Block", &canvas.GetTransform());
    block.AddComponent<eng::RectTransform>();
    // Both start hidden, before the controller is added, so at first nothing is masked and no
    // input is blocked.
    mask.SetActive(false);
    block.SetActive(false);
    auto& focus = canvas.AddComponent<Modules::FocusScreenController>();
    // The controller is given the very objects and components made above. A new field it relies on
    // must be set here too.
    focus.FocusScreen = &mask;
    focus.FocusScreenImage = &image;
    focus.FocusInputBlock = &block;
    focus.Canvas = &canvasComponent;
    focus.CanvasRect = &canvasRect;
}

// Clears the screen below every screen's cameras, the battle's too, for the screens that draw no
// backdrop of their own (the title).
void BuildBackdrop(eng::Engine& e) {
    auto& camera = e.CreateGameObject("BackdropCamera").AddComponent<eng::Camera>();
    // An empty mask matches no layer, so this camera draws no objects and only clears.
    camera.SetCullingMask(0);
    // One below the battle field's depth, so the clear comes before that camera draws. At an equal
    // or higher depth it could wipe the battle's picture.
    camera.SetDepth(static_cast<float>(Modules::SceneController::BattleFieldDepth) - 1);
    camera.SetClearFlags(eng::CameraClearFlags::SolidColor);
}

void BuildBlur(eng::Engine& e) {
    auto& object = e.CreateGameObject("BlurTexture");
    auto& camera = object.AddComponent<eng::Camera>();
    // Sees no layer and keeps what the cameras below drew.
    camera.SetDepth(static_cast<float>(Modules::BlurTexture::NormalCameraDepth));
    camera.SetCullingMask(0);
    // Only depth is cleared. A solid colour, as the backdrop uses, would paint over the picture
    // already there.
    camera.SetClearFlags(eng::CameraClearFlags::Depth);
    auto& blur = object.AddComponent<Modules::BlurTexture>();
    blur._camera = &camera;
}

}  // namespace

// The frame's root is built first and the services next, before the cameras, dialogs and overlays.
// Keep new content after the root scene. Only BuildRootScene receives the scene; the other
// builders work through the engine.
void BuildClientRoot(eng::Engine& engine, eng::Scene& scene) {
    Modules::BuildRootScene(engine, scene);
    auto& services = engine.CreateGameObject("RootServices");
    services.AddComponent<Modules::TaskManager>();
    services.AddComponent<Modules::TimeManager>();
    services.AddComponent<Modules::Matching::BattleRecordManager>();
    services.AddComponent<Modules::Guild::GuildManager>();
    // The shipped settings asset: the built-in data's tuning with its tutorial decks.
    services.AddComponent<Modules::UnitModels::GameDesignConstantsBehaviour>().GameDesignFrontEndConstants =
        Modules::UnitModels::SampleGameDesignFrontEndConstants();
    services.AddComponent<Modules::UnitModels::ModelLoader>();
    BuildBackdrop(engine);
    BuildFocus(engine);
    Modules::BuildCommonDialogTemplate(engine);
    BuildBlur(engine);
    Modules::Menu::BuildHeaderFooterContent(engine);
    Modules::Tutorial::BuildTutorialOverlay(engine);
}

// Layers, tutorial pictures and emblem templates are registered at once, ahead of the scene that
// holds the content. The builder keeps its own copy of extra, since it can run after this call has
// returned. An empty extra is allowed; otherwise it runs last and finds the client's objects in
// place.
void RegisterClientRoot(eng::Engine& engine, std::function<void(eng::Engine&)> extra) {
    Modules::DefineFrameLayers(engine);
    Modules::Tutorial::RegisterTutorialPictures(engine);
    Modules::Common::RegisterEmblemTemplates(engine);
    engine.RegisterScene(Modules::SceneController::RootSceneName, [extra](eng::Engine& e, eng::Scene& s) {
        BuildClientRoot(e, s);
        if (extra) extra(e);
    });
}

}  // namespace Zorvane::App
