/*
 * Spans a bullet model from an attacker to its target and re-aims it frame by frame until the
 * firing time is over or the target is gone. Set-up climbs through _setup: SetupCopyable collects
 * the model's parts, SetupInstance reads the start height, and SetupItemState lets Bind fix both
 * ends and the duration. Update then drives Step, which aims, hides the beam once and waits for a
 * turn limit before the view returns to its pool. OnSaveToPool undoes the hiding and drops the
 * references to both ends, so the next Bind starts afresh.
 */
#include "battle_view/items/LazerBehaviour.h"

#include "battle_core/cards/CardDef.h"
#include "battle_core/units/IncreasingDamageUnitState.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_interface/GameDesignConstants.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleSceneUtilities.h"
#include "battle_view/items/BulletEffectActivatorBase.h"
#include "battle_view/items/LazerEffectChange.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Mesh.h"
#include "unit_models/ModelLoader.h"

#include <algorithm>
#include <cmath>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using BattleInterface::BattleInterfaceUtilities;

namespace {

constexpr float RadToDeg = 57.29578f;

// Goes at most maxDistance along the line and stops at `to`: from 0 to 10 with 3 gives 3, from 0
// to 2 with 3 gives 2. The test for length 0 also keeps the division below from dividing by zero.
eng::Vector3 MoveTowards(eng::Vector3 from, eng::Vector3 to, float maxDistance) {
    const eng::Vector3 d = to - from;
    const float length = d.Magnitude();
    if (length <= maxDistance || length == 0) {
        return to;
    }
    return from + d * (maxDistance / length);
}

// The smallest box that holds both: the lower of the two minima and the higher of the two maxima
// on each axis.
eng::Bounds Encapsulate(const eng::Bounds& a, const eng::Bounds& b) {
    const eng::Vector3 amin = a.Min(), amax = a.Max(), bmin = b.Min(), bmax = b.Max();
    return eng::Bounds::FromMinMax({std::min(amin.x, bmin.x), std::min(amin.y, bmin.y), std::min(amin.z, bmin.z)},
                                   {std::max(amax.x, bmax.x), std::max(amax.y, bmax.y), std::max(amax.z, bmax.z)});
}

}  // namespace

// The level is capped at 1, so a copy of a bound view (3) keeps the collected parts but must pass
// SetupInstance and SetupItemState itself. Target, timing and hit state are not copied and take
// their defaults.
LazerBehaviour::LazerBehaviour(const LazerBehaviour& other)
    : Cloneable(other),
      CancelThreshold(other.CancelThreshold),
      _model(other._model),
      _bulletSettings(other._bulletSettings),
      _animator(other._animator),
      _renderers(other._renderers),
      _particles(other._particles),
      _particlesWithoutActivator(other._particlesWithoutActivator),
      _forwardLength(other._forwardLength),
      _lazerEffectChange(other._lazerEffectChange),
      _setup(other._setup > 1 ? 1 : other._setup),
      _startHeightOffset(other._startHeightOffset) {}

// The copy constructor takes over references to the source's objects; here they are exchanged for
// the copy's own. An object reference added to that constructor has to be added here too, or the
// copy would drive the source's model.
void LazerBehaviour::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_model);
    map.Remap(_animator);
    map.Remap(_renderers);
    map.Remap(_particles);
    map.Remap(_particlesWithoutActivator);
    map.Remap(_lazerEffectChange);
}

void LazerBehaviour::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    // Without settings the level stays 0, and Start then switches the component off.
    if (_setup != 0 || !settings) {
        return;
    }
    ItemBehaviourBase::SetupCopyable(settings, isEnemy);
    _bulletSettings = settings->bulletSettings;
    if (eng::GameObject* model = InstantiateBulletModel(*settings, isEnemy)) {
        _model = model;
    }
    _lazerEffectChange = GetGameObject().GetComponentInChildren<LazerEffectChange>(true);
    eng::GameObject* model = _model.Get();
    if (model != nullptr) {
        for (eng::MeshRenderer* r : model->GetComponentsInChildren<eng::MeshRenderer>(true)) {
            _renderers.emplace_back(r);
        }
        for (eng::ParticleSystem* p : model->GetComponentsInChildren<eng::ParticleSystem>(true)) {
            _particles.emplace_back(p);
            // Systems with an activator are left out of the list that HideBeam stops.
            if (p->GetGameObject().GetComponent<BulletEffectActivatorBase>() == nullptr) {
                _particlesWithoutActivator.emplace_back(p);
            }
        }
        _animator = model->GetComponent<eng::Animator>();
        // The rotation is reset before the bounds are read, because a turned model would give
        // another reach along z.
        model->GetTransform().SetLocalRotation(eng::Quaternion::Identity());
        // The model's reach along z beyond its origin, from the bounds of all its renderers.
        eng::Bounds box{};
        for (eng::Renderer* r : model->GetComponentsInChildren<eng::Renderer>(true)) {
            box = Encapsulate(box, r->WorldBounds());
        }
        // Centre plus half the size is the far face: centre 1 and size 4 with the model at z 0
        // give 1 + 2 - 0 = 3. A face behind the origin counts as 0.
        _forwardLength = std::max(box.center.z + box.size.z * 0.5f - model->GetTransform().Position().z, 0.0f);
    }
    _setup = 1;
}

void LazerBehaviour::SetupInstance(bool isEnemy) {
    // A view back from its pool keeps level 3, so it skips this step and can be bound again
    // directly.
    if (_setup > 1) {
        return;
    }
    ItemBehaviourBase::SetupInstance(isEnemy);
    _startHeightOffset = _bulletSettings.HeightOffset();
    _setup = 2;
}

// A false from the level check leaves the view untouched. After a failed Bind or a missing
// message, false means that the view has already gone back to its pool. The base call runs first
// so that ReturnToPool knows the summon id to remove.
bool LazerBehaviour::SetupItemState(ICardBehaviour* owner, const msg::CreateItem* message, bool isReset) {
    if (_setup <= 1) {
        return false;
    }
    ItemBehaviourBase::SetupItemState(owner, message, isReset);
    _setup = 3;
    if (message == nullptr || !Bind(owner, *message)) {
        ReturnToPool();
        return false;
    }
    return true;
}

bool LazerBehaviour::Bind(ICardBehaviour* owner, const msg::CreateItem& message) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    UnitBehaviourBase* ownerView = scene != nullptr ? scene->FindUnitBehaviour(message.OwnerSummonId(), true) : nullptr;
    UnitBehaviourBase* target = scene != nullptr ? scene->FindUnitBehaviour(message.TargetSummonId(), true) : nullptr;
    UnitBehaviourBase* attacker = dynamic_cast<UnitBehaviourBase*>(owner);
    _attackerBehaviour = attacker;
    _elapsed = 0;
    _isHit = false;
    _turnLimit = 0;
    // -1 matches no real level, so the first UpdateEffectLevel for a growing attacker applies its
    // variant even at level 0. This also replaces the variant left from an earlier use.
    _effectLevel = -1;
    if (eng::Animator* animator = _animator.Get()) {
        animator->SetEnabled(false);
    }
    IUnitViewObject* attackerObject = attacker != nullptr ? attacker->UnitObject() : nullptr;
    // Without either end there is no beam to draw.
    if (attackerObject == nullptr || attackerObject->RootTrns() == nullptr || target == nullptr) {
        return false;
    }
    if (target->Settings()) {
        const UnitModels::UnitVisualSettings& s = *target->Settings();
        // Aims at the middle of the body: a height offset of 1 and a box 2 high give 1 + 1 = 2.
        _targetHeightOffset = s.heightOffset + s.unitBoundingBox.y * 0.5f;
    }
    _targetCardState = target->UnitState();
    IUnitViewObject* targetObject = target->UnitObject();
    eng::Transform* targetRoot = targetObject != nullptr ? targetObject->RootTrns() : nullptr;
    // A target view without a root node makes the beam aim at its own node; HasTarget then holds
    // until the time runs out.
    _targetTrans = targetRoot != nullptr ? &targetRoot->GetGameObject() : &GetGameObject();
    _targetView = targetRoot != nullptr ? target : nullptr;
    _targetSummonId = message.TargetSummonId();
    const eng::Vector3 root = attackerObject->RootTrns()->Position() + BattleSceneUtilities::Up * _startHeightOffset;
    // The start moves from the raised root towards the target by the distance offset. If the
    // target is nearer than that, say 2 units with an offset of 3, the start lands on the aim
    // point and the check below cancels the beam.
    _startPos = MoveTowards(root, TargetPosition(), _bulletSettings.DistanceOffset());
    if ((_startPos - TargetPosition()).SqrMagnitude() < CancelThreshold) {
        return false;
    }
    const BattleCore::UnitStateBase* ownerState = ownerView != nullptr ? ownerView->UnitState() : nullptr;
    const BattleCore::CardDef* ownerCard = owner->Card();
    // The live state's turns win over the card's. With neither the duration is 0, and the first
    // Step hides the beam. The owner is not null here, since the attacker was cast from it.
    const std::int32_t turnToFire =
        ownerState != nullptr ? ownerState->TurnToFire() : (ownerCard != nullptr ? ownerCard->TurnToFire : 0);
    _duration = BattleInterfaceUtilities::TurnToSec(turnToFire);
    if (eng::GameObject* model = _model.Get()) {
        model->GetTransform().SetLocalRotation(eng::Quaternion::Identity());
    }
    // Body height only for flying targets; the start above used it for every target.
    const BattleCore::CardDef* targetCard = _targetCardState != nullptr ? _targetCardState->CardDef() : nullptr;
    if (targetCard != nullptr && targetCard->Type != Zorvane::JsonSchema::CardType::UnitAir) {
        _targetHeightOffset = 0;
    }
    // Places the beam now, so it does not wait for the first Update in its previous pose.
    UpdateAiming();
    return true;
}

eng::Vector3 LazerBehaviour::TargetPosition() const {
    const eng::GameObject* node = _targetTrans.Get();
    const eng::Vector3 root = node != nullptr ? node->GetTransform().Position() : eng::Vector3{};
    return root + BattleSceneUtilities::Up * _targetHeightOffset;
}

bool LazerBehaviour::HasTarget() const {
    const eng::GameObject* node = _targetTrans.Get();
    if (node == nullptr) {
        return false;
    }
    if (node == &GetGameObject()) {
        return true;
    }
    const UnitBehaviourBase* view = _targetView.Get();
    // Views are reused, so the summon id must still match: a view that now shows another unit
    // counts as a lost target.
    return node->ActiveInHierarchy() && view != nullptr && view->GetGameObject().ActiveInHierarchy() &&
           view->SummonId() == _targetSummonId;
}

void LazerBehaviour::UpdateAiming() {
    const eng::Vector3 aim = TargetPosition();
    // Pulls the end back by the model's forward reach so that its tip, not its origin, meets the
    // aim point. If the reach covers the whole way, p equals the start and the stretch becomes 0.
    const eng::Vector3 p = MoveTowards(aim, _startPos, _forwardLength);
    const eng::Vector3 move = _startPos - p;
    const float horizontal = std::sqrt(move.x * move.x + move.z * move.z);
    const float length = std::sqrt(horizontal * horizontal + move.y * move.y);
    const float sine = length > 0 ? move.y / length : 0.0f;
    // `move` points from the target end back to the start, so the pitch is positive when the start
    // is higher: a rise of 5 over a length of 10 gives asin 0.5, or 30 degrees. The clamp keeps
    // rounding from pushing the sine outside asin's range.
    const float pitch = std::asin(std::clamp(sine, -1.0f, 1.0f));
    const eng::GameObject* node = _targetTrans.Get();
    const eng::Vector3 root = node != nullptr ? node->GetTransform().Position() : aim;
    const eng::Vector3 d = (root - _startPos).Normalized();
    const float yaw = std::atan2(d.x, d.z);
    eng::Transform& transform = GetTransform();
    // With 12 units between start and aim and a reach of 2, 10 units remain and the scale is 10 /
    // 5 = 2. It applies to x and z; y keeps its scale.
    const float stretch = move.Magnitude() / ModelLength;
    transform.SetLocalScale({stretch, transform.LocalScale().y, stretch});
    transform.SetPosition(_startPos);
    transform.SetLocalEulerAngles({pitch * RadToDeg, yaw * RadToDeg, 0});
    UpdateEffectLevel();
}

std::int32_t LazerBehaviour::EffectLevelForAttackCount(std::int32_t count) {
    std::int32_t level = 0;
    for (const auto& [key, rate] : Zorvane::GameDesignConstants::IncreasingDamageRate()) {
        (void)rate;
        // The comparison is strict: a key of 4 is not passed at count 4 but is at 5. As all keys
        // are tested, their order does not matter.
        if (key < count) {
            ++level;
        }
    }
    return level;
}

void LazerBehaviour::UpdateEffectLevel() {
    const UnitBehaviourBase* attacker = _attackerBehaviour.Get();
    BattleCore::UnitStateBase* state = attacker != nullptr ? attacker->UnitState() : nullptr;
    BattleCore::IncreasingDamageUnitState* increasing = state != nullptr ? state->AsIncreasingDamageUnit() : nullptr;
    if (increasing == nullptr) {
        return;
    }
    const std::int32_t level = EffectLevelForAttackCount(increasing->GetAttackCount(_targetCardState));
    // The effect is changed only on a new level, although this runs with every aiming update.
    if (level != _effectLevel) {
        _effectLevel = level;
        if (LazerEffectChange* change = _lazerEffectChange.Get()) {
            change->ChangeEffect(level);
        }
    }
}

void LazerBehaviour::Start() {
    if (_setup == 0) {
        SetEnabled(false);
    }
}

void LazerBehaviour::Update() {
    // The level stays 3 after pooling, so the summon id is what tells a bound view from a pooled
    // one.
    if (_setup >= 3 && SummonId() != -1) {
        Step(GetEngine().GetTime().DeltaTime());
    }
}

void LazerBehaviour::HideBeam() {
    // Mesh renderers take precedence; particle systems are stopped only for a model without any.
    if (!_renderers.empty()) {
        for (auto& ref : _renderers) {
            if (eng::MeshRenderer* r = ref.Get()) {
                r->SetEnabled(false);
            }
        }
        return;
    }
    for (auto& ref : _particlesWithoutActivator) {
        if (eng::ParticleSystem* p = ref.Get()) {
            p->Stop(true, eng::ParticleSystemStopBehavior::StopEmittingAndClear);
        }
    }
}

void LazerBehaviour::Step(float deltaSeconds) {
    _elapsed += deltaSeconds;
    // Losing the target ends the charge early, by the same path as a finished one.
    if (HasTarget() && _elapsed < _duration) {
        UpdateAiming();
        return;
    }
    BattleScene* scene = BattleScene::InstanceNoWarn();
    if (!_isHit) {
        HideBeam();
        _isHit = true;
        if (scene == nullptr) {
            ReturnToPool();
            return;
        }
        // The limit is a battle turn and not a time, so the wait below depends on the scene's turn
        // counter.
        _turnLimit = scene->FrontEndTurn() + BattleInterfaceUtilities::SecToTurn(LingerSeconds);
        return;
    }
    // The limit turn itself still belongs to the wait: with a limit of 120 the view goes back at
    // turn 121.
    if (scene != nullptr && _turnLimit > 0 && _turnLimit < scene->FrontEndTurn()) {
        ReturnToPool();
    }
}

void LazerBehaviour::OnItemTerminate(bool force) {
    // A charging beam finishes on its own; a lingering one may go now.
    if (force || (_isHit && _turnLimit > 0)) {
        ReturnToPool();
    }
}

void LazerBehaviour::OnSaveToPool() {
    ItemBehaviourBase::OnSaveToPool();
    // HideBeam switched these off; without this a reused view would charge with an invisible beam.
    for (auto& ref : _renderers) {
        if (eng::MeshRenderer* r = ref.Get()) {
            r->SetEnabled(true);
        }
    }
    _attackerBehaviour = nullptr;
    _targetTrans = nullptr;
    _targetView = nullptr;
    // This is a plain pointer that does not notice the end of its unit, so it must not outlive the
    // binding.
    _targetCardState = nullptr;
    _turnLimit = 0;
}

}  // namespace Modules::BattleView
