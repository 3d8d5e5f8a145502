#include "battle_view/finish/BattleSceneFinishContent.h"

#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleSceneContent.h"
#include "battle_view/finish/BattleStartHUD.h"
#include "battle_view/finish/BattleResultHUD.h"
#include "battle_view/finish/MatchAnimator.h"
#include "battle_view/finish/OverlayPanel.h"
#include "battle_view/scene/Readme.h"
#include "battle_view/finish/RemaingTimeAnimator.h"
#include "battle_view/units/UnitFactory.h"
#include "frame/BlurTexture.h"
#include "frame/CapturedTexture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <algorithm>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

// The result's camera draws over the field's picture and its blur (depth -7) but under dialogs.
constexpr float ResultCameraDepth = -6;
// A banner row's height as a share of the screen's, room for its text.
constexpr float BannerRowHeight = 0.08f;
// The tower crowns the result breaks: the enemy's two forts and king.

eng::AnimatorStateData State(const char* name, float length, std::vector<eng::AnimationEvent> events = {}) {
    eng::AnimatorStateData state;
    state.name = name;
    state.length = length;
    state.events = std::move(events);
    return state;
}

}  // namespace

std::shared_ptr<const eng::AnimatorController> MatchAnimatorController(const FramingAnimationConfig& config) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base";
    layer.states.push_back(State("Idle", 1));
    // The start clears the sound mute the set-up left, then hands the field over at its end.
    const std::vector<eng::AnimationEvent> start{{0, "AnimationSoundMute", "", 0},
                                                 {config.StartSeconds, "OnMatchPlayFinished", "", 0}};
    layer.states.push_back(State("BattleStart_Single", config.StartSeconds, start));
    layer.states.push_back(State("BattleStart_Tag", config.StartSeconds, start));
    // The result panel's own events: both sides' crowns one after another, then the meter.
    std::vector<eng::AnimationEvent> result;
    float resultLength = config.ResultSeconds;
    for (const BattleResultHUD::ResultEvent& e : BattleResultHUD::ResultEvents()) {
        if (e.Crown < 0) {
            result.push_back({e.Seconds, "OnBattleResultMeterMove", "", 0});
        } else {
            result.push_back({e.Seconds, "OnBattleResultTowerBreakDown", "", e.Crown});
        }
        resultLength = std::max(resultLength, e.Seconds + 0.1f);
    }
    layer.states.push_back(State("BattleResult", resultLength, std::move(result)));
    controller->layers.push_back(std::move(layer));
    return controller;
}

std::shared_ptr<const eng::AnimatorController> RemainingTimeController(const FramingAnimationConfig& config) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base";
    layer.states.push_back(State("Idle", 1));
    for (const char* name : {"Remaining60Sec", "Remaining30Sec", "Remaining10Sec"}) {
        layer.states.push_back(State(name, config.WarningSeconds));
    }
    controller->layers.push_back(std::move(layer));
    return controller;
}

void BuildFramingContent(eng::Engine& engine, BattleScene& scene, eng::GameObject& hud) {
    eng::Transform* parent = &scene.GetTransform();
    auto text = [&](const char* name, eng::Transform* under) -> eng::Text* {
        eng::GameObject& object = engine.CreateGameObject(name, under);
        object.AddComponent<eng::RectTransform>();
        // Banner texts never take a touch meant for the field below.
        auto& t = object.AddComponent<eng::Text>();
        t.SetRaycastTarget(false);
        return &t;
    };

    // The start banner and the result, on one animation controller.
    eng::GameObject& matchObject = engine.CreateGameObject("MatchAnimator", parent);
    auto& matchAnimatorController = matchObject.AddComponent<eng::Animator>();
    matchAnimatorController.SetController(MatchAnimatorController());
    auto& match = matchObject.AddComponent<MatchAnimator>();
    match._cachedAnimator = &matchAnimatorController;
    eng::GameObject& bannerObject = engine.CreateGameObject("BattleStartHUD", &hud.GetTransform());
    bannerObject.AddComponent<eng::RectTransform>().StretchToParent();
    auto& banner = bannerObject.AddComponent<BattleStartHUD>();
    // The arena across the top of a band in the middle, the own side's names on its left and the
    // enemies' on its right, one row a player; sizes follow the screen's height.
    const float screenHeight = static_cast<float>(engine.GetDevice().ScreenHeight());
    auto line = [&](const char* name, float x0, float x1, float y, float share, eng::TextAnchor alignment) -> eng::Text* {
        eng::Text* t = text(name, &bannerObject.GetTransform());
        auto& rect = *t->GetGameObject().GetComponent<eng::RectTransform>();
        rect.SetAnchors({x0, y - BannerRowHeight / 2}, {x1, y + BannerRowHeight / 2});
        rect.SetSizeDelta({0, 0});
        t->SetFontSize(std::max(6, static_cast<int>(screenHeight * share)));
        t->SetAlignment(alignment);
        return t;
    };
    banner._arenaName = line("ArenaName", 0.2f, 0.8f, 0.62f, 0.06f, eng::TextAnchor::MiddleCenter);
    banner._player1Name = line("Player1Name", 0.05f, 0.48f, 0.5f, 0.045f, eng::TextAnchor::MiddleRight);
    banner._player2Name = line("Player2Name", 0.05f, 0.48f, 0.42f, 0.045f, eng::TextAnchor::MiddleRight);
    banner._enemy1Name = line("Enemy1Name", 0.52f, 0.95f, 0.5f, 0.045f, eng::TextAnchor::MiddleLeft);
    banner._enemy2Name = line("Enemy2Name", 0.52f, 0.95f, 0.42f, 0.045f, eng::TextAnchor::MiddleLeft);
    // Shown by the start animation only.
    bannerObject.SetActive(false);
    match._battleStartHUD = &banner;

    // The result's camera draws the blurred field and, in front of it, the result panel.
    eng::Camera& resultCamera = BattleCanvasCamera(engine, parent, "ResultCamera", ResultCameraDepth);
    resultCamera.SetEnabled(false);
    match._resultCamera = &resultCamera;
    eng::GameObject& resultCanvas = engine.CreateGameObject("ResultCanvas", parent);
    resultCanvas.AddComponent<eng::RectTransform>();
    resultCanvas.AddComponent<eng::Canvas>();
    DrawCanvasBy(resultCanvas, resultCamera);
    eng::GameObject& backdrop = engine.CreateGameObject("CapturedTexture", &resultCanvas.GetTransform());
    // The blurred picture of the field covers the whole screen behind the result.
    backdrop.AddComponent<eng::RectTransform>().StretchToParent();
    auto& captured = backdrop.AddComponent<CapturedTexture>();
    captured.BackgroundImageOverlay = &backdrop.AddComponent<eng::RawImage>();
    backdrop.SetActive(false);
    match._capturedTexture = &captured;
    match._battleCamera = scene.battleFieldCamera;
    // The battle canvas is the displays' one; the followers' canvas goes off with it.
    if (eng::Transform* hudCamera = hud.GetTransform().Find("CanvasCamera")) {
        match._canvasCamera = hudCamera->GetGameObject().GetComponent<eng::Camera>();
    }
    match._movingCanvasCamera = scene.movingCanvasCamera;
    if (scene.unitFactory != nullptr) {
        match._unitObjectParent = scene.unitFactory->unitObjectParent;
    }
    scene.matchAnimator = &match;
    scene.setupBehaviours.push_back(&match);

    // The warnings, with the bonus-time marker the 60 s warning of a four-player battle hides.
    eng::GameObject& warningObject = engine.CreateGameObject("RemaingTimeAnimator", &hud.GetTransform());
    warningObject.AddComponent<eng::RectTransform>();
    auto& warningController = warningObject.AddComponent<eng::Animator>();
    warningController.SetController(RemainingTimeController());
    auto& warnings = warningObject.AddComponent<RemaingTimeAnimator>();
    warnings._cachedAnimator = &warningController;
    eng::GameObject& bonus = engine.CreateGameObject("BonusTime", &warningObject.GetTransform());
    bonus.AddComponent<eng::RectTransform>();
    warnings._bonusTimeGO = &bonus;
    scene.remaingTimeAnimator = &warnings;
    scene.setupBehaviours.push_back(&warnings);

    eng::GameObject& overlayObject = engine.CreateGameObject("OverlayPanel", &hud.GetTransform());
    overlayObject.AddComponent<eng::RectTransform>();
    auto& overlay = overlayObject.AddComponent<OverlayPanel>();
    eng::GameObject& cover = engine.CreateGameObject("NetworkError", &overlayObject.GetTransform());
    cover.AddComponent<eng::RectTransform>();
    cover.AddComponent<eng::Image>();
    cover.SetActive(false);
    overlay._networkErrorGO = &cover;
    scene.overlayPanel = &overlay;
    scene.setupBehaviours.push_back(&overlay);

    matchObject.AddComponent<Readme>().Text =
        "MatchAnimator plays BattleStart_Single, BattleStart_Tag and BattleResult; the start calls "
        "OnMatchPlayFinished at its end, the result OnBattleResultTowerBreakDown(index) and "
        "OnBattleResultMeterMove.";
}

}  // namespace Modules::BattleView
