/*
 * Holds what a unit view shows for each kind of activity: standing, walking, attacking, dying,
 * leaving a vehicle and jumping. States that need data from a message are filled by a Create,
 * which takes an instance for the owner and turns cells and turns into positions and seconds. The
 * real work is in UpdateVisuals: its first call starts the motion and, for walks and jumps, hands
 * the path to the view's UnitMovement. Later calls mostly do nothing, except that attacks keep
 * facing their target and a death watches its motions until it can end the view. States are
 * reused, so OnSaveToPool clears what the last use left behind.
 */
#include "battle_view/units/UnitBehaviourState.h"

#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "battle_view/units/UnitMovement.h"
#include "platform/engine/Transform.h"
#include "unit_models/UnitAnimator.h"

#include <cstdio>
#include <random>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using BattleInterface::BattleInterfaceUtilities;
using UnitModels::UnitMotionDescriptions;

namespace {

// Walk phases: the front end's own source, so units of one card do not walk in step.
std::minstd_rand& PhaseRandom() {
    // One generator shared by all units, created on first use with a fixed seed. Each draw
    // advances it, so a unit's phase depends on how many walks started before its own.
    static std::minstd_rand random{1234567u};
    return random;
}

// Shows only the ground plane, x and z; a target of (3, 0, 4.5) gives "Moving To=<3.0,4.5>". Text
// too long for the buffer is cut off, not written past its end.
std::string TargetText(const char* prefix, eng::Vector3 target) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s To=<%.1f,%.1f>", prefix, static_cast<double>(target.x), static_cast<double>(target.z));
    return buffer;
}

// Null while the view has no unit object, so callers test the result before moving or turning
// anything.
eng::Transform* RootOf(const UnitBehaviourBase& view) {
    IUnitViewObject* object = view.UnitObject();
    return object != nullptr ? object->RootTrns() : nullptr;
}

}  // namespace

// Null when the state has no view or the view has no animator; callers check it each time, as
// either can be missing.
UnitModels::UnitAnimator* UnitBehaviourState::UnitAnimator() const {
    return _unitBehaviour != nullptr ? _unitBehaviour->GetUnitAnimator() : nullptr;
}

// Turns the unit towards another unit's present position. When the scene, the target's view or
// either root is missing, the direction stays as it was.
void UnitBehaviourState::FaceTarget(std::int32_t target) const {
    UnitModels::UnitAnimator* animator = UnitAnimator();
    const BattleScene* scene = BattleScene::InstanceNoWarn();
    if (animator == nullptr || scene == nullptr) {
        return;
    }
    const UnitBehaviourBase* other = scene->FindUnitBehaviour(target, true);
    // A non-null animator can only have come from a view, so the view pointer needs no test of its
    // own here.
    eng::Transform* own = RootOf(*_unitBehaviour);
    eng::Transform* theirs = other != nullptr ? RootOf(*other) : nullptr;
    if (own == nullptr || theirs == nullptr) {
        return;
    }
    // From (2, 0, 1) to a target at (5, 0, 5) the difference is (3, 0, 4), which becomes the
    // direction (0.6, 0, 0.8).
    animator->SetDirection((theirs->Position() - own->Position()).Normalized(), false);
}

// ---- Placement, Stay

void States::Placement::UpdateVisuals(bool isFirstUpdate, float) {
    if (isFirstUpdate) {
        if (auto* animator = UnitAnimator()) {
            animator->Play(UnitMotionDescriptions::Placement, false);
        }
    }
}

void States::Stay::UpdateVisuals(bool isFirstUpdate, float) {
    if (isFirstUpdate) {
        if (auto* animator = UnitAnimator()) {
            animator->Play(UnitMotionDescriptions::Stay, false);
        }
    }
}

// ---- Moving

States::Moving* States::Moving::Create(UnitBehaviourBase& owner, const msg::Moving& message) {
    Moving* s = Take(owner);
    // Both ends are worked out once, with this owner's in-cell offset, so the path no longer
    // depends on the message.
    s->_startPosOnBack = owner.GetLocalPositionFromFieldPosition(message.Source());
    s->_targetPosOnBack = owner.GetLocalPositionFromFieldPosition(message.Destination());
    s->_startTurn = message.Turn();
    s->_duration = message.DurationTurn();
    s->_pushed = message.Pushed();
    s->_knockBack = message.KnockBack();
    // The vehicle motion wins over the owner's own. Only the address is kept, so an override of
    // MovingMotion must return an object that outlives this state.
    s->_motion = message.OnVehicle() ? &UnitMotionDescriptions::MovingOnVehicle : &owner.MovingMotion();
    return s;
}

std::string States::Moving::ToString() const { return TargetText("Moving", _targetPosOnBack); }

void States::Moving::UpdateVisuals(bool isFirstUpdate, float) {
    if (!isFirstUpdate || _motion == nullptr) {
        return;
    }
    if (auto* animator = UnitAnimator()) {
        // A walk starts at a random second of its clip: with a 0.8 s clip, somewhere from 0 up to
        // 0.8. The vehicle motion, and a clip that is missing or has no length, start at 0.
        float phase = 0;
        if (_motion != &UnitMotionDescriptions::MovingOnVehicle) {
            if (const eng::AnimatorStateData* clip = animator->FindAnimationClip(_motion->Name); clip != nullptr && clip->length > 0) {
                phase = std::uniform_real_distribution<float>(0, clip->length)(PhaseRandom());
            }
        }
        animator->PlayInFixedTime(*_motion, phase, false);
    }
    // Runs even without an animator, so a unit that cannot play the walk still changes place. The
    // turn is the message's, not this frame's.
    if (UnitMovement* movement = UnitBehaviour()->Movement()) {
        movement->StartMovement(*_motion, _startPosOnBack, _targetPosOnBack, _startTurn, _duration, _knockBack, _pushed);
    }
}

// Started movement is not tied to this state's updates, so it has to be stopped here or it could
// go on moving the unit under the next state.
void States::Moving::OnLeave(UnitBehaviourState*) {
    if (auto* animator = UnitAnimator()) {
        animator->Resume();
    }
    if (UnitMovement* movement = UnitBehaviour()->Movement()) {
        movement->StopMovement();
    }
}

void States::Moving::OnSaveToPool() {
    UnitBehaviourState::OnSaveToPool();
    _startPosOnBack = eng::Vector3::Zero();
    _targetPosOnBack = eng::Vector3::Zero();
    _startTurn = 0;
    _duration = 0;
    _knockBack = false;
    _pushed = false;
    // Doubles as the mark of an unfilled state: UpdateVisuals does nothing while it is null.
    _motion = nullptr;
}

// ---- Attacks

States::AttackingStay* States::AttackingStay::Create(UnitBehaviourBase& owner, const msg::AttackStay& message) {
    AttackingStay* s = Take(owner);
    s->_target = message.Target();
    return s;
}

void States::AttackingStay::UpdateVisuals(bool isFirstUpdate, float) {
    if (isFirstUpdate) {
        if (auto* animator = UnitAnimator()) {
            animator->Play(UnitMotionDescriptions::AttackingLoop, false);
        }
    }
    // Repeated on each update, the first included, because the target can move while the attacker
    // waits.
    FaceTarget(_target);
}

States::Attacking* States::Attacking::Create(UnitBehaviourBase& owner, const msg::AttackStart& message) {
    Attacking* s = Take(owner);
    s->_attackerPos = owner.GetLocalPositionFromFieldPosition(message.Position());
    s->_target = message.Target();
    // Converted to seconds so that it can be subtracted from the update's time.
    s->_startTime = BattleInterfaceUtilities::TurnToSec(message.Turn());
    s->_motion = &owner.AttackingMotion();
    s->_motionSpeed = message.Speed();
    return s;
}

void States::Attacking::UpdateVisuals(bool isFirstUpdate, float now) {
    UnitBehaviourBase& owner = *UnitBehaviour();
    if (!isFirstUpdate) {
        if (!owner.IsFixedTargetDirectionOnAttack()) {
            FaceTarget(_target);
        }
        return;
    }
    auto* animator = UnitAnimator();
    // A view that learns of the attack late still lands the blow in time.
    if (animator != nullptr && _motion != nullptr) {
        // Starts the motion part-way in: an attack begun at 10.0 s and first updated at 10.3 s
        // opens 0.3 s into its motion.
        animator->PlayInFixedTime(*_motion, now - _startTime, true);
    }
    // Must come before the turn below, since FaceTarget measures from the root's position. Squared
    // distances are compared: with a squared threshold of 4, a unit 2 away is snapped to its
    // attack position, while one 1.9 away (3.61) stays put.
    if (eng::Transform* root = RootOf(owner)) {
        if ((root->LocalPosition() - _attackerPos).SqrMagnitude() >= UnitMovement::Constants().SqrForceWarpThreshold()) {
            root->SetLocalPosition(_attackerPos);
        }
    }
    // Such units look straight along x, enemies towards -1 and others towards +1, and later
    // updates leave that alone.
    if (owner.IsFixedTargetDirectionOnAttack()) {
        if (animator != nullptr) {
            animator->SetDirection(eng::Vector3{owner.IsEnemy() ? -1.0f : 1.0f, 0, 0}, false);
        }
    } else {
        FaceTarget(_target);
    }
    if (animator != nullptr) {
        animator->SetSpeed(_motionSpeed);
    }
}

void States::Attacking::OnSaveToPool() {
    UnitBehaviourState::OnSaveToPool();
    _attackerPos = eng::Vector3::Zero();
    _startTime = 0;
    _motionSpeed = 0;
    _motion = nullptr;
}

// ---- Death

void States::Die::UpdateVisuals(bool isFirstUpdate, float) {
    // The death runs in steps over several frames: Die if the animator has it, then Corpse, then
    // the end of the view. Without a Die motion it starts at Corpse.
    UnitBehaviourBase& owner = *UnitBehaviour();
    auto* animator = UnitAnimator();
    if (animator == nullptr) {
        // Nothing to play: the view ends on the frame after its death.
        if (!isFirstUpdate) {
            owner.OnTerminate(true);
        }
        return;
    }
    if (isFirstUpdate) {
        animator->Play(animator->HasState(UnitMotionDescriptions::Die) ? UnitMotionDescriptions::Die : UnitMotionDescriptions::Corpse,
                       false);
        return;
    }
    const eng::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    if (info.shortNameHash == UnitMotionDescriptions::Die.StateHash()) {
        // A normalized time of 1 means one full play. Corpse is only requested here; whether it
        // has finished is judged on later frames.
        if (info.normalizedTime >= 1) {
            animator->Play(UnitMotionDescriptions::Corpse, false);
        }
        return;
    }
    // Some other motion is still current, so its time says nothing about the death; wait.
    if (info.shortNameHash != UnitMotionDescriptions::Corpse.StateHash()) {
        return;
    }
    // All three must clear: at 0.6 of Corpse the view waits, and at 1.0 it still waits while a
    // death particle lives. A looping Corpse never counts as finished.
    if (owner.HasLiveDieEffectParticles() || info.loop || info.normalizedTime < 1) {
        return;
    }
    // Last: the pool's hook gives this state back.
    owner.OnTerminate(true);
}

// ---- Vehicles and jumps

States::GettingOffVehicle* States::GettingOffVehicle::Create(UnitBehaviourBase& owner, const msg::GettingOffVehicle& message) {
    GettingOffVehicle* s = Take(owner);
    s->_startTime = BattleInterfaceUtilities::TurnToSec(message.Turn());
    return s;
}

void States::GettingOffVehicle::UpdateVisuals(bool isFirstUpdate, float now) {
    if (!isFirstUpdate) {
        return;
    }
    if (auto* animator = UnitAnimator()) {
        // Skips the part already past, as an attack does, so a late view does not lag behind.
        animator->PlayInFixedTime(UnitMotionDescriptions::GettingOffVehicle, now - _startTime, false);
        animator->SetDirection(animator->GetCurrentTargetDirection(), true);
    }
}

void States::JumpStart::UpdateVisuals(bool isFirstUpdate, float) {
    if (isFirstUpdate) {
        if (auto* animator = UnitAnimator()) {
            animator->Play(UnitMotionDescriptions::JumpStart, false);
        }
    }
}

// Books two timers under the unit's summon id, for take-off and landing; their differing values
// let the receiver tell them apart. Without a scene the state is still returned, but no timer is
// set.
States::JumpingEntry* States::JumpingEntry::Create(UnitBehaviourBase& owner, std::int32_t jumpStartTurn, std::int32_t jumpFinishTurn) {
    JumpingEntry* s = Take(owner);
    if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
        scene->AddTimer(owner.SummonId(), jumpStartTurn, JumpStartTimerValue);
        scene->AddTimer(owner.SummonId(), jumpFinishTurn, LandingTimerValue);
    }
    return s;
}

States::Jumping* States::Jumping::Create(UnitBehaviourBase& owner, const msg::Jumping& message) {
    Jumping* s = Take(owner);
    s->_startPosOnBack = owner.GetLocalPositionFromFieldPosition(message.Source());
    s->_targetPosOnBack = owner.GetLocalPositionFromFieldPosition(message.Destination());
    s->_startTurn = message.Turn();
    s->_duration = message.Duration();
    s->Gravity = message.Gravity();
    return s;
}

std::string States::Jumping::ToString() const { return TargetText("Jumping", _targetPosOnBack); }

void States::Jumping::UpdateVisuals(bool isFirstUpdate, float) {
    if (!isFirstUpdate) {
        return;
    }
    if (auto* animator = UnitAnimator()) {
        animator->Play(UnitMotionDescriptions::Jumping, false);
    }
    // The whole arc is handed over once; later updates of this state add nothing to it.
    if (UnitMovement* movement = UnitBehaviour()->Movement()) {
        movement->StartJump(UnitMotionDescriptions::Jumping, _startPosOnBack, _targetPosOnBack, _startTurn, _duration, Gravity);
    }
}

void States::Jumping::OnSaveToPool() {
    UnitBehaviourState::OnSaveToPool();
    _startPosOnBack = eng::Vector3::Zero();
    _targetPosOnBack = eng::Vector3::Zero();
    _startTurn = 0;
    _duration = 0;
}

// Plays the landing motion only and leaves the unit's position untouched.
void States::JumpEnd::UpdateVisuals(bool isFirstUpdate, float) {
    if (isFirstUpdate) {
        if (auto* animator = UnitAnimator()) {
            animator->Play(UnitMotionDescriptions::JumpEnd, false);
        }
    }
}

}  // namespace Modules::BattleView
