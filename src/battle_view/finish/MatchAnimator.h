#pragma once
// finish/: the start banner, the result display, the connection-loss cover, the remaining-time
// warnings, the replay controls, the end of battle's rules and the framing content. It may reach
// scene/ and the factory's unit-model parent, which the result removes.
//
// The battle's framing animations on one animation controller: the start banner when the battle
// starts, the result when it ends. The controller stays disabled until a Play. The result runs:
// result display filled, "BattleResult" played, result camera on; ResultBlurDelay seconds later
// the field is captured blurred; the blurred picture fades in over ResultFadeSeconds; then the
// field and canvas cameras go off and the unit models' parent goes, removing every unit model.
// The content calls back through animation events (OnMatchPlayFinished and the result's tower
// and meter events).

#include "battle_view/scene/BattleObject.h"
#include "battle_view/scene/BattleReward.h"
#include "battle_view/finish/BattleStartHUD.h"
#include "frame/CapturedTexture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"

#include <optional>

namespace Modules::BattleView {

class IBattleResultDisplay;

class MatchAnimator : public Platform::Engine::Cloneable<MatchAnimator, BattleObject>,
                      public Platform::Engine::IAnimationEventReceiver {
public:
    static constexpr int BattleStartSingleHash = Platform::Engine::Animator::StringToHash("BattleStart_Single");
    static constexpr int BattleStartTagHash = Platform::Engine::Animator::StringToHash("BattleStart_Tag");
    static constexpr int BattleResultHash = Platform::Engine::Animator::StringToHash("BattleResult");
    // Long enough for any start animation to reach its end in one step.
    static constexpr float StartSkipSeconds = 100;
    // The result's own animation plays alone this long before the field is blurred behind it.
    static constexpr double ResultBlurDelay = 3.0;
    static constexpr float ResultFadeSeconds = 0.5f;

    // Content.
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _cachedAnimator;
    Platform::Engine::ObjectRef<BattleStartHUD> _battleStartHUD;
    // The result screen: set where the sub-scene is built; may stay null.
    IBattleResultDisplay* _battleResultHUD = nullptr;
    Platform::Engine::ObjectRef<Platform::Engine::Camera> _resultCamera;
    Platform::Engine::ObjectRef<CapturedTexture> _capturedTexture;
    Platform::Engine::ObjectRef<Platform::Engine::Camera> _battleCamera;
    Platform::Engine::ObjectRef<Platform::Engine::Camera> _canvasCamera;
    // The followers' canvas camera: off with the others, so that nothing of the field draws
    // sharp behind the blurred picture, which need not cover every pixel.
    Platform::Engine::ObjectRef<Platform::Engine::Camera> _movingCanvasCamera;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _unitObjectParent;

    MatchAnimator() = default;
    MatchAnimator(const MatchAnimator& other);

    // True freezes the animation (speed 0), false lets it play (speed 1).
    void SetIsPause(bool paused);
    // Enables the controller and plays the state.
    void Play(int stateHash);
    void PlayBattleStart();
    // reward may be null (replays, debug and non-reporting battles).
    void PlayBattleResult(const BattleReward* battleReward);

    // Animation events.
    void OnMatchPlayFinished();
    void OnBattleResultTowerBreakDown(int index);
    void OnBattleResultMeterMove();
    bool OnAnimationEvent(const Platform::Engine::AnimationEvent& e) override;

    // Where the result stands, for the screen and its tests.
    bool IsResultFadeStarted() const { return _fadeStarted; }
    bool IsResultShown() const { return _resultShown; }

protected:
    void Awake() override;
    void OnSetup() override {}
    void OnReSetup() override {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    void OnCapturedBlur(std::shared_ptr<Platform::Engine::Bitmap> picture);
    void StepFade();

    Platform::Engine::Subscription _blurTimer;
    Platform::Engine::Subscription _fade;
    float _fadeElapsed = 0;
    bool _fadeStarted = false;
    bool _resultShown = false;
};

}  // namespace Modules::BattleView
