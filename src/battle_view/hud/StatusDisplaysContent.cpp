/*
 * Builds the battle screen's status displays in code: energy gauge, point meter, clock, name
 * plates and emotes. BuildStatusDisplays runs the four builders in turn; they make their objects
 * with Child, Place, Fill and Label and store the finished widgets in the display components'
 * fields. The gauge, meter, clock and plates join the scene's setupBehaviours, while the emotes
 * are linked through the scene's emotion controller and input handler. The scene's emotion
 * controller, its field camera and the canvas header are looked up while building, so they have to
 * exist beforehand to be used. A last pass enlarges the new displays on a tall screen.
 */
#include "battle_view/hud/StatusDisplaysContent.h"

#include "assets/PathMoveDataHolder.h"
#include "battle_view/hud/BattlePointHUD.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/hud/EmotionController.h"
#include "battle_view/hud/EmotionInputHandler.h"
#include "battle_view/hud/EnergyHUD.h"
#include "battle_view/hud/HandsPanelContent.h"
#include "battle_view/hud/PlayerDescriptionHUD.h"
#include "battle_view/hud/RemainingTimeHUD.h"
#include "frame/GenericWidgets.h"
#include "frame/SmallWidgets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

using Layout = StatusDisplaysLayout;

// The gauge's colours: a dark frame, the charge in a light tint, the whole points in full colour.
constexpr eng::Color GaugeFrameColor{0.1f, 0.1f, 0.15f, 1};
constexpr eng::Color GaugeChargeColor{0.75f, 0.55f, 0.95f, 1};
constexpr eng::Color GaugeWholeColor{0.55f, 0.15f, 0.85f, 1};
constexpr eng::Color PlayerSideColor{0.2f, 0.45f, 1, 1};
constexpr eng::Color EnemySideColor{1, 0.3f, 0.25f, 1};
constexpr eng::Color PanelColor{0.15f, 0.15f, 0.2f, 0.85f};

// A rectangle at a point of its parent (anchor), with its pivot there too.
eng::RectTransform& Place(eng::GameObject& object, eng::Vector2 anchor, eng::Vector2 pivot, eng::Vector2 position,
                          eng::Vector2 size) {
    // An existing rectangle is reused, so an object can be placed twice; the plate texts rely on
    // this, being placed first by Label and then again by their own corner. The adding branch
    // serves objects that Child did not make, such as the balloons.
    auto* rect = object.GetComponent<eng::RectTransform>();
    if (rect == nullptr) {
        rect = &object.AddComponent<eng::RectTransform>();
    }
    // With both anchors on one point the size delta is the rectangle's own size, not a difference
    // from the parent's size.
    rect->SetAnchors(anchor, anchor);
    rect->SetPivot(pivot);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return *rect;
}

// Creates the object under its parent and gives it a rectangle at once. Callers that never place
// it, such as the emote input handler's object, keep the default rectangle.
eng::GameObject& Child(eng::Engine& engine, eng::GameObject& parent, const char* name) {
    eng::GameObject& object = engine.CreateGameObject(name, &parent.GetTransform());
    object.AddComponent<eng::RectTransform>();
    return object;
}

// A one-line text; unless given, its size fits its box.
eng::Text& Label(eng::Engine& engine, eng::GameObject& parent, const char* name, eng::Vector2 anchor, eng::Vector2 size,
                 int fontSize = 0) {
    eng::GameObject& object = Child(engine, parent, name);
    Place(object, anchor, {0.5f, 0.5f}, {0, 0}, size);
    auto& text = object.AddComponent<eng::Text>();
    // Without a font size, the font is 80 percent of the box height, cut to a whole number and
    // kept within 1 to 8: a box 6 high gives 4.8 and so 4, a box 10 high gives 8.
    text.SetFontSize(fontSize > 0 ? fontSize : std::clamp(static_cast<int>(size.y * 0.8f), 1, 8));
    text.SetAlignment(eng::TextAnchor::MiddleCenter);
    text.SetHorizontalOverflow(eng::HorizontalWrapMode::Overflow);
    // A label often lies on a button; if it took the pointer itself, it would stand between the
    // press and the button's image.
    text.SetRaycastTarget(false);
    return text;
}

// The image ignores the pointer unless the caller turns that back on through the returned
// reference, as the emote panel and its buttons do. Plain decoration therefore does not block
// touches meant for the field.
eng::Image& Fill(eng::GameObject& object, eng::Color color) {
    auto& image = object.AddComponent<eng::Image>();
    image.SetColor(color);
    image.SetRaycastTarget(false);
    return image;
}

// One layer of named states, the first the default.
std::shared_ptr<const eng::AnimatorController> States(std::initializer_list<std::pair<const char*, float>> states) {
    // Builds the controller from names and lengths in seconds alone. The names are the contract
    // with the display components, which have to use the same spelling.
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base Layer";
    for (const auto& [name, seconds] : states) {
        eng::AnimatorStateData data;
        data.name = name;
        data.length = seconds;
        layer.states.push_back(std::move(data));
    }
    controller->layers.push_back(std::move(layer));
    return controller;
}

}  // namespace

// Wires a Gauge through its public fields, so any type used here needs the same slider, text and
// curve members. The frame and the animator go on the object itself, the two fills and the count
// on children. The caller sizes the object; BuildEnergy makes it 2 units larger than the fill both
// ways, which leaves a border of 1 unit.
template <class Gauge>
Gauge& BuildEnergyGauge(eng::Engine& engine, eng::GameObject& object) {
    Fill(object, GaugeFrameColor);
    object.AddComponent<eng::Animator>().SetController(States({{"Idling", 1}, {"Full", 0.5f}}));
    auto& energy = object.AddComponent<Gauge>();
    // The charge fill is made first and the whole-points fill second, so the full colour comes
    // after the tint among the children.
    for (bool whole : {false, true}) {
        eng::GameObject& gauge = Child(engine, object, whole ? "EnergyGaugeInteger" : "EnergyGaugeNonInteger");
        // The fill starts 1 unit in from the frame's left edge with no width of its own; the full
        // width is handed to the slider instead.
        Place(gauge, {0, 0.5f}, {0, 0.5f}, {1, 0}, {0, Layout::EnergyGaugeHeight});
        Fill(gauge, whole ? GaugeWholeColor : GaugeChargeColor);
        auto& slider = gauge.AddComponent<Common::MaskSlider>();
        slider.Width = Layout::EnergyGaugeWidth;
        // Both sliders cover the same 60 units in different steps: one whole point of 10 matches
        // 100 of the fine gauge's 1000, which is 6 units of width.
        slider.MaxValue = whole ? 10 : Layout::FineGaugeMaxValue;
        (whole ? energy.energySliderInteger : energy.energySliderNonInteger) = &slider;
    }
    // The count is centred on the gauge's left edge, so half of its 10 units hangs out to the left
    // of the frame.
    energy.energyCountText = &Label(engine, object, "EnergyCount", {0, 0.5f}, {10, Layout::EnergyGaugeHeight});
    // Gains and uses both ease from 0 to 1 over a quarter of a second.
    energy._gainAnimeCurve = eng::AnimationCurve::EaseInOut(0, 0, 0.25f, 1);
    energy._useAnimeCurve = eng::AnimationCurve::EaseInOut(0, 0, 0.25f, 1);
    return energy;
}

// The template's body is in a source file, so other sources can link only to the types
// instantiated here. A further gauge type needs a line of its own.
template EnergyHUD& BuildEnergyGauge<EnergyHUD>(eng::Engine&, eng::GameObject&);
template OthersEnergyHUD& BuildEnergyGauge<OthersEnergyHUD>(eng::Engine&, eng::GameObject&);

namespace {

// The pivot is the gauge's bottom centre, so when the displays are enlarged it grows upwards, away
// from the cards.
void BuildEnergy(eng::Engine& engine, BattleScene& scene, eng::GameObject& hud) {
    eng::GameObject& object = Child(engine, hud, "EnergyHUD");
    // Just above the hand's foot of the screen, clear of the cards.
    Place(object, {0.5f, HandsPanelLayout{}.FootTop}, {0.5f, 0}, {0, 0},
          {Layout::EnergyGaugeWidth + 2, Layout::EnergyGaugeHeight + 2});
    scene.setupBehaviours.push_back(&BuildEnergyGauge<EnergyHUD>(engine, object));
}

// The meter sits in the header under the name the tutorial focuses it by; its pop-ups stay on the
// displays' canvas.
eng::GameObject& BuildPoints(eng::Engine& engine, BattleScene& scene, eng::GameObject& hud) {
    // Without a header the meter falls back to the canvas itself. BuildStatusDisplays tells the
    // two cases apart when it scales.
    eng::Transform* header = hud.GetTransform().Find(Layout::HeaderName);
    eng::GameObject& object = Child(engine, header != nullptr ? header->GetGameObject() : hud, Layout::BattlePointName);
    Place(object, {0.5f, 1}, {0.5f, 1}, {0, -2}, {Layout::PointMeterWidth, 8});
    object.AddComponent<eng::Animator>().SetController(States({{"Idle", 1}, {"PopPlayer", 0.3f}, {"PopEnemy", 0.3f}}));
    auto& points = object.AddComponent<BattlePointHUD>();
    // The anchor's x doubles as the pivot's x: the enemy bars are fixed at the right end and the
    // player's at the left, each as wide as the whole meter.
    auto slider = [&](const char* name, eng::Color color, eng::Vector2 anchor) -> eng::Slider& {
        eng::GameObject& bar = Child(engine, object, name);
        Place(bar, anchor, {anchor.x, 0.5f}, {0, 0}, {Layout::PointMeterWidth, 4});
        Fill(bar, color);
        return bar.AddComponent<eng::Slider>();
    };
    // The preliminary bars are created before the settled ones, so the settled points come later
    // among the children and are not covered by the estimate.
    points.enemyPointSliderPreliminary = &slider("EnemyPointPreliminary", EnemySideColor * 0.6f, {1, 0.5f});
    points.playerPointSliderPreliminary = &slider("PlayerPointPreliminary", PlayerSideColor * 0.6f, {0, 0.5f});
    points.enemyPointSlider = &slider("EnemyPoint", EnemySideColor, {1, 0.5f});
    points.playerPointSlider = &slider("PlayerPoint", PlayerSideColor, {0, 0.5f});
    points.playerPointText = &Label(engine, object, "PlayerPointText", {0, 0}, {16, 6});
    points.enemyPointText = &Label(engine, object, "EnemyPointText", {1, 0}, {16, 6});
    // The mark stands in the middle of the meter at its full height of 8, between the two sides'
    // bars.
    eng::GameObject& mark = Child(engine, object, "Indicator");
    Place(mark, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {3, 8});
    auto& markImage = Fill(mark, eng::Color::White());
    for (std::size_t i = 0; i < points.indicatorSprites.size(); ++i) {
        auto sprite = std::make_shared<eng::Sprite>();
        // The index is the meaning: 0 is a tie, 1 the player ahead, 2 the enemy ahead. The sprites
        // carry just a name here.
        sprite->name = i == 0 ? "Indicator_Draw" : (i == 1 ? "Indicator_Player" : "Indicator_Enemy");
        points.indicatorSprites[i] = std::move(sprite);
    }
    // The picture is only set on a change of leader: it starts at the tie.
    markImage.SetSprite(points.indicatorSprites[0]);
    points.indicatorImage = &markImage;
    points.pointAnimationCurve = eng::AnimationCurve::EaseInOut(0, 0, 0.5f, 1);
    points.pointAnimationStartDifference = 50;

    // The pop-ups fly from the fallen building to their side's end of the meter; each shakes the
    // field camera as it appears.
    eng::Animator* fieldCamera =
        scene.battleFieldCamera != nullptr ? scene.battleFieldCamera->GetGameObject().GetComponent<eng::Animator>() : nullptr;
    for (bool playerSide : {true, false}) {
        // The player's pop-ups end at the left end of the meter and the enemy's at the right,
        // matching the ends their bars are fixed to.
        eng::GameObject& target = Child(engine, object, playerSide ? "PlayerPopTarget" : "EnemyPopTarget");
        Place(target, {playerSide ? 0.0f : 1.0f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1});
        eng::GameObject& from = Child(engine, object, playerSide ? "PlayerPopFrom" : "EnemyPopFrom");
        // One holder serves the side's four pop-ups, three for towers and one for the bonus. It
        // refers to the two objects rather than to coordinates, and both are children of the
        // meter, so the path follows the meter when it is moved or scaled.
        auto& holder = from.AddComponent<PathMoveDataHolder>(
            std::vector<eng::ObjectRef<eng::GameObject>>{eng::ObjectRef<eng::GameObject>(&from), eng::ObjectRef<eng::GameObject>(&target)},
            eng::AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f);
        auto make = [&](const std::string& name) -> TowerPointHUD& {
            // The pop-ups are direct children of the canvas, not of the meter, so the scaling pass
            // reaches them through its loop over the canvas's children.
            eng::GameObject& popup = Child(engine, hud, name.c_str());
            Place(popup, {0, 0}, {0.5f, 0.5f}, {0, 0}, {16, 8});
            auto& pop = popup.AddComponent<TowerPointHUD>();
            pop._scoreText = &Label(engine, popup, "Score", {0.5f, 0.5f}, {16, 8});
            // This is null when the scene has no field camera or the camera has no animator.
            pop._battleCameraAnimator = fieldCamera;
            // The animator sits on a child while the path move sits on the pop-up itself, so
            // appearing and flying are driven on separate objects.
            eng::GameObject& anim = Child(engine, popup, "Animation");
            auto& animator = anim.AddComponent<eng::Animator>();
            animator.SetController(States({{"Appear", 0.3f}, {"Disappear", 0.3f}}));
            pop._animator = &animator;
            auto& path = popup.AddComponent<Common::SplinePathMove>();
            path._dataHolder = &holder;
            pop._pathMove = &path;
            // A pop-up is wired completely and then switched off, so none is on the screen at the
            // start.
            popup.SetActive(false);
            return pop;
        };
        const char* side = playerSide ? "Player" : "Enemy";
        for (int i = 0; i < Layout::TowerPointPopups; ++i) {
            (playerSide ? points._playerTowerPointHUDs : points._enemyTowerPointHUDs)
                .emplace_back(&make(std::string(side) + "TowerPoint" + std::to_string(i)));
        }
        (playerSide ? points._playerTowerBonusPointHUD : points._enemyTowerBonusPointHUD) =
            &make(std::string(side) + "TowerBonusPoint");
    }
    scene.battlePointHUD = &points;
    scene.setupBehaviours.push_back(&points);
    // The meter is returned because, under the header, it is out of reach of the caller's loop
    // over the canvas's children.
    return object;
}

// Builds the clock at the top right, the two enemy plates at the top left and the partner's name
// at the bottom left. Each component has its widgets assigned before it joins the set-up list.
void BuildClockAndNames(eng::Engine& engine, BattleScene& scene, eng::GameObject& hud) {
    eng::GameObject& clock = Child(engine, hud, "RemainingTimeHUD");
    Place(clock, {1, 1}, {1, 1}, {-2, -2}, {24, 10});
    Fill(clock, PanelColor);
    auto& time = clock.AddComponent<RemainingTimeHUD>();
    time.text = &Label(engine, clock, "Text", {0.5f, 0.5f}, {24, 10});
    scene.setupBehaviours.push_back(&time);

    // Both enemies' plates stack in the band above the field's top edge, at its left; every part
    // of a plate lies inside its dark box, so that it reads over any background.
    for (int i = 0; i < 2; ++i) {
        eng::GameObject& plate = Child(engine, hud, i == 0 ? "PlayerDescriptionHUD0" : "PlayerDescriptionHUD1");
        // Plate 0 starts 1 unit below the top. Plate 1 starts at 1 + 10.5 + 1 = 12.5 units and so
        // ends 23 units down.
        Place(plate, {0, 1}, {0, 1}, Layout::PlatePosition(i), {Layout::PlateWidth, Layout::PlateHeight});
        Fill(plate, PanelColor);
        auto& description = plate.AddComponent<PlayerDescriptionHUD>();
        description.playerIndexInSide = i;
        // The name on the upper row; the guild icon, guild and league points on the lower one.
        const float w = Layout::PlateWidth;
        // With a plate height of 10.5 the upper row is 5.775 high, the lower one 4.725 and an icon
        // about 3.3; the fonts below come out at 4 and 3.
        const float upper = Layout::PlateHeight * 0.55f;
        const float lower = Layout::PlateHeight - upper;
        const float icon = lower * 0.7f;
        auto text = [&](const char* name, float x0, float width, float y, float height, int font, eng::TextAnchor align) {
            // Label centres the text on its anchor; placing it again with the pivot at the lower
            // left turns x0 and y into plain offsets from the plate's lower left corner.
            eng::Text& t = Label(engine, plate, name, {0, 0}, {width, height}, font);
            Place(t.GetGameObject(), {0, 0}, {0, 0}, {x0, y}, {width, height});
            t.SetAlignment(align);
            return &t;
        };
        const int upperFont = static_cast<int>(upper * 0.75f);
        const int lowerFont = static_cast<int>(lower * 0.75f);
        description.playerNameText = text("PlayerName", 1, w - 2, lower, upper, upperFont, eng::TextAnchor::MiddleLeft);
        eng::GameObject& iconObject = Child(engine, plate, "GuildIcon");
        Place(iconObject, {0, 0}, {0, 0.5f}, {1, lower / 2}, {icon, icon});
        description.guildIcon = &Fill(iconObject, eng::Color::White());
        // The lower row is cut by shares of the width: the guild name runs from behind the icon to
        // 62 percent, the league points take the next 20 percent, and the ranking starts at 84
        // percent and ends 1 unit before the edge.
        description.guildNameText = text("GuildName", 2 + icon, w * 0.62f - icon - 2, 0, lower, lowerFont, eng::TextAnchor::MiddleLeft);
        description.leaguePointText = text("LeaguePoint", w * 0.62f + 1, w * 0.2f, 0, lower, lowerFont, eng::TextAnchor::MiddleRight);
        eng::GameObject& rankIcon = Child(engine, plate, "RankingIcon");
        Place(rankIcon, {0, 0}, {0, 0.5f}, {w * 0.84f, lower / 2}, {icon, icon});
        description.rankingIconImage = &Fill(rankIcon, eng::Color::White());
        description.rankingValueText =
            text("RankingValue", w * 0.84f + icon, w * 0.16f - icon - 1, 0, lower, lowerFont, eng::TextAnchor::MiddleRight);
        // The ranking icon and value start hidden, unlike the rest of the plate. They are two
        // separate objects, so both have to be switched.
        rankIcon.SetActive(false);
        description.rankingValueText->GetGameObject().SetActive(false);
        scene.setupBehaviours.push_back(&description);
    }
    // The partner's name on a dark plate of its own in the strip under the own next card, so
    // that it reads over the field and leaves the card's box clear.
    eng::GameObject& partner = Child(engine, hud, "TagPartnerHUD");
    Place(partner, {0, 0}, {0, 0}, {2, 0.25f}, {34, 5});
    Fill(partner, PanelColor);
    auto& tag = partner.AddComponent<TagPartnerHUD>();
    tag._playerNameText = &Label(engine, partner, "PlayerName", {0.5f, 0.5f}, {34, 5});
    scene.setupBehaviours.push_back(&tag);
}

// Connects the scene's existing emotion controller with a newly made input handler. Without a
// controller no emote object is made and the scene's handler link stays as it was.
void BuildEmotes(eng::Engine& engine, BattleScene& scene, eng::GameObject& hud) {
    EmotionController* emotion = scene.emotionController;
    if (emotion == nullptr) {
        return;
    }
    // The handler has its own object next to the panel: on the panel it would be switched off
    // whenever the panel is closed.
    eng::GameObject& inputObject = Child(engine, hud, "EmotionInputHandler");
    auto& input = inputObject.AddComponent<EmotionInputHandler>();
    eng::GameObject& panel = Child(engine, hud, "EmotionPanel");
    Place(panel, {1, 0}, {1, 0}, {-2, 14}, {40, 44});
    // The panel takes the pointer as well, so a press in the gap between two buttons lands on the
    // panel and not on what lies behind it.
    Fill(panel, PanelColor).SetRaycastTarget(true);
    input.Panel = &panel;
    // Buttons are appended in id order, so a button's place in the list is its emotion's id.
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(EmotionInputHandler::Emotion::Max); ++id) {
        eng::GameObject& button = Child(engine, panel, ("Emotion" + std::to_string(id)).c_str());
        const float column = static_cast<float>(id % 2);
        const float row = static_cast<float>(id / 2);
        // Two columns, filled row by row from the top left: id 5 is column 1, row 2, and so stands
        // at x 21, y -18.2.
        Place(button, {0, 1}, {0, 1}, {1 + 20 * column, -1 - 8.6f * row}, {18, 8});
        Fill(button, eng::Color::White()).SetRaycastTarget(true);
        input.EmotionButtons.emplace_back(&button.AddComponent<eng::Button>());
        // Ids from PictureCount upwards are shown as text. Their captions are appended in the same
        // order, so the first caption belongs to id PictureCount.
        if (id >= EmotionController::PictureCount) {
            emotion->EmotionCaption.emplace_back(&Label(engine, button, "Caption", {0.5f, 0.5f}, {18, 8}));
        }
    }
    panel.SetActive(false);

    eng::GameObject& toggleButton = Child(engine, hud, "EmotionButton");
    // The button reaches from 2 to 12 units above the bottom and the panel starts at 14, so the
    // open panel does not cover the button that closes it.
    Place(toggleButton, {1, 0}, {1, 0}, {-2, 2}, {10, 10});
    Fill(toggleButton, eng::Color::White()).SetRaycastTarget(true);
    auto& button = toggleButton.AddComponent<eng::Button>();
    // The controller gets the button's object and the input handler its Button component: one can
    // show or hide it, the other hears its presses.
    emotion->emotionBotton = &toggleButton;
    input.TogglePanelButton = &button;

    // The enemy-emote switch sits beside the button and shows with it.
    eng::GameObject& toggleObject = Child(engine, toggleButton, "ShowEmotionToggle");
    Place(toggleObject, {0, 0.5f}, {1, 0.5f}, {-1, 0}, {6, 6});
    Fill(toggleObject, eng::Color::White()).SetRaycastTarget(true);
    emotion->ShowEmotionToggle.emplace_back(&toggleObject.AddComponent<eng::Toggle>());

    // The balloons show their picture and text and play their animation, over the whole screen's
    // layout; they are hidden until an emote plays.
    if (emotion->GetComponent<eng::RectTransform>() == nullptr) {
        // An object that already has a rectangle keeps it unchanged.
        emotion->GetGameObject().AddComponent<eng::RectTransform>().StretchToParent();
    }
    for (PlayEmotion* balloon : {emotion->PlayerEmotions.empty() ? nullptr : emotion->PlayerEmotions[0],
                                 emotion->EnemyEmotions.empty() ? nullptr : emotion->EnemyEmotions[0]}) {
        if (balloon == nullptr) {
            continue;
        }
        // The balloons already exist in the scene; here they receive their picture, text and
        // animator.
        eng::GameObject& object = balloon->GetGameObject();
        const bool enemy = balloon != emotion->PlayerEmotions[0];
        // The enemy's balloon stands at 80 percent of the height and the player's at 25 percent,
        // each towards its owner's side of the field.
        Place(object, {0.5f, enemy ? 0.8f : 0.25f}, {0.5f, 0.5f}, {0, 0}, {24, 10});
        balloon->EmotionImage = &Fill(object, eng::Color::White());
        balloon->EmotionText = &Label(engine, object, "Text", {0.5f, 0.5f}, {24, 10});
        balloon->EmotionText->SetColor(eng::Color::Black());
        // The picture and the text are disabled rather than the whole object, which keeps the
        // animator on the same object active.
        balloon->EmotionImage->SetEnabled(false);
        balloon->EmotionText->SetEnabled(false);
        auto& animator = object.AddComponent<eng::Animator>();
        // Hidden comes first and so is the state a balloon rests in until another one is played.
        std::initializer_list<std::pair<const char*, float>> states{{"Hidden", 1},
                                                                   {"ShowEmotionEmoji_1", 2},
                                                                   {"ShowEmotionEmoji_2", 2},
                                                                   {"ShowEmotionEmoji_3", 2},
                                                                   {"ShowEmotionEmoji_4", 2},
                                                                   {"ShowEmotionText", 2}};
        animator.SetController(States(states));
        balloon->EmotionAnimator = &animator;
    }
    scene.emotionInputHandler = &input;
}

}  // namespace

void BuildStatusDisplays(eng::Engine& engine, BattleScene& scene, eng::GameObject& hud) {
    // Remembers how many children the canvas had, so that the scaling pass leaves those that were
    // there before untouched.
    const std::size_t before = hud.GetTransform().Children().size();
    BuildEnergy(engine, scene, hud);
    eng::GameObject& points = BuildPoints(engine, scene, hud);
    BuildClockAndNames(engine, scene, hud);
    BuildEmotes(engine, scene, hud);
    // The displays are laid out for a small screen; on a larger one each grows by a whole factor
    // about its anchor, so they read at a window's size and keep their corners.
    const float scale = StatusDisplaysLayout::ScaleFor(engine.GetDevice().ScreenHeight());
    if (scale == 1) {
        return;
    }
    // Scales an object about its pivot and stretches its offset by the same factor: at factor 5
    // the clock's margin of 2 units becomes 10. Children inherit the scale, so just the top
    // objects are passed in.
    const auto grow = [scale](eng::GameObject& object) {
        if (auto* rect = object.GetComponent<eng::RectTransform>()) {
            rect->GetTransform().SetLocalScale({scale, scale, 1});
            rect->SetAnchoredPosition(rect->AnchoredPosition() * scale);
        }
    };
    const auto& children = hud.GetTransform().Children();
    for (std::size_t i = before; i < children.size(); ++i) grow(children[i]->GetGameObject());
    // Under the header the meter was missed by the loop. Directly under the canvas it has been
    // grown already, and a second pass would multiply its offset again, from -10 to -50 at factor
    // 5.
    if (&points.GetTransform().Parent()->GetGameObject() != &hud) grow(points);
}

}  // namespace Modules::BattleView
