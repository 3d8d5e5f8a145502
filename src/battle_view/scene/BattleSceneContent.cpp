#include "battle_view/scene/BattleSceneContent.h"

#include "battle_view/finish/BattleResultHUD.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/finish/BattleSceneFinishContent.h"
#include "battle_view/finish/MatchAnimator.h"
#include "battle_view/scene/BattleToolMenu.h"
#include "battle_view/items/BombBehaviour.h"
#include "battle_view/items/BulletBehaviour.h"
#include "battle_view/field/CameraController.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "battle_view/hud/HandSetCardHUD.h"
#include "battle_view/input/CardUseInputArea.h"
#include "battle_view/field/CoatingBehaviour.h"
#include "battle_view/hud/EmotionController.h"
#include "battle_view/hud/HandsPanel.h"
#include "battle_view/hud/HandsPanelContent.h"
#include "battle_view/field/PaintFieldBehaviour.h"
#include "battle_view/input/PlacementContent.h"
#include "battle_view/units/UnitKindViews.h"
#include "battle_view/items/SpellViews.h"
#include "battle_view/field/StageModelKinds.h"
#include "battle_view/hud/StatusDisplaysContent.h"
#include "battle_view/units/SortingOrderUpdaterByY.h"
#include "battle_view/units/UnitFactory.h"
#include "battle_view/units/UnitFollowerUI.h"
#include "frame/BlurTexture.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/ui/Canvas.h"
#include "unit_models/CameraSizeAdjustment.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <bit>
#include <cmath>
#include <memory>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {
// The field camera draws first, the moving widgets over it, the blur behind the dialogs.
constexpr float FieldCameraDepth = -10;
constexpr float MovingCanvasCameraDepth = -9;
// The displays' camera draws over the field's and under the blur that dialogs lay over the
// battle. It sees every layer, so it stands below the field, where no model falls in its view.
constexpr float HudCameraDepth = SceneController::BattleUIDepth;
constexpr eng::Vector3 HudCameraPosition{0, -100, 0};

// The field camera's shakes: a rest state and the two shakes, which end at rest.
std::shared_ptr<const eng::AnimatorController> CameraShakeController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base Layer";
    auto state = [&layer](const char* name, float seconds, bool loop) {
        eng::AnimatorStateData data;
        data.name = name;
        data.length = seconds;
        data.loop = loop;
        layer.states.push_back(std::move(data));
    };
    state("Idle", 1, true);
    state("VerticalShake", 0.4f, false);
    state("VerticalShakeLow", 0.25f, false);
    // The point pop-ups' own shake, as long as the normal one.
    state("Shake", 0.4f, false);
    controller->layers.push_back(std::move(layer));
    return controller;
}

// The painted field lies on the ground just above the stage (whose ground is 0.1 high), its mesh
// in the local x-z plane; one paint cell is 1 x 1.27272 there, as the field's cells are. It is set
// up first among the battle objects. It draws over the stage and under the units, the animations
// over the settled paint.
constexpr float PaintFieldHeight = 0.06f;
constexpr float PaintAnimationsLift = 0.01f;
constexpr int PaintFieldSortingOrder = -10002;
constexpr int PaintAnimationsSortingOrder = -10001;
// Units' orders run about +-1000 around this over the field (100 an on-screen world unit): over
// the paint, under the shots, spells, items and markers (order 0), which fly or lie over them.
constexpr float UnitSortingOrderOffset = -5000;

void BuildPaintField(eng::Engine& engine, eng::GameObject& field, BattleScene& scene) {
    eng::GameObject& paint = engine.CreateGameObject("PaintField", &field.GetTransform());
    paint.GetTransform().SetLocalPosition({0, PaintFieldHeight, 0});
    paint.AddComponent<eng::MeshFilter>();
    paint.AddComponent<eng::MeshRenderer>().SetSortingOrder(PaintFieldSortingOrder);
    eng::GameObject& animations = engine.CreateGameObject("PaintAnimations", &paint.GetTransform());
    animations.GetTransform().SetLocalPosition({0, PaintAnimationsLift, 0});
    animations.AddComponent<eng::MeshFilter>();
    animations.AddComponent<eng::MeshRenderer>().SetSortingOrder(PaintAnimationsSortingOrder);
    auto& behaviour = paint.AddComponent<PaintFieldBehaviour>();
    behaviour.PaintAnimations = &animations;
    scene.paintFieldBehaviour = &behaviour;
    scene.setupBehaviours.push_back(&behaviour);
}

}  // namespace

namespace {

// A follower display template: the hit-point slider, the status and exclamation icons (hidden
// until used), and for a fort its hit points as text.
template <class Display>
Display& FollowerTemplate(eng::Engine& engine, eng::Transform* parent, const char* name) {
    eng::GameObject& object = engine.CreateGameObject(name, parent);
    object.AddComponent<eng::RectTransform>();
    auto& display = object.AddComponent<Display>();
    eng::GameObject& hp = engine.CreateGameObject("HitPoint", &object.GetTransform());
    hp.AddComponent<eng::RectTransform>();
    display.hitPointSlider = &hp.AddComponent<eng::Slider>();
    for (eng::ObjectRef<eng::Image>* icon : {&display.iconStatus, &display.iconExclamation}) {
        eng::GameObject& iconObject = engine.CreateGameObject(icon == &display.iconStatus ? "IconStatus" : "IconExclamation",
                                                              &object.GetTransform());
        iconObject.AddComponent<eng::RectTransform>();
        auto& image = iconObject.AddComponent<eng::Image>();
        image.SetEnabled(false);
        *icon = &image;
    }
    return display;
}

// A unit's hit-point bar over its head: a dark frame and a fill in the side's colour (the paint's,
// lighter) that shortens from the right as the unit loses hit points.
template <class Display>
Display& WithHitPointBar(Display& display, eng::Vector2 size, bool enemy) {
    eng::Engine& engine = display.GetEngine();
    eng::Transform& hp = display.hitPointSlider->GetTransform();
    auto* rect = hp.GetGameObject().template GetComponent<eng::RectTransform>();
    rect->SetSizeDelta(size);
    auto& frame = engine.CreateGameObject("Frame", &hp);
    frame.AddComponent<eng::RectTransform>().SetSizeDelta(size + eng::Vector2{2, 2});
    auto& frameImage = frame.AddComponent<eng::Image>();
    frameImage.SetColor({0.08f, 0.08f, 0.12f, 0.85f});
    frameImage.SetRaycastTarget(false);
    auto& fill = engine.CreateGameObject("Fill", &hp);
    fill.AddComponent<eng::RectTransform>().SetSizeDelta(size);
    auto& fillImage = fill.AddComponent<eng::Image>();
    fillImage.SetType(eng::ImageType::Filled);
    fillImage.SetColor(enemy ? eng::Color{1.0f, 0.35f, 0.3f, 1} : eng::Color{0.35f, 0.75f, 1.0f, 1});
    fillImage.SetRaycastTarget(false);
    display.hitPointFill = &fillImage;
    return display;
}

// The unit factory: the views' parents on the field, the unit object template (root, height node,
// model node, effect animator), per side the follower display templates and the placement timer
// template, all templates inactive until copied under the moving canvas.
void BuildUnitFactory(eng::Engine& engine, BattleScene& scene, eng::GameObject& field, eng::GameObject& movingCanvas) {
    eng::GameObject& factoryObject = engine.CreateGameObject("UnitFactory", &scene.GetTransform());
    auto& factory = factoryObject.AddComponent<UnitFactory>();
    factory.unitObjectParent = &engine.CreateGameObject("UnitObjects", &field.GetTransform());
    factory.spellObjectParent = &engine.CreateGameObject("SpellObjects", &field.GetTransform());
    factory.itemObjectParent = &engine.CreateGameObject("ItemObjects", &field.GetTransform());
    factory.unitFollowerUIParent = &movingCanvas;

    eng::GameObject& templates = engine.CreateGameObject("Templates", &factoryObject.GetTransform());
    eng::GameObject& unitObject = engine.CreateGameObject("UnitObject", &templates.GetTransform());
    auto& unit = unitObject.AddComponent<UnitObject>();
    unit.effectAnimator = &unitObject.AddComponent<eng::Animator>();
    eng::GameObject& yOffset = engine.CreateGameObject("YOffset", &unitObject.GetTransform());
    unit.yOffsetObject = &yOffset;
    unit.modelObject = &engine.CreateGameObject("Model", &yOffset.GetTransform());
    factory.unitObjectTemplate = &unit;
    // A unit lower on the screen draws over one higher up, whole: all of its parts share one order,
    // from its place along the field camera's up. The offset keeps every unit over the paint.
    auto& sorter = unitObject.AddComponent<SortingOrderUpdaterByY>();
    sorter.offset = UnitSortingOrderOffset;
    sorter.everyRenderer = true;
    if (scene.battleFieldCamera != nullptr) {
        sorter.heightAxis = scene.battleFieldCamera->GetTransform().Up();
    }

    eng::Transform* under = &templates.GetTransform();
    for (UnitFollowerUISet* set : {&factory.playerUnitFollowerUISet, &factory.enemyUnitFollowerUISet}) {
        const bool enemy = set == &factory.enemyUnitFollowerUISet;
        set->Template_S = &WithHitPointBar(FollowerTemplate<UnitFollowerUI>(engine, under, "UnitFollowerUI_S"), {36, 5}, enemy);
        set->Template_M = &WithHitPointBar(FollowerTemplate<UnitFollowerUI>(engine, under, "UnitFollowerUI_M"), {52, 6}, enemy);
        set->Template_L = &WithHitPointBar(FollowerTemplate<UnitFollowerUI>(engine, under, "UnitFollowerUI_L"), {68, 7}, enemy);
        // Units walk: their displays follow them every frame (a tower's stays where it was placed).
        for (CardFollowerUIBase* display : {set->Template_S.Get(), set->Template_M.Get(), set->Template_L.Get()}) {
            display->updatePositionAtEveryFrame = true;
        }
        auto& king = FollowerTemplate<KingFollowerUI>(engine, under, "KingFollowerUI");
        eng::GameObject& kingHpText = engine.CreateGameObject("HPText", &king.GetTransform());
        kingHpText.AddComponent<eng::RectTransform>();
        king.HPText = &kingHpText.AddComponent<eng::Text>();
        set->Template_King = &king;
        auto& fort = FollowerTemplate<FortFollowerUI>(engine, under, "FortFollowerUI");
        eng::GameObject& hpText = engine.CreateGameObject("HPText", &fort.GetTransform());
        hpText.AddComponent<eng::RectTransform>();
        fort.HPText = &hpText.AddComponent<eng::Text>();
        set->Template_Fort = &fort;
    }
    eng::GameObject& timer = engine.CreateGameObject("UnitPlacementUI", under);
    timer.AddComponent<eng::RectTransform>();
    factory.placementTimerTemplate = &timer.AddComponent<UnitPlacementUI>();
    eng::GameObject& gauge = engine.CreateGameObject("PlacementTimerProgress", &timer.GetTransform());
    gauge.AddComponent<eng::RectTransform>();
    auto& gaugeImage = gauge.AddComponent<eng::Image>();
    gaugeImage.SetType(eng::ImageType::Filled);
    gaugeImage.SetRaycastTarget(false);
    factory.placementTimerTemplate->placementTimerProgress = &gaugeImage;
    templates.SetActive(false);
    scene.unitFactory = &factory;
}

}  // namespace

eng::Camera& BattleCanvasCamera(eng::Engine& engine, eng::Transform* parent, const char* name, float depth) {
    auto& camera = engine.CreateGameObject(name, parent).AddComponent<eng::Camera>();
    camera.SetOrthographic(true);
    camera.SetDepth(depth);
    camera.SetClearFlags(eng::CameraClearFlags::Depth);
    // The root interface layer: no renderer of the battle lives there.
    const int layer = engine.NameToLayer(RootSceneConfig::RootUILayerName);
    camera.SetCullingMask(1u << (layer >= 0 ? layer : RootSceneConfig{}.RootUILayer));
    return camera;
}

void DrawCanvasBy(eng::GameObject& canvas, eng::Camera& camera) {
    auto& component = *canvas.GetComponent<eng::Canvas>();
    // One world unit per screen pixel from the lower-left corner, as on an overlay canvas, so
    // screen points and the canvas's world points stay the same.
    const eng::Device& device = canvas.GetEngine().GetDevice();
    const float w = static_cast<float>(device.ScreenWidth());
    const float h = static_cast<float>(device.ScreenHeight());
    camera.SetOrthographicSize(h / 2);
    camera.GetTransform().SetPosition({w / 2, h / 2, -component.PlaneDistance()});
    canvas.SetLayer(std::countr_zero(camera.CullingMask()));
    component.SetWorldCamera(&camera);
}

void BuildBattleScene(eng::Engine& engine, const BattleSceneConfig& config) {
    eng::GameObject& root = engine.CreateGameObject("BattleScene");
    eng::Transform* parent = &root.GetTransform();
    auto& scene = root.AddComponent<BattleScene>();

    // The field: the stage goes under "Field", the units and effects under its centre node, whose
    // local y is world z so that field rows run away from the camera.
    eng::GameObject& field = engine.CreateGameObject("Field", parent);
    eng::GameObject& center = engine.CreateGameObject("BattleFieldCenter", &field.GetTransform());
    center.GetTransform().SetLocalEulerAngles({90, 0, 0});
    scene.battleFieldCenter = &center.GetTransform();
    BuildPaintField(engine, field, scene);

    eng::GameObject& cameraObject = engine.CreateGameObject("BattleFieldCamera", parent);
    auto& camera = cameraObject.AddComponent<eng::Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(config.FieldCameraSize);
    camera.SetDepth(FieldCameraDepth);
    // Opaque: the result's blurred capture of this camera covers the screen out to its edges.
    const eng::Color clear = camera.BackgroundColor();
    camera.SetBackgroundColor({clear.r, clear.g, clear.b, 1});
    const float tilt = config.FieldCameraTilt * 3.14159265f / 180;
    cameraObject.GetTransform().SetLocalEulerAngles({config.FieldCameraTilt, 0, 0});
    cameraObject.GetTransform().SetLocalPosition(
        {0, config.FieldCameraDistance * std::sin(tilt), -config.FieldCameraDistance * std::cos(tilt)});
    scene.battleFieldCamera = &camera;
    // The field fits any screen's aspect: the camera's size follows the screen.
    auto& sizing = cameraObject.AddComponent<UnitModels::CameraSizeAdjustment>();
    sizing.referenceWorldSize = {config.FieldCameraReferenceWidth, 2 * config.FieldCameraSize};
    sizing.UpdateCameraSize(true);
    cameraObject.AddComponent<eng::Animator>().SetController(CameraShakeController());
    auto& cameraController = cameraObject.AddComponent<CameraController>();
    cameraController.battleFieldCamera = &camera;
    scene.cameraController = &cameraController;

    eng::GameObject& movingCanvas = engine.CreateGameObject("MovingCanvas", parent);
    scene.movingCanvasRectTransform = &movingCanvas.AddComponent<eng::RectTransform>();
    // It draws the canvas alone: seeing the field's layers it would paint the models again, flat.
    auto& movingCamera = BattleCanvasCamera(engine, parent, "MovingCanvasCamera", MovingCanvasCameraDepth);
    movingCanvas.AddComponent<eng::Canvas>().SetWorldCamera(&movingCamera);
    movingCanvas.SetLayer(std::countr_zero(movingCamera.CullingMask()));
    scene.movingCanvasCamera = &movingCamera;

    eng::GameObject& blurObject = engine.CreateGameObject("BlurCamera", parent);
    auto& blurCamera = blurObject.AddComponent<eng::Camera>();
    blurCamera.SetDepth(static_cast<float>(BlurTexture::BattleCameraDepth));
    blurCamera.SetClearFlags(eng::CameraClearFlags::Depth);

    // The heads-up displays: the hand panels sit where the displays look them up by path. They
    // draw through a camera of their own, so that a dialog's camera above shows the dialog over
    // them and takes its taps; an overlay canvas would lie over every dialog.
    // The camera is the canvas's child "CanvasCamera", where the tutorial looks it up; it sits on
    // the canvas's plane (distance 0), so the canvas, which places itself in front of its camera,
    // stays where it is built.
    eng::GameObject& hud = engine.CreateGameObject("HUD", parent);
    hud.GetTransform().SetLocalPosition(HudCameraPosition);
    hud.AddComponent<eng::RectTransform>();
    eng::GameObject& hudCameraObject = engine.CreateGameObject("CanvasCamera", &hud.GetTransform());
    auto& hudCamera = hudCameraObject.AddComponent<eng::Camera>();
    hudCamera.SetOrthographic(true);
    hudCamera.SetDepth(HudCameraDepth);
    hudCamera.SetClearFlags(eng::CameraClearFlags::Depth);
    auto& hudCanvas = hud.AddComponent<eng::Canvas>();
    hudCanvas.SetPlaneDistance(0);
    hudCanvas.SetWorldCamera(&hudCamera);
    eng::GameObject& header = engine.CreateGameObject("CanvasHeaderFooter", &hud.GetTransform());
    header.AddComponent<eng::RectTransform>().StretchToParent();
    auto panel = [&](const char* name, bool active) -> eng::GameObject& {
        eng::GameObject& object = engine.CreateGameObject(name, &header.GetTransform());
        object.AddComponent<eng::RectTransform>();
        eng::GameObject& inner = engine.CreateGameObject("HandsPanel", &object.GetTransform());
        inner.AddComponent<eng::RectTransform>();
        object.SetActive(active);
        return object;
    };
    scene.HandsPanelSingle = &panel("HandsPanelSingle", true).AddComponent<HandsPanel>();
    scene.HandsPanelTag = &panel("HandsPanelTag", false).AddComponent<HandsPanel>();
    scene.HandsPanelReplaySingle = &panel("HandsPanelReplaySingle", false).AddComponent<HandsPanel>();
    scene.HandsPanelReplayTag = &panel("HandsPanelReplayTag", false).AddComponent<HandsPanel>();
    scene.HandsPanelDebugPanel = &panel("HandsPanelDebug", false).AddComponent<HandsPanelDebug>();
    BuildHandsPanelContent(engine, *scene.HandsPanelSingle, HandsPanelKind::Single, nullptr);
    BuildHandsPanelContent(engine, *scene.HandsPanelTag, HandsPanelKind::Tag, nullptr);
    BuildHandsPanelContent(engine, *scene.HandsPanelReplaySingle, HandsPanelKind::ReplaySingle, nullptr);
    BuildHandsPanelContent(engine, *scene.HandsPanelReplayTag, HandsPanelKind::ReplayTag, nullptr);

    // The retire button: a picture a finger can hit.
    eng::GameObject& retire = engine.CreateGameObject("ReturnButton", &hud.GetTransform());
    auto& retireRect = retire.AddComponent<eng::RectTransform>();
    retireRect.SetAnchors(RetireButtonLayout::Min, RetireButtonLayout::Max);
    retireRect.SetSizeDelta({0, 0});
    retire.AddComponent<eng::Image>().SetColor(RetireButtonLayout::Colour);
    retire.AddComponent<eng::Button>();
    AddButtonCaption(engine, retire);
    scene.returnButton = &retire;

    // The coating effect's template: copied under the field centre for each coating.
    scene.coatingObject = &engine.CreateTemplate("Coating");
    scene.coatingObject->AddComponent<CoatingBehaviour>();

    // The emote bubbles: one a side, with its four pictures and the text bubble.
    eng::GameObject& emotions = engine.CreateGameObject("EmotionController", &hud.GetTransform());
    auto& emotion = emotions.AddComponent<EmotionController>();
    for (const char* picture : {"Emotion_Joy", "Emotion_Pleasure", "Emotion_Anger", "Emotion_Grief"}) {
        emotion.PlayerEmotionSprites.emplace_back(picture);
        emotion.EnemyEmotionSprites.emplace_back(std::string(picture) + "_Enemy");
    }
    emotion.PlayerTextBgSprite = "Emotion_TextBg";
    emotion.EnemyTextBgSprite = "Emotion_TextBg_Enemy";
    emotion.PlayerEmotions.push_back(&engine.CreateGameObject("PlayerEmotion", &emotions.GetTransform()).AddComponent<PlayEmotion>());
    emotion.EnemyEmotions.push_back(&engine.CreateGameObject("EnemyEmotion", &emotions.GetTransform()).AddComponent<PlayEmotion>());
    scene.emotionController = &emotion;
    scene.setupBehaviours.push_back(&emotion);
    auto& input = engine.CreateGameObject("CardUseInputHandler", parent).AddComponent<CardUseInputHandler>();
    scene.cardUseInputHandler = &input;
    scene.setupBehaviours.push_back(&input);
    BuildStatusDisplays(engine, scene, hud);
    engine.CreateGameObject("BattleToolMenu", parent).AddComponent<BattleToolMenu>();
    BuildUnitFactory(engine, scene, field, movingCanvas);
    BuildPlacementContent(engine, scene, field, hud, movingCanvas);
    // The local hand cards drag through the field's placement input; replays take no touch.
    if (eng::Transform* area = hud.GetTransform().Find("CardUseInputArea"); area != nullptr && scene.cardUseInputHandler != nullptr) {
        auto drag = std::make_shared<CardUseInputDrag<CardUseInputHandler, CardUseInputArea>>(
            scene.cardUseInputHandler, area->GetGameObject().GetComponent<CardUseInputArea>());
        for (HandsPanel* panel : {scene.HandsPanelSingle, scene.HandsPanelTag}) {
            if (panel != nullptr) SetHandsPanelDragInput(*panel, drag);
        }
    }
    BuildFramingContent(engine, scene, hud);
    // The result panel, which the result animation fills once the battle has ended.
    BattleResultHUD& result = BuildBattleResultHUD(engine, parent);
    if (eng::Transform* next = result.GetTransform().Find("NextButton")) scene.resultNextButton = &next->GetGameObject();
    if (scene.matchAnimator != nullptr) {
        scene.matchAnimator->_battleResultHUD = &result;
        // It shows through the result camera, which the result turns on, under any dialog.
        if (eng::Camera* camera = scene.matchAnimator->_resultCamera.Get()) DrawCanvasBy(result.GetGameObject(), *camera);
    }
}

void RegisterBattleScene(eng::Engine& engine, const BattleSceneConfig& config) {
    // The stage models the screen instantiates carry its stage settings (the paint material).
    RegisterStageModelKinds();
    RegisterUnitViewKinds();
    RegisterProjectileViewKinds();
    RegisterBombViewKinds();
    RegisterSpellViewKinds();
    engine.RegisterScene("Battle", [config](eng::Engine& e, eng::Scene&) { BuildBattleScene(e, config); });
}

}  // namespace Modules::BattleView
