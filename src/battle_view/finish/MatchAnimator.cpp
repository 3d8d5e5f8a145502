/*
 * Plays the battle's start and result animations and carries out the steps that follow them. The
 * start ends through an animation event, which stops the controller and hides the banner. The
 * result moves on by timers instead: a delayed call asks for a blurred capture, its callback
 * starts a per-frame fade, and the fade's last step clears the field away. Both subscriptions are
 * members, so a repeated result replaces the pending step instead of running it twice.
 */
#include "battle_view/finish/MatchAnimator.h"

#include "battle_core/control/BattleManager.h"
#include "battle_view/finish/BattleResultDisplay.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "battle_view/finish/BattleStartHUD.h"
#include "frame/BlurTexture.h"
#include "frame/FrameServices.h"
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <exception>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

// A copy takes the wiring but not the timer, the fade or their flags, so a clone made in
// mid-result starts with no result under way.
MatchAnimator::MatchAnimator(const MatchAnimator& other)
    : Cloneable(other), _cachedAnimator(other._cachedAnimator), _battleStartHUD(other._battleStartHUD),
      _battleResultHUD(other._battleResultHUD), _resultCamera(other._resultCamera),
      _capturedTexture(other._capturedTexture), _battleCamera(other._battleCamera),
      _canvasCamera(other._canvasCamera), _movingCanvasCamera(other._movingCanvasCamera), _unitObjectParent(other._unitObjectParent) {}

// Each ObjectRef member copied by the constructor above is also remapped here; a new one has to be
// added in both places.
void MatchAnimator::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_cachedAnimator);
    map.Remap(_battleStartHUD);
    map.Remap(_resultCamera);
    map.Remap(_capturedTexture);
    map.Remap(_battleCamera);
    map.Remap(_canvasCamera);
    map.Remap(_movingCanvasCamera);
    map.Remap(_unitObjectParent);
}

void MatchAnimator::Awake() {
    // A wired animator wins; the one on the own object is only the fallback.
    if (!_cachedAnimator.Get()) {
        _cachedAnimator = GetComponent<eng::Animator>();
    }
    if (eng::Animator* animator = _cachedAnimator.Get()) {
        animator->SetEnabled(false);
    }
}

void MatchAnimator::SetIsPause(bool paused) {
    if (eng::Animator* animator = _cachedAnimator.Get()) {
        // Only the speed changes, so the enabled state set by Play and OnMatchPlayFinished
        // survives a pause. The blur delay and the fade are not touched here.
        animator->SetSpeed(paused ? 0.0f : 1.0f);
    }
}

void MatchAnimator::Play(int stateHash) {
    if (eng::Animator* animator = _cachedAnimator.Get()) {
        animator->SetEnabled(true);
        animator->Play(stateHash);
    }
}

void MatchAnimator::PlayBattleStart() {
    if (BattleStartHUD* banner = _battleStartHUD.Get()) {
        banner->GetGameObject().SetActive(true);
        banner->Setup();
    }
    const BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    // Without a battle manager the single banner's animation plays.
    Play(manager != nullptr && manager->IsTag() ? BattleStartTagHash : BattleStartSingleHash);
}

void MatchAnimator::OnMatchPlayFinished() {
    if (eng::Animator* animator = _cachedAnimator.Get()) {
        animator->Advance(StartSkipSeconds);
        animator->SetEnabled(false);
    }
    // The start animation ends with its banner gone.
    if (BattleStartHUD* banner = _battleStartHUD.Get()) {
        banner->GetGameObject().SetActive(false);
    }
    const auto& tutorialFinished = FrameServices::Current().IsTutorialFinished;
    // The finished start is reported only while the tutorial is unfinished; with the hook unset
    // nothing is reported.
    if (tutorialFinished && !tutorialFinished()) {
        BattleSceneServices::BattleStartAnimeFinished();
    }
}

void MatchAnimator::PlayBattleResult(const BattleReward* battleReward) {
    // The display is filled before the animation plays, because the animation's tower and meter
    // events call into it.
    if (_battleResultHUD != nullptr) {
        _battleResultHUD->Setup(battleReward);
    }
    Play(BattleResultHash);
    if (eng::Camera* camera = _resultCamera.Get()) {
        camera->SetEnabled(true);
    }
    _blurTimer.Dispose();
    _blurTimer = GetEngine().After(ResultBlurDelay, this, [this] {
        // The capture answers after its camera's next picture; the handle finds out whether this
        // display is still there by then.
        eng::ObjectRef<MatchAnimator> self(this);
        BlurTexture::CaptureBlur(
            [self](std::shared_ptr<eng::RenderTexture> picture) {
                if (MatchAnimator* animator = self.Get()) {
                    animator->OnCapturedBlur(std::move(picture));
                }
            },
            BlurTexture::Mode::Battle);
    });
}

void MatchAnimator::OnCapturedBlur(std::shared_ptr<eng::Bitmap> picture) {
    if (CapturedTexture* captured = _capturedTexture.Get()) {
        captured->GetGameObject().SetActive(true);
        captured->SetTexture(std::move(picture));
        // Fully transparent at first, so the picture does not flash over the field before the
        // first fade step.
        captured->SetAlpha(0);
    }
    // The fade runs even without a backdrop to show, because its last step also switches the
    // cameras off and removes the units.
    _fadeStarted = true;
    _fadeElapsed = 0;
    _fade.Dispose();
    _fade = GetEngine().EachFrame(this, [this] { StepFade(); });
}

void MatchAnimator::StepFade() {
    _fadeElapsed += GetEngine().GetTime().DeltaTime();
    CapturedTexture* captured = _capturedTexture.Get();
    // With a fade of 0.5 s, 0.2 s elapsed gives an alpha of 0.4; a long frame that reaches 0.5 s
    // or more goes straight to the end below.
    if (_fadeElapsed < ResultFadeSeconds) {
        if (captured != nullptr) {
            try {
                captured->SetAlpha(_fadeElapsed / ResultFadeSeconds);
            } catch (const std::exception&) {
                // A fade step that fails leaves the picture where it was; the end sets it right.
            }
        }
        return;
    }
    _fade.Dispose();
    if (captured != nullptr) {
        captured->SetAlpha(1);
    }
    // The field's cameras stay on until the picture is opaque, since the field still shows through
    // it during the fade.
    if (eng::Camera* camera = _battleCamera.Get()) {
        camera->SetEnabled(false);
    }
    for (eng::Camera* camera : {_canvasCamera.Get(), _movingCanvasCamera.Get()}) {
        if (camera != nullptr) camera->SetEnabled(false);
    }
    if (eng::GameObject* units = _unitObjectParent.Get()) {
        GetEngine().Destroy(*units);
    }
    _resultShown = true;
}

void MatchAnimator::OnBattleResultTowerBreakDown(int index) {
    if (_battleResultHUD != nullptr) {
        _battleResultHUD->OnTowerBreakDown(index);
    }
}

void MatchAnimator::OnBattleResultMeterMove() {
    if (_battleResultHUD != nullptr) {
        _battleResultHUD->OnMeterMove();
    }
}

// Names are compared exactly with those MatchAnimatorController puts into the states, so a rename
// has to be made in both. The start's AnimationSoundMute is not taken here and returns false. A
// result event returns true even when there is no result display.
bool MatchAnimator::OnAnimationEvent(const eng::AnimationEvent& e) {
    if (e.functionName == "OnMatchPlayFinished") {
        OnMatchPlayFinished();
    } else if (e.functionName == "OnBattleResultTowerBreakDown") {
        OnBattleResultTowerBreakDown(e.intParameter);
    } else if (e.functionName == "OnBattleResultMeterMove") {
        OnBattleResultMeterMove();
    } else {
        return false;
    }
    return true;
}

}  // namespace Modules::BattleView
