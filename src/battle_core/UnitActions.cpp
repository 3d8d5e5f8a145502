/*
 * Implements five unit actions as pooled objects. A Create function takes an action from the pools
 * of the unit's back end and fills in its fields; the turn passes then count down and answer
 * either the same action or the one that follows. SaveToPool returns the object through its unit,
 * and the OnSaveToPool overrides clear the fields so that the next user starts from a blank
 * action.
 */
#include "battle_core/UnitActions.h"

#include <algorithm>

#include "battle_core/BackEnd.h"
#include "battle_core/BattlePools.h"
#include "battle_core/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

namespace Messages = BattleInterface::BackEndMessages;

BackEnd* UnitAction::BackEnd() const { return UnitState != nullptr ? UnitState->BackEnd() : nullptr; }

namespace UnitActions {

namespace {

constexpr std::int32_t InitialPoolCount = 5;

// Throws when the unit has no back end, so the Create functions either return an action bound to
// its unit or do not return.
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

// The pools are reached through the action's unit, so UnitState must still be set when an action
// is given back.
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

}  // namespace

void CreatePools(BattlePools& pools) {
    pools.CreatePool<Died>(InitialPoolCount);
    pools.CreatePool<FixedStay>(InitialPoolCount);
    pools.CreatePool<KnockBack>(InitialPoolCount);
    pools.CreatePool<Pushed>(InitialPoolCount);
    pools.CreatePool<Stunned>(InitialPoolCount);
}

FixedStay* FixedStay::Create(UnitStateBase& unit) { return Take<FixedStay>(unit); }

BattleInterface::BackEndMessagePtr FixedStay::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::Stay::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId());
}

UnitAction* FixedStay::UpdateTurnSecondPass() {
    // The unit's target search; without one found the unit keeps standing.
    UnitAction* next = UnitState->SearchAttackAction();
    return next != nullptr ? next : this;
}

void FixedStay::SaveToPool() { GiveBack(this); }

Died* Died::Create(UnitStateBase& unit, bool isBonus) {
    Died* action = Take<Died>(unit);
    action->IsBonus = isBonus;
    return action;
}

BattleInterface::BackEndMessagePtr Died::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::Died::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(), IsBonus);
}

void Died::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    IsBonus = false;
}

void Died::SaveToPool() { GiveBack(this); }

Stunned* Stunned::Create(UnitStateBase& unit, std::int32_t cardId, std::int32_t runningTurn) {
    Stunned* action = Take<Stunned>(unit);
    action->CardId = cardId;
    // Both turn marks derive from the current turn: a stun of 5 begun on turn 100 stores 100 and
    // 105, while RemainingTurn does the counting.
    action->BeginTurn = unit.BackEnd()->CurrentTurn();
    action->EndTurn = action->BeginTurn + runningTurn;
    action->RemainingTurn = runningTurn;
    return action;
}

// Stuns do not add up: with 3 turns left, a stun of 5 leaves 5 and a stun of 2 leaves 3.
void Stunned::Extend(std::int32_t runningTurn) {
    RemainingTurn = std::max(RemainingTurn, runningTurn);
}

// The count drops before the test, so a stun of 3 answers itself twice and ends on the third pass.
UnitAction* Stunned::UpdateTurnSecondPass() {
    if (--RemainingTurn > 0) {
        return this;
    }
    // The unit is told that the stun is over before its stay action is built.
    UnitState->Stunned();
    return UnitState->CreateStayAction();
}

void Stunned::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    CardId = BeginTurn = EndTurn = RemainingTurn = 0;
}

void Stunned::SaveToPool() { GiveBack(this); }

KnockBack* KnockBack::Create(UnitStateBase& unit, BattleInterface::FieldPosition destination) {
    KnockBack* action = Take<KnockBack>(unit);
    // The start is recorded here, and the enter message reads it from the action rather than from
    // the unit.
    action->Source = unit.Position();
    action->Destination = destination;
    action->RemainingTurn = BattleCoreConstants::KnockBackTurn;
    return action;
}

BattleInterface::BackEndMessagePtr KnockBack::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::Moving::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(),
                                    BattleCoreConstants::KnockBackTurn, Source, Destination, true, false, false);
}

// The unit keeps its old position during the whole countdown and is set on the destination in one
// go at the end.
UnitAction* KnockBack::UpdateTurnFirstPass() {
    if (--RemainingTurn > 0) {
        return this;
    }
    UnitState->SetPosition(Destination);
    return UnitState->CreateStayAction();
}

void KnockBack::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    Destination = Source = BattleInterface::FieldPosition();
    RemainingTurn = 0;
}

void KnockBack::SaveToPool() { GiveBack(this); }

Pushed* Pushed::Create(UnitStateBase& unit, BattleInterface::FieldPosition destination) {
    Pushed* action = Take<Pushed>(unit);
    action->Source = unit.Position();
    action->Destination = destination;
    action->RemainingTurn = BattleCoreConstants::PushedMoveTurn;
    return action;
}

BattleInterface::BackEndMessagePtr Pushed::CreateEnterMessage() {
    BattleCore::BackEnd& backEnd = *BackEnd();
    return Messages::Moving::Create(backEnd.Pools(), backEnd.CurrentTurn(), UnitState->SummonId(),
                                    BattleCoreConstants::PushedMoveTurn, Source, Destination, false, true, false);
}

UnitAction* Pushed::UpdateTurnFirstPass() {
    // Two counts per pass.
    RemainingTurn -= 2;
    // The count may step past zero, hence the test for greater than 0: a count of 5 goes 3, 1, -1
    // and ends on the third pass, just as a count of 6 does.
    if (RemainingTurn > 0) {
        return this;
    }
    UnitState->SetPosition(Destination);
    return UnitState->CreateStayAction();
}

// Both positions and the count are reset, so a reused action carries nothing over from an earlier
// push.
void Pushed::OnSaveToPool() {
    UnitAction::OnSaveToPool();
    Destination = Source = BattleInterface::FieldPosition();
    RemainingTurn = 0;
}

void Pushed::SaveToPool() { GiveBack(this); }

}  // namespace UnitActions
}  // namespace Modules::BattleCore
