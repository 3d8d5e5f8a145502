// The overlay's content and pictures, built in code.

#include "frame/SceneController.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "tutorial/PrologueAnimator.h"
#include "tutorial/Tutorial.h"

namespace Modules::Tutorial {

namespace {

// In front of the dialogs and the header, under the frame's own overlay (cover, toasts).
constexpr int OverlayCanvasSortingOrder = 90;
// The finger's pointing loops: one second, short enough to read as a nudge.
constexpr float FingerLoopSeconds = 1;

// Builds one layer with a state for each finger pose. The states differ only in name: all loop
// over the same FingerLoopSeconds, and no motion data is set here. The overlay starts them by
// name, so a new pose has to be added to this list before a step can ask for it.
std::shared_ptr<const eng::AnimatorController> FingerController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base";
    for (const char* name : {"Prolog", "UseCard", "Book01", "Book02", "Change01", "Level01", "Level03", "CharacterTab",
                             "HomeTab", "BattleStart"}) {
        eng::AnimatorStateData state;
        state.name = name;
        state.length = FingerLoopSeconds;
        state.loop = true;
        layer.states.push_back(std::move(state));
    }
    controller->layers.push_back(std::move(layer));
    return controller;
}

// Creates a child of `parent` and gives it a RectTransform before the size and offset are set,
// since both are stored in that component. Anchors and pivot stay as the component sets them up.
eng::GameObject& Rect(eng::Engine& e, const char* name, eng::Transform& parent, eng::Vector2 size, eng::Vector2 offset) {
    eng::GameObject& o = e.CreateGameObject(name, &parent);
    auto& rect = o.AddComponent<eng::RectTransform>();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(offset);
    return o;
}

// Paints a plain two-colour picture and wraps it in a sprite. Integer division places the band:
// with h = 64 it covers rows 21 to 41 (64 / 3 = 21, 128 / 3 = 42, the end excluded), with h = 48
// rows 16 to 31.
std::shared_ptr<eng::Sprite> Picture(const char* name, int w, int h, eng::Color32 fill, eng::Color32 mark) {
    auto texture = std::make_shared<eng::Texture2D>(w, h, eng::TextureFormat::RGBA32);
    texture->name = name;
    // The fill comes before the band, as it would otherwise paint over it.
    texture->Fill(fill);
    // A band across the middle, so the pictures are told apart on the surface.
    for (int x = 0; x < w; ++x) {
        for (int y = h / 3; y < 2 * h / 3; ++y) texture->SetPixel(x, y, mark);
    }
    texture->Apply();
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = name;
    sprite->texture = std::move(texture);
    // The sprite shows the whole texture, so its rectangle is the texture's size in pixels.
    sprite->rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    return sprite;
}

}  // namespace

// Stores the pictures under the same path constants that the overlay loads its images by.
// BuildTutorialOverlay sets no sprites, so this has to run before the overlay first loads them.
void RegisterTutorialPictures(eng::Engine& engine) {
    auto& resources = engine.GetResources();
    resources.Add(std::string(Tutorial::CharacterImagePath),
                  Picture("tutorial_character", 64, 64, {250, 210, 120, 255}, {90, 60, 40, 255}));
    resources.Add(std::string(Tutorial::DescriptionImagePath),
                  Picture("tutorial_description", 128, 48, {255, 255, 255, 230}, {230, 230, 240, 230}));
    resources.Add(std::string(Tutorial::FingerImagePath),
                  Picture("tutorial_finger", 32, 48, {255, 230, 210, 255}, {200, 150, 130, 255}));
}

// Builds the pieces under a canvas below the root, switches each off, and only then adds the
// Tutorial component. That component sits on the root, which stays active, so hiding any piece
// never switches off the logic that shows it again.
Tutorial& BuildTutorialOverlay(eng::Engine& e, eng::Transform* parent) {
    eng::GameObject& root = e.CreateGameObject("Tutorial", parent);
    eng::GameObject& canvasObject = e.CreateGameObject("TutorialCanvas", &root.GetTransform());
    canvasObject.AddComponent<eng::RectTransform>();
    canvasObject.AddComponent<eng::Canvas>().SetSortingOrder(OverlayCanvasSortingOrder);
    eng::Transform& canvas = canvasObject.GetTransform();

    // Built inactive first, so the overlay wakes with everything hidden.
    eng::GameObject& prologue = Rect(e, "PrologueAnimation", canvas, {1334, 750}, {0, 0});
    prologue.AddComponent<eng::Image>().SetColor({0.05f, 0.05f, 0.12f, 1});
    auto& prologueAnimator = prologue.AddComponent<eng::Animator>();
    prologueAnimator.SetController(PrologueAnimationController());
    prologue.AddComponent<PrologueAnimator>();
    prologue.SetActive(false);

    // Character and bubble are children of this object, so one switch shows or hides the whole
    // guide. With centred pivots the character spans x -440 to -280 and the bubble -250 to 430,
    // both inside the 900 wide parent.
    eng::GameObject& fairy = Rect(e, "Fairy", canvas, {900, 200}, {0, -250});
    eng::GameObject& character = Rect(e, "Character", fairy.GetTransform(), {160, 160}, {-360, 0});
    auto& characterImage = character.AddComponent<eng::Image>();
    eng::GameObject& bubble = Rect(e, "Bubble", fairy.GetTransform(), {680, 170}, {90, 0});
    auto& descriptionImage = bubble.AddComponent<eng::Image>();
    eng::GameObject& textObject = Rect(e, "TutorialText", bubble.GetTransform(), {640, 150}, {0, 0});
    auto& text = textObject.AddComponent<eng::Text>();
    text.SetFontSize(26);
    text.SetColor({0.1f, 0.1f, 0.1f, 1});
    text.SetRaycastTarget(false);
    fairy.SetActive(false);

    // The whole screen taps on, so the player can tap anywhere to read on.
    eng::GameObject& next = Rect(e, "NextTextButton", canvas, {1334, 750}, {0, 0});
    // Zero alpha keeps the picture invisible, while the image still gives the button an area to
    // hit.
    next.AddComponent<eng::Image>().SetColor({0, 0, 0, 0});
    next.AddComponent<eng::Button>();
    next.SetActive(false);

    eng::GameObject& finger = Rect(e, "TutorialFinger", canvas, {64, 96}, {0, 0});
    auto& fingerImage = finger.AddComponent<eng::Image>();
    // Keeps the finger from catching the tap meant for the control it points at.
    fingerImage.SetRaycastTarget(false);
    auto& fingerAnimator = finger.AddComponent<eng::Animator>();
    fingerAnimator.SetController(FingerController());
    finger.SetActive(false);

    // The references are filled in after AddComponent returns, so nothing that runs inside that
    // call can see them yet. Code that needs them belongs in Start or later.
    auto& overlay = root.AddComponent<Tutorial>();
    overlay.TutorialText = &text;
    overlay.Fairy = &fairy;
    overlay.TutorialFinger = &finger;
    overlay.NextTextButton = &next;
    overlay.FingerAnimator = &fingerAnimator;
    overlay.PrologueAnimationObj = &prologue;
    overlay.PrologueAnimator = &prologueAnimator;
    overlay.TutorialCharacterImage = &characterImage;
    overlay.TutorialDescriptionImage = &descriptionImage;
    overlay.TutorialFingerImage = &fingerImage;
    return overlay;
}

}  // namespace Modules::Tutorial
