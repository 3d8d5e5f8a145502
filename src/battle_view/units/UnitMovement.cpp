/*
 * Moves a unit's root transform from one position to another over a span of turns. StartMovement
 * and StartJump pick a pooled strategy and face the model. From then on each AnimatorMoved event
 * goes through OnAnimatorMoved to the strategy's Step, until StopMovement or the next start gives
 * the strategy back. Setup has to come first: it makes the event connection, and both starts
 * return early without it. Positions are worked out from the current turn and not from summed
 * frame times, so a late or missed step does not shift the ones that follow.
 */
#include "battle_view/units/UnitMovement.h"

#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/scene/BattleViewTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using UnitModels::UnitAnimator;

namespace {

// Fraction of the step that has passed, held within 0 to 1 before its start and after its end. A
// step starting at turn 100 for 40 turns gives 0.25 at turn 110 and stays at 1 from turn 140. The
// zero check keeps the division valid.
float Progress(std::int32_t startTurn, std::int32_t duration) {
    if (duration == 0) {
        return 0;
    }
    const float t = static_cast<float>(BattleViewTime::CurrentTurn() - startTurn) / static_cast<float>(duration);
    return std::clamp(t, 0.0f, 1.0f);
}

eng::Vector3 Lerp(eng::Vector3 a, eng::Vector3 b, float t) { return a + (b - a) * t; }

}  // namespace

// ---- Movement driver

UnitMovement::~UnitMovement() { GiveBackStrategy(); }

// Asks for the behaviour on each call, so the scene's values take over as soon as it exists. The
// fallback is static because a reference to it is returned.
const UnitModels::GameDesignFrontEndConstants& UnitMovement::Constants() {
    static const UnitModels::GameDesignFrontEndConstants defaults;
    if (const auto* behaviour = UnitModels::GameDesignConstantsBehaviour::Instance()) {
        return behaviour->GameDesignFrontEndConstants;
    }
    return defaults;
}

// With a null animator the driver still counts as set up and accepts movements, but no event is
// connected, so nothing calls Step.
void UnitMovement::Setup(std::shared_ptr<UnitModels::UnitVisualSettings> settings, IUnitViewObject* unitObject,
                         UnitAnimator* unitAnimator) {
    if (_setup) {
        return;
    }
    _setup = true;
    _visualSettings = std::move(settings);
    _unitObject = unitObject;
    _unitAnimator = unitAnimator;
    if (unitAnimator != nullptr) {
        _movedConnection =
            unitAnimator->AnimatorMoved.Connect([this](UnitAnimator&, eng::Vector3 delta) { OnAnimatorMoved(delta); });
    }
}

void UnitMovement::GiveBackStrategy() {
    if (_strategy != nullptr) {
        // The member is cleared before Save, so the driver never points at a strategy that is
        // already back in its pool.
        IMovementStrategy* strategy = _strategy;
        _strategy = nullptr;
        strategy->Save();
    }
}

void UnitMovement::StartMovement(const UnitModels::UnitMotionDescription& motion, Vector3 startPos, Vector3 targetPos,
                                 std::int32_t startTurn, std::int32_t duration, bool knockBack, bool pushed) {
    if (!_setup || _unitObject == nullptr || _unitObject->RootTrns() == nullptr) {
        return;
    }
    // Has to happen before _strategy is overwritten, or the running strategy would never return to
    // its pool.
    GiveBackStrategy();
    eng::Transform& root = *_unitObject->RootTrns();
    const UnitModels::UnitVisualSettings::MovingSettings* moving =
        _visualSettings ? _visualSettings->GetMovingSettings(motion) : nullptr;
    UnitAnimator* animator = _unitAnimator.Get();
    // A move under one turn has no time to fit a walk's speed to: it interpolates.
    if (moving == nullptr || moving->RootNodeSpeed == 0 || knockBack || pushed || duration < 1 || animator == nullptr) {
        // Only a knock-back gets the flag. A plain push also lands here but faces its target and
        // moves at an even pace.
        _strategy = MovementByLerp::Create(*this, root, startPos, targetPos, startTurn, duration, knockBack);
    } else {
        // The condition above guarantees what Create divides by: a RootNodeSpeed other than zero
        // and a duration of at least one turn.
        _strategy = MovementByAnimationRootMotion::Create(*this, root, *animator, *moving, startPos, targetPos, startTurn, duration);
    }
    _isMoving = true;
    ++_startedCount;
}

// The motion description is ignored, since an arc placed by time needs no walking speed. A missing
// animator is accepted too.
void UnitMovement::StartJump(const UnitModels::UnitMotionDescription&, Vector3 logicalStartPos, Vector3 logicalTargetPos,
                             std::int32_t startTurn, std::int32_t duration, float gravity) {
    if (!_setup || _unitObject == nullptr || _unitObject->RootTrns() == nullptr) {
        return;
    }
    GiveBackStrategy();
    _strategy = JumpMovement::Create(*this, *_unitObject->RootTrns(), logicalStartPos, logicalTargetPos, startTurn, duration, gravity);
    _isMoving = true;
    ++_startedCount;
}

// Leaves x and z where the last step put them and does not jump to the target. Only the height is
// reset, so a unit stopped in the middle of a jump comes down to local height 0.
void UnitMovement::StopMovement() {
    _isMoving = false;
    if (_unitObject != nullptr && _unitObject->RootTrns() != nullptr) {
        eng::Transform& root = *_unitObject->RootTrns();
        eng::Vector3 p = root.LocalPosition();
        p.y = 0;
        root.SetLocalPosition(p);
    }
    GiveBackStrategy();
}

void UnitMovement::OnAnimatorMoved(eng::Vector3 delta) {
    // The animator also reports movement while no step is running; those deltas are dropped here.
    if (_isMoving && _strategy != nullptr) {
        _strategy->Step(delta);
    }
}

eng::Vector3 UnitMovement::CalcLogicalPosition(Vector3 start, Vector3 target, std::int32_t startTurn, std::int32_t duration,
                                               bool ease) {
    float t = Progress(startTurn, duration);
    if (ease) {
        // Maps the fraction onto a quarter sine wave, with degrees turned into radians: 0 stays 0,
        // 1 stays 1, and 0.5 becomes about 0.71, so most of the way is covered early.
        t = std::sin(t * 90.0f * 0.017453292f);
    }
    return Lerp(start, target, t);
}

eng::Vector3 UnitMovement::CalcJumpLogicalPosition(Vector3 start, Vector3 target, std::int32_t startTurn,
                                                   std::int32_t duration, float gravity) {
    const float t = Progress(startTurn, duration);
    const eng::Vector3 p = Lerp(start, target, t);
    // The height is gravity / 2 * t * (1 - t), where t is the fraction of the jump and not
    // seconds, so the peak does not depend on the duration. With gravity 8 it is 0.75 at t = 0.25
    // and 1 at t = 0.5.
    return {p.x, 0.5f * gravity * t - 0.5f * gravity * t * t, p.z};
}

// ---- Interpolation

Common::ObjectPool<UnitMovement::MovementByLerp>& UnitMovement::MovementByLerp::Pool() {
    // Built on first use and shared by every driver.
    static auto pool = Common::ObjectPool<MovementByLerp>::Create(0);
    return pool;
}

// Fills in every field, because a pooled object still carries the values of its last use;
// OnSaveToPool clears only the pointers.
UnitMovement::MovementByLerp* UnitMovement::MovementByLerp::Create(UnitMovement& movement, eng::Transform& targetTrns,
                                                                   Vector3 startPos, Vector3 targetPos, std::int32_t startTurn,
                                                                   std::int32_t duration, bool knockBack) {
    MovementByLerp* s = Pool().Get();
    s->_movement = &movement;
    s->_targetTrns = &targetTrns;
    s->_startTurn = startTurn;
    s->_duration = duration;
    s->_startPos = startPos;
    s->_targetPos = targetPos;
    s->_knockBack = knockBack;
    if (UnitAnimator* animator = movement.Animator()) {
        if (knockBack) {
            // The unit looks back where it is pushed from and slides with its motion frozen.
            animator->SetDirection(startPos - targetPos, true);
            animator->Pause();
        } else {
            // Resume matters after a knock-back, whose Pause is not undone by StopMovement.
            animator->SetDirection(UnitAnimator::CalcAngleFromBack(targetPos - startPos), false);
            animator->Resume();
        }
    }
    return s;
}

void UnitMovement::MovementByLerp::OnSaveToPool() {
    _targetTrns = nullptr;
    _movement = nullptr;
}

// Ignores the root movement, as the position depends on time alone. A knock-back of 50 turns
// reaches its target 20 turns after the start and stays there for the other 30.
void UnitMovement::MovementByLerp::Step(Vector3) {
    if (_targetTrns == nullptr) {
        return;
    }
    // A knock-back eases out and rests 30 turns before the step's logical end.
    _targetTrns->SetLocalPosition(_knockBack ? CalcLogicalPosition(_startPos, _targetPos, _startTurn, std::max(_duration - 30, 0), true)
                                             : CalcLogicalPosition(_startPos, _targetPos, _startTurn, _duration, false));
}

// ---- Jump

Common::ObjectPool<UnitMovement::JumpMovement>& UnitMovement::JumpMovement::Pool() {
    static auto pool = Common::ObjectPool<JumpMovement>::Create(0);
    return pool;
}

// Like the interpolation's Create, it overwrites every field of the reused object and copes with a
// driver that has no animator.
UnitMovement::JumpMovement* UnitMovement::JumpMovement::Create(UnitMovement& movement, eng::Transform& targetTrns, Vector3 startPos,
                                                               Vector3 targetPos, std::int32_t startTurn, std::int32_t duration,
                                                               float gravity) {
    JumpMovement* s = Pool().Get();
    s->_movement = &movement;
    s->_targetTrns = &targetTrns;
    s->_startTurn = startTurn;
    s->_duration = duration;
    s->_startPos = startPos;
    s->_targetPos = targetPos;
    s->_gravity = gravity;
    if (UnitAnimator* animator = movement.Animator()) {
        animator->SetDirection(UnitAnimator::CalcAngleFromBack(targetPos - startPos), false);
        animator->Resume();
    }
    return s;
}

void UnitMovement::JumpMovement::Step(Vector3) {
    // The pointer is null once the strategy has gone back to the pool, which makes a late step
    // harmless.
    if (_targetTrns != nullptr) {
        _targetTrns->SetLocalPosition(CalcJumpLogicalPosition(_startPos, _targetPos, _startTurn, _duration, _gravity));
    }
}

// ---- Root motion

Common::ObjectPool<UnitMovement::MovementByAnimationRootMotion>& UnitMovement::MovementByAnimationRootMotion::Pool() {
    static auto pool = Common::ObjectPool<MovementByAnimationRootMotion>::Create(0);
    return pool;
}

// Decides heading and playback speed once, at the start of the step, from how far the model stands
// from where the logic says it starts. Step later keeps both as they are.
UnitMovement::MovementByAnimationRootMotion* UnitMovement::MovementByAnimationRootMotion::Create(
    UnitMovement& movement, eng::Transform& targetTrns, UnitAnimator& animator,
    const UnitModels::UnitVisualSettings::MovingSettings& movingSettings, Vector3 logicalStartPos, Vector3 targetPos,
    std::int32_t startTurn, std::int32_t duration) {
    const auto& constants = Constants();
    MovementByAnimationRootMotion* s = Pool().Get();
    s->_movement = &movement;
    s->_targetTrns = &targetTrns;
    s->_animatorTrans = &animator.GetTransform();
    s->_logicalStartPos = logicalStartPos;
    s->_targetPos = targetPos;
    s->_logicalStartTurn = startTurn;
    s->_duration = duration;

    const eng::Vector3 path = targetPos - logicalStartPos;
    const eng::Vector3 offset = targetTrns.LocalPosition() - logicalStartPos;
    const float pathSqr = path.SqrMagnitude();
    // Splits the offset into a part along the path and a part across it. For a path of (10, 0, 0)
    // and an offset of (1, 0, 2) the dot product 10 over 100 gives along = (1, 0, 0) and across =
    // (0, 0, 2). A zero path would divide by zero, so all of its offset counts as across.
    const eng::Vector3 along = pathSqr > 0 ? path * (eng::Vector3::Dot(offset, path) / pathSqr) : eng::Vector3::Zero();
    const eng::Vector3 across = offset - along;

    eng::Vector3 move = path;
    if (across.SqrMagnitude() > constants.SqrAllowedOrthogonalDiff()) {
        // Aimed slightly back towards the line.
        move = path - across.Normalized() * std::min(across.Magnitude(), constants.MaxOrthogonalCorrection);
    }
    const float distance = move.Magnitude();
    // Without a length there is no direction to normalise. Step then does nothing, and the
    // animator's direction, speed and pause state are left untouched.
    if (distance < 0.00001f) {
        s->_zeroDistance = true;
        return s;
    }
    s->_desiredDirection = move / distance;
    animator.SetDirection(s->_desiredDirection, false);

    float factor = 1;
    if (along.SqrMagnitude() > constants.SqrAllowedParallelDiff()) {
        // Ahead along the path walks up to 5 % slower, behind up to 5 % faster.
        const float sign = eng::Vector3::Dot(along, path) >= 0 ? 1.0f : -1.0f;
        const float pathLength = path.Magnitude();
        // On a path of length 10, being 0.2 ahead gives 9.8 / 10 = 0.98, while being 2 behind
        // gives 1.2, which is cut to 1.05.
        factor = std::clamp((pathLength - sign * along.Magnitude()) / pathLength, 0.95f, 1.05f);
    }
    // The playback speed is the speed needed divided by the speed the clip moves at: 3 units in 2
    // seconds with a RootNodeSpeed of 1 plays at 1.5 times, before the factor. The distance is
    // that of the corrected move, not of the path.
    const float seconds = BattleInterface::BattleInterfaceUtilities::TurnToSec(duration);
    animator.SetMotionPlaySpeed(movingSettings.MotionPlaySpeedParamHash, factor * (distance / seconds / movingSettings.RootNodeSpeed));
    animator.Resume();
    return s;
}

// Create only ever sets _zeroDistance to true, so it must be cleared here. The zero
// _lastAnmForward differs from any real forward vector, which makes the first step of the next use
// compute its rotation afresh.
void UnitMovement::MovementByAnimationRootMotion::OnSaveToPool() {
    _movement = nullptr;
    _targetTrns = nullptr;
    _animatorTrans = nullptr;
    _zeroDistance = false;
    _desiredDirection = eng::Vector3::Zero();
    _lastAnmForward = eng::Vector3::Zero();
    _rotationFromAnmForwardToTransForward = eng::Quaternion::Identity();
}

void UnitMovement::MovementByAnimationRootMotion::Step(Vector3 rootMovement) {
    if (_zeroDistance || _targetTrns == nullptr || _animatorTrans == nullptr) {
        return;
    }
    // While the model still turns, its root movement is redirected onto the path.
    const eng::Vector3 forward = _animatorTrans->Forward();
    // The rotation is worked out again only when the model has turned since the last step.
    if (!(forward == _lastAnmForward)) {
        _lastAnmForward = forward;
        _rotationFromAnmForwardToTransForward = eng::Quaternion::FromToRotation(forward, _desiredDirection);
    }
    const eng::Vector3 logical = CalcLogicalPosition(_logicalStartPos, _targetPos, _logicalStartTurn, _duration, false);
    const eng::Vector3 candidate = _targetTrns->LocalPosition() + _rotationFromAnmForwardToTransForward * rootMovement;
    // The walked position is kept while it is within the threshold of the logical one. Beyond that
    // the root is put straight onto the logical position, and later steps walk on from there.
    _targetTrns->SetLocalPosition((candidate - logical).SqrMagnitude() < Constants().SqrForceWarpThreshold() ? candidate : logical);
}

}  // namespace Modules::BattleView
