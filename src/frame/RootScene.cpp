#include "frame/RootScene.h"

#include "frame/ChangeSceneMask.h"
#include "frame/InputMask.h"
#include "frame/PopupMessage.h"
#include "frame/SceneController.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

namespace Modules {

namespace eng = Platform::Engine;

namespace {
// The highest sorting order a mature engine allows a canvas: no content canvas sorts above it.
constexpr int InputMaskSortingOrder = 32767;
}  // namespace

void DefineFrameLayers(eng::Engine& engine, const RootSceneConfig& config) {
    const char* names[] = {SceneController::Active0LayerName,   SceneController::Active1LayerName,
                           SceneController::Active2LayerName,   SceneController::Inactive0LayerName,
                           SceneController::Inactive1LayerName, SceneController::Inactive2LayerName,
                           SceneController::Prev0LayerName,     SceneController::Prev1LayerName,
                           SceneController::Prev2LayerName};
    int layer = config.FirstFrameLayer;
    for (const char* name : names) {
        engine.SetLayerName(layer++, name);
    }
}

void BuildRootScene(eng::Engine& engine, eng::Scene& /*scene*/, const RootSceneConfig& config) {
    eng::GameObject& root = engine.CreateGameObject("SceneController");
    eng::Transform* parent = &root.GetTransform();

    eng::GameObject& inputObject = engine.CreateGameObject("InputModule", parent);
    auto& inputModule = inputObject.AddComponent<ZorvaneStandaloneInputModule>();

    eng::GameObject& maskObject = engine.CreateGameObject("InputMask", parent);
    auto& mask = maskObject.AddComponent<InputMask>();
    // The blocking layer: an overlay canvas above every canvas of the content, whose one
    // transparent full-screen image takes every tap while the mask shows the canvas.
    eng::GameObject& maskCanvas = engine.CreateGameObject("InputMaskCanvas", &maskObject.GetTransform());
    maskCanvas.AddComponent<eng::RectTransform>();
    maskCanvas.AddComponent<eng::Canvas>().SetSortingOrder(InputMaskSortingOrder);
    eng::GameObject& blocker = engine.CreateGameObject("Blocker", &maskCanvas.GetTransform());
    auto& blockerRect = blocker.AddComponent<eng::RectTransform>();
    blockerRect.SetAnchors({0, 0}, {1, 1});
    blockerRect.SetSizeDelta({0, 0});
    blocker.AddComponent<eng::Image>().SetColor(eng::Color::Clear());
    eng::GameObject& loading = engine.CreateGameObject("Loading", &maskCanvas.GetTransform());
    mask.InputMaskCanvas = &maskCanvas;
    mask.LoadingObject = &loading;
    mask.LoadingAnimator = &loading.AddComponent<FrameAnimator>();
    mask.InputModule = &inputModule;
    maskCanvas.SetActive(false);
    loading.SetActive(false);

    eng::GameObject& coverObject = engine.CreateGameObject("ChangeSceneMask", parent);
    auto& cover = coverObject.AddComponent<ChangeSceneMask>();
    eng::GameObject& coverCanvas = engine.CreateGameObject("ChangeSceneMaskCanvas", &coverObject.GetTransform());
    auto& image = engine.CreateGameObject("Image", &coverCanvas.GetTransform()).AddComponent<FrameImage>();
    image.color = Color{0, 0, 0, 0};
    eng::GameObject& cameraObject = engine.CreateGameObject("ChangeSceneMaskCamera", &coverObject.GetTransform());
    auto& camera = cameraObject.AddComponent<FrameCamera>();
    camera.depth = SceneController::ChangeSceneMaskDepth;
    camera.clearFlags = CameraClearFlags::Depth;
    cover.ChangeSceneMaskCanvas = &coverCanvas;
    cover.ChangeSceneMaskImage = &image;
    cover.ChangeSceneMaskCamera = &camera;
    coverCanvas.SetActive(false);
    cameraObject.SetActive(false);

    eng::GameObject& toastObject = engine.CreateGameObject("PopupMessageController", parent);
    auto& toasts = toastObject.AddComponent<PopupMessageController>();
    eng::GameObject& toastCanvas = engine.CreateGameObject("PopupMessageCanvas", &toastObject.GetTransform());
    toasts.Camera = &toastCanvas.AddComponent<FrameCamera>();
    toasts.Camera->depth = SceneController::OverlayDepth;
    toasts.Parent = &toastCanvas;
    eng::GameObject& toastTemplate = engine.CreateTemplate("PopupMessage");
    auto& message = toastTemplate.AddComponent<PopupMessage>();
    message.Message = &toastTemplate.AddComponent<FrameText>();
    message.PopupAnimation = &toastTemplate.AddComponent<FrameAnimator>();
    toasts.PopupMessageTemplate = &message;

    auto& controller = root.AddComponent<SceneController>();
    controller.InputMask = &mask;
    controller.ChangeSceneMask = &cover;
    controller.PopupMessageController = &toasts;
    controller.SceneEffectDuration = config.SceneEffectDuration;
    controller.DialogAnimationDuration = config.DialogAnimationDuration;
    controller.DialogShowAnimationScaleAnimation = config.DialogShowAnimationScaleAnimation;
    controller.DialogHideAnimationScaleAnimation = config.DialogHideAnimationScaleAnimation;
}

void RegisterRootScene(eng::Engine& engine, const RootSceneConfig& config) {
    DefineFrameLayers(engine, config);
    engine.RegisterScene(SceneController::RootSceneName,
                         [config](eng::Engine& e, eng::Scene& s) { BuildRootScene(e, s, config); });
}

}  // namespace Modules
