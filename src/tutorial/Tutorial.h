#pragma once
// The tutorial overlay: one root-scene object that outlives screen changes and draws the guide
// with its talk texts, a next button, a pointing finger and the prologue animation, and drives the
// shared focus frame. It installs the tutorial hooks at its creation (and at every title set-up)
// and removes them at its end, follows the loaded screens and, for the current status and step,
// decides what to show.
//
// One evaluation (ChangeState): a new, empty text queue; finger, next button and prologue hidden;
// the steps of the status run (they may queue texts, focus, show the finger, change step or status
// and evaluate again into the same queue); then the guide shows the queue, or hides when it is
// empty. The next button shows the queued texts one by one; after the last, step + 1 and evaluate.
//
// What lies above this library (the home screen's camera and first slot, the name entry popup,
// the battle launcher) is reached through TutorialServices; everything else by object paths of the
// screens' content or the shared singletons. A lookup that finds nothing focuses nothing.
// Main thread only.

#include "foundation/Event.h"
#include "frame/ComponentSingleton.h"
#include "tutorial/TutorialManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Modules::Tutorial {

namespace eng = Platform::Engine;

class Tutorial : public eng::Cloneable<Tutorial, ComponentSingleton<Tutorial>> {
public:
    // Screen names the steps look at.
    static constexpr std::string_view TopSceneName = "Top";
    static constexpr std::string_view BattleMainSceneName = "BattleMain";
    static constexpr std::string_view HomeSceneName = "Home";
    static constexpr std::string_view DeckSceneName = "Deck";
    static constexpr std::string_view PrologueSceneName = "Prologue";

    // Built-in pictures, loaded into the three images on first use.
    static constexpr std::string_view CharacterImagePath = "Tutorial/tutorial_character";
    static constexpr std::string_view DescriptionImagePath = "Tutorial/tutorial_description";
    static constexpr std::string_view FingerImagePath = "Tutorial/tutorial_finger";

    // Object paths of the screens' content.
    static constexpr std::string_view BattleHUDCameraPath = "BattleScene/HUD/CanvasCamera";
    static constexpr std::string_view BattleHandsPanelPath = "BattleScene/HUD/CanvasHeaderFooter/HandsPanelSingle/HandsPanel";
    static constexpr std::string_view BattleHeaderBattlePointPath = "BattleScene/HUD/CanvasHeaderFooter/HeaderBattlePoint";
    static constexpr std::string_view HeaderFooterCameraPath = "OverlayLow/OverlayLowCamera";
    static constexpr std::string_view FooterHomeTabPath = "OverlayLow/HeaderFooterCanvas/FooterRoot/Footer/Home";
    static constexpr std::string_view FooterDeckTabPath = "OverlayLow/HeaderFooterCanvas/FooterRoot/Footer/Deck";

    // The delay of the first battle's first voice.
    static constexpr float FirstVoiceDelay = 0.1f;

    // Scene content.
    eng::ObjectRef<eng::Text> TutorialText;
    eng::ObjectRef<eng::GameObject> Fairy;
    eng::ObjectRef<eng::GameObject> TutorialFinger;
    eng::ObjectRef<eng::GameObject> NextTextButton;
    eng::ObjectRef<eng::Animator> FingerAnimator;
    eng::ObjectRef<eng::GameObject> PrologueAnimationObj;
    eng::ObjectRef<eng::Animator> PrologueAnimator;
    eng::ObjectRef<eng::Image> TutorialCharacterImage;
    eng::ObjectRef<eng::Image> TutorialDescriptionImage;
    eng::ObjectRef<eng::Image> TutorialFingerImage;

    std::string CurrentMainSceneName;
    std::deque<std::string> TalkText;

    // Hooks in and step 0; the title's set-up calls it.
    void Setup();
    // Clear = false: the overlay's handlers into the six hooks; true: the do-nothing ones.
    static void SetupFunctions(bool clear);
    // Reset of the live overlay, when there is one (the way back to the title).
    static void TitleBackReset();
    // Finger, next button and prologue hidden; the focus frame hidden when it exists.
    void Reset();
    // Step = the given one, or the current + 1; then the live overlay evaluates. Other screens move
    // the tutorial on with it.
    static void NextStatusDetail(std::optional<std::int32_t> step = std::nullopt);
    void OnClick_NextText();
    // Step + 1 and evaluate, the texts untouched.
    void OnClickNextStatusDetail();
    void ChangeState();

    void FingerVisible(bool visible);
    void NextTextButtonVisible(bool visible);
    void PrologueAnimationVisible(bool visible);
    bool IsGuideShown() const;
    bool ImageIsValid() const { return _imageIsValid; }

    // Waits `seconds` of scaled time, then runs `action`.
    void DelayProcess(float seconds, std::function<void()> action);

    Tutorial() = default;
    Tutorial(const Tutorial& o);

protected:
    void UserAwake() override;
    // Binds the next button, once the content's references are set.
    void Start() override;
    void UserOnDestroy() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    using Queue = std::deque<std::string>;

    void OnSceneLoaded(eng::Scene& scene);
    void Evaluate(Queue& queue);
    void EvaluatePrologue();
    void EvaluateFirstBattle(Queue& queue, std::int32_t step);
    void EvaluateFirstChest(Queue& queue);
    void EvaluateDeckChange(Queue& queue);
    void EvaluateLevelUp(Queue& queue);
    void EvaluateSecondBattle(Queue& queue);
    void ShowGuide(Queue queue);
    void HideGuide();
    void LoadImages();
    void PlayFinger(std::string_view state);
    void PlayPrologue(std::string_view state);
    void Voice(std::string_view audioId);
    static void Pause(bool paused);

    // Focus helpers: each does nothing without the focus controller.
    static void FocusRect(float x, float y, float w, float h);
    void FocusPath(std::string_view cameraPath, std::string_view targetPath);
    static void FocusHide();
    void HideFocusAndFinger();
    // Hides the focus and finger, moves the status on and evaluates the new one at once.
    void EndStatus(Queue& queue, TutorialManager::Status next);
    void PointAtDeckTab();
    void FocusBattlePoint() { FocusPath(BattleHUDCameraPath, BattleHeaderBattlePointPath); }
    static void FocusEnemyBattleTower() { FocusRect(1107, 650, 100, 150); }
    static void FocusEnemyMagicTower() { FocusRect(1237, 525, 120, 200); }

    bool _imageIsValid = false;
    bool _guideShown = false;
    Common::Connection _sceneLoaded;
    Common::Connection _nextClick;
};

// The overlay's content, built in code as root content under `parent`: the guide with its talk
// text, the next button, the finger and the prologue animation (with its PrologueAnimator) on a
// canvas in front of everything. The pictures come from RegisterTutorialPictures.
Tutorial& BuildTutorialOverlay(eng::Engine& engine, eng::Transform* parent = nullptr);
// Our own pictures for the overlay's three images, into the engine's built-in resources.
void RegisterTutorialPictures(eng::Engine& engine);

}  // namespace Modules::Tutorial
