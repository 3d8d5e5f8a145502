/*
 * Adds to UnitBehaviourBase what buildings, charge units, towers, jumping units and rushing units
 * do differently. Set-up calls, updates and messages come in through overrides, which add sounds,
 * motions, particles or reports around the base's own handling, or pick a state or motion for it.
 * Forts and the king share TowerBehaviourBase, whose first-damage flag is decided in
 * SetupUnitState and spent by the first damage message. RegisterUnitViewKinds ties the concrete
 * views to the kind names by which models are built.
 */
#include "battle_view/units/UnitKindViews.h"

#include "audio/AudioEvent.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/hud/BattlePointHUD.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/units/UnitBehaviourState.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/ParticleSystem.h"
#include "unit_models/ModelAssets.h"
#include "unit_models/UnitEffectActivator.h"

#include <algorithm>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using UnitModels::UnitAnimator;
using UnitModels::UnitMotionDescriptions;

// ---- Buildings

bool BuildingBehaviour::IsFixedTargetDirection(std::int32_t cardId) {
    return std::find(FixedTargetDirectionCardIds.begin(), FixedTargetDirectionCardIds.end(), cardId) !=
           FixedTargetDirectionCardIds.end();
}

// A view without a card answers false, the same as a card outside the list.
bool BuildingBehaviour::IsFixedTargetDirectionOnAttack() const {
    const BattleCore::CardDef* card = CardDef();
    return card != nullptr && IsFixedTargetDirection(card->CardId);
}

// ---- Charge units

void ChargeUnitBehaviour::RemapReferences(const eng::ReferenceMap& map) {
    UnitBehaviourBase::RemapReferences(map);
    for (auto& particles : ChargeEffectParticle) {
        map.Remap(particles);
    }
}

// Null both when the view has no state and when its state is of another kind, so callers need a
// single check.
BattleCore::ChargeUnitState* ChargeUnitBehaviour::ChargeUnitState() const {
    return dynamic_cast<BattleCore::ChargeUnitState*>(UnitState());
}

void ChargeUnitBehaviour::OnUpdate() {
    const BattleCore::ChargeUnitState* state = ChargeUnitState();
    const std::int32_t level = state != nullptr ? state->ChargeLevel() : 0;
    // Particles are touched only on a change of level. The remembered level starts at -1, so a
    // first update at level 0 counts as a change and starts the first effect.
    if (level != _beforeChargeLevel) {
        _beforeChargeLevel = level;
        SetChargeEffect(level);
    }
}

void ChargeUnitBehaviour::SetChargeEffect(std::int32_t level) {
    // Bounded by the table's four columns as well as by the model's list, so the column index
    // below stays in range however many particles the model has.
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(ChargeEffectParticle.size(), LevelEffect[0].size()));
    // A negative level stops every particle system, including those past the fourth, which the
    // table never reaches.
    if (level < 0 || count == 0) {
        for (auto& ref : ChargeEffectParticle) {
            if (eng::ParticleSystem* particles = ref.Get()) {
                particles->Stop();
            }
        }
        return;
    }
    // Levels beyond the model's particles fall back to its last one: with two particles, level 3
    // becomes 1, and row 1 plays the second and stops the first.
    level = std::min(level, count - 1);
    // Keeps the row index inside the table on its own account, should the table ever have more
    // columns than rows.
    level = std::min(level, static_cast<std::int32_t>(LevelEffect.size()) - 1);
    const auto& row = LevelEffect[static_cast<std::size_t>(level)];
    for (std::int32_t i = 0; i < count; ++i) {
        eng::ParticleSystem* particles = ChargeEffectParticle[static_cast<std::size_t>(i)].Get();
        if (particles == nullptr) {
            continue;
        }
        if (row[static_cast<std::size_t>(i)]) {
            particles->Play();
        } else {
            particles->Stop();
        }
    }
}

// ---- Towers

void TowerBehaviourBase::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy,
                                       IUnitViewObject* unitObject) {
    // Taken before the base runs, so it tells whether the view was still untouched when the call
    // came. The activators are gathered only that first time.
    const bool fresh = SetupLevel() == 0;
    UnitBehaviourBase::SetupCopyable(std::move(settings), isEnemy, unitObject);
    if (!fresh) {
        return;
    }
    // The model's own activators; the effects the base set-up built hang under the root node.
    std::vector<UnitModels::UnitEffectActivatorBase*> activators;
    GetGameObject().GetComponentsInChildren(false, activators);
    // Held as references, not plain pointers: TowerAttacked asks each one again and skips those
    // that give null.
    _cachedEffectActivator.assign(activators.begin(), activators.end());
}

void TowerBehaviourBase::SetupUnitState(BattleCore::UnitStateBase* unitState, bool isReset) {
    UnitBehaviourBase::SetupUnitState(unitState, isReset);
    // Without a state there are no hit points to judge by, so the flag keeps its former value.
    if (unitState == nullptr) {
        return;
    }
    // A tower rebuilt after a reset that was already hit has had its first-damage sound.
    _firstDamage = !isReset || unitState->HitPoint == unitState->MaxHitPoint();
}

void TowerBehaviourBase::PlaySound(std::string_view soundId) {
    AudioEvent* audio = AudioEvent::Instance();
    if (audio == nullptr) {
        return;
    }
    // Without a node the sound still plays, with pan 0. Only a missing AudioEvent silences it.
    eng::Transform* node = Node();
    audio->OnPlayBattleSe(soundId, 1, node != nullptr ? AudioEvent::GetPan(node->Position()) : 0);
}

UnitBehaviourState* TowerBehaviourBase::TowerAttacked(const msg::Attacked& message, std::string_view soundId) {
    PlaySound(soundId);
    for (auto& ref : _cachedEffectActivator) {
        if (UnitModels::UnitEffectActivatorBase* activator = ref.Get()) {
            // Towers answer OnAttackStart with null and enter no state there, so the effects are
            // started here by hand under the Attacking motion's name.
            activator->StartEffectByManually(UnitMotionDescriptions::Attacking.Name);
        }
    }
    return UnitBehaviourBase::OnAttacked(message);
}

void TowerBehaviourBase::PlayFirstDamageSound() {
    if (!_firstDamage) {
        return;
    }
    // Spent even if no audio is there to play the sound; only the next SetupUnitState can make it
    // due again.
    _firstDamage = false;
    // The crowd sides with the player: a hit on an enemy tower is cheered, one on the player's own
    // is booed.
    PlaySound(IsEnemy() ? CheerSoundId : BooingSoundId);
}

void TowerBehaviourBase::ReportFall(const msg::Died& message) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    // With no scene or no battle-point display the report is dropped silently.
    if (scene != nullptr && scene->battlePointHUD != nullptr) {
        scene->battlePointHUD->OnTowerDied(IsEnemy(), *this, message.IsBonus());
    }
}

UnitBehaviourState* FortBehaviour::OnAttacked(const msg::Attacked& message) { return TowerAttacked(message, AttackingSoundId); }

UnitBehaviourState* FortBehaviour::OnDamaged(const msg::Damaged& message) {
    PlayFirstDamageSound();
    return UnitBehaviourBase::OnDamaged(message);
}

UnitBehaviourState* FortBehaviour::OnDied(const msg::Died& message) {
    // The base handles the death before anyone is told of it; its state is held back and returned
    // once the report is out.
    UnitBehaviourState* state = UnitBehaviourBase::OnDied(message);
    ReportFall(message);
    return state;
}

// ---- The king

void KingBehaviour::SetupInstance(bool isEnemy) {
    // Read before the base call. A view that had already reached level 2 keeps the interval it
    // drew earlier.
    const bool fresh = SetupLevel() < 2;
    UnitBehaviourBase::SetupInstance(isEnemy);
    if (!fresh) {
        return;
    }
    // The factor shortens the wait to between half and the whole of SecPerLookAroundInterval, so
    // two kings seldom move in step. If the 5 seconds made 100 turns, a factor of 0.75 would give
    // 75; the cast drops any fraction.
    const float factor = std::uniform_real_distribution<float>(0.5f, 1.0f)(_random);
    _turnPerLookAroundInterval =
        static_cast<std::int32_t>(static_cast<float>(BattleInterface::BattleInterfaceUtilities::SecToTurn(SecPerLookAroundInterval)) * factor);
}

int KingBehaviour::CurrentStateHash() const {
    const UnitAnimator* animator = GetUnitAnimator();
    return animator != nullptr ? animator->GetCurrentAnimatorStateInfo(0).shortNameHash : 0;
}

bool KingBehaviour::IsPlayingDamaged() const {
    // Layer 0's plain "Damaged" state, not the king's own damaged motions.
    return GetUnitAnimator() != nullptr && CurrentStateHash() == UnitMotionDescriptions::Damaged.StateHash();
}

void KingBehaviour::OnSummon() {
    UnitAnimator* animator = GetUnitAnimator();
    // Only the plain Damaged state holds the summoning motion back; a summon may cut in on one of
    // DamagedMotions.
    if (animator == nullptr || IsPlayingDamaged()) {
        return;
    }
    animator->Play(UnitMotionDescriptions::Summoning, false);
}

void KingBehaviour::LookAround() {
    const std::int32_t turn = BattleViewTime::CurrentTurn();
    if (turn - _lastLookAroundTurn < _turnPerLookAroundInterval) {
        return;
    }
    // Stamped before the idle test, so a king who is busy when the interval runs out waits a whole
    // new one. With an interval of 75, a try missed at turn 300 comes again at turn 375.
    _lastLookAroundTurn = turn;
    UnitAnimator* animator = GetUnitAnimator();
    if (animator == nullptr) {
        return;
    }
    const int hash = CurrentStateHash();
    // Idle means standing in Stay or still in one of the idling motions, so a new one may replace
    // the last.
    bool idle = hash == UnitMotionDescriptions::Stay.StateHash();
    for (const auto* motion : IdlingMotions) {
        idle = idle || hash == motion->StateHash();
    }
    if (!idle) {
        return;
    }
    // Goes through the four motions in order: a count of 5 picks index 1, Idling_02. The count
    // moves on only after a play, so a missed try skips no motion. The 4 has to match the size of
    // IdlingMotions.
    animator->Play(*IdlingMotions[static_cast<std::size_t>(_lookAroundCount % 4)], false);
    ++_lookAroundCount;
}

UnitBehaviourState* KingBehaviour::OnAttacked(const msg::Attacked& message) { return TowerAttacked(message, AttackingSoundId); }

UnitBehaviourState* KingBehaviour::OnDamaged(const msg::Damaged& message) {
    PlayFirstDamageSound();
    if (UnitAnimator* animator = GetUnitAnimator()) {
        // The distribution includes both ends, hence size() - 1: it draws 0, 1 or 2.
        const auto pick = std::uniform_int_distribution<std::size_t>(0, DamagedMotions.size() - 1)(_random);
        animator->Play(*DamagedMotions[pick], false);
    }
    return UnitBehaviourBase::OnDamaged(message);
}

UnitBehaviourState* KingBehaviour::OnDied(const msg::Died& message) {
    // The same order as for a fort: base first, then the battle-point display, and last the scene,
    // which learns whose king fell.
    UnitBehaviourState* state = UnitBehaviourBase::OnDied(message);
    ReportFall(message);
    if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
        scene->OnDiedKing(IsEnemy());
    }
    return state;
}

// ---- Jumping units

BattleCore::JumpUnitState* JumpUnitBehaviour::JumpUnitState() const { return dynamic_cast<BattleCore::JumpUnitState*>(UnitState()); }

// Scales the unit object's root if there is one, else the view's own transform.
void JumpUnitBehaviour::SetUnitScale(float scale) {
    IUnitViewObject* object = UnitObject();
    eng::Transform* root = object != nullptr ? object->RootTrns() : nullptr;
    (root != nullptr ? *root : GetTransform()).SetLocalScale(eng::Vector3::One() * scale);
}

void JumpUnitBehaviour::SetupUnitState(BattleCore::UnitStateBase* unitState, bool isReset) {
    UnitBehaviourBase::SetupUnitState(unitState, isReset);
    if (unitState != nullptr && unitState->CardDef() != nullptr && unitState->CardDef()->CardId == HiddenUntilJumpCardId) {
        // Hidden by scale alone; the unit stays unseen until OnTimer receives JumpStart and sets
        // the scale back to 1.
        SetUnitScale(0);
    }
}

void JumpUnitBehaviour::OnTimer(std::int32_t value) {
    if (value == static_cast<std::int32_t>(TimerEvent::JumpStart)) {
        // Done for every jumping unit, not just the hidden card; the other timer values do nothing
        // here.
        SetUnitScale(1);
    }
}

void JumpUnitBehaviour::SetJumpHeight(float height) {
    IUnitViewObject* object = UnitObject();
    eng::Transform* node = object != nullptr ? object->YOffsetTrns() : nullptr;
    if (node == nullptr) {
        return;
    }
    const eng::Vector3 local = node->LocalPosition();
    // Adds only the missing height, so repeated calls do not pile up. On an unrotated node at y 1,
    // a height of 3 moves it up by 2, and the same call again moves it by 0.
    node->SetLocalPosition(local + node->LocalRotation() * eng::Vector3::Up() * (height - local.y));
}

UnitBehaviourState* JumpUnitBehaviour::OnJumpStart(const msg::JumpStart&) { return States::JumpStart::Create(*this); }

UnitBehaviourState* JumpUnitBehaviour::OnJumpingEntry(const msg::JumpingEntry& message) {
    return States::JumpingEntry::Create(*this, message.StartTurn(), message.FinishTurn());
}

UnitBehaviourState* JumpUnitBehaviour::OnJumping(const msg::Jumping& message) { return States::Jumping::Create(*this, message); }

UnitBehaviourState* JumpUnitBehaviour::OnJumpEnd(const msg::JumpEnd&) { return States::JumpEnd::Create(*this); }

// ---- Rushing units

BattleCore::RushUnitState* RushUnitBehaviour::RushUnitState() const { return dynamic_cast<BattleCore::RushUnitState*>(UnitState()); }

// Asks the state anew on every call, so the answer follows IsRush as it changes. Without a rush
// state the plain motion is used, and AttackingMotion chooses in the same way.
const UnitModels::UnitMotionDescription& RushUnitBehaviour::MovingMotion() const {
    const BattleCore::RushUnitState* state = RushUnitState();
    return state != nullptr && state->IsRush() ? UnitMotionDescriptions::MovingRush : UnitMotionDescriptions::Moving;
}

const UnitModels::UnitMotionDescription& RushUnitBehaviour::AttackingMotion() const {
    const BattleCore::RushUnitState* state = RushUnitState();
    return state != nullptr && state->IsRush() ? UnitMotionDescriptions::AttackingRush : UnitMotionDescriptions::Attacking;
}

// ---- Kinds

namespace {

// The factory captures nothing and ignores the component data and build context: a view gets its
// settings later, through the set-up calls.
template <class View>
void RegisterView(std::string kind) {
    UnitModels::ModelComponentRegistry::Instance().Register(
        std::move(kind), [](eng::GameObject& node, const UnitModels::ModelComponentData&, const UnitModels::ModelBuildContext&) {
            node.AddComponent<View>();
        });
}

}  // namespace

// The strings are lookup keys and must match the kinds named in the model table. The plain
// UnitBehaviour is registered here too, while TowerBehaviourBase, being only a shared base, is
// not.
void RegisterUnitViewKinds() {
    RegisterView<BuildingBehaviour>("BuildingBehaviour");
    RegisterView<ChargeUnitBehaviour>("ChargeUnitBehaviour");
    RegisterView<FortBehaviour>("FortBehaviour");
    RegisterView<JumpUnitBehaviour>("JumpUnitBehaviour");
    RegisterView<KingBehaviour>("KingBehaviour");
    RegisterView<RushUnitBehaviour>("RushUnitBehaviour");
    RegisterView<UnitBehaviour>("UnitBehaviour");
}

}  // namespace Modules::BattleView
