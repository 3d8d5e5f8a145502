/*
 * Shows one battle unit by turning its queued battle messages into visual states, animator calls
 * and effects. Set-up climbs by levels kept in _setup: the model's parts, the instance, the bound
 * unit, then the follower display. After that Step drains the queue each frame; a handler returns
 * a new state to switch to, or null to keep the present one, and the current state then updates
 * the visuals. The view holds one state at a time and gives it back through Save. Leaving goes
 * through OnSaveToPool or OnDestroy, both of which take the view off the scene and empty the
 * queue.
 */
#include "battle_view/units/UnitBehaviourBase.h"

#include "audio/AudioEvent.h"
#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/movement/UnitMoveAlgorithms.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/field/CameraController.h"
#include "battle_view/units/UnitBehaviourState.h"
#include "battle_view/units/UnitMovement.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/ParticleSystem.h"
#include "unit_models/BlastEffect.h"
#include "unit_models/GameDesignConstantsBehaviour.h"
#include "unit_models/ModelLoader.h"
#include "unit_models/UnitEffectActivator.h"
#include "unit_models/UnitEffectedColor.h"

#include <array>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using BattleInterface::MessageKindId;
using UnitModels::UnitAnimator;
using UnitModels::UnitMotionDescriptions;

namespace {

const UnitModels::GameDesignFrontEndConstants& Constants() { return UnitMovement::Constants(); }

}  // namespace

UnitBehaviourBase::~UnitBehaviourBase() {
    // The pointer is cleared before Save, here and wherever a state is given back, so the view
    // does not point at a state it has already returned.
    if (_currentState != nullptr) {
        UnitBehaviourState* state = _currentState;
        _currentState = nullptr;
        state->Save();
    }
}

void UnitBehaviourBase::Setup(std::int32_t summonId, std::int32_t teamId, std::int32_t playerId, bool isEnemy,
                              std::string unitName) {
    _summonId = summonId;
    _teamId = teamId;
    _playerId = playerId;
    _isEnemy = isEnemy;
    _unitName = std::move(unitName);
}

// ---- Set-up

void UnitBehaviourBase::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy,
                                      IUnitViewObject* unitObject) {
    // Running twice would build the effects a second time, so only the first call counts.
    if (_setup > 0) {
        return;
    }
    _setup = 1;
    _isEnemy = isEnemy;
    _unitObject = unitObject;
    _settings = std::move(settings);
    _unitMovement = GetGameObject().GetComponent<UnitMovement>();
    _unitAnimator = GetGameObject().GetComponent<UnitAnimator>();
    if (UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetupCopyable(_settings, unitObject);
    }
    // A view without settings still reaches level 1 with its movement and animator bound; it just
    // has no effects.
    if (!_settings) {
        return;
    }
    BuildEffect(_settings->placementEffects, false);
    // The side chosen here is fixed for the life of the object: the die and damaged effects are
    // built once and not exchanged when the view is used again.
    BuildEffect(isEnemy ? _settings->enemyDieEffects : _settings->playerDieEffects, true);
    BuildEffect(isEnemy ? _settings->enemyDamagedEffects : _settings->playerDamagedEffects, false);
}

void UnitBehaviourBase::BuildEffect(const eng::ObjectRef<eng::GameObject>& effectTemplate, bool isDieEffect) {
    // An empty template means the unit has no such effect. The settings themselves must be
    // present, as the model name is read from them below; SetupCopyable checks that before it
    // calls.
    const eng::GameObject* original = effectTemplate.Get();
    if (original == nullptr) {
        return;
    }
    // Effects hang from the root when there is a unit object, beside the body rather than under
    // it, so they follow the unit's place on the field but not the body's own motion.
    eng::Transform* parent = _unitObject != nullptr ? _unitObject->RootTrns() : &GetTransform();
    eng::GameObject* effect = UnitModels::ModelLoader::Instantiate(_settings->UnitName, *original, _isEnemy, parent, true);
    if (effect == nullptr) {
        return;
    }
    UnitAnimator* animator = _unitAnimator.Get();
    for (auto* activator : effect->GetComponentsInChildren<UnitModels::UnitEffectActivatorBase>(true)) {
        activator->Setup(animator != nullptr ? animator->CachedAnimator() : nullptr);
    }
    // The particle systems are remembered, inactive ones too, so that HasLiveDieEffectParticles
    // can tell whether the death is still showing.
    if (isDieEffect) {
        _hasDieEffect = true;
        for (auto* particles : effect->GetComponentsInChildren<eng::ParticleSystem>(true)) {
            DieEffectParticles.emplace_back(particles);
        }
    }
}

void UnitBehaviourBase::SetupInstance(bool isEnemy) {
    // Levels only rise, so an object taken from its pool again keeps this set-up and goes straight
    // to SetupUnitState.
    if (_setup > 1) {
        return;
    }
    _setup = 2;
    _isEnemy = isEnemy;
    _summonId = -1;
    UnitAnimator* animator = _unitAnimator.Get();
    if (animator != nullptr) {
        animator->SetupInstance(_settings, isEnemy);
    }
    if (UnitMovement* movement = _unitMovement.Get()) {
        movement->Setup(_settings, _unitObject, animator);
    }
}

eng::Vector2 UnitBehaviourBase::OffsetInCellOfDraw(int draw) {
    // Entry 0 is the centre; the other four are quarter turns of one another, so units in the same
    // cell are spread evenly around it. Draw 2 gives (0.25, 0.05), while a draw of 5 or -1 falls
    // back to the centre.
    static constexpr std::array<eng::Vector2, 5> Offsets{
        eng::Vector2{0, 0}, eng::Vector2{0.05f, -0.25f}, eng::Vector2{0.25f, 0.05f}, eng::Vector2{-0.05f, 0.25f},
        eng::Vector2{-0.25f, -0.05f}};
    return draw >= 0 && draw < static_cast<int>(Offsets.size()) ? Offsets[static_cast<std::size_t>(draw)] : Offsets[0];
}

eng::Vector2 UnitBehaviourBase::FortOffsetInCell(BattleInterface::FieldPosition position) {
    // Forts and kings cover four cells: their cell is the one right of and above the centre.
    return {position.X < 47 ? -0.5f : 0.5f, position.Y < 20 ? -0.5f : 0.5f};
}

void UnitBehaviourBase::SetupUnitState(BattleCore::UnitStateBase* unitState, bool isReset) {
    // Needs SetupInstance first. Without it, or without a unit, nothing is changed and the view
    // stays unbound.
    if (_setup < 2 || unitState == nullptr) {
        return;
    }
    // A view used before may already stand at level 4, and max keeps it there instead of lowering
    // it to 3.
    _setup = std::max(_setup, 3);
    _terminated = false;
    _isDying = false;
    _isDestroyed = false;
    _summonId = unitState->SummonId();
    _cardState = unitState;
    _unitState = unitState;
    // Starting from None lets the first status message with a flag set count as a change in
    // OnStatusFlagsChanged.
    _statusFlags = BattleInterface::StatusFlags::None;
    _cardDef = unitState->CardDef();

    UnitAnimator* animator = _unitAnimator.Get();
    if (animator != nullptr) {
        animator->SetupAnimator();
        animator->ResetColors();
        // The initial facing, as the animator's instance set-up applies it.
        animator->SetDirection(_isEnemy ? 270.0f : 90.0f, true);
    }

    const BattleInterface::FieldPosition position = unitState->Position();
    // The offset must be chosen before the position is worked out, since
    // GetLocalPositionFromFieldPosition reads it. Forts take a fixed one; other units draw from 0
    // to 4, both ends included, which matches the five table entries.
    if (dynamic_cast<const BattleCore::FortStateBase*>(unitState) != nullptr) {
        _offsetInCell = FortOffsetInCell(position);
    } else {
        _offsetInCell = OffsetInCellOfDraw(std::uniform_int_distribution<int>(0, 4)(_offsetRandom));
    }
    const eng::Vector3 place = GetLocalPositionFromFieldPosition(position);
    // The root is moved when there is one, which leaves the height node and the body with their
    // own local positions.
    if (_unitObject != nullptr && _unitObject->RootTrns() != nullptr) {
        _unitObject->RootTrns()->SetLocalPosition(place);
    } else {
        GetTransform().SetLocalPosition(place);
    }

    const BattleCore::CardStateCore* core = unitState->Core();
    const bool fromHand = core != nullptr && core->CardGeneratedType == BattleCore::BattleCoreConstants::CardGeneratedType::Hand;
    // A state left from an earlier use is given back without OnLeave, unlike in SetCurrentState,
    // because nothing follows on from it.
    if (_currentState != nullptr) {
        UnitBehaviourState* old = _currentState;
        _currentState = nullptr;
        old->Save();
    }
    // The placement state needs all three: a first binding and not a reset, a card played from the
    // hand, and settings with a placement effect. A unit that came out of a building, for example,
    // starts in Stay.
    if (!isReset && fromHand && IsPlacementAnimation()) {
        _currentState = States::Placement::Create(*this);
    } else {
        _currentState = States::Stay::Create(*this, true);
    }
    // The first visuals are set here, so the unit is posed at once and not only at its next Step.
    _currentState->UpdateVisuals(true, FrontendTime());

    if (animator != nullptr) {
        std::optional<eng::AnimationCurve> curve;
        float duration = 0;
        // A building view returned here has a unit and settings, and _cardDef is set, so the lines
        // below need no checks of their own.
        if (const UnitBehaviourBase* building = GeneratingBuildingView(*unitState)) {
            // It grows in over the time it takes to walk off the building.
            const std::int32_t cells = BattleCore::UnitMoveAlgorithms::Leave::GetLeaveMovingCellCount(*building->UnitState());
            // Turns per cell times cells gives turns, which are then converted to seconds: at 10
            // turns per cell and 3 cells the curve lasts as long as 30 turns.
            duration = BattleInterface::BattleInterfaceUtilities::TurnToSec(_cardDef->TurnPerCellMove * cells);
            curve = building->Settings()->unitGenerationSettings.GeneratedUnitScaleCurve();
        }
        // Called for every unit with an animator: one that did not come from a building passes no
        // curve and a duration of 0.
        animator->SetScaleCurve(std::move(curve), duration);
    }
    // Messages queued before the binding belong to an earlier use.
    _queue.Clear();
}

const UnitBehaviourBase* UnitBehaviourBase::GeneratingBuildingView(BattleCore::UnitStateBase& unitState) const {
    const BattleCore::CardStateCore* core = unitState.Core();
    // Only a movable unit generated by a building can grow in; the card definition is asked for
    // because the caller multiplies by its move time.
    if (core == nullptr || core->CardGeneratedType != BattleCore::BattleCoreConstants::CardGeneratedType::Building ||
        !unitState.IsMovableUnit() || _cardDef == nullptr) {
        return nullptr;
    }
    // The cast gives null both when there is no owner and when the owner is not a unit.
    const auto* owner = dynamic_cast<const BattleCore::UnitStateBase*>(unitState.OwnerCardState());
    const BattleScene* scene = BattleScene::InstanceNoWarn();
    if (owner == nullptr || scene == nullptr) {
        return nullptr;
    }
    const UnitBehaviourBase* view = scene->FindUnitBehaviour(owner->SummonId(), true);
    // A building that has died no longer has a unit in its view, and then the new unit appears
    // without the curve.
    return view != nullptr && view->UnitState() != nullptr && view->Settings() != nullptr ? view : nullptr;
}

void UnitBehaviourBase::SetupFollowerUI(IUnitFollowerDisplay* followerUI) {
    // The display can be bound only after a unit has been, so that it has something to show.
    if (_setup < 3) {
        return;
    }
    _setup = 4;
    _followerUI = followerUI;
}

void UnitBehaviourBase::OnSaveToPool() {
    // Comes first because the scene entry is removed by summon id, which the next line wipes.
    LeaveScreen();
    _summonId = -1;
    if (UnitAnimator* animator = _unitAnimator.Get()) {
        animator->ResetAnimation();
    }
    // The display is reset before it goes back to its pool. The view forgets it first, so a later
    // message cannot reach a display that may by then serve another unit.
    if (_followerUI != nullptr) {
        IUnitFollowerDisplay* follower = _followerUI;
        _followerUI = nullptr;
        follower->AnimatorReset();
        follower->SaveToPool();
    }
    if (_currentState != nullptr) {
        UnitBehaviourState* state = _currentState;
        _currentState = nullptr;
        state->Save();
    }
    _unitState = nullptr;
    _cardState = nullptr;
    _searchSound = false;
    // Handles go at once: the battle's message pools may be gone before the next use.
    _queue.Clear();
}

void UnitBehaviourBase::LeaveScreen() {
    if (_terminated) {
        return;
    }
    // Set before the scene is called, so a call coming back here returns at once. The flag also
    // stops the message loop in Step.
    _terminated = true;
    if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
        scene->RemoveUnitEntry(_summonId, this);
    }
}

// ---- Frame

void UnitBehaviourBase::Start() {
    // A view that no set-up has reached is switched off.
    if (_setup < 1) {
        SetEnabled(false);
    }
}

void UnitBehaviourBase::Step() {
    bool stateChanged = false;
    // All waiting messages are handled in one frame. The flag is tested again on each round
    // because a handler may end the view, and the rest must then be left alone.
    while (!_queue.Empty() && !_terminated) {
        BattleInterface::BackEndMessagePtr message = _queue.Pop();
        UnitBehaviourState* next = ExecuteMessage(*message);
        ++_handled;
        // The handle is released before the switch, so a new state must take what it needs from
        // the message while it is being created.
        message.reset();
        if (next != nullptr) {
            SetCurrentState(next);
            stateChanged = true;
        }
    }
    // Only the last state is drawn. If Moving and Stay arrive in the same frame, both are entered
    // in turn, but just Stay gets UpdateVisuals, with stateChanged true.
    if (_currentState != nullptr && !_terminated) {
        _currentState->UpdateVisuals(stateChanged, FrontendTime());
    }
    // Tested once more, since the state's own update may have ended the view.
    if (!_terminated) {
        OnUpdate();
    }
}

void UnitBehaviourBase::SetCurrentState(UnitBehaviourState* state) {
    UnitBehaviourState* old = _currentState;
    if (old != nullptr) {
        // The old state is told which one follows while it is still current, and is given back
        // only after the pointer has moved on.
        old->OnLeave(state);
    }
    _currentState = state;
    if (old != nullptr) {
        old->Save();
    }
}

void UnitBehaviour::Update() {
    // Plain units freeze once the battle is decided; forts, kings and the special views go on.
    if (const BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance(); manager != nullptr && manager->IsFinished()) {
        return;
    }
    // Not reached after the battle's end, so messages that are still waiting stay in the queue.
    Step();
}

float UnitBehaviourBase::FrontendTime() { return BattleViewTime::FrontendTime(); }

UnitMovement* UnitBehaviourBase::Movement() const { return _unitMovement.Get(); }

eng::Vector3 UnitBehaviourBase::GetLocalPositionFromFieldPosition(BattleInterface::FieldPosition fieldPos) const {
    const BattleScene* scene = BattleScene::InstanceNoWarn();
    const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr;
    // The view's own offset is added to each conversion, so a unit keeps the same place within its
    // cells as it moves. Without a scene or converter the result is the origin.
    return converter != nullptr ? converter->ToWorldPosition(fieldPos, _offsetInCell) : eng::Vector3::Zero();
}

std::string UnitBehaviourBase::ToString() const { return _currentState != nullptr ? _currentState->ToString() : std::string(); }

bool UnitBehaviourBase::IsPlacementAnimation() const { return _settings && _settings->placementEffects.Get() != nullptr; }

bool UnitBehaviourBase::HasLiveDieEffectParticles() const {
    for (const auto& ref : DieEffectParticles) {
        // Systems that no longer exist count as finished, and a unit without a die effect gives
        // false.
        if (const eng::ParticleSystem* particles = ref.Get(); particles != nullptr && particles->ParticleCount() > 0) {
            return true;
        }
    }
    return false;
}

// ---- Dispatch

UnitBehaviourState* UnitBehaviourBase::ExecuteMessage(const BattleInterface::BackEndMessage& message) {
    // The kind decides the cast, so a message class must report its own kind. Kinds not listed
    // keep the present state, though Step still counts them as handled.
    switch (message.KindId()) {
    case MessageKindId::AttackStay:
        return OnAttackStay(static_cast<const msg::AttackStay&>(message));
    case MessageKindId::AttackStart:
        return OnAttackStart(static_cast<const msg::AttackStart&>(message));
    case MessageKindId::Attacked:
        return OnAttacked(static_cast<const msg::Attacked&>(message));
    case MessageKindId::AttackFinished:
        return OnAttackFinished(static_cast<const msg::AttackFinished&>(message));
    case MessageKindId::Damaged:
        return OnDamaged(static_cast<const msg::Damaged&>(message));
    case MessageKindId::Died:
        return OnDied(static_cast<const msg::Died&>(message));
    case MessageKindId::StatusFlagsChanged:
        return OnStatusFlagsChanged(static_cast<const msg::StatusFlagsChanged&>(message));
    case MessageKindId::GeneratingCard:
        return OnGeneratingCard(static_cast<const msg::GeneratingCard&>(message));
    case MessageKindId::GeneratingCardLeft:
        return OnGeneratingCardLeft(static_cast<const msg::GeneratingCardLeft&>(message));
    case MessageKindId::GettingOffVehicle:
        return OnGettingOffVehicle(static_cast<const msg::GettingOffVehicle&>(message));
    case MessageKindId::JumpStart:
        return OnJumpStart(static_cast<const msg::JumpStart&>(message));
    case MessageKindId::JumpingEntry:
        return OnJumpingEntry(static_cast<const msg::JumpingEntry&>(message));
    case MessageKindId::Jumping:
        return OnJumping(static_cast<const msg::Jumping&>(message));
    case MessageKindId::JumpEnd:
        return OnJumpEnd(static_cast<const msg::JumpEnd&>(message));
    case MessageKindId::Moving:
        return OnMoving(static_cast<const msg::Moving&>(message));
    case MessageKindId::Stay:
        return OnStay(static_cast<const msg::Stay&>(message));
    case MessageKindId::DestroyUnit:
        return OnDestroyCard(static_cast<const msg::DestroyUnit&>(message));
    default:
        return nullptr;
    }
}

UnitBehaviourState* UnitBehaviourBase::OnAttackStay(const msg::AttackStay& message) {
    return States::AttackingStay::Create(*this, message);
}

UnitBehaviourState* UnitBehaviourBase::OnAttackStart(const msg::AttackStart& message) {
    return States::Attacking::Create(*this, message);
}

UnitBehaviourState* UnitBehaviourBase::OnAttacked(const msg::Attacked&) {
    // Longer ranges show their blast where the shot lands, not here.
    if (_cardDef != nullptr && _cardDef->AttackRange <= MaxBlastAttackRange) {
        // The blast is placed at the body, not the root, and sized by the card's attack radius.
        // The current state carries on.
        if (eng::Transform* node = Node()) {
            UnitModels::BlastEffectFactory::CreateBlastEffect(static_cast<float>(_cardDef->AttackRadius), node->Position());
        }
    }
    return nullptr;
}

UnitBehaviourState* UnitBehaviourBase::OnAttackFinished(const msg::AttackFinished&) { return nullptr; }

UnitBehaviourState* UnitBehaviourBase::OnDamaged(const msg::Damaged& message) {
    eng::Vector3 direction;
    const BattleScene* scene = BattleScene::InstanceNoWarn();
    // The attacker may be a unit, a spell or an item (a shot, a bomb, a beam).
    IBehaviourBase* attacker = scene != nullptr ? scene->FindBehaviour(message.AttackedSummonId()) : nullptr;
    // The push points from the attacker to this unit along the ground. With the unit at (4, 1, 2)
    // and the attacker at (1, 0, 2), the difference without heights is (3, 0, 0) and the direction
    // (1, 0, 0). Dropping the heights keeps an attacker in the air from tilting it.
    if (attacker != nullptr && attacker->Node() != nullptr && Node() != nullptr) {
        eng::Vector3 own = Node()->Position();
        eng::Vector3 other = attacker->Node()->Position();
        own.y = 0;
        other.y = 0;
        direction = (own - other).Normalized();
    }
    if (UnitAnimator* animator = _unitAnimator.Get()) {
        animator->PlayDamageInFixedTime(direction, 0, true);
    }
    if (_followerUI != nullptr) {
        _followerUI->Damage();
    }
    return nullptr;
}

UnitBehaviourState* UnitBehaviourBase::OnDied(const msg::Died&) {
    // The display goes at the moment of death, while the body stays to play its dying state.
    if (_followerUI != nullptr) {
        IUnitFollowerDisplay* follower = _followerUI;
        _followerUI = nullptr;
        follower->AnimatorReset();
        follower->SaveToPool();
    }
    if (UnitAnimator* animator = _unitAnimator.Get()) {
        // A stunned unit dies moving.
        animator->Resume();
        animator->EffectColor = UnitAnimator::DefaultColor;
    }
    _statusFlags = BattleInterface::StatusFlags::None;
    // From here TimerProgress gives 1, and units generated by this one no longer find it as their
    // building. _cardState stays until the view is given back.
    _unitState = nullptr;
    _isDying = true;
    return States::Die::Create(*this);
}

UnitBehaviourState* UnitBehaviourBase::OnStatusFlagsChanged(const msg::StatusFlagsChanged& message) {
    const BattleInterface::StatusFlags flags = message.StatusFlags();
    // A message that repeats the current flags changes nothing.
    if (flags == _statusFlags) {
        return nullptr;
    }
    const auto stun = [](BattleInterface::StatusFlags f) {
        return (static_cast<std::int32_t>(f) & static_cast<std::int32_t>(BattleInterface::StatusFlags::Stun)) != 0;
    };
    if (UnitAnimator* animator = _unitAnimator.Get()) {
        // Pause and Resume are called only when the stun bit itself changes. If a second effect
        // joins a running stun, the colours below are updated but the animator is not paused
        // again.
        if (stun(flags) != stun(_statusFlags)) {
            if (stun(flags)) {
                animator->Pause();
            } else {
                animator->Resume();
            }
        }
        const BattleScene* scene = BattleScene::InstanceNoWarn();
        const UnitModels::UnitEffectedColor* colors = scene != nullptr ? scene->unitEffectedColor : nullptr;
        animator->CurrentTurn = message.Turn();
        animator->EffectiveTurnBegin = message.EffectiveTurnBegin();
        animator->EffectiveTurnEnd = message.EffectiveTurnEnd();
        // Without a scene or its colour table the unit keeps the default colour and gets no alpha
        // curve.
        animator->EffectColor = colors != nullptr ? colors->GetColor(UnitAnimator::DefaultColor, flags, message.CardId())
                                                  : UnitAnimator::DefaultColor;
        const eng::AnimationCurve* curve = colors != nullptr ? colors->GetAnimationCurve(flags, message.CardId()) : nullptr;
        animator->EffectAlphaCurve = curve != nullptr ? std::optional<eng::AnimationCurve>(*curve) : std::nullopt;
    }
    // Stored last, because the stun test above compares against the old flags, and stored even
    // when there is no animator.
    _statusFlags = flags;
    return nullptr;
}

UnitBehaviourState* UnitBehaviourBase::OnGeneratingCard(const msg::GeneratingCard&) {
    if (UnitAnimator* animator = _unitAnimator.Get()) {
        animator->Play(UnitMotionDescriptions::Open, true);
        // The flag is false from here until OnGeneratingCardLeft sets it to true, which marks the
        // time in which the card is still coming out.
        animator->SetBool(UnitMotionDescriptions::CloseableHash, false);
    }
    return nullptr;
}

UnitBehaviourState* UnitBehaviourBase::OnGeneratingCardLeft(const msg::GeneratingCardLeft&) {
    if (UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetBool(UnitMotionDescriptions::CloseableHash, true);
    }
    return nullptr;
}

UnitBehaviourState* UnitBehaviourBase::OnGettingOffVehicle(const msg::GettingOffVehicle& message) {
    return States::GettingOffVehicle::Create(*this, message);
}

UnitBehaviourState* UnitBehaviourBase::OnJumpStart(const msg::JumpStart&) { return nullptr; }
UnitBehaviourState* UnitBehaviourBase::OnJumpingEntry(const msg::JumpingEntry&) { return nullptr; }
UnitBehaviourState* UnitBehaviourBase::OnJumping(const msg::Jumping&) { return nullptr; }
UnitBehaviourState* UnitBehaviourBase::OnJumpEnd(const msg::JumpEnd&) { return nullptr; }

// Each message makes a fresh state, so a run of Moving messages replaces one Moving state with the
// next.
UnitBehaviourState* UnitBehaviourBase::OnMoving(const msg::Moving& message) { return States::Moving::Create(*this, message); }

UnitBehaviourState* UnitBehaviourBase::OnStay(const msg::Stay&) { return States::Stay::Create(*this); }

UnitBehaviourState* UnitBehaviourBase::OnDestroyCard(const msg::DestroyUnit&) {
    // Not an end by itself: the view stays until its death has played or the screen clears it.
    _isDestroyed = true;
    OnTerminate(false);
    return nullptr;
}

// ---- Highlights and other calls of the screen

void UnitBehaviourBase::OnInTargetSpecialRange(bool isEnable) {
    if (UnitAnimator* animator = _unitAnimator.Get()) {
        // OnTargetInAttackRange writes the same colour field, so the later call of the two
        // decides, and switching either off restores the default.
        animator->UIColor = isEnable ? Constants().ColorOfInTargetAttackRadius : UnitAnimator::DefaultColor;
    }
}

void UnitBehaviourBase::OnTargetInAttackRange(bool isEnable) {
    if (_followerUI != nullptr) {
        _followerUI->SetExclamationIcon(isEnable);
    }
    UnitAnimator* animator = _unitAnimator.Get();
    if (isEnable) {
        if (animator != nullptr) {
            animator->UIColor = Constants().ColorOfTargetInAttackRange;
        }
        // The sound plays once per stretch of being targeted: the calls true, true, false, true
        // play it twice. OnSaveToPool clears the flag too, so the next use starts silent.
        if (!_searchSound) {
            _searchSound = true;
            if (AudioEvent* audio = AudioEvent::Instance()) {
                audio->OnPlayBattleSe(SearchSoundId, 1, 0);
            }
        }
    } else {
        if (animator != nullptr) {
            animator->UIColor = UnitAnimator::DefaultColor;
        }
        _searchSound = false;
    }
}

void UnitBehaviourBase::OnAnimatorStop() {
    if (UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetSpeed(0);
    }
}

void UnitBehaviourBase::CameraShake(std::string_view shakeType) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    if (scene == nullptr || scene->cameraController == nullptr) {
        return;
    }
    // The argument of Shake is true for the low form. Other names do nothing.
    if (shakeType == "Shake") {
        scene->cameraController->Shake(false);
    } else if (shakeType == "ShakeLow") {
        scene->cameraController->Shake(true);
    }
}

bool UnitBehaviourBase::OnAnimationEvent(const eng::AnimationEvent& e) {
    // False tells the caller that the event was not handled here. A CameraShake event counts as
    // handled even if its parameter names no known shake.
    if (e.functionName != "CameraShake") {
        return false;
    }
    CameraShake(e.stringParameter);
    return true;
}

eng::Transform* UnitBehaviourBase::Node() {
    // The body is preferred, as it carries the unit's visible place; the view's own node stands in
    // for it, so the result is not null.
    if (_unitObject != nullptr && _unitObject->BodyTrns() != nullptr) {
        return _unitObject->BodyTrns();
    }
    return &GetTransform();
}

void UnitBehaviourBase::OnTimer(std::int32_t, std::int32_t value) { OnTimer(value); }

eng::Transform* UnitBehaviourBase::TimerPosition() { return _unitObject != nullptr ? _unitObject->YOffsetTrns() : nullptr; }

float UnitBehaviourBase::TimerProgress() {
    // With no unit bound, as after death or a return to the pool, the timer reads as complete.
    if (_unitState == nullptr || _unitState->Core() == nullptr) {
        return 1;
    }
    return _unitState->GetPlacementTimer();
}

void UnitBehaviourBase::OnTerminate(bool force) {
    // Without force nothing happens, so OnDestroyCard only leaves its mark. A view that has
    // already ended is not ended again.
    if (!force || _terminated) {
        return;
    }
    if (_unitObject != nullptr) {
        _unitObject->SaveToPool();
        if (!_terminated) {
            // An object whose pool has no hook for its view.
            OnSaveToPool();
        }
        return;
    }
    // With no unit object to give back, the view cleans up after itself and then destroys its own
    // node.
    OnSaveToPool();
    GetEngine().Destroy(GetGameObject());
}

void UnitBehaviourBase::OnDestroy() {
    // The scene may go first: no handle may outlive the pools the screen releases.
    _queue.Clear();
    LeaveScreen();
    // After OnSaveToPool the state is already gone and this does nothing; it matters when the
    // object is destroyed while still in use.
    if (_currentState != nullptr) {
        UnitBehaviourState* state = _currentState;
        _currentState = nullptr;
        state->Save();
    }
}

}  // namespace Modules::BattleView
