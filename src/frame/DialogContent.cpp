/*
 * Puts a popup's objects together in steps that depend on each other. Begin runs MakeRoot, which
 * stores the engine, layer and root, then adds the popup component and calls Dress, which hangs
 * the camera, canvas, background and window under that root. The widget methods come after that,
 * because they create objects through the stored engine and fall back to the stored window as
 * parent. BuildCommonDialogTemplate is a full run of that order, ending in an inactive prototype.
 */
#include "frame/DialogContent.h"

#include "frame/CapturedTexture.h"
#include "frame/CommonDialog.h"
#include "frame/GenericWidgets.h"
#include "frame/SceneController.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"

#include <algorithm>

namespace Modules {

// Hands back the object it was given, so creating an object and setting its layer fit in one
// expression.
eng::GameObject& DialogBuilder::OnLayer(eng::GameObject& o) const {
    o.SetLayer(_layer);
    return o;
}

eng::GameObject& DialogBuilder::MakeRoot(eng::Engine& engine, const std::string& name) {
    _engine = &engine;
    // A negative index is raised to 0, because Dress shifts by this value and a shift by a
    // negative count is undefined.
    _layer = std::max(0, engine.NameToLayer(SceneController::Active0LayerName));
    _root = &OnLayer(engine.CreateGameObject(name + "Root"));
    return *_root;
}

void DialogBuilder::Dress(PopupBase& popup) {
    eng::Engine& e = *_engine;
    eng::GameObject& cameraObject = OnLayer(e.CreateGameObject("Camera", &_root->GetTransform()));
    auto& camera = cameraObject.AddComponent<eng::Camera>();
    camera.SetDepth(static_cast<float>(SceneController::SceneUIFrontDepth));
    // The mask holds a single bit, so objects left on another layer would not be drawn by this
    // camera; layer 5 gives 32.
    camera.SetCullingMask(1u << _layer);
    popup.RootCamera = &camera;

    eng::GameObject& canvas = OnLayer(e.CreateGameObject("Canvas", &_root->GetTransform()));
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>().SetWorldCamera(&camera);

    // The picture behind, then the dim that catches taps outside the window.
    eng::GameObject& picture = OnLayer(e.CreateGameObject("BackgroundPicture", &canvas.GetTransform()));
    picture.AddComponent<eng::RectTransform>().StretchToParent();
    auto& pictureImage = picture.AddComponent<eng::RawImage>();
    // The picture takes no touches, which leaves them to the dim and its blocker.
    pictureImage.SetRaycastTarget(false);
    auto& captured = picture.AddComponent<Modules::CapturedTexture>();
    captured.BackgroundImageOverlay = &pictureImage;
    popup.CapturedTexture = &captured;

    eng::GameObject& dim = OnLayer(e.CreateGameObject("Background", &canvas.GetTransform()));
    dim.AddComponent<eng::RectTransform>().StretchToParent();
    dim.AddComponent<eng::Image>().SetColor(_layout.BackgroundColor);
    dim.AddComponent<Common::DialogBackgroundBlocker>()._PopupObject = &popup;

    // Rect falls back to this pointer when it gets no parent, so a widget made without a parent
    // before this point would dereference null.
    _window = &OnLayer(e.CreateGameObject("Window", &canvas.GetTransform()));
    _window->AddComponent<eng::RectTransform>().SetSizeDelta(_layout.WindowSize);
    _window->AddComponent<eng::Image>().SetColor(_layout.WindowColor);
    popup.AnimationObject = _window;
}

eng::GameObject& DialogBuilder::Rect(const std::string& name, eng::Vector2 size, eng::Vector2 offset,
                                     eng::GameObject* parent) {
    eng::GameObject& o = OnLayer(_engine->CreateGameObject(name, &(parent ? parent : _window)->GetTransform()));
    auto& rect = o.AddComponent<eng::RectTransform>();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(offset);
    return o;
}

eng::Text& DialogBuilder::Label(const std::string& name, eng::Vector2 size, eng::Vector2 offset, int fontSize,
                                eng::GameObject* parent) {
    auto& text = Rect(name, size, offset, parent).AddComponent<eng::Text>();
    text.SetFontSize(fontSize);
    text.SetAlignment(eng::TextAnchor::MiddleCenter);
    text.SetRaycastTarget(false);
    return text;
}

eng::Button& DialogBuilder::Button(const std::string& name, eng::Vector2 size, eng::Vector2 offset, eng::Text** label,
                                   eng::GameObject* parent) {
    eng::GameObject& o = Rect(name, size, offset, parent);
    o.AddComponent<eng::Image>().SetColor(_layout.ButtonColor);
    auto& button = o.AddComponent<eng::Button>();
    // The label has the button's size, a zero offset and the button as parent, so it covers the
    // button exactly. Label turns its raycast target off, so touches go to the button's image.
    eng::Text& text = Label(name + "Text", size, {0, 0}, _layout.TextFontSize, &o);
    if (label != nullptr) {
        *label = &text;
    }
    return button;
}

eng::Button& DialogBuilder::CloseButton(const std::string& name, eng::Vector2 size, eng::Vector2 offset, eng::Text** label) {
    eng::Button& button = Button(name, size, offset, label);
    button.GetGameObject().AddComponent<Common::CloseButtonKeyInvoker>();
    return button;
}

eng::InputField& DialogBuilder::Field(const std::string& name, eng::Vector2 size, eng::Vector2 offset) {
    eng::GameObject& o = Rect(name, size, offset);
    o.AddComponent<eng::Image>().SetColor({1, 1, 1, 1});
    auto& field = o.AddComponent<eng::InputField>();
    eng::Text& text = Label(name + "Text", size, {0, 0}, _layout.TextFontSize, &o);
    text.SetColor({0, 0, 0, 1});
    field.SetTextComponent(&text);
    return field;
}

CommonDialogTemplate& BuildCommonDialogTemplate(eng::Engine& engine) {
    eng::GameObject& holder = engine.CreateGameObject("Template");
    auto& tmpl = holder.AddComponent<Template>();
    DialogBuilder b;
    auto& dialog = DialogBuilder::Begin<CommonDialogTemplate>(engine, "CommonDialog", b);
    const DialogLayout& layout = b.Layout();
    // Offsets run from the window's centre. With the default 700 x 420 window the edges lie at x =
    // ±350 and y = ±210, the title is centred at y = 160, and the main text, 220 high around y =
    // 10, spans -100 to 120.
    const float w = layout.WindowSize.x;
    const float h = layout.WindowSize.y;
    dialog.TitleText = &b.Label("Title", {w - 60, 60}, {0, h / 2 - 50}, layout.TitleFontSize);
    dialog.MainText = &b.Label("Main", {w - 60, h - 200}, {0, 10}, layout.TextFontSize);
    const eng::Vector2 buttonSize{260, 70};
    // -210 + 60 = -150, so the 70-high buttons span -185 to -115, just below the main text.
    const float buttonY = -h / 2 + 60;
    eng::Text* labels[3] = {};
    dialog.Button1 = &b.Button("Button1", buttonSize, {0, buttonY}, &labels[0]);
    // The pair sits at x = -150 and 150, leaving 40 units between them. Button1 at x = 0 overlaps
    // both, so one button and two are alternatives for the same row.
    dialog.Button2_1 = &b.Button("Button2_1", buttonSize, {-buttonSize.x / 2 - 20, buttonY}, &labels[1]);
    dialog.Button2_2 = &b.Button("Button2_2", buttonSize, {buttonSize.x / 2 + 20, buttonY}, &labels[2]);
    dialog.Button1Text = labels[0];
    dialog.Button2_1Text = labels[1];
    dialog.Button2_2Text = labels[2];
    eng::Text* closeLabel = nullptr;
    dialog.CloseButton = &b.CloseButton("Close", {56, 56}, {w / 2 - 40, h / 2 - 40}, &closeLabel);
    // Not null here, because Button writes the label through the address passed above.
    closeLabel->SetText("X");
    eng::GameObject& root = dialog.GetGameObject();
    // MakeRoot creates the root without a parent, so it joins the holder here.
    root.GetTransform().SetParent(&holder.GetTransform(), false);
    tmpl.CommonDialogTemplate = &dialog;
    root.SetActive(false);
    return dialog;
}

}  // namespace Modules
