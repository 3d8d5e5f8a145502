#pragma once
// Drives one unit model: plays the motions of the motion table on the model's controller (and on
// the unit object's effect controller), turns the body towards a facing, pushes alpha and the
// three layered tints (status, damage flash, highlight) into the materials, shakes the model when
// damaged, blinks menu models, scales the body along a curve and forwards root motion.
//
// Per frame: Update keeps the running time and the scale curve; the controller animates; then
// LateUpdate first steps a running turn, then pushes tints and alpha (only when something changed)
// and the damage shake. A turn takes its first step inside SetDirection and one step per later
// frame, after every component's Update, until the target is reached: it is a state of the
// animator, not a routine, so that turning allocates nothing. Blink timers run on the engine's timers with the
// animator's own random source: blinking never touches the battle's random stream.

#include "audio/AudioManager.h"
#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/tween/AnimationCurve.h"
#include "unit_models/SidedMaterialSwitcher.h"
#include "unit_models/UnitMotionDescriptions.h"
#include "unit_models/UnitVisualSettings.h"

#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <vector>


namespace Modules::UnitModels {

class UnitEffectActivatorBase;

// What the animator needs of the unit object that carries a battle model.
class IUnitObject {
public:
    virtual ~IUnitObject() = default;
    virtual Platform::Engine::Transform* YOffsetTrns() = 0;
    virtual Platform::Engine::Transform* BodyTrns() = 0;
    // The separate effect controller, or none.
    virtual Platform::Engine::Animator* EffectAnimator() = 0;
    // Animated by the unit's damage animation.
    virtual float DamagedRotationAngle() const = 0;
    virtual float DamagedPositionOffset() const = 0;
};

class UnitAnimator : public Platform::Engine::Cloneable<UnitAnimator>, public Platform::Engine::IAnimationEventReceiver {
public:
    static constexpr Platform::Engine::Color DefaultColor{1, 1, 1, 0};
    static constexpr int TintId = Platform::Engine::Shader::PropertyToID("_Color");
    static constexpr int AlphaId = Platform::Engine::Shader::PropertyToID("_Alpha");

    Modules::Common::Event<UnitAnimator&, Platform::Engine::Vector3> AnimatorMoved;
    Platform::Engine::Color EffectColor = DefaultColor;
    int EffectiveTurnBegin = 0;
    int EffectiveTurnEnd = 0;
    int CurrentTurn = 0;
    std::optional<Platform::Engine::AnimationCurve> EffectAlphaCurve;
    Platform::Engine::Color DamagedColor = DefaultColor;
    Platform::Engine::Color UIColor = DefaultColor;
    float Alpha = 1;

    UnitAnimator() = default;
    UnitAnimator(const UnitAnimator& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    // ---- Set-up
    void SetupCopyable(std::shared_ptr<UnitVisualSettings> settings, IUnitObject* unitObject);
    void SetupInstance(std::shared_ptr<UnitVisualSettings> settings, bool isEnemy);
    void SetupAnimator();
    void ResetColors();
    void ResetAnimation();
    void SetEffectActivatorEnable(bool enable);

    // ---- Motions
    bool Play(const UnitMotionDescription& motion, bool rewindIfAlreadyPlay);
    bool PlayInFixedTime(const UnitMotionDescription& motion, float fixedTime, bool rewindIfAlreadyPlay);
    bool PlayDamage(Platform::Engine::Vector3 direction, bool rewind);
    bool PlayDamageInFixedTime(Platform::Engine::Vector3 direction, float fixedTime, bool rewind);
    bool IsPlaying(const UnitMotionDescription& motion) const;
    bool HasState(const UnitMotionDescription& motion) const;
    bool HasMotion(std::string_view name);
    const Platform::Engine::AnimatorStateData* FindAnimationClip(std::string_view name) const;
    const Platform::Engine::AnimatorStateData* FindMotionAnmClip(const UnitMotionDescription& motion) const {
        return FindAnimationClip(motion.MotionAnmClipName());
    }
    const Platform::Engine::AnimatorStateData* FindEffectAnmClip(const UnitMotionDescription& motion) const {
        return FindAnimationClip(motion.EffectAnmClipName());
    }
    std::vector<const UnitMotionDescription*> GetAllMotions();
    void Pause() { SetSpeed(0); }
    void Resume() { SetSpeed(1); }
    void SetSpeed(float speed);
    void Proceed(float seconds);
    void SetMotionPlaySpeed(int parameterHash, float speed) { SetFloat(parameterHash, speed); }
    void SetFloat(int hash, float v);
    void SetBool(int hash, bool v);
    bool GetBool(int hash) const;

    // ---- Facing (degrees from the battle view's back axis)
    void SetDirection(float angleFromBack, bool immediately);
    void SetDirection(Platform::Engine::Vector3 direction, bool immediately) { SetDirection(CalcAngleFromBack(direction), immediately); }
    void SetRotateForceNext() { _rotateForceNext = true; }
    static float CalcAngleFromBack(Platform::Engine::Vector3 direction);
    static float RotateTowards(float from, float to, float maxDegrees);
    float AngleFromBack() const { return _angleFromBack; }
    float GetCurrentTargetDirection() const { return _targetAngleFromBack; }
    bool IsTurning() const { return _turning; }

    // ---- Other
    // A curve restarts its running time here, so a pooled view that lived long still grows from
    // the first key. None drops the curve and sets scale 1.
    void SetScaleCurve(std::optional<Platform::Engine::AnimationCurve> curve, float duration);
    void SetBlink(bool active);
    void ExamineMovements(UnitVisualSettings& settings);

    // ---- Animation events
    void AnimationSoundCommonEvent(std::string_view text);
    void AnimationSoundEvent(std::string_view text);
    void AnimationSoundStopEvent(std::string_view text);
    bool OnAnimationEvent(const Platform::Engine::AnimationEvent& e) override;

    // ---- Accessors
    const std::shared_ptr<UnitVisualSettings>& Settings() const { return _settings; }
    bool IsEnemy() const { return _isEnemy; }
    Platform::Engine::Transform* CachedBodyTrns() const;
    Platform::Engine::Transform* CachedYOffsetTrns() const;
    Platform::Engine::Animator* CachedAnimator() const { return _cachedAnimator.Get(); }
    SidedMaterialDispatcher* MaterialDispatcher() const { return _materialDispatcher.Get(); }
    Platform::Engine::Vector3 DeltaPosition() const;
    // Along the ground away from the last attacker; zero before the first damage or without one.
    Platform::Engine::Vector3 DamagedDirection() const { return _damagedDir; }
    Platform::Engine::AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    const Platform::Engine::MaterialPropertyBlock& PropertyBlock() const { return _materialPropertyBlock; }
    // How often the late step pushed the property block (for tests and benchmarks).
    int PropertyBlockPushCount() const { return _pushCount; }
    std::size_t EffectActivatorCount() const { return _cachedEffectActivators.size(); }
    Modules::AudioManager& GetAudioManager() { return _audioManager; }
    bool IsEyeClosed() const { return _eyeClosed; }

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void BindNodes();
    void ApplyRotation();
    void StepTurn();
    void SetBlinkInternal();
    void ScheduleBlinkSteps(int steps);
    void SelectEyes(bool closed);
    void OnControllerMoved(Platform::Engine::Animator& animator);
    float Pan() const;
    // Plays an animation's sound event through the scene's AudioEvent, when there is one.
    template <class PlayOn>
    void PlayAnimationSound(std::string_view text, PlayOn playOn);

    Platform::Engine::ObjectRef<SidedMaterialDispatcher> _materialDispatcher;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _cachedAnimator;
    std::vector<Platform::Engine::ObjectRef<UnitEffectActivatorBase>> _cachedEffectActivators;
    IUnitObject* _unitObject = nullptr;
    // Nodes by their objects: a transform has no handle of its own.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _cachedBodyTrns;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _cachedYOffsetTrns;
    std::shared_ptr<UnitVisualSettings> _settings;

    std::optional<Platform::Engine::AnimationCurve> _scaleCurve;
    float _scaleCurveLength = 0;
    float _scaleCurveDuration = 1;
    float _scaleCurveStart = 0;

    Platform::Engine::MaterialPropertyBlock _materialPropertyBlock;
    bool _effectiveColorAnimation = false;
    float _effectiveColorTimeBegin = 0;
    float _effectiveColorTimeEnd = 0;
    float _effectiveColorTime = 0;
    float _lastAlpha = -1;
    Platform::Engine::Color _lastEffectColor{0, 0, 0, 0};
    Platform::Engine::Color _lastDamagedColor{0, 0, 0, 0};
    Platform::Engine::Color _lastUIColor{0, 0, 0, 0};
    Platform::Engine::Vector3 _damagedDir;
    Platform::Engine::Vector3 _damagedAxis;
    float _lastDamagedRotationAngle = 0;
    float _lastDamagedPositionOffset = 0;
    float _angleFromBack = 0;
    float _targetAngleFromBack = 0;
    // The running turn: its constants are read when it starts, like the rest of a turn's state.
    bool _turning = false;
    long long _turnStepFrame = 0;
    float _turnThreshold = 0;
    float _turnSpeed = 0;
    float _elapsed = 0;
    bool _isEnemy = false;
    bool _rotateForceNext = false;
    Platform::Engine::Subscription _blinkDisposable;
    std::mt19937 _random;
    Modules::AudioManager _audioManager;
    Modules::Common::Connection _movedConnection;
    int _pushCount = 0;
    bool _eyeClosed = false;
};

// Forwards the controller's root motion of its own object; nothing else.
class ForwardOnAnimatorMove : public Platform::Engine::Cloneable<ForwardOnAnimatorMove> {
public:
    Modules::Common::Event<Platform::Engine::Animator&> AnimatorMoved;
    ForwardOnAnimatorMove() = default;
    ForwardOnAnimatorMove(const ForwardOnAnimatorMove& other) : Cloneable(other) {}

protected:
    void Awake() override;

private:
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _animator;
    Modules::Common::Connection _connection;
};

}  // namespace Modules::UnitModels
