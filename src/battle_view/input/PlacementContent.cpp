#include "battle_view/input/PlacementContent.h"

#include "battle_view/scene/BattleScene.h"
#include "battle_view/input/CardUseInputArea.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "battle_view/input/GhostFollowerUI.h"
#include "battle_view/input/EffectRangeMarker.h"
#include "battle_view/input/UnitDragging.h"
#include "battle_view/input/UnitGhost.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <memory>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

// The overlay's energy states: at rest, counting up to the cost, and reaching it.
std::shared_ptr<const eng::AnimatorController> EnergyController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base Layer";
    for (const char* name : {"Idle", "CountUp", "Complete"}) {
        eng::AnimatorStateData data;
        data.name = name;
        data.length = name[0] == 'I' ? 1.0f : 0.5f;
        data.loop = name[0] == 'I';
        layer.states.push_back(std::move(data));
    }
    controller->layers.push_back(std::move(layer));
    return controller;
}

// The dropped card's cost label, in screen pixels, and its badge's colour (the hand's cost badge).
constexpr eng::Vector2 CostLabelSize{34, 28};
constexpr eng::Color CostLabelColour{0.32f, 0.12f, 0.52f, 0.9f};

// The pointer's marker, in screen pixels: about a paint cell across, a dark outline that reads on
// both sides' paint with the coloured line inside it.
constexpr float MarkerSize = 40;
constexpr float MarkerOutline = 7;
constexpr float MarkerLine = 3;
constexpr eng::Color MarkerShade{0.08f, 0.08f, 0.12f, 0.9f};
// The badge with the player's energy while the card is not yet affordable.
constexpr eng::Vector2 EnergyBadgeSize{30, 22};
constexpr eng::Color EnergyBadgeColour{0.45f, 0.1f, 0.1f, 0.9f};

// A small plain texture for the range marker's two looks.
std::shared_ptr<eng::Bitmap> PlainTexture() { return std::make_shared<eng::Texture2D>(4, 4, eng::TextureFormat::RGBA32); }

eng::GameObject& UiChild(eng::Engine& engine, const char* name, eng::Transform& parent) {
    eng::GameObject& object = engine.CreateGameObject(name, &parent);
    object.AddComponent<eng::RectTransform>();
    return object;
}

}  // namespace

void BuildPlacementContent(eng::Engine& engine, BattleScene& scene, eng::GameObject& field, eng::GameObject& hud,
                           eng::GameObject& movingCanvas) {
    CardUseInputHandler* handler = scene.cardUseInputHandler;
    if (handler == nullptr) {
        return;
    }
    // Previews lie on the field, whose node sits at the origin: their local positions are the
    // converter's scene positions.
    eng::GameObject& ghosts = engine.CreateGameObject("Ghosts", &field.GetTransform());
    handler->ghostParent = &ghosts;
    handler->UIParent = &movingCanvas;
    handler->battleFieldCamera = scene.battleFieldCamera;

    eng::GameObject& templates = engine.CreateGameObject("PlacementTemplates", &handler->GetTransform());
    handler->unitGhostTemplate = &engine.CreateGameObject("UnitGhost", &templates.GetTransform()).AddComponent<UnitGhost>();

    eng::GameObject& draggingObject = engine.CreateGameObject("UnitDragging", &templates.GetTransform());
    auto& dragging = draggingObject.AddComponent<UnitDragging>();
    auto child = [&](const char* name) -> eng::GameObject* {
        eng::GameObject& o = engine.CreateGameObject(name, &draggingObject.GetTransform());
        o.AddComponent<eng::MeshRenderer>();
        return &o;
    };
    dragging._vertical1 = child("Vertical1");
    dragging._vertical2 = child("Vertical2");
    dragging._horizon1 = child("Horizon1");
    dragging._horizon2 = child("Horizon2");
    dragging._position = child("Position");
    dragging._circle = child("Circle");
    handler->unitDraggingTemplate = &dragging;

    eng::GameObject& rangeObject = engine.CreateGameObject("SpecialRange", &templates.GetTransform());
    auto& range = rangeObject.AddComponent<SpecialRange>();
    eng::GameObject& rangeGO = engine.CreateGameObject("Range", &rangeObject.GetTransform());
    rangeGO.AddComponent<eng::MeshRenderer>().SetSharedMaterial(std::make_shared<eng::Material>("Unlit/Transparent"));
    range.RangeGO = &rangeGO;
    range.TextureCircle = PlainTexture();
    range.TextureRect = PlainTexture();
    handler->specialRangeTemplate = &range;

    // The cost label: "Background" / "Text", standing for its animation's length: a small badge
    // in the cost's colour with the cost in it, no bigger than a hand card's cost badge.
    eng::GameObject& label = UiChild(engine, "CostLabel", templates.GetTransform());
    label.GetComponent<eng::RectTransform>()->SetSizeDelta(CostLabelSize);
    eng::GameObject& background = UiChild(engine, "Background", label.GetTransform());
    background.GetComponent<eng::RectTransform>()->SetSizeDelta(CostLabelSize);
    auto& labelBadge = background.AddComponent<eng::Image>();
    labelBadge.SetColor(CostLabelColour);
    labelBadge.SetRaycastTarget(false);
    eng::GameObject& costText = UiChild(engine, "Text", background.GetTransform());
    costText.GetComponent<eng::RectTransform>()->SetSizeDelta(CostLabelSize);
    auto& cost = costText.AddComponent<eng::Text>();
    cost.SetRaycastTarget(false);
    cost.SetFontSize(static_cast<int>(CostLabelSize.y * 0.8f));
    cost.SetAlignment(eng::TextAnchor::MiddleCenter);
    cost.SetColor(eng::Color::White());
    handler->costLabelTemplate = &label;
    templates.SetActive(false);

    // The cost overlay follows the pointer on the moving canvas; hidden until a placement. Its
    // parts each have a place of their own: the marker frame on the cell, the cost above it, and
    // below it, while the card is not yet affordable, a badge with the energy the player has.
    eng::GameObject& followerObject = UiChild(engine, "GhostFollowerUI", movingCanvas.GetTransform());
    auto& follower = followerObject.AddComponent<GhostFollowerUI>();
    eng::GameObject& marker = UiChild(engine, "Marker", followerObject.GetTransform());
    marker.GetComponent<eng::RectTransform>()->SetSizeDelta({MarkerSize, MarkerSize});
    auto edge = [&](const char* name, float inset, float thickness, eng::Color colour, int side) -> eng::Image& {
        eng::GameObject& line = UiChild(engine, name, marker.GetTransform());
        auto& rect = *line.GetComponent<eng::RectTransform>();
        const float length = MarkerSize - 2 * inset;
        const float offset = MarkerSize / 2 - inset - thickness / 2;
        const bool vertical = side >= 2;
        rect.SetSizeDelta(vertical ? eng::Vector2{thickness, length} : eng::Vector2{length, thickness});
        const float sign = side % 2 == 0 ? -1.0f : 1.0f;
        rect.SetAnchoredPosition(vertical ? eng::Vector2{sign * offset, 0} : eng::Vector2{0, sign * offset});
        auto& image = line.AddComponent<eng::Image>();
        image.SetColor(colour);
        image.SetRaycastTarget(false);
        return image;
    };
    for (int side = 0; side < 4; ++side) {
        edge("Outline", 0, MarkerOutline, MarkerShade, side);
    }
    for (int side = 0; side < 4; ++side) {
        follower.MarkerEdges[static_cast<std::size_t>(side)] =
            &edge("Edge", (MarkerOutline - MarkerLine) / 2, MarkerLine, GhostFollowerUI::MarkerAccepted, side);
    }
    eng::GameObject& costPlate = UiChild(engine, "CostPlate", followerObject.GetTransform());
    costPlate.GetComponent<eng::RectTransform>()->SetSizeDelta(CostLabelSize);
    costPlate.GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, MarkerSize / 2 + CostLabelSize.y / 2 + 2});
    auto& costPlateImage = costPlate.AddComponent<eng::Image>();
    costPlateImage.SetColor(CostLabelColour);
    costPlateImage.SetRaycastTarget(false);
    eng::GameObject& costTextObject = UiChild(engine, "CostText", costPlate.GetTransform());
    costTextObject.GetComponent<eng::RectTransform>()->SetSizeDelta(CostLabelSize);
    auto& costTextWidget = costTextObject.AddComponent<eng::Text>();
    costTextWidget.SetFontSize(static_cast<int>(CostLabelSize.y * 0.8f));
    costTextWidget.SetAlignment(eng::TextAnchor::MiddleCenter);
    costTextWidget.SetColor(eng::Color::White());
    costTextWidget.SetRaycastTarget(false);
    follower.CostText = &costTextWidget;
    auto& energyAnimator = followerObject.AddComponent<eng::Animator>();
    energyAnimator.SetController(EnergyController());
    follower.EnergyAnimator = &energyAnimator;
    eng::GameObject& badge = UiChild(engine, "CostImage", followerObject.GetTransform());
    badge.GetComponent<eng::RectTransform>()->SetSizeDelta(EnergyBadgeSize);
    badge.GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, -(MarkerSize / 2 + EnergyBadgeSize.y / 2 + 2)});
    auto& badgeImage = badge.AddComponent<eng::Image>();
    badgeImage.SetColor(EnergyBadgeColour);
    badgeImage.SetRaycastTarget(false);
    eng::GameObject& energyTextObject = UiChild(engine, "EnergyText", badge.GetTransform());
    energyTextObject.GetComponent<eng::RectTransform>()->SetSizeDelta(EnergyBadgeSize);
    auto& energyTextWidget = energyTextObject.AddComponent<eng::Text>();
    energyTextWidget.SetFontSize(static_cast<int>(EnergyBadgeSize.y * 0.75f));
    energyTextWidget.SetAlignment(eng::TextAnchor::MiddleCenter);
    energyTextWidget.SetColor(eng::Color::White());
    energyTextWidget.SetRaycastTarget(false);
    follower.EnergyText = &energyTextWidget;
    follower.CostImageObject = &badge;
    eng::GameObject& arrow = UiChild(engine, "DirectionArrow", followerObject.GetTransform());
    arrow.AddComponent<eng::Image>().SetRaycastTarget(false);
    arrow.SetActive(false);
    follower.DirectionArrowObject = &arrow;
    followerObject.SetActive(false);
    handler->GhostFollower = &follower;

    // The touch area covers the screen under every other display of the canvas (the first child
    // is hit last), so the hand cards take their own presses.
    eng::GameObject& areaObject = UiChild(engine, "CardUseInputArea", hud.GetTransform());
    areaObject.GetTransform().SetAsFirstSibling();
    auto& areaRect = *areaObject.GetComponent<eng::RectTransform>();
    areaRect.SetAnchors({0, 0}, {1, 1});
    areaRect.SetSizeDelta({0, 0});
    auto& areaImage = areaObject.AddComponent<eng::Image>();
    areaImage.SetColor({1, 1, 1, 0});
    auto& area = areaObject.AddComponent<CardUseInputArea>();
    area.cardUseInputHandler = handler;
    scene.setupBehaviours.push_back(&area);

    engine.CreateGameObject("FieldGuideLine", &field.GetTransform()).AddComponent<FieldGuideLine>();
}

}  // namespace Modules::BattleView
