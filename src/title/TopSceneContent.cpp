// The title screen's content, built in code as the scene editor would lay it out on the 1334 x 750
// reference screen: a backdrop, the game's name, the loading group (the step it waits for, the bar,
// its percentage), the start button in the bar's place (the two are never shown together) and the
// description (player id and version) in the lower right corner.
//
// The whole content exists from the scene's load: the screen's first drawn frame already shows it.

#include "frame/SceneController.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"
#include "title/TopSceneComponent.h"

#include <algorithm>
#include <array>
#include <memory>

namespace Modules::Title {

namespace eng = Platform::Engine;

namespace {

// The step text's keys, in the order the bar's parts are asked: the first unfinished one is shown.
constexpr std::array<std::string_view, 4> StepKeys = {"Title_StepAssets", "Title_StepDownload", "Title_StepLogin",
                                                      "Title_StepReady"};
constexpr std::array<std::string_view, 3> StepUnits = {"Assets", "Download", "WebAPI"};

// Rows of a gradient from `from` to `to` (vertical when `rows`, else horizontal), as a sprite.
std::shared_ptr<eng::Sprite> Gradient(const char* name, eng::Color from, eng::Color to, bool rows, int steps) {
    const int w = rows ? 1 : steps;
    const int h = rows ? steps : 1;
    auto texture = std::make_shared<eng::Texture2D>(w, h, eng::TextureFormat::RGBA32);
    for (int i = 0; i < steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps - 1);
        const eng::Color c{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, 1};
        texture->SetPixel(rows ? 0 : i, rows ? i : 0, eng::Color32::From(c));
    }
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = name;
    sprite->texture = texture;
    sprite->rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    return sprite;
}

}  // namespace

struct TopSceneBuilder {
    eng::Engine& e;
    int layer;

    eng::GameObject& Rect(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset) {
        eng::GameObject& o = e.CreateGameObject(name, &parent.GetTransform());
        o.SetLayer(layer);
        auto& rect = o.AddComponent<eng::RectTransform>();
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(offset);
        return o;
    }
    eng::Image& Box(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset, eng::Color color) {
        auto& image = Rect(name, parent, size, offset).AddComponent<eng::Image>();
        image.SetColor(color);
        image.SetRaycastTarget(false);
        return image;
    }
    eng::Text& Label(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset, int fontSize,
                     eng::Color color, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
        auto& text = Rect(name, parent, size, offset).AddComponent<eng::Text>();
        text.SetFontSize(fontSize);
        text.SetAlignment(alignment);
        text.SetColor(color);
        text.SetRaycastTarget(false);
        return text;
    }

    void Build(TopSceneComponent& top, eng::GameObject& root, const TopSceneLayout& l) {
        eng::Camera& camera = AddScreenCamera(e, root.GetTransform(), layer, l.BackdropBottom);

        eng::GameObject& canvas = e.CreateGameObject("Canvas", &root.GetTransform());
        canvas.SetLayer(layer);
        canvas.AddComponent<eng::RectTransform>().SetSizeDelta({1334, 750});
        canvas.AddComponent<eng::Canvas>().SetWorldCamera(&camera);

        // The backdrop fills the screen whatever its shape; a glow behind the name.
        eng::Image& backdrop = Box("Backdrop", canvas, {0, 0}, {0, 0}, eng::Color::White());
        backdrop.SetSprite(Gradient("TitleBackdrop", l.BackdropBottom, l.BackdropTop, true, 128));
        auto* backdropRect = backdrop.GetGameObject().GetComponent<eng::RectTransform>();
        backdropRect->SetAnchorMin({0, 0});
        backdropRect->SetAnchorMax({1, 1});
        Box("NameGlow", canvas, {900, 210}, l.NamePosition, {0.35f, 0.45f, 0.95f, 0.18f});
        Box("NameRule", canvas, {560, 4}, {l.NamePosition.x, l.NamePosition.y - 95}, l.NameColor);

        const std::string name = MenuServices::GetText("Common_Title");
        Label("GameNameShadow", canvas, {1200, 180}, {l.NamePosition.x + 5, l.NamePosition.y - 6}, l.NameFontSize,
              {0, 0, 0, 0.55f})
            .SetText(name);
        Label("GameName", canvas, {1200, 180}, l.NamePosition, l.NameFontSize, l.NameColor).SetText(name);

        // The loading group: what it waits for, the bar and its percentage.
        eng::GameObject& loading = Rect("LoadingObjects", canvas, {l.BarSize.x, 120}, l.BarPosition);
        top.LoadingObjects = &loading;
        top.StepText = &Label("StepText", loading, {l.BarSize.x, 36}, {0, 40}, 26, {0.85f, 0.9f, 1, 1});
        Box("BarFrame", loading, {l.BarSize.x + 8, l.BarSize.y + 8}, {0, 0}, {0.55f, 0.65f, 0.9f, 1});
        Box("BarBack", loading, l.BarSize, {0, 0}, l.BarBack);
        eng::Image& fill = Box("WaitingProgress", loading, l.BarSize, {0, 0}, eng::Color::White());
        fill.SetSprite(Gradient("TitleBar", l.BarFrom, l.BarTo, false, 96));
        fill.SetType(eng::ImageType::Filled);
        fill.SetFillAmount(0);
        top.WaitingProgress = &fill;
        top.WaitingProgressText = &Label("WaitingProgressText", loading, {200, 36}, {0, -40}, 26, eng::Color::White());
        loading.SetActive(false);

        // The start button, in the bar's place.
        eng::Image& button = Box("StartButton", canvas, l.StartButtonSize, l.BarPosition, l.ButtonColor);
        button.SetRaycastTarget(true);
        auto& click = button.GetGameObject().AddComponent<eng::Button>();
        Label("StartButtonText", button.GetGameObject(), l.StartButtonSize, {0, 0}, 40, {0.12f, 0.06f, 0.02f, 1})
            .SetText(MenuServices::GetText("Common_StartTitle"));
        top.StartButton = &button.GetGameObject();
        top._startClick = click.OnClick().Connect([&top] { top.OnStartButton(); });
        button.GetGameObject().SetActive(false);

        // Player id and version, lower right.
        eng::Text& description =
            Label("DescriptionText", canvas, {420, 64}, {1334.0f / 2 - 230, -750.0f / 2 + 44}, 22, {0.75f, 0.8f, 0.95f, 1},
                  eng::TextAnchor::LowerRight);
        top.DescriptionText = &description;
    }
};

void TopSceneComponent::Register(eng::Engine& engine, const TopSceneLayout& layout) {
    engine.RegisterScene("Top", [layout](eng::Engine& e, eng::Scene&) {
        TopSceneBuilder b{e, std::max(0, e.NameToLayer(SceneController::Active0LayerName))};
        eng::GameObject& root = e.CreateGameObject("TopRoot");
        root.SetLayer(b.layer);
        // The content first: the component's set-up drives it.
        auto& top = root.AddComponent<TopSceneComponent>();
        b.Build(top, root, layout);
    });
}

void TopSceneComponent::BindView(TitleServices& s) {
    // The screen's own view first, then whatever the program or a test hooked on.
    auto chain = [](auto& hook, auto own) {
        hook = [own, next = std::move(hook)](auto&&... args) {
            own(args...);
            if (next) next(args...);
        };
    };
    chain(s.ShowLoading, [this](bool shown) {
        if (LoadingObjects != nullptr) LoadingObjects->SetActive(shown);
        if (shown) _shownStep = -1;
    });
    chain(s.ShowStartButton, [this](bool shown) {
        if (StartButton != nullptr) StartButton->SetActive(shown);
    });
    chain(s.SetBar, [this](float value, const std::string& text) {
        if (WaitingProgress != nullptr) WaitingProgress->SetFillAmount(value);
        if (WaitingProgressText != nullptr && WaitingProgressText->GetText() != text) WaitingProgressText->SetText(text);
        UpdateStepText();
    });
    chain(s.SetDescription, [this](const std::string& text) {
        if (DescriptionText != nullptr) DescriptionText->SetText(text);
    });
}

void TopSceneComponent::UpdateStepText() {
    if (StepText == nullptr || !_logic) return;
    std::size_t step = StepUnits.size();
    for (std::size_t i = 0; i < StepUnits.size(); ++i) {
        if (!_logic->Unit(StepUnits[i]).Completed()) {
            step = i;
            break;
        }
    }
    if (static_cast<int>(step) == _shownStep) return;
    _shownStep = static_cast<int>(step);
    StepText->SetText(MenuServices::GetText(StepKeys[step]));
}

}  // namespace Modules::Title
