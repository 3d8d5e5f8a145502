#include "frame/RootScene.h"

#include "frame/BlurTexture.h"
#include "frame/ChangeSceneMask.h"
#include "frame/InputMask.h"
#include "frame/PopupMessage.h"
#include "frame/SceneController.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <cmath>
#include <string>

namespace Modules {

namespace eng = Platform::Engine;

namespace {
// The highest sorting order a mature engine allows a canvas: no content canvas sorts above it.
constexpr int InputMaskSortingOrder = 32767;
// The loading indicator's one looping state: one turn of its mark.
constexpr float LoadingAnimationLength = 1;
// The mark: a ring of dots, the brightest leading and the rest trailing dimmer, on a dim square
// that keeps it visible over light and dark screens alike.
constexpr int LoadingDotCount = 8;
constexpr float LoadingRingRadius = 30;
constexpr float LoadingDotSize = 12;
constexpr eng::Vector2 LoadingBackingSize{96, 96};
constexpr eng::Color LoadingBackingColor{0, 0, 0, 0.5f};
// The toast's text rectangle in canvas pixels, and its size of type.
constexpr eng::Vector2 ToastSize{640, 80};
constexpr int ToastFontSize = 32;

std::shared_ptr<const eng::AnimatorController> OneStateController(const char* state, float length, bool loop) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorStateData data;
    data.name = state;
    data.length = length;
    data.loop = loop;
    controller->layers.push_back(eng::AnimatorLayerData{"Base Layer", {std::move(data)}});
    return controller;
}

void BuildLoadingMark(eng::Engine& engine, eng::GameObject& loading) {
    loading.AddComponent<eng::RectTransform>().SetSizeDelta(LoadingBackingSize);
    auto& backing = loading.AddComponent<eng::Image>();
    backing.SetColor(LoadingBackingColor);
    backing.SetRaycastTarget(false);
    constexpr float step = 6.2831853f / LoadingDotCount;
    for (int i = 0; i < LoadingDotCount; ++i) {
        eng::GameObject& dot = engine.CreateGameObject("Dot" + std::to_string(i), &loading.GetTransform());
        auto& rect = dot.AddComponent<eng::RectTransform>();
        rect.SetSizeDelta({LoadingDotSize, LoadingDotSize});
        // Dot 0 at the top; the others trail it anticlockwise, as the mark turns clockwise.
        const float angle = step * static_cast<float>(i);
        rect.SetAnchoredPosition({-LoadingRingRadius * std::sin(angle), LoadingRingRadius * std::cos(angle)});
        auto& image = dot.AddComponent<eng::Image>();
        image.SetColor({1, 1, 1, 1 - 0.1f * static_cast<float>(i)});
        image.SetRaycastTarget(false);
    }
}

std::uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

// A canvas covering the view of `camera`, on the root scene's own layer.
eng::GameObject& CameraCanvas(eng::Engine& engine, const char* name, eng::Transform& parent, eng::Camera& camera,
                              int layer) {
    eng::GameObject& canvas = engine.CreateGameObject(name, &parent);
    canvas.SetLayer(layer);
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>().SetWorldCamera(&camera);
    return canvas;
}

// The root scene's own cameras see only its own layer, so no screen's objects are drawn twice.
eng::Camera& RootCamera(eng::Engine& engine, const char* name, eng::Transform& parent, float depth, int layer) {
    eng::GameObject& object = engine.CreateGameObject(name, &parent);
    object.SetLayer(layer);
    auto& camera = object.AddComponent<eng::Camera>();
    camera.SetDepth(depth);
    camera.SetClearFlags(eng::CameraClearFlags::Depth);
    camera.SetBackgroundColor(eng::Color::Black());
    camera.SetCullingMask(LayerBit(layer));
    return camera;
}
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
    engine.SetLayerName(config.RootUILayer, RootSceneConfig::RootUILayerName);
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
    auto& loadingAnimator = loading.AddComponent<eng::Animator>();
    loadingAnimator.SetController(OneStateController(InputMask::LoadingAnimationState, LoadingAnimationLength, true));
    mask.LoadingAnimator = &loadingAnimator;
    BuildLoadingMark(engine, loading);
    loading.AddComponent<LoadingMark>().Animation = &loadingAnimator;
    mask.InputModule = &inputModule;
    maskCanvas.SetActive(false);
    loading.SetActive(false);

    eng::GameObject& coverObject = engine.CreateGameObject("ChangeSceneMask", parent);
    auto& cover = coverObject.AddComponent<ChangeSceneMask>();
    const int uiLayer = config.RootUILayer;
    eng::Camera& camera = RootCamera(engine, "ChangeSceneMaskCamera", coverObject.GetTransform(),
                                     SceneController::ChangeSceneMaskDepth, uiLayer);
    eng::GameObject& coverCanvas = CameraCanvas(engine, "ChangeSceneMaskCanvas", coverObject.GetTransform(), camera, uiLayer);
    eng::GameObject& imageObject = engine.CreateGameObject("Image", &coverCanvas.GetTransform());
    imageObject.SetLayer(uiLayer);
    imageObject.AddComponent<eng::RectTransform>().StretchToParent();
    auto& image = imageObject.AddComponent<eng::Image>();
    image.SetColor(eng::Color::Clear());
    image.SetRaycastTarget(false);  // the input mask is what holds taps back
    cover.ChangeSceneMaskCanvas = &coverCanvas;
    cover.ChangeSceneMaskImage = &image;
    cover.ChangeSceneMaskCamera = &camera;
    coverCanvas.SetActive(false);
    camera.GetGameObject().SetActive(false);

    eng::GameObject& toastObject = engine.CreateGameObject("PopupMessageController", parent);
    auto& toasts = toastObject.AddComponent<PopupMessageController>();
    eng::Camera& toastCamera =
        RootCamera(engine, "PopupMessageCamera", toastObject.GetTransform(), SceneController::OverlayDepth, uiLayer);
    toasts.Camera = &toastCamera;
    toasts.Parent = &CameraCanvas(engine, "PopupMessageCanvas", toastObject.GetTransform(), toastCamera, uiLayer);
    // The toast object is placed freely under the canvas; its text is a rectangle around it.
    eng::GameObject& toastTemplate = engine.CreateTemplate("PopupMessage");
    toastTemplate.SetLayer(uiLayer);
    auto& message = toastTemplate.AddComponent<PopupMessage>();
    auto& animator = toastTemplate.AddComponent<eng::Animator>();
    animator.SetController(OneStateController(PopupMessage::PopupStateName, message.Clip.Length(), false));
    message.PopupAnimation = &animator;
    eng::GameObject& plateObject = engine.CreateGameObject("Plate", &toastTemplate.GetTransform());
    plateObject.SetLayer(uiLayer);
    plateObject.AddComponent<eng::RectTransform>().SetSizeDelta(ToastSize);
    auto& plate = plateObject.AddComponent<eng::Image>();
    plate.SetColor({0.05f, 0.06f, 0.1f, 0.85f});
    plate.SetRaycastTarget(false);
    message.Plate = &plate;
    eng::GameObject& textObject = engine.CreateGameObject("Message", &toastTemplate.GetTransform());
    textObject.SetLayer(uiLayer);
    textObject.AddComponent<eng::RectTransform>().SetSizeDelta(ToastSize);
    auto& text = textObject.AddComponent<eng::Text>();
    text.SetFontSize(ToastFontSize);
    text.SetAlignment(eng::TextAnchor::MiddleCenter);
    text.SetRaycastTarget(false);  // a toast never takes a tap
    message.Message = &text;
    toasts.PopupMessageTemplate = &message;

    // The popup background's capture camera: it sees no layer and keeps what the cameras below
    // drew, so its hook receives the screen as it stands; idle until a capture is asked for.
    eng::GameObject& blurObject = engine.CreateGameObject("BlurTexture", parent);
    auto& blurCamera = blurObject.AddComponent<eng::Camera>();
    blurCamera.SetDepth(BlurTexture::NormalCameraDepth);
    blurCamera.SetClearFlags(eng::CameraClearFlags::Depth);
    blurCamera.SetCullingMask(0);
    blurCamera.SetEnabled(false);
    blurObject.AddComponent<BlurTexture>()._camera = &blurCamera;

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
