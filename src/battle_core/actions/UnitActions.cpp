/*
 * Drives what units do from turn to turn: resting, attacking, moving, jumping, being displaced,
 * stunned or dead. Actions form chains by building their successor, for example AttackStart to
 * Attacked to AttackFinished and back, or JumpStart to Jumping to JumpEnd to Moving. Displacement
 * is decided in the first pass and most other choices in the second, so a unit that stops in the
 * first pass can pick its next action in the same turn. Targets are remembered by summon id and
 * looked up again when needed. Long countdowns let units rest instead of repeating work that
 * cannot change.
 */
#include "battle_core/actions/UnitActions.h"

#include <algorithm>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/GameDesignConstants.h"
#include "foundation/Errors.h"
#include "foundation/WrappingMath.h"

namespace Modules::BattleCore {

namespace Messages = BattleInterface::BackEndMessages;
using BattleInterface::FieldPosition;
using Design = Zorvane::GameDesignConstants;
using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;
using MoveKind = UnitMoveAlgorithmKind;

BackEnd* UnitAction::BackEnd() const { return UnitState != nullptr ? UnitState->BackEnd() : nullptr; }

namespace UnitActions {

namespace {

constexpr std::int32_t InitialPoolCount = 5;

// Binds a pooled action to its unit. Other fields keep whatever the reset left, so a Create
// function must set the ones whose blank value is not wanted.
template <class T>
T* Take(UnitStateBase& unit) {
    BattleCore::BackEnd* backEnd = unit.BackEnd();
    if (backEnd == nullptr) {
        throw Common::NullReferenceError("action for a released unit");
    }
    T* action = backEnd->Pools().Pool<T>().Get();
    action->UnitState = &unit;
    return action;
}

// The unit leads to the pools, so UnitState must not be cleared before an action is given back.
template <class T>
void GiveBack(T* action) {
    BattlePools* pools = action->UnitState != nullptr ? action->UnitState->Pools() : nullptr;
    if (pools == nullptr) {
        // Never set up with a unit: nothing to give back to.
        action->OnSaveToPool();
        return;
    }
    pools->Pool<T>().Save(action);
}

// Attack actions store this id instead of a pointer, so they hold no reference to a target that
// may be removed between turns.
std::int32_t SummonIdOf(UnitStateBase* unit) { return unit != nullptr ? unit->SummonId() : 0; }

// Id 0 stands for "no target".
UnitStateBase* Resolve(const UnitAction& action, std::int32_t summonId) {
    BattleCore::BackEnd* backEnd = action.BackEnd();
    return summonId != 0 && backEnd != nullptr ? backEnd->FindUnitState(summonId) : nullptr;
}

bool IsAlive(UnitStateBase* unit) { return unit != nullptr && unit->IsAlive(); }

// Until its last turn an attack's pass only counts, while the target's life stands: a moving
// unit or a tower rests meanwhile when nothing else of its turns would change. remaining: the
// count after this turn's.
void RestWhileCounting(UnitStateBase& unit, std::int32_t remaining, UnitStateBase* target) {
    const std::int32_t turn = unit.BackEnd()->CurrentTurn();
    // The last turn on which the count stays above zero. With 4 left on turn 100, the counts are
    // 3, 2 and 1 on turns 101 to 103, and the action ends on turn 104, so the rest may last until
    // 103.
    const std::int32_t lastTurn = turn + remaining - 1;
    // With 1 left the very next turn ends the count, so there is nothing to rest through.
    if (lastTurn <= turn) {
        return;
    }
    // The casts below rely on the tag: a unit must report Movable or Fort only if it really is of
    // that class.
    switch (unit.PassKind()) {
        case UnitStateBase::TurnPassKind::Movable:
            static_cast<MovableUnitState&>(unit).RestInAttack(lastTurn, target);
            break;
        case UnitStateBase::TurnPassKind::Fort:
            static_cast<FortStateBase&>(unit).RestInAttack(lastTurn, target);
            break;
        default:
            break;
    }
}

// The move algorithm's kind; for the moving units (the only ones tagged Movable) without a virtual call.
MoveKind MoveKindOf(const UnitStateBase& unit) {
    return unit.PassKind() == UnitStateBase::TurnPassKind::Movable
               ? static_cast<const MovableUnitState&>(unit).MoveAlgorithmKind()
               : unit.MoveAlgorithmKind();
}

// True only when UnitAlgorithm::FindAttackTarget would find someone, the nearest of those its walk
// takes: these are the walk's tests on one listed enemy (a unit found by id is listed, with the
// team and card it was made with). Never for an increasing-damage building, whose wait counts down
// inside the search.
bool SearchTakes(UnitStateBase& unit, UnitStateBase* other) {
    const CardStateCore* core = unit.Core();
    const CardStateCore* otherCore = other != nullptr ? other->Core() : nullptr;
    if (otherCore == nullptr || core == nullptr || core->TeamId == BattleCoreConstants::EmptyTeamId ||
        unit.AsIncreasingDamageUnit() != nullptr ||
        otherCore->TeamId != BattleCoreUtilities::GetOpponentTeamIdOf(core->TeamId)) {
        return false;
    }
    const CardDef& card = *core->CardDef;
    // A negative range takes nobody. The range is held squared, as it is compared with a squared
    // distance below.
    if (card.AttackRange2 < 0 || !UnitAlgorithm::IsEffectiveType(card.AttackTarget, otherCore->CardDef->Type)) {
        return false;
    }
    const FieldPosition own = core->Position;
    const FieldPosition at = otherCore->Position;
    // A card that fires shots measures to the target's own position, while one without a firing
    // speed measures to the point GetTargetPosition works out from the target's card.
    const FieldPosition aim = card.FiringSpeed > Common::FixedInt()
                                  ? at
                                  : BattleCoreUtilities::GetTargetPosition(own, *otherCore->CardDef, at);
    const std::int32_t dx = aim.X - own.X;
    const std::int32_t dy = aim.Y - own.Y;
    // Squared distance, for example 3 * 3 + 4 * 4 = 25. The wrapping helpers keep an overflow
    // defined, where plain signed arithmetic would not be.
    const std::int32_t d = Common::Wrapping::Add(Common::Wrapping::Mul(dx, dx), Common::Wrapping::Mul(dy, dy));
    // The cheap distance tests run first, and the target's own state is asked only for one that is
    // near enough.
    return d <= card.AttackRange2 && d <= UnitAlgorithm::StartDistance && other->IsAlive() &&
           other->IsTargetEnabled();
}

std::string TargetText(UnitStateBase* target) { return target != nullptr ? target->ToShortString() : "null"; }

// The jump messages dereference JumpParams() right after this test, so it must stay false for a
// unit without them.
bool AnnouncesJumps(UnitStateBase& unit) {
    return unit.JumpParams() != nullptr && unit.MoveAlgorithmKind() != MoveKind::GettingOffVehicle;
}

// Both the jump take-offs start the same way: flying time and the jump's turns are fixed now.
void StartJump(UnitStateBase& unit, std::int32_t startTime, std::int32_t& flyingTime) {
    // Without jump parameters the flying time is 0, and Jumping then ends on its first pass.
    JumpUnitParams* jump = unit.JumpParams();
    if (jump == nullptr) {
        flyingTime = 0;
        return;
    }
    const std::int32_t turn = unit.BackEnd()->CurrentTurn();
    flyingTime = jump->Duration;
    // With a start time of 5 and a duration of 20 on turn 200, the unit takes off on turn 205 and
    // lands on turn 225.
    jump->JumpStartTurn = turn + startTime;
    jump->JumpFinishTurn = turn + jump->Duration + startTime;
}

}  // namespace

// Every kind in UnitActionKind has its pool made here; a new kind needs a line too, because Take
// draws from the pool of its type.
void CreatePools(BattlePools& pools) {
    pools.CreatePool<AttackableStay>(InitialPoolCount);
    pools.CreatePool<Attacked>(InitialPoolCount);
    pools.CreatePool<AttackStart>(InitialPoolCount);
    pools.CreatePool<AttackFinished>(InitialPoolCount);
    pools.CreatePool<Died>(InitialPoolCount);
    pools.CreatePool<FixedStay>(InitialPoolCount);
    pools.CreatePool<JumpEnd>(InitialPoolCount);
    pools.CreatePool<Jumping>(InitialPoolCount);
    pools.CreatePool<JumpingEntry>(InitialPoolCount);
    pools.CreatePool<JumpStart>(InitialPoolCount);
    pools.CreatePool<KnockBack>(InitialPoolCount);
    pools.CreatePool<MovableStay>(InitialPoolCount);
    pools.CreatePool<Moved>(InitialPoolCount);
    pools.CreatePool<Moving>(InitialPoolCount);
    pools.CreatePool<Pushed>(InitialPoolCount);
    pools.CreatePool<Stunned>(InitialPoolCount);
}

// ---- FixedStay ----

FixedStay* FixedStay::Create(UnitStateBase& unit) { return Take<FixedStay>(unit); }

BattleInterface::BackEndMessagePtr FixedStay::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::Stay::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId());
}

// Searches on every pass and leaves the rest as soon as a target is found. The new AttackStart
// begins its own countdown.
UnitAction* FixedStay::UpdateTurnSecondPass() {
    UnitStateBase* target = UnitAlgorithm::FindAttackTarget(*UnitState);
    if (target == nullptr) {
        return this;
    }
    return AttackStart::Create(*UnitState, target);
}

void FixedStay::SaveToPool() { GiveBack(this); }

// ---- AttackableStay ----

AttackableStay* AttackableStay::Create(UnitStateBase& unit, UnitStateBase* attackTarget) {
    AttackableStay* action = Take<AttackableStay>(unit);
    // A null target is stored as id 0, which Resolve turns back into null.
    action->_attackTarget = SummonIdOf(attackTarget);
    return action;
}

UnitStateBase* AttackableStay::AttackTarget() const { return Resolve(*this, _attackTarget); }

// Units that move by VerticalLine or Jump do not count this stay as part of an attack; the other
// move kinds do.
bool AttackableStay::IsAttackAction() const {
    const MoveKind kind = UnitState->MoveAlgorithmKind();
    return kind != MoveKind::VerticalLine && kind != MoveKind::Jump;
}

BattleInterface::BackEndMessagePtr AttackableStay::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::AttackStay::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(), _attackTarget);
}

UnitAction* AttackableStay::UpdateTurnSecondPass() {
    // The algorithm answers this same action while the target is unchanged and the unit not charged.
    UnitAction* next = UnitState->IsMovableUnit() ? UnitState->MoveAlgorithmGetAction() : nullptr;
    return next != nullptr ? next : this;
}

void AttackableStay::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    _attackTarget = 0;
}

void AttackableStay::SaveToPool() { GiveBack(this); }

// ---- AttackStart ----

AttackStart* AttackStart::Create(UnitStateBase& unit, UnitStateBase* attackTarget) {
    AttackStart* action = Take<AttackStart>(unit);
    action->_attackTarget = SummonIdOf(attackTarget);
    // The wind-up length is fixed when the action is built, so a later change of TurnToFire() does
    // not affect a countdown already running.
    action->_remainingTurn = unit.TurnToFire();
    // Set only for charge units, where it points at the action's own unit. It thus serves both as
    // a flag and as the way to ask the charge.
    action->CachedChargeUnit = unit.IsChargeUnit() ? &unit : nullptr;
    return action;
}

UnitStateBase* AttackStart::AttackTarget() const { return Resolve(*this, _attackTarget); }

std::string AttackStart::ToString() const { return "AttackStart To=" + TargetText(AttackTarget()); }

BattleInterface::BackEndMessagePtr AttackStart::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    // Sends the stored id as it is, without checking that the target still exists.
    return Messages::AttackStart::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(), _attackTarget,
                                         UnitState->EffectedParam.AttackTurnSpeed, UnitState->Position());
}

UnitAction* AttackStart::UpdateTurnSecondPass() {
    UnitStateBase* target = AttackTarget();
    // A target that died or vanished during the wind-up does not end the attack at once:
    // SearchAgain may carry the count on with another one.
    if (!IsAlive(target)) {
        return SearchAgain();
    }
    // While the charge is not ready the pass returns before the decrement, so the wind-up is
    // paused rather than shortened.
    if (CachedChargeUnit != nullptr && !CachedChargeUnit->IsAttackable()) {
        return this;
    }
    // A count of 3 leaves 2, then 1, and the third pass goes on to the strike.
    if (--_remainingTurn > 0) {
        // A charge unit, which asks its charge, never rests.
        RestWhileCounting(*UnitState, _remainingTurn, target);
        return this;
    }
    return Attacked::Create(*UnitState, target);
}

// Out of line: kept apart, the live target's path above saves no registers for it.
__attribute__((noinline)) UnitAction* AttackStart::SearchAgain() {
    // The stored id stays: the search runs again every turn until the count ends. Before the last
    // turn only whether it finds anyone counts, and the unit it found last turn answers that while
    // the search would still take it.
    if (CachedChargeUnit == nullptr && _remainingTurn > 1 && SearchTakes(*UnitState, Resolve(*this, _stand))) {
        // The count was above 1, so it is still at least 1 here and the action can stay without
        // testing for the end.
        --_remainingTurn;
        return this;
    }
    UnitStateBase* target = UnitAlgorithm::FindAttackTarget(*UnitState);
    // A charge unit gives up even if the search found someone. The attack is reported as not
    // finished, and the unit goes back to its stay action.
    if (target == nullptr || CachedChargeUnit != nullptr) {
        return AttackFinished::Create(*UnitState, UnitState->CreateStayAction(), false);
    }
    // Remembered for next turn's shortcut only; _attackTarget keeps the original id, so the
    // following pass comes through here again.
    _stand = target->SummonId();
    if (--_remainingTurn > 0) {
        return this;
    }
    // The strike goes to the unit found this turn, not to the one the attack began with.
    return Attacked::Create(*UnitState, target);
}

// The target ids and the charge pointer must go, or a reused action would test a unit from an
// earlier attack.
void AttackStart::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    _remainingTurn = 0;
    _attackTarget = 0;
    _stand = 0;
    CachedChargeUnit = nullptr;
}

void AttackStart::SaveToPool() { GiveBack(this); }

// ---- Attacked ----

Attacked* Attacked::Create(UnitStateBase& unit, UnitStateBase* attackTarget) {
    Attacked* action = Take<Attacked>(unit);
    action->_attackTarget = SummonIdOf(attackTarget);
    // Charge units use a fixed cycle length from the design constants; other units use their own.
    const std::int32_t cycle = unit.IsChargeUnit() ? Design::WolfAttackTurnPerMotion : unit.AttackTurnPerCycle();
    // The wind-up was already spent in AttackStart, so only the rest of the cycle is counted here:
    // a cycle of 20 with 8 turns to fire leaves 12.
    action->_remainingTurn = cycle - unit.TurnToFire();
    // The blow is not dealt on creation but in the first second pass, and this flag limits it to
    // one per cycle.
    action->_struck = false;
    return action;
}

UnitStateBase* Attacked::AttackTarget() const { return Resolve(*this, _attackTarget); }

std::string Attacked::ToString() const { return "Attacked To=" + TargetText(AttackTarget()); }

BattleInterface::BackEndMessagePtr Attacked::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::Attacked::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(), _attackTarget);
}

// Deals the one blow of the cycle as a shot, a splash or a direct hit. The target may be null, in
// which case only a splash has an effect, but the unit is still told that it attacked.
void Attacked::Strike(UnitStateBase* target, bool isStun) {
    UnitStateBase& unit = *UnitState;
    CardStateCore& core = *unit.Core();
    const CardDef& card = *core.CardDef;
    BattleCore::BackEnd& backEnd = *core.BackEnd;
    // Firing speed is tested before the radius, so a card that has both launches a shot here
    // instead of splashing around the unit.
    if (card.FiringSpeed > Common::FixedInt()) {
        // The shot flies on its own core of the unit's card; it deals its damage on arrival.
        if (target != nullptr) {
            CardStateCore* shot =
                CardStateCore::Get(&card, BattleCoreConstants::CardGeneratedType::None, backEnd.CurrentTurn(), &backEnd,
                                   core.SummonId, core.TeamId, core.Player, -1, false, core.Position);
            const auto& bowls = BattleCoreConstants::BowlAttackCardIds;
            // Cards on this list throw a bowl; other firing cards shoot a bullet. Both get the
            // same kind of core, carrying the shooter's summon id, team, player and position.
            if (std::find(bowls.begin(), bowls.end(), card.CardId) != bowls.end()) {
                backEnd.CreateBowl(shot, unit, *target);
            } else {
                backEnd.CreateBullet(shot, unit, *target);
            }
        }
    } else if (card.AttackRadius > 0) {
        // A splash lands around the unit itself, target or not.
        backEnd.RangeAttack(unit, core.Position, true, nullptr);
    } else if (target != nullptr) {
        target->Damaged(unit, isStun);
        // Forgetting a killed target makes the lookup after the strike answer null, so the cycle
        // does not end in another attack on it.
        if (!target->IsAlive()) {
            _attackTarget = 0;
        }
    }
    // Runs after the blow on all three paths, including one where there was nobody to hit.
    unit.Attacked();
}

UnitAction* Attacked::UpdateTurnSecondPass() {
    UnitStateBase& unit = *UnitState;
    UnitStateBase* target = AttackTarget();
    // The strike still goes ahead without a target, because a splash needs none. Clearing the id
    // spares the later passes the lookup of a dead unit.
    if (!IsAlive(target)) {
        target = nullptr;
        _attackTarget = 0;
    }
    if (!_struck) {
        _struck = true;
        // Only the strike asks the card; the rest of the cycle just counts.
        const CardDef* card = unit.CardDef();
        const bool isStun =
            card != nullptr && card->FindCardEffect(SpecialEffect::Stun, SpecialEffectTarget::Undefined) != nullptr;
        Strike(target, isStun);
        // Looked up again because the strike may have killed the target and cleared its id.
        target = AttackTarget();
    }
    // The strike pass counts as well: with 12 turns left, the blow falls on the first pass and the
    // cycle closes on the twelfth.
    if (--_remainingTurn > 0) {
        RestWhileCounting(unit, _remainingTurn, target);
        return this;
    }
    // Range is checked only at the end of the cycle; a target that walks away earlier does not cut
    // the cycle short.
    if (target == nullptr || !BattleCoreUtilities::IsTargetInAttackRange(unit, *target)) {
        return AttackFinished::Create(unit, unit.CreateStayAction(), true);
    }
    // A charge unit whose charge is not ready waits next to its target instead of starting a new
    // wind-up.
    if (unit.IsChargeUnit() && !unit.IsAttackable()) {
        return AttackFinished::Create(unit, AttackableStay::Create(unit, target), true);
    }
    // The follow-up is built now and carried inside AttackFinished, so the finish message goes out
    // before the next attack is announced.
    return AttackFinished::Create(unit, AttackStart::Create(unit, target), true);
}

void Attacked::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    _attackTarget = 0;
    _remainingTurn = 0;
    _struck = false;
}

void Attacked::SaveToPool() { GiveBack(this); }

// ---- AttackFinished ----

AttackFinished* AttackFinished::Create(UnitStateBase& unit, UnitAction* nextAction, bool isFinished) {
    AttackFinished* action = Take<AttackFinished>(unit);
    // AttackFinished owns the next action until it hands it over, and it must not be given to a
    // unit or a pool elsewhere in the meantime.
    action->_nextAction = nextAction;
    // True after a full Attacked cycle, false when AttackStart broke off; only the enter message
    // uses it.
    action->_isFinished = isFinished;
    return action;
}

BattleInterface::BackEndMessagePtr AttackFinished::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::AttackFinished::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(),
                                            _isFinished);
}

UnitAction* AttackFinished::UpdateTurnSecondPass() {
    UnitAction* next = _nextAction;
    // Cleared before the handover, otherwise OnSaveToPool would return the action the unit has
    // just switched to.
    _nextAction = nullptr;
    return next != nullptr ? next : this;
}

void AttackFinished::OnSaveToPool() {
    // Replaced before handing over (the unit died or was stunned): the next action goes back too.
    UnitAction* next = _nextAction;
    // Detached before it is given back, so this action no longer refers to an object that sits in
    // a pool.
    _nextAction = nullptr;
    if (next != nullptr) {
        next->SaveToPool();
    }
    UnitAction::OnSaveToPool();
    _isFinished = false;
}

void AttackFinished::SaveToPool() { GiveBack(this); }

// ---- Died ----

Died* Died::Create(UnitStateBase& unit, bool isBonus) {
    Died* action = Take<Died>(unit);
    action->IsBonus = isBonus;
    return action;
}

BattleInterface::BackEndMessagePtr Died::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::Died::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(), IsBonus);
}

// Without the reset, a later ordinary death could be announced with the bonus flag of an earlier
// one.
void Died::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    IsBonus = false;
}

void Died::SaveToPool() { GiveBack(this); }

// ---- Stunned ----

Stunned* Stunned::Create(UnitStateBase& unit, std::int32_t cardId, std::int32_t stunTurn, UnitAction* previousAction) {
    // A unit that is already stunned keeps its running action, so the result may be the very
    // action passed in and not a fresh one.
    if (previousAction != nullptr && previousAction->Kind() == UnitActionKind::Stunned) {
        auto* running = static_cast<Stunned*>(previousAction);
        // The longer time wins and the two are not added: 4 left and a new stun of 10 gives 10,
        // while a new stun of 2 leaves 4.
        running->RemainingTurn = std::max(running->RemainingTurn, stunTurn);
        return running;
    }
    Stunned* action = Take<Stunned>(unit);
    action->CardId = cardId;
    action->BeginTurn = unit.BackEnd()->CurrentTurn();
    action->EndTurn = action->BeginTurn + stunTurn;
    action->RemainingTurn = stunTurn;
    return action;
}

UnitAction* Stunned::UpdateTurnSecondPass() {
    if (--RemainingTurn > 0) {
        return this;
    }
    // The unit's own handling of the end of the stun comes first, so the stay action is created
    // afterwards.
    UnitState->Stunned();
    return UnitState->CreateStayAction();
}

void Stunned::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    CardId = BeginTurn = EndTurn = RemainingTurn = 0;
}

void Stunned::SaveToPool() { GiveBack(this); }

// ---- MovableStay ----

MovableStay* MovableStay::Create(UnitStateBase& unit) { return Take<MovableStay>(unit); }

bool MovableStay::IsAttackAction() const {
    const MoveKind kind = UnitState->MoveAlgorithmKind();
    return kind != MoveKind::VerticalLine && kind != MoveKind::Jump;
}

UnitAction* MovableStay::UpdateTurnSecondPass() {
    // Only movable units have an algorithm to ask; without an answer the unit stays put and asks
    // again next turn.
    UnitAction* next = UnitState->IsMovableUnit() ? UnitState->MoveAlgorithmGetAction() : nullptr;
    return next != nullptr ? next : this;
}

void MovableStay::SaveToPool() { GiveBack(this); }

// ---- Moving ----

Moving* Moving::Create(UnitStateBase& unit, std::optional<FieldPosition> reservedDestination) {
    Moving* action = Take<Moving>(unit);
    const FieldPosition own = unit.Position();
    action->IsForce = false;
    // The destination comes from the caller if one is reserved, else from the move algorithm, else
    // it is the unit's own position. The algorithm is not asked, and so does not advance, when a
    // destination was reserved.
    if (reservedDestination) {
        action->Destination = *reservedDestination;
        unit.ClearMoveRoute();
    } else if (std::optional<UnitMoveAlgorithms::MoveTarget> step = unit.MoveAlgorithmMove()) {
        action->Destination = step->Position;
        action->IsForce = step->Force;
    } else {
        // With no step to take, the move becomes a wait of one turn on the spot, and the route is
        // dropped.
        action->Destination = own;
        unit.ClearMoveRoute();
    }
    // Normalised before the duration is worked out, so that the time fits the position the unit
    // will really reach.
    action->Destination.Normalize();
    const FieldPosition d = action->Destination;
    std::int32_t duration = d == own ? 1 : unit.TurnPerCellMoveValue();
    // A step along both axes takes half as long again, rounded down: 8 turns become 12, and 7
    // become 10.
    if (d.X != own.X && d.Y != own.Y) {
        duration = duration * 15 / 10;
    }
    // TurnDuration keeps the full length for the enter message while RemainingTurn counts down.
    action->TurnDuration = action->RemainingTurn = duration;
    return action;
}

std::string Moving::ToString() const {
    return "Moving To=" + Destination.ToString() + " Force=" + (IsForce ? "True" : "False");
}

BattleInterface::BackEndMessagePtr Moving::CreateEnterMessage() {
    // A unit getting off a vehicle moves without announcing it; the same goes for units that are
    // not movable.
    if (!UnitState->IsMovableUnit() || UnitState->MoveAlgorithmKind() == MoveKind::GettingOffVehicle) {
        return nullptr;
    }
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::Moving::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(), TurnDuration,
                                    UnitState->Position(), Destination, false, false,
                                    UnitState->MoveAlgorithmKind() == MoveKind::VerticalLine);
}

UnitAction* Moving::UpdateTurnFirstPass() {
    UnitStateBase& unit = *UnitState;
    const FieldPosition own = unit.Position();
    // Forced moves skip the collision check and run to their end whoever is in the way.
    if (!IsForce) {
        const FieldCells& cells = BackEnd()->GetFieldCells();
        CollisionMemo& memo = _collisionMemo;
        // The collision answer is stored with the positions, cell size and occupancy stamp it was
        // worked out for, so the grid need not be asked again while it still holds.
        if (!MemoHolds(cells, own)) {
            memo.Found = cells.CheckCollision(&unit, Destination.X - own.X, Destination.Y - own.Y);
            memo.From = own;
            memo.To = Destination;
            memo.CellSize = unit.Core()->CardDef->CellSize;
            memo.Stamp = cells.OccupancyStamp();
        }
        UnitStateBase* other = memo.Found;
        CardStateCore* otherCore = other != nullptr ? other->Core() : nullptr;
        // Only a unit of the same team stops the step. The test comes before the countdown, so a
        // blocked unit gives up without having moved, even on its last turn.
        if (otherCore != nullptr && otherCore->TeamId == unit.Core()->TeamId) {
            return unit.CreateStayAction();
        }
    }
    if (--RemainingTurn > 0) {
        return this;
    }
    RemainingTurn = 0;
    unit.SetPosition(Destination);
    // The direction is measured from the position read at the top of the pass, since SetPosition
    // has already changed the unit's own.
    return Moved::Create(unit, true, Destination.X - own.X, Destination.Y - own.Y);
}

UnitAction* Moving::UpdateTurnSecondPass() {
    // A forced move is not broken off for an enemy either.
    if (IsForce) {
        return this;
    }
    const MoveKind kind = MoveKindOf(*UnitState);
    // Units with these move kinds finish their step without looking for targets.
    if (kind == MoveKind::Leave || kind == MoveKind::AttackDecoy || kind == MoveKind::MoveDecoy) {
        return this;
    }
    // Stopping hands the choice to the stay action, which asks the algorithm in the same pass. The
    // search answers a remembered empty box itself before working anything out.
    if (UnitAlgorithm::FindAttackTarget(*UnitState) != nullptr) {
        return UnitState->CreateStayAction();
    }
    // Until an enemy comes near, each turn of the step would ask the same memory: the unit rests
    // on it. The step's last turn ends it in the first pass, before this pass.
    const std::int32_t lastTurn = BackEnd()->CurrentTurn() + RemainingTurn - 1;
    // With 4 turns left on turn 100, the rest may last until 103, as the first pass of turn 104
    // ends the step. With only 1 left the rest is skipped.
    if (lastTurn > BackEnd()->CurrentTurn() && UnitState->PassKind() == UnitStateBase::TurnPassKind::Movable) {
        static_cast<MovableUnitState*>(UnitState)->RestInSearch(lastTurn);
    }
    return this;
}

void Moving::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    Destination = FieldPosition(0, 0);
    TurnDuration = RemainingTurn = 0;
    IsForce = false;
    // The memo holds a pointer to the unit found, which must not survive into another unit's move.
    _collisionMemo = CollisionMemo{};
}

void Moving::SaveToPool() { GiveBack(this); }

// ---- Moved ----

Moved* Moved::Create(UnitStateBase& unit, bool isPaint, std::int32_t moveDirectionX, std::int32_t moveDirectionY) {
    Moved* action = Take<Moved>(unit);
    // Set for ordinary steps and left false for a knock-back, so being thrown does not paint.
    action->IsPaint = isPaint;
    action->MoveDirectionX = moveDirectionX;
    action->MoveDirectionY = moveDirectionY;
    return action;
}

UnitAction* Moved::UpdateTurnSecondPass() {
    UnitStateBase& unit = *UnitState;
    if (IsPaint) {
        BackEnd()->GetPaintCells().PaintByMove(unit, MoveDirectionX, MoveDirectionY);
    }
    // Diagonal means movement on both axes. A wait on the spot has direction (0, 0) and is
    // therefore reported like a straight step.
    const bool diagonal = MoveDirectionX != 0 && MoveDirectionY != 0;
    unit.Moved(diagonal ? Common::FixedInt::OneHalf : Common::FixedInt::One);
    // The stay action is built after painting and after Moved(), so it starts from the finished
    // state of the step.
    return unit.CreateStayAction();
}

void Moved::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    IsPaint = false;
    MoveDirectionX = MoveDirectionY = 0;
}

void Moved::SaveToPool() { GiveBack(this); }

// ---- KnockBack ----

KnockBack* KnockBack::Create(UnitStateBase& unit, FieldPosition destination) {
    KnockBack* action = Take<KnockBack>(unit);
    action->Destination = destination;
    action->RemainingTurn = BattleCoreConstants::KnockBackTurn;
    return action;
}

std::string KnockBack::ToString() const { return "KnockBack To=" + Destination.ToString(); }

BattleInterface::BackEndMessagePtr KnockBack::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    // The unit has not moved yet when the message is made, so its current position is the start of
    // the throw.
    return Messages::Moving::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(),
                                    BattleCoreConstants::KnockBackTurn, UnitState->Position(), Destination, true, false,
                                    false);
}

UnitAction* KnockBack::UpdateTurnFirstPass() {
    if (--RemainingTurn > 0) {
        return this;
    }
    // Read before SetPosition, or the direction passed to Moved would be zero.
    const FieldPosition from = UnitState->Position();
    // The unit stays on its old position until the count ends, then arrives in one step.
    UnitState->SetPosition(Destination);
    return Moved::Create(*UnitState, false, Destination.X - from.X, Destination.Y - from.Y);
}

void KnockBack::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    Destination = FieldPosition(0, 0);
    RemainingTurn = 0;
}

void KnockBack::SaveToPool() { GiveBack(this); }

// ---- Pushed ----

Pushed* Pushed::Create(UnitStateBase& unit, FieldPosition destination) {
    Pushed* action = Take<Pushed>(unit);
    action->Destination = destination;
    action->RemainingTurn = BattleCoreConstants::PushedMoveTurn;
    return action;
}

std::string Pushed::ToString() const { return "Pushed To=" + Destination.ToString(); }

BattleInterface::BackEndMessagePtr Pushed::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::Moving::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(),
                                    BattleCoreConstants::PushedMoveTurn, UnitState->Position(), Destination, false,
                                    true, false);
}

UnitAction* Pushed::UpdateTurnFirstPass() {
    // Two counts per pass: the push lands in half the turns its message announces.
    if (--RemainingTurn > 0 && --RemainingTurn > 0) {
        return this;
    }
    UnitState->SetPosition(Destination);
    // Goes straight to the stay action without a Moved in between, so a push neither paints nor
    // reports a step.
    return UnitState->CreateStayAction();
}

void Pushed::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    Destination = FieldPosition(0, 0);
    RemainingTurn = 0;
}

void Pushed::SaveToPool() { GiveBack(this); }

// ---- JumpStart ----

JumpStart* JumpStart::Create(UnitStateBase& unit) {
    JumpStart* action = Take<JumpStart>(unit);
    // The same start time feeds both this countdown and the take-off turn that StartJump records,
    // so the two stay in step.
    action->RemainingTurn = Design::DeerJumpStartTime;
    StartJump(unit, Design::DeerJumpStartTime, action->FlyingTime);
    return action;
}

BattleInterface::BackEndMessagePtr JumpStart::CreateEnterMessage() {
    if (!AnnouncesJumps(*UnitState)) {
        return nullptr;
    }
    // The dereference depends on the AnnouncesJumps test above, which is false when the parameters
    // are null.
    const JumpUnitParams& jump = *UnitState->JumpParams();
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::JumpStart::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(),
                                       UnitState->Position(), jump.TargetPosition, jump.JumpStartTurn,
                                       jump.JumpFinishTurn);
}

UnitAction* JumpStart::UpdateTurnSecondPass() {
    // The flying time fixed at take-off is handed on, so a later change of the jump's duration
    // does not alter this flight. The cast gives both branches a common type.
    return --RemainingTurn > 0 ? static_cast<UnitAction*>(this) : Jumping::Create(*UnitState, FlyingTime);
}

void JumpStart::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    RemainingTurn = FlyingTime = 0;
}

void JumpStart::SaveToPool() { GiveBack(this); }

// ---- JumpingEntry ----

JumpingEntry* JumpingEntry::Create(UnitStateBase& unit) {
    JumpingEntry* action = Take<JumpingEntry>(unit);
    // Differs from JumpStart in its start time and in announcing the stored jump position instead
    // of the unit's current one.
    action->RemainingTurn = Design::RabbitJumpStartTime;
    StartJump(unit, Design::RabbitJumpStartTime, action->FlyingTime);
    return action;
}

BattleInterface::BackEndMessagePtr JumpingEntry::CreateEnterMessage() {
    if (!AnnouncesJumps(*UnitState)) {
        return nullptr;
    }
    const JumpUnitParams& jump = *UnitState->JumpParams();
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::JumpingEntry::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(),
                                          jump.JumpPosition, jump.TargetPosition, jump.JumpStartTurn,
                                          jump.JumpFinishTurn);
}

UnitAction* JumpingEntry::UpdateTurnSecondPass() {
    // The countdown ends in the same Jumping action that JumpStart leads to.
    return --RemainingTurn > 0 ? static_cast<UnitAction*>(this) : Jumping::Create(*UnitState, FlyingTime);
}

void JumpingEntry::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    RemainingTurn = FlyingTime = 0;
}

void JumpingEntry::SaveToPool() { GiveBack(this); }

// ---- Jumping ----

Jumping* Jumping::Create(UnitStateBase& unit, std::int32_t flyingTime) {
    Jumping* action = Take<Jumping>(unit);
    // A flying time of 0 is allowed: the first pass takes the count to -1 and the jump lands at
    // once.
    action->TurnDuration = action->RemainingTurn = flyingTime;
    return action;
}

BattleInterface::BackEndMessagePtr Jumping::CreateEnterMessage() {
    if (!AnnouncesJumps(*UnitState)) {
        return nullptr;
    }
    const JumpUnitParams& jump = *UnitState->JumpParams();
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::Jumping::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(), jump.JumpPosition,
                                     jump.TargetPosition, jump.Duration, jump.Gravity);
}

UnitAction* Jumping::UpdateTurnSecondPass() {
    // The unit is not moved while it flies; its position changes only with the algorithm's step
    // after the count ends.
    if (--RemainingTurn > 0) {
        return this;
    }
    // The jump algorithm's step sets the unit down on its target cell and answers that cell.
    if (std::optional<UnitMoveAlgorithms::MoveTarget> landing = UnitState->MoveAlgorithmMove()) {
        BackEnd()->GetPaintCells().PaintByMove(*UnitState, landing->Position.X, landing->Position.Y);
    }
    // The landing phase follows even when the algorithm gave no landing cell; only the painting is
    // left out then.
    return JumpEnd::Create(*UnitState);
}

void Jumping::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    TurnDuration = RemainingTurn = 0;
}

void Jumping::SaveToPool() { GiveBack(this); }

// ---- JumpEnd ----

JumpEnd* JumpEnd::Create(UnitStateBase& unit) {
    JumpEnd* action = Take<JumpEnd>(unit);
    // The unit remains in this action for the landing time before it may move on.
    action->RemainingTurn = Design::DeerJumpEndTime;
    return action;
}

BattleInterface::BackEndMessagePtr JumpEnd::CreateEnterMessage() {
    if (!AnnouncesJumps(*UnitState)) {
        return nullptr;
    }
    BattleCore::BackEnd& backEnd = *BackEnd();
    const std::int32_t turn = backEnd.CurrentTurn();
    return Messages::JumpEnd::Create(backEnd.Pools(), turn, UnitState->SummonId(), UnitState->Position(),
                                     UnitState->JumpParams()->TargetPosition, turn + Design::DeerJumpEndTime,
                                     turn + 2 * Design::DeerJumpEndTime);
}

UnitAction* JumpEnd::UpdateTurnSecondPass() {
    // Passing no reserved destination makes Moving ask the move algorithm, so the unit walks on
    // directly without a stay action in between.
    return --RemainingTurn > 0 ? static_cast<UnitAction*>(this) : Moving::Create(*UnitState, std::nullopt);
}

void JumpEnd::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    RemainingTurn = 0;
}

void JumpEnd::SaveToPool() { GiveBack(this); }

}  // namespace UnitActions
}  // namespace Modules::BattleCore
