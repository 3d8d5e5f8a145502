/*
 * Builds the terms popup in code and handles its buttons. Registration only stores a builder under
 * the popup's scene name; when the builder runs, it creates the camera, canvas and window and
 * hands the widgets to the popup's reference fields. PopupSetup later fills those fields with
 * localized texts and connects the clicks, so the builder has to set the references before it.
 * Agreeing is the one path that reports to TutorialManager; the other buttons leave the tutorial's
 * progress alone.
 */
#include "tutorial/UserPolicyDialogScene.h"

#include "foundation/Log.h"
#include "frame/CapturedTexture.h"
#include "frame/CommonDialog.h"
#include "frame/GenericWidgets.h"
#include "frame/SceneController.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "tutorial/PrologueAnimator.h"
#include "tutorial/TutorialManager.h"

#include <algorithm>

namespace Modules::Tutorial {

void UserPolicyDialogScene::PopupSetup() {
    const std::pair<eng::ObjectRef<eng::Text>*, std::string_view> texts[] = {
        {&Title, "TermsOfService_Title"},
        {&Caption, "TermsOfService_Caption"},
        {&UserPolicyButtonText, "TermsOfService_PageOpen"},
        {&AgreeButtonText, "TermsOfService_Agree"},
        {&DisagreeButtonText, "TermsOfService_Disagree"}};
    for (const auto& [text, key] : texts) {
        if (auto* t = text->Get()) t->SetText(MenuServices::GetText(key));
    }
    // The position in this table is also the slot in _clicks, which holds four connections, so a
    // fifth button needs a larger array. A missing widget is skipped and its slot stays
    // unconnected.
    const std::pair<eng::ObjectRef<eng::Button>*, void (UserPolicyDialogScene::*)()> buttons[] = {
        {&UserPolicyButton, &UserPolicyDialogScene::OnClick_OpenUserPolicyPage},
        {&AgreeButton, &UserPolicyDialogScene::OnClick_AgreeButton},
        {&DisagreeButton, &UserPolicyDialogScene::OnClick_DisagreeButton},
        {&CloseButton, &UserPolicyDialogScene::CloseButtonOnClick}};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        if (auto* button = buttons[i].first->Get()) {
            const auto handler = buttons[i].second;
            _clicks[i] = button->OnClick().Connect([this, handler] { (this->*handler)(); });
        }
    }
}

void UserPolicyDialogScene::OnClick_OpenUserPolicyPage() {
    // The address is a text entry like the labels, so it can differ with the text data. Without a
    // bound opener the click leaves only a warning.
    const auto& open = TutorialServices::Current().OpenURL;
    if (!open) {
        Common::Log::Warning("UserPolicyDialogScene: no link opener is bound");
        return;
    }
    open(MenuServices::GetText("TermsOfService_Uri"), true);
}

void UserPolicyDialogScene::OnClick_AgreeButton() {
    // The close is requested before the hook runs, because the hook's handler can make the overlay
    // re-evaluate at once and that should not start ahead of this popup's closing.
    ClosePopup();
    TutorialManager::InvokeOnUserPolicyAgreed();
}

void UserPolicyDialogScene::OnClick_DisagreeButton() {
    // The callback closes the dialog it is given, not this popup, and ignores which button was
    // pressed. It captures nothing, so it does not depend on this object's lifetime.
    Template::Popup([](PopupBase& dialog, ButtonCode) { dialog.ClosePopup(); }, DisagreeDialogName, {});
}

void UserPolicyDialogScene::CloseButtonOnClick() { ClosePopup(); }

// The copy constructor takes over the source's references, and this step redirects them to the
// copied widgets. A new reference field must be added in both places, or the copy would lose it or
// keep pointing at the source's widget.
void UserPolicyDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(Title);
    map.Remap(Caption);
    map.Remap(UserPolicyButtonText);
    map.Remap(AgreeButtonText);
    map.Remap(DisagreeButtonText);
    map.Remap(UserPolicyButton);
    map.Remap(AgreeButton);
    map.Remap(DisagreeButton);
    map.Remap(CloseButton);
}

namespace {

// The popup's content on the first active layer: its camera at the front interface depth, a canvas
// with the dimmed picture behind (taps there go to the popup) and the window the animations scale.
struct PopupContent {
    eng::Engine& engine;
    // Make gives this layer to each object it creates; the camera's mask contains only this layer,
    // so content made another way would not be drawn unless it is given the layer too.
    int layer;
    // The default parent in Rect, and so in Label and Button. It must be set before any of them is
    // called without a parent, since Rect dereferences it.
    eng::GameObject* window = nullptr;

    eng::GameObject& Make(const std::string& name, eng::Transform* parent) {
        eng::GameObject& o = engine.CreateGameObject(name, parent);
        o.SetLayer(layer);
        return o;
    }
    eng::GameObject& Rect(const std::string& name, eng::Vector2 size, eng::Vector2 offset, eng::GameObject* parent = nullptr) {
        eng::GameObject& o = Make(name, &(parent ? parent : window)->GetTransform());
        auto& rect = o.AddComponent<eng::RectTransform>();
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(offset);
        return o;
    }
    eng::Text& Label(const std::string& name, eng::Vector2 size, eng::Vector2 offset, int fontSize,
                     eng::GameObject* parent = nullptr) {
        auto& text = Rect(name, size, offset, parent).AddComponent<eng::Text>();
        text.SetFontSize(fontSize);
        text.SetAlignment(eng::TextAnchor::MiddleCenter);
        // Text takes no taps, so a tap on a button's label reaches the button beneath it.
        text.SetRaycastTarget(false);
        return text;
    }
    eng::Button& Button(const std::string& name, eng::Vector2 size, eng::Vector2 offset, eng::Color color, eng::Text** label) {
        eng::GameObject& o = Rect(name, size, offset);
        o.AddComponent<eng::Image>().SetColor(color);
        auto& button = o.AddComponent<eng::Button>();
        *label = &Label(name + "Text", size, {0, 0}, 24, &o);
        return button;
    }
};

void BuildUserPolicyDialog(eng::Engine& e) {
    // A negative result for an unknown layer name becomes layer 0, which keeps the shift for the
    // culling mask valid: -1 turns into 0 and the mask into 1.
    PopupContent c{e, std::max(0, e.NameToLayer(SceneController::Active0LayerName))};
    eng::GameObject& root = c.Make("UserPolicyDialogRoot", nullptr);
    auto& popup = root.AddComponent<UserPolicyDialogScene>();
    auto& camera = c.Make("Camera", &root.GetTransform()).AddComponent<eng::Camera>();
    camera.SetDepth(static_cast<float>(SceneController::SceneUIFrontDepth));
    camera.SetCullingMask(1u << c.layer);
    popup.RootCamera = &camera;

    eng::GameObject& canvas = c.Make("Canvas", &root.GetTransform());
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>().SetWorldCamera(&camera);
    // The canvas children are made from back to front: captured picture, half-transparent black,
    // window. The picture ignores taps, which leaves them to the dimming image and its blocker.
    eng::GameObject& picture = c.Make("BackgroundPicture", &canvas.GetTransform());
    picture.AddComponent<eng::RectTransform>().StretchToParent();
    auto& pictureImage = picture.AddComponent<eng::RawImage>();
    pictureImage.SetRaycastTarget(false);
    auto& captured = picture.AddComponent<Modules::CapturedTexture>();
    captured.BackgroundImageOverlay = &pictureImage;
    popup.CapturedTexture = &captured;
    eng::GameObject& dim = c.Make("Background", &canvas.GetTransform());
    dim.AddComponent<eng::RectTransform>().StretchToParent();
    dim.AddComponent<eng::Image>().SetColor({0, 0, 0, 0.5f});
    dim.AddComponent<Common::DialogBackgroundBlocker>()._PopupObject = &popup;

    c.window = &c.Make("Window", &canvas.GetTransform());
    c.window->AddComponent<eng::RectTransform>().SetSizeDelta({760, 480});
    c.window->AddComponent<eng::Image>().SetColor({0.96f, 0.94f, 0.88f, 1});
    popup.AnimationObject = c.window;

    popup.Title = &c.Label("Title", {600, 60}, {0, 190}, 32);
    popup.Caption = &c.Label("Caption", {680, 200}, {0, 50}, 22);
    const eng::Color link{0.3f, 0.5f, 0.8f, 1}, agree{0.25f, 0.65f, 0.35f, 1}, disagree{0.6f, 0.6f, 0.6f, 1};
    // Each Button call overwrites this pointer, so it has to be stored in the popup before the
    // next call.
    eng::Text* label = nullptr;
    popup.UserPolicyButton = &c.Button("UserPolicyButton", {360, 56}, {0, -90}, link, &label);
    popup.UserPolicyButtonText = label;
    // The two answers sit side by side: each is 260 wide and centred 160 from the middle, so they
    // end at -30 and 30 with a gap of 60.
    popup.DisagreeButton = &c.Button("DisagreeButton", {260, 64}, {-160, -180}, disagree, &label);
    popup.DisagreeButtonText = label;
    popup.AgreeButton = &c.Button("AgreeButton", {260, 64}, {160, -180}, agree, &label);
    popup.AgreeButtonText = label;
    popup.CloseButton = &c.Button("CloseButton", {56, 56}, {340, 200}, disagree, &label);
    // The pointer still refers to the close button's label here. PopupSetup has no text for it, so
    // the fixed letter remains.
    label->SetText("X");
    popup.CloseButton->GetGameObject().AddComponent<Common::CloseButtonKeyInvoker>();
}

}  // namespace

void UserPolicyDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) { BuildUserPolicyDialog(e); });
}

void RegisterTutorialScenes(eng::Engine& engine) {
    PrologueScene::Register(engine);
    UserPolicyDialogScene::Register(engine);
}

}  // namespace Modules::Tutorial
