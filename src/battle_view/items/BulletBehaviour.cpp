/*
 * Drives a shot from its creation message to its return to the pool. SetupCopyable gathers the
 * model's parts once, SetupInstance ties the effect activators to this view, and Bind fixes the
 * start, duration and arc height for each new flight. Step then refreshes the target point, places
 * the shot from the elapsed time, calls Hit once on arrival and waits for IsParticleAlive to turn
 * false. _targetPosition links these steps: it keeps its last value when the target is lost, so
 * the flight can always finish. OnSaveToPool undoes what Hit switched off.
 */
#include "battle_view/items/BulletBehaviour.h"

#include "battle_core/cards/CardDef.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleSceneUtilities.h"
#include "battle_view/items/BulletEffectActivatorBase.h"
#include "battle_view/items/BulletLifeSpan.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "unit_models/BlastEffect.h"
#include "unit_models/ModelLoader.h"

#include <algorithm>
#include <cmath>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using BattleInterface::BattleInterfaceUtilities;

namespace {

constexpr float RadToDeg = 57.29578f;

eng::Vector3 Lerp(eng::Vector3 a, eng::Vector3 b, float t) { return a + (b - a) * t; }

// From `from` towards `to` by at most `maxDistance`, never past `to`.
eng::Vector3 MoveTowards(eng::Vector3 from, eng::Vector3 to, float maxDistance) {
    const eng::Vector3 d = to - from;
    const float length = d.Magnitude();
    // The zero test matters for a negative distance, where the first test fails and the division
    // below would give NaN. Otherwise, going from 0 to 10 by at most 3 scales d by 3 / 10 and ends
    // on 3.
    if (length <= maxDistance || length == 0) {
        return to;
    }
    return from + d * (maxDistance / length);
}

}  // namespace

// A copy falls back to stage 1 at most, so SetupInstance runs again and hands the copy, not the
// original, to the copied activators. Flight state is not taken over.
BulletBehaviour::BulletBehaviour(const BulletBehaviour& other)
    : Cloneable(other),
      CancelThreshold(other.CancelThreshold),
      _model(other._model),
      _bulletSettings(other._bulletSettings),
      _animator(other._animator),
      _renderers(other._renderers),
      _particles(other._particles),
      _particlesWithoutActivator(other._particlesWithoutActivator),
      _effectActivators(other._effectActivators),
      _lifeSpan(other._lifeSpan),
      _forwardLength(other._forwardLength),
      _setup(other._setup > 1 ? 1 : other._setup),
      _startHeightOffset(other._startHeightOffset) {}

// Only parts of the view's own tree are remapped; the target and shooter are not copied, so they
// need no entry here.
void BulletBehaviour::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_model);
    map.Remap(_animator);
    map.Remap(_renderers);
    map.Remap(_particles);
    map.Remap(_particlesWithoutActivator);
    map.Remap(_effectActivators);
    map.Remap(_lifeSpan);
}

void BulletBehaviour::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    // Without settings the stage stays 0, and Start then switches the view off.
    if (_setup != 0 || !settings) {
        return;
    }
    ItemBehaviourBase::SetupCopyable(settings, isEnemy);
    _bulletSettings = settings->bulletSettings;
    if (eng::GameObject* model = InstantiateBulletModel(*settings, isEnemy)) {
        _model = model;
    }
    // Must follow the model's creation, since the parts are searched below it.
    CollectModelParts();
    if (eng::GameObject* model = _model.Get()) {
        model->GetTransform().SetLocalRotation(eng::Quaternion::Identity());
    }
    const float targetDistanceOffset = _bulletSettings.TargetDistanceOffset();
    // A negative offset means half the depth of the unit's bounding box: with z = 1.2 the shot
    // stops 0.6 short of the target point. An offset of 0 is kept and lets it reach the point.
    _forwardLength = targetDistanceOffset < 0 ? settings->unitBoundingBox.z * 0.5f : targetDistanceOffset;
    _setup = 1;
}

// Clears the lists first, so a repeated call does not double the entries; without a model they
// stay empty. The life span is searched from the view itself, so it may sit outside the model.
void BulletBehaviour::CollectModelParts() {
    _renderers.clear();
    _particles.clear();
    _particlesWithoutActivator.clear();
    _effectActivators.clear();
    _animator = nullptr;
    if (eng::GameObject* model = _model.Get()) {
        for (eng::Renderer* r : model->GetComponentsInChildren<eng::Renderer>(true)) {
            _renderers.emplace_back(r);
        }
        for (eng::ParticleSystem* p : model->GetComponentsInChildren<eng::ParticleSystem>(true)) {
            _particles.emplace_back(p);
            if (p->GetGameObject().GetComponent<BulletEffectActivatorBase>() == nullptr) {
                _particlesWithoutActivator.emplace_back(p);
            }
        }
        for (BulletEffectActivatorBase* a : model->GetComponentsInChildren<BulletEffectActivatorBase>(true)) {
            _effectActivators.emplace_back(a);
        }
        _animator = model->GetComponent<eng::Animator>();
    }
    _lifeSpan = GetGameObject().GetComponentInChildren<BulletLifeSpan>(true);
}

void BulletBehaviour::SetupInstance(bool isEnemy) {
    if (_setup > 1) {
        return;
    }
    ItemBehaviourBase::SetupInstance(isEnemy);
    _startHeightOffset = _bulletSettings.HeightOffset();
    for (auto& activator : _effectActivators) {
        if (BulletEffectActivatorBase* a = activator.Get()) {
            a->SetupInstance(*this);
        }
    }
    _setup = 2;
}

bool BulletBehaviour::SetupItemState(ICardBehaviour* owner, const msg::CreateItem* message, bool isReset) {
    if (_setup < 2) {
        return false;
    }
    ItemBehaviourBase::SetupItemState(owner, message, isReset);
    // Set before Bind, so the view counts as stage 3 even when the binding fails.
    _setup = 3;
    if (message == nullptr || !Bind(owner, *message)) {
        // Nothing to fly from: the view goes back rather than stay out unregistered.
        ReturnToPool();
        return false;
    }
    return true;
}

bool BulletBehaviour::Bind(ICardBehaviour* owner, const msg::CreateItem& message) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    UnitBehaviourBase* target = scene != nullptr ? scene->FindUnitBehaviour(message.TargetSummonId(), true) : nullptr;
    UnitBehaviourBase* attacker = dynamic_cast<UnitBehaviourBase*>(owner);
    _attackerBehaviour = attacker;
    _elapsed = 0;
    _isHit = false;
    _hitTimeByTicks = 0;
    _attackRadius = message.AttackRadius();
    if (eng::Animator* animator = _animator.Get()) {
        animator->SetEnabled(_bulletSettings.Animation());
    }
    IUnitViewObject* attackerObject = attacker != nullptr ? attacker->UnitObject() : nullptr;
    // The start point comes from the shooter's root node, so without one there is no flight to
    // compute.
    if (attackerObject == nullptr || attackerObject->RootTrns() == nullptr) {
        return false;
    }
    if (target != nullptr && target->Settings()) {
        const UnitModels::UnitVisualSettings& s = *target->Settings();
        // Aims at the middle of the body: a heightOffset of 0.5 and a box 2 high give 1.5 above
        // the root. The Ground type aims at the root itself.
        _targetHeightOffset = _bulletSettings.TargetHeight() == UnitModels::BulletSettings::TargetHeightType::Ground
                                  ? 0.0f
                                  : s.heightOffset + s.unitBoundingBox.y * 0.5f;
    }
    IUnitViewObject* targetObject = target != nullptr ? target->UnitObject() : nullptr;
    eng::Transform* targetRoot = targetObject != nullptr ? targetObject->RootTrns() : nullptr;
    _targetTrans = targetRoot != nullptr ? &targetRoot->GetGameObject() : nullptr;
    // A target view without a root node counts as no target, so both references are set or cleared
    // together.
    _targetView = targetRoot != nullptr ? target : nullptr;
    _targetSummonId = message.TargetSummonId();
    if (targetRoot == nullptr) {
        // No view to follow: the simulation's cell of the target, on the ground.
        _targetPosition = GetLocalPositionFromFieldPosition(message.TargetPosition());
    }
    // Has to come before the start point, which is moved towards _targetPosition.
    UpdateTargetPosition();
    const eng::Vector3 muzzle =
        attackerObject->RootTrns()->Position() + BattleSceneUtilities::Up * _startHeightOffset;
    _startPos = MoveTowards(muzzle, _targetPosition, _bulletSettings.DistanceOffset());
    _duration = BattleInterfaceUtilities::TurnToSec(message.Duration());
    // Height of a throw under constant gravity g lasting d seconds: it climbs for d / 2, which
    // gives g * d * d / 8. With g = 10 and d = 0.8 the peak is 0.8.
    _gravity = _duration * (_bulletSettings.Gravity() * _duration) * 0.125f;
    if (eng::GameObject* model = _model.Get()) {
        model->GetTransform().SetLocalRotation(eng::Quaternion::Identity());
    }
    // From the start, so the first move is the flight's and not the way from the last use.
    GetTransform().SetPosition(_startPos);
    UpdatePosition();
    // Activators start last, so the position, Progress and duration they can read already belong
    // to this flight.
    for (auto& activator : _effectActivators) {
        if (BulletEffectActivatorBase* a = activator.Get()) {
            a->SetupItemState();
        }
    }
    return true;
}

bool BulletBehaviour::IsFollowingTarget() const {
    const eng::GameObject* node = _targetTrans.Get();
    if (node == nullptr || !node->ActiveInHierarchy()) {
        return false;
    }
    const UnitBehaviourBase* view = _targetView.Get();
    // The summon id catches a view that was pooled and is active again for another unit, which the
    // two activity tests would let through.
    return view != nullptr && view->GetGameObject().ActiveInHierarchy() && view->SummonId() == _targetSummonId;
}

void BulletBehaviour::UpdateTargetPosition() {
    if (!IsFollowingTarget()) {
        // Gone for good: a pooled view that comes back shows another unit.
        _targetTrans = nullptr;
        _targetView = nullptr;
        return;
    }
    _targetPosition = _targetTrans->GetTransform().Position() + BattleSceneUtilities::Up * _targetHeightOffset;
}

void BulletBehaviour::UpdatePosition() {
    eng::Transform& transform = GetTransform();
    // Avoids 0 / 0 below. This branch lands on the target point itself, without the forward
    // length, and leaves the rotation as it was.
    if (_duration == 0) {
        transform.SetPosition(_targetPosition);
        return;
    }
    const float t = std::min(_elapsed / _duration, 1.0f);
    // Pulls the end back from the target towards the start: 10 away with a forward length of 0.5
    // ends at 9.5. A target closer than that length makes the end equal to the start.
    const eng::Vector3 end = MoveTowards(_targetPosition, _startPos, _forwardLength);
    eng::Vector3 p = _duration > 0 && !(end == _startPos) ? Lerp(_startPos, end, t) : end;
    const float fromMiddle = t - 0.5f;
    // A parabola over t: 0 at both ends, 1 at t = 0.5 and 0.75 at t = 0.25, times the peak height.
    // It is added to the straight line, so ends of different height still meet.
    p.y += (1 - 4 * fromMiddle * fromMiddle) * _gravity;
    // Taken before SetPosition, because the pitch comes from the way covered since the last
    // placement.
    const eng::Vector3 move = p - transform.Position();
    transform.SetPosition(p);
    // A frame without movement, such as one of 0 s, has no direction, so the last rotation is
    // kept.
    if (move == eng::Vector3::Zero()) {
        return;
    }
    const float horizontal = std::sqrt(move.x * move.x + move.z * move.z);
    const float length = std::sqrt(horizontal * horizontal + move.y * move.y);
    const float sine = length > 0 ? move.y / length : 0.0f;
    // Climbing gives a negative pitch: one up for one along is -45 degrees. The clamp keeps
    // rounding from pushing the sine past 1, where asin yields NaN.
    const float pitch = std::asin(std::clamp(-sine, -1.0f, 1.0f));
    // The yaw follows the line from start to target, not the last move, so it stays steady when
    // the shot moves almost straight up or down.
    const eng::Vector3 toTarget = (_targetPosition - _startPos).Normalized();
    const float yaw = std::atan2(toTarget.x, toTarget.z);
    transform.SetLocalEulerAngles({pitch * RadToDeg, yaw * RadToDeg, 0});
}

// Not clamped: Step keeps adding time after the hit, so this grows past 1 while particles linger.
float BulletBehaviour::Progress() const {
    // A flight of no time is over at once (and 0 / 0 would start no schedule).
    return _duration > 0 ? _elapsed / _duration : 1.0f;
}

void BulletBehaviour::Start() {
    if (_setup == 0) {
        SetEnabled(false);
    }
}

void BulletBehaviour::Update() {
    // Nothing lowers _setup after a flight, so the stage alone cannot tell whether a flight is on;
    // a SummonId of -1 holds the shot still.
    if (_setup >= 3 && SummonId() != -1) {
        Step(GetEngine().GetTime().DeltaTime());
    }
}

// Order matters: the target point is refreshed before the move, and the hit is tested after it, so
// the blast appears at the landing place even after a long frame. The first two steps go on after
// the hit, so lingering particles stay with a moving target. A shot without live particles can hit
// and go back in one frame.
void BulletBehaviour::Step(float deltaSeconds) {
    _elapsed += deltaSeconds;
    UpdateTargetPosition();
    UpdatePosition();
    if (_elapsed >= _duration && !_isHit) {
        Hit();
    }
    if (_isHit && !IsParticleAlive()) {
        ReturnToPool();
    }
}

void BulletBehaviour::Hit() {
    for (auto& ref : _renderers) {
        eng::Renderer* r = ref.Get();
        // Particle renderers stay on so that particles already out can fade while the solid model
        // vanishes.
        if (r != nullptr && dynamic_cast<eng::ParticleSystemRenderer*>(r) == nullptr) {
            r->SetEnabled(false);
        }
    }
    // Without a life span the emitters must stop here, or their particles could keep the view out.
    // With one they run on, and its maximum time ends them.
    if (!_lifeSpan) {
        for (auto& ref : _particles) {
            if (eng::ParticleSystem* p = ref.Get()) {
                p->Stop(false);
            }
        }
    }
    const UnitBehaviourBase* attacker = _attackerBehaviour.Get();
    const BattleCore::CardDef* card = attacker != nullptr ? attacker->CardDef() : nullptr;
    // The card of a shooter that is still there wins over the radius saved from the message.
    const std::int32_t radius = card != nullptr ? card->AttackRadius : _attackRadius;
    UnitModels::BlastEffectFactory::CreateBlastEffect(static_cast<float>(radius), GetTransform().Position());
    _isHit = true;
    _hitTimeByTicks = GetEngine().UtcTicks();
}

// With a life span the answer has meaning only after Hit has stamped the time. Take a minimum of
// 0.5 s and a maximum of 2 s: at 0.3 s the view stays even without particles, at 1 s it stays only
// with some, and at 2.1 s it goes regardless. Without a life span only the particle count decides.
bool BulletBehaviour::IsParticleAlive() const {
    if (_setup < 1) {
        return false;
    }
    const BulletLifeSpan* lifeSpan = _lifeSpan.Get();
    const double sinceHit = static_cast<double>(GetEngine().UtcTicks() - _hitTimeByTicks) / TicksPerSecond;
    if (lifeSpan != nullptr && sinceHit > lifeSpan->MaxLifeSpanTimeFromHit()) {
        return false;
    }
    for (const auto* list : {&_particles, &_particlesWithoutActivator}) {
        for (const auto& ref : *list) {
            const eng::ParticleSystem* p = ref.Get();
            if (p != nullptr && p->ParticleCount() > 0) {
                return true;
            }
        }
    }
    if (lifeSpan == nullptr) {
        return false;
    }
    return sinceHit <= lifeSpan->MinLifeSpanTimeFromHit();
}

// Unless forced, the flight keeps its duration and still hits; only the following ends.
void BulletBehaviour::OnItemTerminate(bool force) {
    if (force) {
        ReturnToPool();
        return;
    }
    // The simulation ended the shot: land where the target was last seen.
    _targetTrans = nullptr;
    _targetView = nullptr;
}

void BulletBehaviour::OnSaveToPool() {
    ItemBehaviourBase::OnSaveToPool();
    // The renderers are collected once and reused, so without this the next shot from the pool
    // would fly with an invisible model.
    for (auto& ref : _renderers) {
        if (eng::Renderer* r = ref.Get()) {
            r->SetEnabled(true);
        }
    }
    _targetTrans = nullptr;
    _targetView = nullptr;
    _attackerBehaviour = nullptr;
}

}  // namespace Modules::BattleView
