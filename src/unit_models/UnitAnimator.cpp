/*
 * Runs the visible side of one unit: motions, facing, body scale, blinking, tint and alpha, damage
 * reaction and animation sounds. SetupCopyable gathers the references on a model, copying and
 * remapping carry them to a clone, and SetupInstance then sets the clone's side and first facing.
 * Motions go to the model's animator and, where a matching state exists, to the unit object's
 * effect animator. Colours, alpha and turns are only recorded when requested; LateUpdate compares
 * them with what was last applied and brings the materials and the body up to date.
 */
#include "unit_models/UnitAnimator.h"

#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "unit_models/GameDesignConstantsBehaviour.h"
#include "unit_models/UnitEffectActivator.h"

#include <algorithm>
#include <cmath>

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

namespace {

// The behaviour is asked for on every call, so constants that appear later take over from the
// defaults at the next read.
const GameDesignFrontEndConstants& Constants() {
    static const GameDesignFrontEndConstants defaults;
    auto* behaviour = GameDesignConstantsBehaviour::Instance();
    return behaviour != nullptr ? behaviour->GameDesignFrontEndConstants : defaults;
}

// std::fmod keeps the sign of its input, hence the correction: -90 becomes 270 and 450 becomes 90.
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

// Lays u over x by u's alpha. DefaultColor on either side means "no tint" and lets the other
// colour through unmixed. With x.r 0.2, u.r 1 and u.a 0.5 the red becomes 0.2 * 0.5 + 1 * 0.5 =
// 0.6, while alpha takes the larger of the two.
eng::Color Blend(eng::Color x, eng::Color u) {
    if (u == UnitAnimator::DefaultColor) return x;
    if (x == UnitAnimator::DefaultColor) return u;
    x.r = x.r * (1 - u.a) + u.r * u.a;
    x.g = x.g * (1 - u.a) + u.g * u.a;
    x.b = x.b * (1 - u.a) + u.b * u.a;
    x.a = std::max(x.a, u.a);
    return x;
}

bool IsZero(eng::Vector3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

// Copies set-up, colours and facing, but not what is in progress: a running turn, scale curve,
// pending blink or the animator connection, whose handler captures the source's this. A new field
// that clones should keep has to be added to this list by hand.
UnitAnimator::UnitAnimator(const UnitAnimator& o)
    : Cloneable(o), EffectColor(o.EffectColor), EffectiveTurnBegin(o.EffectiveTurnBegin), EffectiveTurnEnd(o.EffectiveTurnEnd),
      CurrentTurn(o.CurrentTurn), EffectAlphaCurve(o.EffectAlphaCurve), DamagedColor(o.DamagedColor), UIColor(o.UIColor),
      Alpha(o.Alpha), _materialDispatcher(o._materialDispatcher), _cachedAnimator(o._cachedAnimator),
      _cachedEffectActivators(o._cachedEffectActivators), _unitObject(o._unitObject), _cachedBodyTrns(o._cachedBodyTrns),
      _cachedYOffsetTrns(o._cachedYOffsetTrns), _settings(o._settings), _angleFromBack(o._angleFromBack),
      _targetAngleFromBack(o._targetAngleFromBack), _isEnemy(o._isEnemy) {}

// Until this runs, the copied references still name the source's objects. A newly copied reference
// to a part of the model needs its own Remap line.
void UnitAnimator::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_materialDispatcher);
    map.Remap(_cachedAnimator);
    map.Remap(_cachedEffectActivators);
    map.Remap(_cachedBodyTrns);
    map.Remap(_cachedYOffsetTrns);
    // The unit object is bound again by the instance set-up of its own copy.
    _unitObject = nullptr;
}

void UnitAnimator::Awake() {
    if (!_cachedAnimator) _cachedAnimator = GetComponent<eng::Animator>();
    // A clone's body reference is already remapped while its _unitObject was cleared, so binding
    // again without this test could replace the body with this component's own node.
    if (!_cachedBodyTrns) BindNodes();
    if (auto* animator = _cachedAnimator.Get()) {
        _movedConnection = animator->AnimatorMoved().Connect([this](eng::Animator& a) { OnControllerMoved(a); });
    }
}

void UnitAnimator::OnDestroy() { _blinkDisposable.Dispose(); }

// ---- Set-up

void UnitAnimator::BindNodes() {
    // Without a unit object both nodes are this component's own. A unit object that returns null
    // for a node clears the reference instead, and the rotation and scale code then skips it.
    eng::Transform* y = _unitObject != nullptr ? _unitObject->YOffsetTrns() : &GetTransform();
    eng::Transform* body = _unitObject != nullptr ? _unitObject->BodyTrns() : &GetTransform();
    _cachedYOffsetTrns = y != nullptr ? &y->GetGameObject() : nullptr;
    _cachedBodyTrns = body != nullptr ? &body->GetGameObject() : nullptr;
}

// The reference is to the game object, so the transform is fetched afresh each time; callers must
// handle null.
eng::Transform* UnitAnimator::CachedBodyTrns() const {
    auto* o = _cachedBodyTrns.Get();
    return o != nullptr ? &o->GetTransform() : nullptr;
}

eng::Transform* UnitAnimator::CachedYOffsetTrns() const {
    auto* o = _cachedYOffsetTrns.Get();
    return o != nullptr ? &o->GetTransform() : nullptr;
}

void UnitAnimator::SetupCopyable(std::shared_ptr<UnitVisualSettings> settings, IUnitObject* unitObject) {
    _materialDispatcher = GetComponent<SidedMaterialDispatcher>();
    _cachedAnimator = GetComponent<eng::Animator>();
    _cachedEffectActivators.clear();
    for (auto* a : GetGameObject().GetComponentsInChildren<UnitEffectActivatorBase>(true)) _cachedEffectActivators.emplace_back(a);
    _settings = std::move(settings);
    _unitObject = unitObject;
    // Has to follow the assignment of _unitObject, which decides the nodes, and come before the
    // height offset, which is written to one of them.
    BindNodes();
    // Only applied with a unit object: otherwise the offset node is this component's own, and the
    // whole model would be moved. A heightOffset of 2 puts the node at (0, 2, 0).
    if (_unitObject != nullptr && _settings) {
        if (auto* y = CachedYOffsetTrns()) y->SetLocalPosition(eng::Vector3{0, 1, 0} * _settings->heightOffset);
    }
    if (auto* animator = _cachedAnimator.Get()) {
        animator->SetApplyRootMotion(true);
        // Awake may have connected already; the test avoids adding a second handler, which would
        // report one move twice.
        if (!_movedConnection.Connected()) {
            _movedConnection = animator->AnimatorMoved().Connect([this](eng::Animator& a) { OnControllerMoved(a); });
        }
    }
    ResetColors();
}

void UnitAnimator::SetupInstance(std::shared_ptr<UnitVisualSettings> settings, bool isEnemy) {
    _settings = std::move(settings);
    _isEnemy = isEnemy;
    // Reads _unitObject, so a clone's unit object must be assigned before this call or the body
    // becomes this component's own node. Settings and side are stored first because SetDirection
    // below depends on both.
    BindNodes();
    _rotateForceNext = false;
    SetDirection(isEnemy ? 270.0f : 90.0f, true);
    ResetColors();
}

void UnitAnimator::SetupAnimator() {
    if (_settings && _cachedAnimator) _settings->ApplyCustomPlaySpeedTo(*_cachedAnimator);
}

void UnitAnimator::ResetColors() {
    EffectColor = DefaultColor;
    DamagedColor = DefaultColor;
    UIColor = DefaultColor;
    Alpha = 1;
    _lastEffectColor = eng::Color::White();
    _lastDamagedColor = eng::Color::White();
    _lastUIColor = eng::Color::White();
    // Alpha is clamped to 0..1 before it is compared, so -1 never matches and the next LateUpdate
    // is sure to push the materials.
    _lastAlpha = -1;
}

void UnitAnimator::ResetAnimation() {
    _cachedAnimator = GetComponent<eng::Animator>();
    // Ends a running scale curve and puts the body back to scale one; the duration is ignored when
    // there is no curve.
    SetScaleCurve(std::nullopt, 1);
    Resume();
    if (auto* animator = _cachedAnimator.Get()) {
        animator->Play(UnitMotionDescriptions::Idling.StateHash());
        animator->PlayInFixedTime(UnitMotionDescriptions::Idling.StateHash(), -1, 0);
        animator->Advance(0);
    }
    if (_unitObject != nullptr) {
        if (auto* effect = _unitObject->EffectAnimator()) {
            effect->Play("Default", 0, 0);
            effect->Advance(0);
        }
    }
    _audioManager.Initialize();
}

void UnitAnimator::SetEffectActivatorEnable(bool enable) {
    for (auto& ref : _cachedEffectActivators) {
        if (auto* a = ref.Get()) a->SetEnabled(enable);
    }
}

// ---- Motions

bool UnitAnimator::Play(const UnitMotionDescription& motion, bool rewindIfAlreadyPlay) {
    auto* animator = _cachedAnimator.Get();
    if (animator == nullptr) return false;
    // Without rewind, a motion that is already current is left alone and the effect animator is
    // not touched either. False therefore means either that or a missing animator.
    if (!rewindIfAlreadyPlay && animator->GetCurrentAnimatorStateInfo(motion.Layer).shortNameHash == motion.StateHash()) return false;
    animator->Play(motion.StateHash());
    if (_unitObject != nullptr) {
        // Effects are optional per motion: the effect animator follows only if its layer 0 has a
        // state with the same hash, and otherwise goes on with what it was playing.
        if (auto* effect = _unitObject->EffectAnimator(); effect != nullptr && effect->HasState(0, motion.StateHash())) {
            effect->Play(motion.StateHash(), 0);
        }
    }
    return true;
}

bool UnitAnimator::PlayInFixedTime(const UnitMotionDescription& motion, float fixedTime, bool rewindIfAlreadyPlay) {
    auto* animator = _cachedAnimator.Get();
    if (animator == nullptr) return false;
    if (!rewindIfAlreadyPlay && animator->GetCurrentAnimatorStateInfo(motion.Layer).shortNameHash == motion.StateHash()) return false;
    animator->PlayInFixedTime(motion.StateHash(), motion.Layer, fixedTime);
    if (_unitObject != nullptr) {
        if (auto* effect = _unitObject->EffectAnimator(); effect != nullptr && effect->HasState(0, motion.StateHash())) {
            // The effect starts at the same fixed time as the body, so the two begin in step even
            // when a motion is entered part-way.
            effect->PlayInFixedTime(motion.StateHash(), 0, fixedTime);
        }
    }
    return true;
}

bool UnitAnimator::PlayDamage(eng::Vector3 direction, bool rewind) {
    if (!Play(UnitMotionDescriptions::Damaged, rewind)) return false;
    // Stored only once the motion has started, so a refused hit keeps the earlier direction. The
    // axis is horizontal and at right angles to the hit: direction (0, 0, 1) gives (1, 0, 0). A
    // zero direction turns off the damage step in LateUpdate.
    _damagedDir = direction;
    _damagedAxis = IsZero(direction) ? eng::Vector3{} : eng::Vector3::Cross(eng::Vector3::Up(), direction);
    return true;
}

bool UnitAnimator::PlayDamageInFixedTime(eng::Vector3 direction, float fixedTime, bool rewind) {
    if (!PlayInFixedTime(UnitMotionDescriptions::Damaged, fixedTime, rewind)) return false;
    _damagedDir = direction;
    _damagedAxis = IsZero(direction) ? eng::Vector3{} : eng::Vector3::Cross(eng::Vector3::Up(), direction);
    return true;
}

bool UnitAnimator::IsPlaying(const UnitMotionDescription& motion) const {
    auto* animator = _cachedAnimator.Get();
    return animator != nullptr && animator->GetCurrentAnimatorStateInfo(motion.Layer).shortNameHash == motion.StateHash();
}

bool UnitAnimator::HasState(const UnitMotionDescription& motion) const {
    auto* animator = _cachedAnimator.Get();
    return animator != nullptr && animator->HasState(motion.Layer, motion.StateHash());
}

bool UnitAnimator::HasMotion(std::string_view name) {
    // The animator is fetched here if needed, so this also works before Awake or set-up has run.
    if (!_cachedAnimator) _cachedAnimator = GetComponent<eng::Animator>();
    return FindAnimationClip(name) != nullptr;
}

// Goes by state name over all layers and takes the first match, whereas HasState goes by hash on
// the motion's own layer. The pointer leads into the controller's data and must not outlive it.
const eng::AnimatorStateData* UnitAnimator::FindAnimationClip(std::string_view name) const {
    auto* animator = _cachedAnimator.Get();
    if (animator == nullptr || !animator->Controller()) return nullptr;
    for (const auto& layer : animator->Controller()->layers) {
        for (const auto& state : layer.states) {
            if (state.name == name) return &state;
        }
    }
    return nullptr;
}

std::vector<const UnitMotionDescription*> UnitAnimator::GetAllMotions() {
    std::vector<const UnitMotionDescription*> out;
    // The result follows the order of the motion table, not that of the controller.
    for (const UnitMotionDescription* motion : UnitMotionDescriptions::All) {
        if (HasMotion(motion->Name)) out.push_back(motion);
    }
    return out;
}

void UnitAnimator::SetSpeed(float speed) {
    if (auto* animator = _cachedAnimator.Get()) animator->SetSpeed(speed);
}

void UnitAnimator::Proceed(float seconds) {
    if (auto* animator = _cachedAnimator.Get()) animator->Advance(seconds);
}

// Without an animator the setters do nothing, and the getters below return false, a zero vector or
// a default state info.
void UnitAnimator::SetFloat(int hash, float v) {
    if (auto* animator = _cachedAnimator.Get()) animator->SetFloat(hash, v);
}
void UnitAnimator::SetBool(int hash, bool v) {
    if (auto* animator = _cachedAnimator.Get()) animator->SetBool(hash, v);
}
bool UnitAnimator::GetBool(int hash) const {
    auto* animator = _cachedAnimator.Get();
    return animator != nullptr && animator->GetBool(hash);
}

eng::Vector3 UnitAnimator::DeltaPosition() const {
    auto* animator = _cachedAnimator.Get();
    return animator != nullptr ? animator->DeltaPosition() : eng::Vector3{};
}

eng::AnimatorStateInfo UnitAnimator::GetCurrentAnimatorStateInfo(int layer) const {
    auto* animator = _cachedAnimator.Get();
    return animator != nullptr ? animator->GetCurrentAnimatorStateInfo(layer) : eng::AnimatorStateInfo{};
}

// ---- Facing

float UnitAnimator::RotateTowards(float from, float to, float maxDegrees) {
    // Turns the difference into the signed shortest way: 350 to 10 gives 20, and 10 to 350 gives
    // 340, then -20. Exactly 180 stays positive.
    float d = Wrap360(to - from);
    if (d > 180) d -= 360;
    // Also keeps the division below from dividing by zero.
    if (d == 0) return Wrap360(from);
    // The factor is capped at 1 so that a step cannot overshoot: from 350 to 10 with at most 5
    // degrees it is 0.25, giving 355.
    return Wrap360(from + d * std::min(maxDegrees / std::abs(d), 1.0f));
}

// Measures from (0, 0, -1) towards positive x: (1, 0, 0) gives 90, (0, 0, 1) gives 180 and (-1, 0,
// 0) gives 270. A zero vector has no direction and gives 0.
float UnitAnimator::CalcAngleFromBack(eng::Vector3 direction) {
    const eng::Vector3 back{0, 0, -1};
    const float length = std::sqrt(eng::Vector3::Dot(direction, direction));
    if (length == 0) return 0;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float cosine = std::clamp(eng::Vector3::Dot(back, direction) / length, -1.0f, 1.0f);
    const float angle = std::acos(cosine) * 180.0f / 3.14159265358979f;
    // acos covers only 0 to 180, so the sign of x picks the other half.
    return direction.x < 0 ? 360 - angle : angle;
}

void UnitAnimator::ApplyRotation() {
    // Angle 180 means facing positive z and needs no rotation, which is why the angle is
    // subtracted from 180.
    if (auto* body = CachedBodyTrns()) body->SetLocalRotation(eng::Quaternion::AngleAxis(180 - _angleFromBack, eng::Vector3::Up()));
}

void UnitAnimator::SetDirection(float angle, bool immediately) {
    if (!_settings) return;
    // The offset is mirrored between the sides: with an offset of 10, the starting angles become
    // 90 - 10 = 80 for the player and 270 + 10 = 280 for the enemy.
    _targetAngleFromBack = _isEnemy ? angle + _settings->offsetDirection : angle - _settings->offsetDirection;
    // The request to snap counts for one call only; the next change of direction turns gradually
    // again.
    if (_rotateForceNext) {
        _rotateForceNext = false;
        immediately = true;
    }
    auto* animator = _cachedAnimator.Get();
    if (immediately || animator == nullptr || !animator->IsActiveAndEnabled()) {
        _angleFromBack = _targetAngleFromBack;
        _turning = false;
        ApplyRotation();
        return;
    }
    // A running turn simply follows the new target from its next step.
    if (_turning) return;
    _turning = true;
    // Both values are read once and kept for the whole turn, so changed constants apply from the
    // next turn that starts.
    _turnThreshold = Constants().UnitDirectionUpdateThreshold;
    _turnSpeed = Constants().UnitRotationSpeed;
    StepTurn();
}

void UnitAnimator::StepTurn() {
    if (std::abs(_angleFromBack - _targetAngleFromBack) < _turnThreshold) {
        _angleFromBack = _targetAngleFromBack;
        _turning = false;
        ApplyRotation();
        return;
    }
    float max = GetEngine().GetTime().DeltaTime() * _turnSpeed;
    // The plain difference, not the shortest way: a wrap-around turn also gets the fast speed.
    if (std::abs(_angleFromBack - _targetAngleFromBack) > 120) max *= 6;
    // At 360 degrees a second and a 0.05 s frame the limit is 18. Going from 350 to 10, the plain
    // difference of 340 raises it to 108, which covers the 20 degrees of the short way in one
    // step.
    _angleFromBack = RotateTowards(_angleFromBack, _targetAngleFromBack, max);
    ApplyRotation();
    _turnStepFrame = GetEngine().GetTime().FrameCount();
}

void UnitAnimator::OnDisable() {
    // A turn ends with its object's deactivation; it went on while only the component was off,
    // but then nothing steps it.
    if (!GetGameObject().ActiveInHierarchy()) _turning = false;
}

// ---- Scale, blink, movement

void UnitAnimator::SetScaleCurve(std::optional<eng::AnimationCurve> curve, float duration) {
    if (!curve) {
        _scaleCurve.reset();
        if (auto* body = CachedBodyTrns()) body->SetLocalScale(eng::Vector3::One());
        return;
    }
    _scaleCurve = std::move(curve);
    _scaleCurveLength = _scaleCurve->LastKeyTime();
    _scaleCurveDuration = duration;
    _scaleCurveStart = _elapsed;
    // The first value is applied at once, so the old scale is not kept until the next Update.
    if (auto* body = CachedBodyTrns()) body->SetLocalScale(eng::Vector3::One() * _scaleCurve->Evaluate(0));
}

void UnitAnimator::Update() {
    _elapsed += GetEngine().GetTime().DeltaTime();
    if (!_scaleCurve) return;
    // The duration is the number of seconds per unit of curve time, not the total: a curve whose
    // last key is at 2 with duration 0.5 runs for 1 second. A duration of zero or less ends the
    // curve at the next Update and avoids the division.
    const float t = _scaleCurveDuration > 0 ? (_elapsed - _scaleCurveStart) / _scaleCurveDuration : _scaleCurveLength;
    auto* body = CachedBodyTrns();
    if (t >= _scaleCurveLength) {
        _scaleCurve.reset();
        // The scale returns to one at the end, whatever the value of the last key.
        if (body != nullptr) body->SetLocalScale(eng::Vector3::One());
        return;
    }
    if (body != nullptr) body->SetLocalScale(eng::Vector3::One() * _scaleCurve->Evaluate(t));
}

void UnitAnimator::SelectEyes(bool closed) {
    _eyeClosed = closed;
    if (auto* dispatcher = _materialDispatcher.Get()) dispatcher->SwitchMaterialVariant(MaterialVariant::Tint, closed);
}

void UnitAnimator::SetBlink(bool active) {
    if (!active) {
        _blinkDisposable.Dispose();
        return;
    }
    // A blink that is already pending is kept, so repeated calls do not start a second chain.
    if (!_blinkDisposable.IsActive()) SetBlinkInternal();
}

namespace {
template <class Random>
int Pick(const std::vector<std::int32_t>& list, Random& random) {
    // An empty list yields 0; without this test, size() - 1 would wrap round to a huge upper
    // bound.
    if (list.empty()) return 0;
    std::uniform_int_distribution<std::size_t> index(0, list.size() - 1);
    return list[index(random)];
}
}  // namespace

// Each pass starts the next one from a timer callback, so settings and constants are read again
// and new random values are picked every time.
void UnitAnimator::SetBlinkInternal() {
    const auto& k = Constants();
    if (_settings && _settings->isCardDetailWink) {
        SelectEyes(true);
        const int interval = Pick(k.WinkIntervalSecList, _random);
        const double close = k.BlinkCloseTimeMilliSec / 1000.0;
        _blinkDisposable = GetEngine().After(interval, this, [this, close] {
            SelectEyes(false);
            GetEngine().After(close, this, [this] {
                SelectEyes(true);
                SetBlinkInternal();
            });
        });
        return;
    }
    const int interval = Pick(k.BlinkIntervalSecList, _random);
    const int count = Pick(k.BlinkCountList, _random);
    _blinkDisposable = GetEngine().After(interval, this, [this, count] {
        // A blink is two steps, closing and opening. The next interval is started right after this
        // call, so it counts from the first closing and not from the last opening.
        ScheduleBlinkSteps(2 * count);
        SetBlinkInternal();
    });
}

void UnitAnimator::ScheduleBlinkSteps(int steps) {
    // Even steps close the eyes and odd ones open them, so an even count ends with open eyes. With
    // 100 ms closed and 200 ms open, four steps fall at 0, 0.1, 0.3 and 0.4 s; the one at offset 0
    // is done directly.
    const auto& k = Constants();
    double offset = 0;
    for (int i = 0; i < steps; ++i) {
        const bool close = i % 2 == 0;
        if (offset == 0) {
            SelectEyes(close);
        } else {
            GetEngine().After(offset, this, [this, close] { SelectEyes(close); });
        }
        offset += (close ? k.BlinkCloseTimeMilliSec : k.BlinkOpenTimeMilliSec) / 1000.0;
    }
}

void UnitAnimator::ExamineMovements(UnitVisualSettings& settings) {
    // A list that already has entries is kept. Measuring plays the motions on the real animator
    // and leaves it in the last one measured, as nothing here restores the earlier state.
    if (!settings.MovingSettingsList().empty()) return;
    auto* animator = _cachedAnimator.Get();
    auto* body = CachedBodyTrns();
    if (animator == nullptr || body == nullptr) return;
    std::vector<UnitVisualSettings::MovingSettings> list;
    for (const UnitMotionDescription* motion : GetAllMotions()) {
        if (!motion->IsMovingMotion) continue;
        Play(*motion, true);
        animator->Advance(0);
        const float length = animator->GetCurrentAnimatorStateInfo(motion->Layer).length;
        // A state without length cannot be measured, and its speed would be a division by zero.
        if (length <= 0) continue;
        animator->Advance(length);
        // The whole motion is advanced in one step, so the delta is its full travel. Only the part
        // along the body's forward axis counts, with the sign dropped: 3 units in 1.5 s give a
        // speed of 2.
        const float projection = eng::Vector3::Dot(animator->DeltaPosition(), body->Forward());
        const float speed = std::abs(projection) / length;
        if (speed != 0) list.emplace_back(std::string(motion->Name), speed);
    }
    settings.SetMovingSettingsList(std::move(list));
}

void UnitAnimator::OnControllerMoved(eng::Animator& animator) {
    if (AnimatorMoved.Empty()) return;
    eng::Vector3 delta = animator.DeltaPosition();
    if (auto* body = CachedBodyTrns()) {
        const eng::Vector3 s = body->LocalScale();
        // Takes the body's local scale out of the reported movement: at scale 2 a delta of 1 is
        // passed on as 0.5. An axis with scale zero is left undivided.
        if (eng::Vector3::Dot(s, s) > 0) {
            if (s.x != 0) delta.x /= s.x;
            if (s.y != 0) delta.y /= s.y;
            if (s.z != 0) delta.z /= s.z;
        }
    }
    AnimatorMoved.Invoke(*this, delta);
}

// ---- Late step

void UnitAnimator::LateUpdate() {
    // One step per frame, never a second one in the frame whose SetDirection took the first.
    if (_turning && GetEngine().GetTime().FrameCount() > _turnStepFrame) StepTurn();
    // Works on a local copy, so the public Alpha keeps its value. Below 0.05 counts as invisible,
    // and a change from 1.2 to 1.5 pushes nothing because both clamp to 1.
    float a = Alpha;
    if (a < 0.05f) a = 0;
    else if (a > 1) a = 1;
    bool dirty = false;
    if (a != _lastAlpha) {
        _lastAlpha = a;
        dirty = true;
    }
    // Must be taken before _lastEffectColor is overwritten, because the start of the fade further
    // down still needs the answer.
    const bool effectChanged = EffectColor != _lastEffectColor;
    if (effectChanged || DamagedColor != _lastDamagedColor || UIColor != _lastUIColor) {
        _lastEffectColor = EffectColor;
        _lastDamagedColor = DamagedColor;
        _lastUIColor = UIColor;
        dirty = true;
    }
    eng::Color c = EffectColor;
    if (_effectiveColorAnimation) {
        _effectiveColorTime += GetEngine().GetTime().DeltaTime();
        const float span = _effectiveColorTimeEnd - _effectiveColorTimeBegin;
        // An empty or reversed span counts as finished, which avoids the division.
        const float t = span > 0 ? std::clamp((_effectiveColorTime - _effectiveColorTimeBegin) / span, 0.0f, 1.0f) : 1.0f;
        if (t >= 1) {
            _effectiveColorAnimation = false;
        } else if (EffectAlphaCurve) {
            c.a *= EffectAlphaCurve->Evaluate(t);
        }
        // A running fade forces a push every frame, including the frame in which it ends, when the
        // colour goes out without the curve's factor.
        dirty = true;
    }
    if (effectChanged && EffectiveTurnBegin > 0 && EffectiveTurnEnd > 0) {
        // Battle turns are 10 ms.
        _effectiveColorAnimation = true;
        _effectiveColorTimeBegin = static_cast<float>(EffectiveTurnBegin) * 10 / 1000;
        _effectiveColorTimeEnd = static_cast<float>(EffectiveTurnEnd) * 10 / 1000;
        // The clock starts at the current turn, so an effect noticed late joins part-way: with
        // turns 100 to 200 and current turn 150 it starts from 1.5 s, half-way between 1 and 2 s.
        _effectiveColorTime = static_cast<float>(CurrentTurn) * 10 / 1000;
    }
    if (dirty) {
        _materialPropertyBlock.SetFloat(AlphaId, a);
        // Order matters: the interface colour goes over the effect colour and the damage colour
        // over both, so damage shows most strongly.
        eng::Color x = Blend(c, UIColor);
        x = Blend(x, DamagedColor);
        _materialPropertyBlock.SetColor(TintId, x);
        if (auto* dispatcher = _materialDispatcher.Get()) {
            // Every push shows open eyes, even in the middle of a blink; the next blink step
            // selects the eyes again. Only a clamped alpha of exactly 1 uses the tint material.
            _eyeClosed = false;
            dispatcher->SwitchMaterialVariant(_lastAlpha != 1 ? MaterialVariant::Alpha : MaterialVariant::Tint, false);
            dispatcher->SetPropertyBlock(_materialPropertyBlock);
        }
        ++_pushCount;
    }
    // Damage moves and tilts this component's own node, while facing and scale are written to the
    // body node. Each value is applied only when it differs from the last one.
    if (!IsZero(_damagedDir) && _unitObject != nullptr) {
        const float angle = _unitObject->DamagedRotationAngle();
        if (angle != _lastDamagedRotationAngle) {
            _lastDamagedRotationAngle = angle;
            GetTransform().SetLocalRotation(eng::Quaternion::AngleAxis(angle, _damagedAxis));
        }
        const float offset = _unitObject->DamagedPositionOffset();
        if (offset != _lastDamagedPositionOffset) {
            _lastDamagedPositionOffset = offset;
            GetTransform().SetLocalPosition(_damagedDir * offset);
        }
    }
}

// ---- Sounds

float UnitAnimator::Pan() const { return AudioEvent::GetPan(GetTransform().Position()); }

void UnitAnimator::AnimationSoundCommonEvent(std::string_view text) {
    // The shared sounds get a fixed prefix, so the event text "Hit" plays "Se_Hit".
    PlayAnimationSound(text, [this](AudioEvent& audio, std::string_view name) {
        return audio.OnPlayBattleSe("Se_" + std::string(name), 1, Pan());
    });
}

void UnitAnimator::AnimationSoundEvent(std::string_view text) {
    PlayAnimationSound(text, [this](AudioEvent& audio, std::string_view name) {
        std::optional<std::string> unit;
        if (_settings) unit = _settings->UnitName;
        return audio.OnPlayBattleUnitSe(unit, name, Pan());
    });
}

template <class PlayOn>
void UnitAnimator::PlayAnimationSound(std::string_view text, PlayOn playOn) {
    auto* animator = _cachedAnimator.Get();
    if (animator == nullptr) return;
    // The callback holds playOn by reference, so it may only be run during this call and must not
    // be stored. Without an AudioEvent it returns no handle.
    _audioManager.Play(
        text, animator->Speed(),
        [&playOn](std::string_view name) -> std::optional<Platform::Audio::SoundHandle> {
            auto* audio = AudioEvent::Instance();
            if (audio == nullptr) return std::nullopt;
            return playOn(*audio, name);
        },
        _isEnemy);
}

void UnitAnimator::AnimationSoundStopEvent(std::string_view text) {
    _audioManager.Stop(text, [](Platform::Audio::SoundHandle sound) {
        if (auto* backend = AudioServices::Get().Backend) backend->Stop(sound);
    });
}

bool UnitAnimator::OnAnimationEvent(const eng::AnimationEvent& e) {
    // These strings are matched against the animation data, so renaming a method must not change
    // them. False tells the caller that the event was not handled here.
    if (e.functionName == "AnimationSoundCommonEvent") AnimationSoundCommonEvent(e.stringParameter);
    else if (e.functionName == "AnimationSoundEvent") AnimationSoundEvent(e.stringParameter);
    else if (e.functionName == "AnimationSoundStopEvent") AnimationSoundStopEvent(e.stringParameter);
    else return false;
    return true;
}

// ---- ForwardOnAnimatorMove

void ForwardOnAnimatorMove::Awake() {
    _animator = GetComponent<eng::Animator>();
    if (auto* animator = _animator.Get()) {
        _connection = animator->AnimatorMoved().Connect([this](eng::Animator& a) {
            // Subscribers are checked at each move, so they may join after Awake; the animator
            // itself is looked up only once.
            if (!AnimatorMoved.Empty()) AnimatorMoved.Invoke(a);
        });
    }
}

}  // namespace Modules::UnitModels
