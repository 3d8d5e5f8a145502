#include "app/RootContent.h"

#include <string>

#include "frame/BlurTexture.h"
#include "frame/CapturedTexture.h"
#include "frame/CommonDialog.h"
#include "frame/EmblemContent.h"
#include "frame/FocusScreenController.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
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
    mask.SetActive(false);
    block.SetActive(false);
    auto& focus = canvas.AddComponent<Modules::FocusScreenController>();
    focus.FocusScreen = &mask;
    focus.FocusScreenImage = &image;
    focus.FocusInputBlock = &block;
    focus.Canvas = &canvasComponent;
    focus.CanvasRect = &canvasRect;
}

void BuildTemplate(eng::Engine& e) {
    const int layer = e.NameToLayer(Modules::SceneController::Active0LayerName);
    auto& holder = e.CreateGameObject("Template");
    auto& tmpl = holder.AddComponent<Modules::Template>();
    auto& proto = e.CreateGameObject("CommonDialog", &holder.GetTransform());
    proto.SetLayer(layer);
    auto& dialog = proto.AddComponent<Modules::CommonDialogTemplate>();
    auto& anim = e.CreateGameObject("Animation", &proto.GetTransform());
    anim.SetLayer(layer);
    dialog.AnimationObject = &anim;
    dialog.CapturedTexture = &anim.AddComponent<Modules::CapturedTexture>();
    auto& cam = e.CreateGameObject("Camera", &proto.GetTransform());
    auto& camera = cam.AddComponent<eng::Camera>();
    camera.SetDepth(2);
    camera.SetCullingMask(1u << layer);
    dialog.RootCamera = &camera;
    const auto text = [&](const char* name) {
        return &e.CreateGameObject(name, &proto.GetTransform()).AddComponent<eng::Text>();
    };
    const auto button = [&](const char* name) {
        return &e.CreateGameObject(name, &proto.GetTransform()).AddComponent<eng::Button>();
    };
    dialog.TitleText = text("Title");
    dialog.MainText = text("Main");
    dialog.Button1Text = text("Button1Text");
    dialog.Button2_1Text = text("Button2_1Text");
    dialog.Button2_2Text = text("Button2_2Text");
    dialog.Button1 = button("Button1");
    dialog.Button2_1 = button("Button2_1");
    dialog.Button2_2 = button("Button2_2");
    dialog.CloseButton = button("Close");
    tmpl.CommonDialogTemplate = &dialog;
    proto.SetActive(false);
}

void BuildBlur(eng::Engine& e) {
    auto& object = e.CreateGameObject("BlurTexture");
    auto& camera = object.AddComponent<eng::Camera>();
    // Sees no layer and keeps what the cameras below drew.
    camera.SetDepth(static_cast<float>(Modules::BlurTexture::NormalCameraDepth));
    camera.SetCullingMask(0);
    camera.SetClearFlags(eng::CameraClearFlags::Depth);
    auto& blur = object.AddComponent<Modules::BlurTexture>();
    blur._camera = &camera;
}

// The header and footer's layout, where the tutorial finds its camera and the footer's tabs.
void BuildHeaderFooter(eng::Engine& e) {
    auto& overlay = e.CreateGameObject("OverlayLow");
    auto& cameraObject = e.CreateGameObject("OverlayLowCamera", &overlay.GetTransform());
    cameraObject.AddComponent<eng::Camera>().SetCullingMask(0);
    auto& canvas = e.CreateGameObject("HeaderFooterCanvas", &overlay.GetTransform());
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>();
    auto& footerRoot = e.CreateGameObject("FooterRoot", &canvas.GetTransform());
    footerRoot.AddComponent<eng::RectTransform>();
    auto& footer = e.CreateGameObject("Footer", &footerRoot.GetTransform());
    footer.AddComponent<eng::RectTransform>();
    for (const char* tab : {"Shop", "Deck", "Home", "Guild", "Event"}) {
        auto& object = e.CreateGameObject(tab, &footer.GetTransform());
        object.AddComponent<eng::RectTransform>();
        object.AddComponent<eng::Button>();
    }
}

}  // namespace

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
    BuildFocus(engine);
    BuildTemplate(engine);
    BuildBlur(engine);
    BuildHeaderFooter(engine);
    Modules::Tutorial::BuildTutorialOverlay(engine);
}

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
