/*
 * Builds a small object tree for a screen: a root, a camera and a canvas under it, and a text
 * label under the canvas. One layer index goes to all four objects and also forms the camera's
 * culling mask, so the objects and the mask have to change together or the camera stops drawing
 * the title.
 */
#include "frame/menu/LeastScreenContent.h"

#include "frame/SceneController.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <algorithm>

namespace Modules::Menu {

namespace eng = Platform::Engine;

eng::GameObject& BuildLeastScreen(eng::Engine& e, const std::string& rootName, const std::string& title) {
    // The clamp keeps the index at 0 or above; a negative one would make the shift for the culling
    // mask undefined.
    const int layer = std::max(0, e.NameToLayer(SceneController::Active0LayerName));
    eng::GameObject& root = e.CreateGameObject(rootName);
    root.SetLayer(layer);
    eng::GameObject& cameraObject = e.CreateGameObject("Camera", &root.GetTransform());
    cameraObject.SetLayer(layer);
    auto& camera = cameraObject.AddComponent<eng::Camera>();
    camera.SetDepth(static_cast<float>(SceneController::SceneUIBackDepth));
    camera.SetCullingMask(1u << layer);
    camera.SetClearFlags(eng::CameraClearFlags::SolidColor);
    camera.SetBackgroundColor({0.08f, 0.1f, 0.16f, 1});
    // Half the device height: a screen 1080 pixels high gives 540.
    camera.SetOrthographicSize(static_cast<float>(e.GetDevice().ScreenHeight()) / 2);
    camera.GetTransform().SetPosition({0, 0, -10});

    eng::GameObject& canvas = e.CreateGameObject("Canvas", &root.GetTransform());
    canvas.SetLayer(layer);
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>().SetWorldCamera(&camera);
    eng::GameObject& label = e.CreateGameObject("Title", &canvas.GetTransform());
    label.SetLayer(layer);
    auto& rect = label.AddComponent<eng::RectTransform>();
    rect.SetSizeDelta({800, 80});
    rect.SetAnchoredPosition({0, 120});
    auto& text = label.AddComponent<eng::Text>();
    text.SetFontSize(48);
    text.SetAlignment(eng::TextAnchor::MiddleCenter);
    text.SetRaycastTarget(false);
    text.SetText(title);
    return root;
}

}  // namespace Modules::Menu
