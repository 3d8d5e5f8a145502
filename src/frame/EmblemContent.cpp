/*
 * Draws the league emblems pixel by pixel and registers one ready-made template for each league.
 * RegisterEmblemTemplates loops over the leagues: Picture supplies the sprite, Place sets the
 * rectangles, and the Emblem component gets pointers to the animator and badge text made just
 * before it. The templates share one animator controller from StageController. The finished root
 * goes into the engine's resources under the directory plus the same name that its sprite carries.
 */
#include "frame/EmblemContent.h"

#include "frame/CardWidgets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <array>
#include <memory>
#include <string>

namespace Modules::Common {

namespace eng = Platform::Engine;

namespace {

constexpr int PicturePixels = 64;
// Grey below the first league, then bronze, silver, gold and violet.
constexpr std::array<eng::Color32, EmblemContent::MaxLeague + 1> LeagueColours{{
    {150, 150, 150, 255}, {190, 120, 60, 255}, {200, 205, 215, 255}, {240, 200, 60, 255}, {160, 90, 220, 255}}};
constexpr eng::Color32 Rim{40, 35, 50, 255};
constexpr eng::Color32 Pip{255, 255, 255, 255};
constexpr eng::Color32 Clear{0, 0, 0, 0};

// The league must lie in 0 to MaxLeague, since it indexes the colour table without a check.
std::shared_ptr<eng::Sprite> Picture(std::int32_t league) {
    const std::string name = std::string(EmblemAssetLoader::EmblemFileName) + std::to_string(league);
    auto texture = std::make_shared<eng::Texture2D>(PicturePixels, PicturePixels, eng::TextureFormat::RGBA32);
    texture->name = name;
    texture->Fill(Clear);
    const int centre = PicturePixels / 2;
    // With 64 pixels the centre is 32, the outer radius 30 and the inner 26, so the rim is 4
    // pixels wide and the picture's border stays clear.
    const int outer = centre - 2;
    const int inner = outer - 4;
    for (int y = 0; y < PicturePixels; ++y) {
        for (int x = 0; x < PicturePixels; ++x) {
            // Comparing squared distances avoids a square root. Pixel (60, 32) gives 28 * 28 =
            // 784, between 676 and 900, so it is rim; (0, 32) gives 1024 and stays clear.
            const int d2 = (x - centre) * (x - centre) + (y - centre) * (y - centre);
            if (d2 <= inner * inner) {
                texture->SetPixel(x, y, LeagueColours[static_cast<std::size_t>(league)]);
            } else if (d2 <= outer * outer) {
                texture->SetPixel(x, y, Rim);
            }
        }
    }
    // One pip a league in a row across the middle, so the emblems are told apart without colour.
    constexpr int PipSide = 6;
    // A row is 8 pixels a pip less the last gap of 2. League 4 is 30 wide and starts at 32 - 15 =
    // 17, covering 17 to 46; league 1 starts at 29. For league 0 the value goes unused, as the
    // loop below does not run.
    const int left = centre - (league * (PipSide + 2) - 2) / 2;
    for (std::int32_t pip = 0; pip < league; ++pip) {
        for (int y = centre - PipSide / 2; y < centre + PipSide / 2; ++y) {
            for (int x = 0; x < PipSide; ++x) {
                texture->SetPixel(left + pip * (PipSide + 2) + x, y, Pip);
            }
        }
    }
    texture->Apply();
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = name;
    sprite->texture = std::move(texture);
    sprite->rect = {0, 0, static_cast<float>(PicturePixels), static_cast<float>(PicturePixels)};
    return sprite;
}

// One state a league: an emblem of any league can show any stage.
std::shared_ptr<const eng::AnimatorController> StageController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base Layer";
    for (std::int32_t league = 0; league <= EmblemContent::MaxLeague; ++league) {
        eng::AnimatorStateData state;
        // The name comes from Emblem's own function, so the states match the names that class
        // forms.
        state.name = Emblem::StateName(league);
        state.loop = true;
        layer.states.push_back(std::move(state));
    }
    controller->layers.push_back(std::move(layer));
    return controller;
}

// Both anchors and the pivot are the same point, so with a zero position that point of the object
// lies on the same point of its parent: {0.5, 0.5} centres it, {1, 0} puts it in the lower right
// corner. Because the anchors coincide, the size delta is the size itself.
eng::RectTransform& Place(eng::GameObject& object, eng::Vector2 anchor, eng::Vector2 size) {
    auto& rect = object.AddComponent<eng::RectTransform>();
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    rect.SetAnchoredPosition({0, 0});
    rect.SetSizeDelta(size);
    return rect;
}

}  // namespace

void RegisterEmblemTemplates(eng::Engine& engine) {
    // Made once before the loop and shared, since it holds the states of all leagues.
    const auto controller = StageController();
    for (std::int32_t league = 0; league <= EmblemContent::MaxLeague; ++league) {
        const std::string name = std::string(EmblemAssetLoader::EmblemFileName) + std::to_string(league);
        eng::GameObject& root = engine.CreateTemplate(name);
        Place(root, {0.5f, 0.5f}, {EmblemContent::Size, EmblemContent::Size});
        auto& picture = root.AddComponent<eng::Image>();
        picture.SetSprite(Picture(league));
        // Picture, plate and text all refuse raycasts, so an emblem does not take touches from the
        // control it lies on.
        picture.SetRaycastTarget(false);
        auto& animator = root.AddComponent<eng::Animator>();
        animator.SetController(controller);

        // The class badge in the lower right corner, with the "league-class" text.
        eng::GameObject& badge = engine.CreateGameObject("ClassBadge", &root.GetTransform());
        // 45 x 25 units for an emblem of side 100; the font size below comes to 18.
        Place(badge, {1, 0}, {EmblemContent::Size * 0.45f, EmblemContent::Size * 0.25f});
        auto& plate = badge.AddComponent<eng::Image>();
        plate.SetColor({0.1f, 0.1f, 0.15f, 0.9f});
        plate.SetRaycastTarget(false);
        eng::GameObject& label = engine.CreateGameObject("LeagueText", &badge.GetTransform());
        label.AddComponent<eng::RectTransform>().StretchToParent();
        auto& text = label.AddComponent<eng::Text>();
        text.SetFontSize(static_cast<int>(EmblemContent::Size * 0.18f));
        text.SetAlignment(eng::TextAnchor::MiddleCenter);
        // A text wider than the badge runs past its edges instead of wrapping to a second line.
        text.SetHorizontalOverflow(eng::HorizontalWrapMode::Overflow);
        text.SetColor({1, 1, 1, 1});
        text.SetRaycastTarget(false);
        badge.SetActive(false);

        // Added after the animator and the text exist, because it stores the addresses of both.
        auto& emblem = root.AddComponent<Emblem>();
        emblem.EmblemAnimator = &animator;
        emblem.LeagueText = &text;

        auto asset = std::make_shared<PrefabAsset>();
        asset->Template = &root;
        engine.GetResources().Add(std::string(EmblemAssetLoader::EmblemDir) + name, std::move(asset));
    }
}

}  // namespace Modules::Common
