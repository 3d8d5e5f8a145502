/*
 * Flies a bomb model from its shooter to a target or a fixed point along an arc, then plays the
 * hit and waits for the explosion to end before returning to the pool. _setup holds the stage: 1
 * after SetupCopyable, 2 after SetupInstance, 3 once a shot is set up; a launch below 2 is
 * refused. SetupItemState turns a creation message into the arguments of Launch, and Update drives
 * Step, which moves the bomb, detects the hit and ends the shot. OnSaveToPool undoes what the hit
 * changed, so that the same object can be launched again.
 */
#include "battle_view/items/BombBehaviour.h"

#include "battle_core/cards/CardDef.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/items/BulletEffectActivatorBase.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Renderer.h"
#include "unit_models/BlastEffect.h"
#include "unit_models/ModelLoader.h"

#include <algorithm>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;

namespace {

// Does not overshoot: a distance at or below maxDistance gives the end point itself. From x = 0
// towards x = 10 with 3 the result is x = 3.
eng::Vector3 MoveTowards(eng::Vector3 from, eng::Vector3 to, float maxDistance) {
    const eng::Vector3 d = to - from;
    const float length = d.Magnitude();
    if (length <= maxDistance || length == 0) {
        return to;
    }
    return from + d * (maxDistance / length);
}

eng::Vector3 Lerp(eng::Vector3 a, eng::Vector3 b, float t) { return a + (b - a) * t; }

template <class T>
std::vector<eng::ObjectRef<T>> RefsInChildren(const eng::GameObject& object) {
    std::vector<eng::ObjectRef<T>> refs;
    for (T* c : object.GetComponentsInChildren<T>(true)) {
        refs.emplace_back(c);
    }
    return refs;
}

// The shooter's or the target's root node: the node the movement moves.
eng::Transform* RootOf(UnitBehaviourBase& view) {
    if (IUnitViewObject* object = view.UnitObject()) {
        if (eng::Transform* root = object->RootTrns()) {
            return root;
        }
    }
    return &view.GetTransform();
}

}  // namespace

// Takes over what the setup stages built, including _setup itself, so a copy does not repeat the
// stages its original has passed. Flight, hit and target state is not copied, so a copy does not
// start in mid-flight.
BombBehaviour::BombBehaviour(const BombBehaviour& other)
    : Cloneable(other),
      CancelThreshold(other.CancelThreshold),
      HitAnimation(other.HitAnimation),
      BombExplosionEffect(other.BombExplosionEffect),
      _model(other._model),
      _bulletSettings(other._bulletSettings),
      _animator(other._animator),
      _renderers(other._renderers),
      _particles(other._particles),
      _particlesWithoutActivator(other._particlesWithoutActivator),
      _forwardLength(other._forwardLength),
      _explosion(other._explosion),
      _explosionParticles(other._explosionParticles),
      _setup(other._setup),
      _startHeightOffset(other._startHeightOffset) {}

// The copied references still name the original's children until they are remapped here. A new
// reference to a child object belongs both in the copy constructor and in this list.
void BombBehaviour::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_model);
    map.Remap(_animator);
    map.Remap(_renderers);
    map.Remap(_particles);
    map.Remap(_particlesWithoutActivator);
    map.Remap(_explosion);
    map.Remap(_explosionParticles);
}

void BombBehaviour::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    if (_setup != 0) {
        return;
    }
    _setup = 1;
    ItemBehaviourBase::SetupCopyable(settings, isEnemy);
    if (!settings) {
        return;
    }
    _bulletSettings = settings->bulletSettings;
    if (const eng::GameObject* original = settings->bulletModelTemplate.Get()) {
        eng::GameObject* model = UnitModels::ModelLoader::Instance() != nullptr
                                     ? UnitModels::ModelLoader::Instantiate(settings->UnitName, *original, isEnemy, &GetTransform(), true)
                                     : &GetEngine().Instantiate(*original, &GetTransform());
        _model = model;
    }
    eng::GameObject* model = _model.Get();
    if (model == nullptr) {
        return;
    }
    model->SetActive(true);
    // Turned to identity before the bounds are read, since the forward reach below is measured
    // along the z axis.
    model->GetTransform().SetLocalRotation(eng::Quaternion::Identity());
    _renderers = RefsInChildren<eng::MeshRenderer>(*model);
    _particles = RefsInChildren<eng::ParticleSystem>(*model);
    for (const auto& ref : _particles) {
        if (ref.Get()->GetGameObject().GetComponent<BulletEffectActivatorBase>() == nullptr) {
            _particlesWithoutActivator.push_back(ref);
        }
    }
    _animator = model->GetComponent<eng::Animator>();
    // How far the model reaches forward of its origin: the flight ends that much short.
    eng::Bounds box{};
    for (eng::Renderer* r : model->GetComponentsInChildren<eng::Renderer>(true)) {
        const eng::Bounds b = r->WorldBounds();
        box = eng::Bounds::FromMinMax({std::min(box.Min().x, b.Min().x), std::min(box.Min().y, b.Min().y), std::min(box.Min().z, b.Min().z)},
                                      {std::max(box.Max().x, b.Max().x), std::max(box.Max().y, b.Max().y), std::max(box.Max().z, b.Max().z)});
    }
    // The front face minus the model's origin, not below 0: a box from z = -0.2 to 0.4 with the
    // model at z = 0 gives 0.1 + 0.3 - 0 = 0.4.
    _forwardLength = std::max(box.center.z + box.size.z * 0.5f - model->GetTransform().Position().z, 0.0f);
    if (const eng::GameObject* effect = BombExplosionEffect.Get()) {
        // A child of the bomb, so it goes off wherever the bomb ends; it stays inactive until
        // OnHit.
        eng::GameObject& copy = GetEngine().Instantiate(*effect, &GetTransform());
        copy.SetActive(false);
        _explosion = &copy;
        _explosionParticles = RefsInChildren<eng::ParticleSystem>(copy);
    }
}

void BombBehaviour::SetupInstance(bool isEnemy) {
    if (_setup > 1) {
        return;
    }
    _setup = 2;
    ItemBehaviourBase::SetupInstance(isEnemy);
    _startHeightOffset = _bulletSettings.HeightOffset();
}

bool BombBehaviour::SetupItemState(ICardBehaviour* owner, const msg::CreateItem* message, bool isReset) {
    if (_setup < 2) {
        return false;
    }
    ItemBehaviourBase::SetupItemState(owner, message, isReset);
    _setup = 3;
    auto* attacker = dynamic_cast<UnitBehaviourBase*>(owner);
    // A shot of a shooter that shows nothing shows nothing either.
    if (attacker == nullptr || message == nullptr) {
        ReturnToPool();
        return false;
    }
    _attackerBehaviour = attacker;
    BattleScene* scene = BattleScene::InstanceNoWarn();
    UnitBehaviourBase* target = scene != nullptr ? scene->FindUnitBehaviour(message->TargetSummonId(), true) : nullptr;
    float targetHeightOffset = _targetHeightOffset;
    if (target != nullptr && target->Settings()) {
        // Aims at half the height of the target's box: a heightOffset of 0.5 and a box 2 high give
        // 0.5 + 1 = 1.5.
        targetHeightOffset = target->Settings()->heightOffset + target->Settings()->unitBoundingBox.y * 0.5f;
    }
    const BattleCore::CardDef* card = attacker->Card();
    return Launch(RootOf(*attacker)->Position(), target != nullptr ? RootOf(*target) : nullptr, targetHeightOffset,
                  GetLocalPositionFromFieldPosition(message->TargetPosition()),
                  BattleInterface::BattleInterfaceUtilities::TurnToSec(message->Duration()),
                  card != nullptr ? card->AttackRadius : 0);
}

bool BombBehaviour::Launch(eng::Vector3 shooterRoot, eng::Transform* target, float targetHeightOffset, eng::Vector3 aimPoint,
                           float durationSeconds, std::int32_t attackRadius) {
    if (_setup < 2) {
        return false;
    }
    _setup = 3;
    _flying = true;
    _elapsed = 0;
    _isHit = false;
    _isHitAnimation = false;
    _sinceHit = 0;
    if (eng::Animator* animator = _animator.Get()) {
        animator->SetEnabled(false);
    }
    _targetHeightOffset = targetHeightOffset;
    _targetTrans = target != nullptr ? &target->GetGameObject() : nullptr;
    // Tells a shot at a bare point from one whose target has gone: in both cases FollowsTarget is
    // false, but only the second ends the flight early.
    _hadTarget = target != nullptr;
    // Must be set before TargetPoint is called below, which returns it when there is no target to
    // follow.
    _targetPosition = aimPoint;
    _attackRadius = attackRadius;
    const eng::Vector3 origin = shooterRoot + eng::Vector3::Up() * _startHeightOffset;
    _startPos = MoveTowards(origin, TargetPoint(), _bulletSettings.DistanceOffset());
    _duration = std::max(durationSeconds, 0.0f);
    // The top of the arc, g x T x T / 8, as for a throw that lands at its starting height after T
    // seconds: gravity 10 and 2 s give 2 x 20 x 0.125 = 5.
    _gravity = _duration * (_bulletSettings.Gravity() * _duration) * 0.125f;
    UpdatePosition();
    return true;
}

float BombBehaviour::Progress() const { return _duration > 0 ? _elapsed / _duration : 1; }

bool BombBehaviour::FollowsTarget() const {
    const eng::GameObject* target = _targetTrans.Get();
    // A unit view goes back to its pool when its unit leaves: an inactive node has no target.
    return target != nullptr && target->ActiveInHierarchy();
}

eng::Vector3 BombBehaviour::TargetPoint() {
    if (FollowsTarget()) {
        // Stored on each call, so when the target goes the last point seen remains as the aim.
        _targetPosition = _targetTrans.Get()->GetTransform().Position() + eng::Vector3::Up() * _targetHeightOffset;
    }
    return _targetPosition;
}

void BombBehaviour::UpdatePosition() {
    // A flight of 0 s is over before it starts: the end point, no arc (0/0 would give NaN).
    const float t = _duration > 0 ? std::clamp(_elapsed / _duration, 0.0f, 1.0f) : 1.0f;
    // Stops short by the model's forward reach, so that its tip and not its origin meets the
    // target; a reach longer than the way gives the start itself.
    const eng::Vector3 end = MoveTowards(TargetPoint(), _startPos, _forwardLength);
    eng::Vector3 p = _duration > 0 && !(end == _startPos) ? Lerp(_startPos, end, t) : end;
    // The factor is 0 at t = 0 and t = 1, and 1 at t = 0.5; at t = 0.25 it is 1 - 4 x 0.0625 =
    // 0.75 of the full height.
    p.y += (1 - 4 * (t - 0.5f) * (t - 0.5f)) * _gravity;
    GetTransform().SetPosition(p);
}

void BombBehaviour::Update() { Step(GetEngine().GetTime().DeltaTime()); }

void BombBehaviour::Step(float dt) {
    if (!_flying) {
        return;
    }
    // Comes before the hit test, so the dt of the step that hits is not counted against the
    // animation.
    if (_isHitAnimation) {
        _sinceHit += dt;
        if (_sinceHit >= _hitAnimationLength) {
            HideModel();
            _isHitAnimation = false;
        }
    }
    if (!_isHit) {
        _elapsed += dt;
        // A bomb whose target has gone hits at once where the last step left it; one launched
        // without a target flies its full time.
        const bool inFlight = _hadTarget ? FollowsTarget() : true;
        if (inFlight && _elapsed < _duration) {
            UpdatePosition();
        } else {
            OnHit();
        }
    }
    // Needs both the animation and the explosion finished; with neither present this is true in
    // the step of the hit.
    if (_isHit && !_isHitAnimation && !IsExplosionAlive()) {
        ReturnToPool();
    }
}

void BombBehaviour::OnHit() {
    _isHit = true;
    eng::Animator* animator = _animator.Get();
    if (HitAnimation.empty() || animator == nullptr) {
        HideModel();
    } else {
        _isHitAnimation = true;
        _sinceHit = 0;
        animator->SetEnabled(true);
        animator->Play(HitAnimation, -1, 0);
        _hitAnimationLength = animator->GetCurrentAnimatorStateInfo(0).length;
    }
    if (eng::GameObject* explosion = _explosion.Get()) {
        explosion->SetActive(true);
        for (const auto& ref : _explosionParticles) {
            if (eng::ParticleSystem* p = ref.Get()) {
                p->Play(false);
            }
        }
    }
    UnitModels::BlastEffectFactory::CreateBlastEffect(static_cast<float>(_attackRadius), GetTransform().Position());
}

void BombBehaviour::HideModel() {
    // With mesh renderers present only they are switched off, and the particle systems are left
    // untouched.
    if (!_renderers.empty()) {
        for (const auto& ref : _renderers) {
            if (eng::MeshRenderer* r = ref.Get()) {
                r->SetEnabled(false);
            }
        }
        return;
    }
    // A bomb of particles only.
    for (const auto& ref : _particlesWithoutActivator) {
        if (eng::ParticleSystem* p = ref.Get()) {
            p->Stop(true, eng::ParticleSystemStopBehavior::StopEmittingAndClear);
            p->Clear(true);
        }
    }
}

bool BombBehaviour::IsExplosionAlive() const {
    for (const auto& ref : _explosionParticles) {
        // A system counts as alive until its duration is over and its last particle gone: past a
        // duration of 1 s, 3 remaining particles still hold the bomb back. With no explosion the
        // list is empty and the answer is false.
        if (const eng::ParticleSystem* p = ref.Get(); p != nullptr && (p->Time() < p->duration || p->ParticleCount() > 0)) {
            return true;
        }
    }
    return false;
}

void BombBehaviour::OnSaveToPool() {
    ItemBehaviourBase::OnSaveToPool();
    // Launch does not switch the renderers on, so without this a bomb hidden by its hit would fly
    // unseen the next time.
    for (const auto& ref : _renderers) {
        if (eng::MeshRenderer* r = ref.Get()) {
            r->SetEnabled(true);
        }
    }
    if (eng::GameObject* explosion = _explosion.Get()) {
        explosion->SetActive(false);
        for (const auto& ref : _explosionParticles) {
            if (eng::ParticleSystem* p = ref.Get()) {
                p->Stop(true, eng::ParticleSystemStopBehavior::StopEmittingAndClear);
            }
        }
    }
    // Makes Step do nothing until the next Launch. _setup keeps its stage, so that Launch is
    // accepted without a new setup.
    _flying = false;
    _targetTrans = nullptr;
    _hadTarget = false;
    _attackerBehaviour = nullptr;
}

}  // namespace Modules::BattleView
