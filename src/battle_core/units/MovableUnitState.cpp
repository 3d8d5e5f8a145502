/*
 * Steps moving units through the passes of a turn and manages two algorithm slots, the running one
 * and a pending one. The set-up pass decides through _updateAction whether the later passes do
 * anything; these step the current action, and a push may replace the action that follows. Decoys
 * and finished algorithms change the running slot through MoveAlgorithmChange, which gives the old
 * one back to its pool. The derived kinds add a direction, a rush, a jump or a charge. Units are
 * reused, so each OnSaveToPool and Setup must clear what the previous life left behind.
 */
#include "battle_core/units/MovableUnitState.h"

#include <cstdlib>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/units/BuildingState.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardEffect.h"
#include "battle_core/actions/UnitActions.h"
#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_interface/BackEndMessages.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

namespace Messages = BattleInterface::BackEndMessages;
namespace Algorithms = UnitMoveAlgorithms;
using BattleInterface::FieldPosition;
using Common::FixedInt;
using Kind = UnitMoveAlgorithmKind;
using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;

namespace {

// Ids 4 and 12 start on the VerticalLine algorithm, 14 and 41 on Jump. The choice goes by card id,
// not by the class of the unit object.
constexpr std::int32_t VerticalCardA = 4;
constexpr std::int32_t VerticalCardB = 12;
constexpr std::int32_t JumpAcrossCard = 14;
constexpr std::int32_t JumpEntryCard = 41;

// Hands out a pooled unit that is not set up yet: the caller must run the matching Setup before
// using it.
template <class T>
T* TakeState(CardStateCore* core) {
    if (core == nullptr || core->BackEnd == nullptr) {
        throw Common::NullReferenceError("moving unit without a core");
    }
    return core->BackEnd->Pools().Pool<T>().Get();
}

const char* Bool(bool value) { return value ? "True" : "False"; }

// The decoy reactions read TeamId and CardDef through the core, so both units are checked before
// either is used.
void RequireLive(UnitStateBase& unit) {
    if (unit.Core() == nullptr) {
        throw Common::NullReferenceError("decoy reaction with a unit whose core was given back");
    }
}

// A missing action matches no kind, which lets callers pass CurrentAction() unchecked.
bool IsActionKind(const UnitAction* action, UnitActionKind kind) { return action != nullptr && action->Kind() == kind; }

}  // namespace

// ---- MovableUnitState ----

void MovableUnitState::CreatePool(BattlePools& pools) { pools.CreatePool<MovableUnitState>(PoolCount); }

MovableUnitState* MovableUnitState::CreateMovableUnitState(CardStateCore* core, CardState* ownerCardState) {
    MovableUnitState* state = TakeState<MovableUnitState>(core);
    state->Setup(core, ownerCardState);
    return state;
}

void MovableUnitState::Setup(CardStateCore* core, CardState* ownerCardState) {
    // The stay action needs the unit's core, so it comes after the base set-up.
    UnitStateBase::Setup(core, ownerCardState, nullptr);
    SetCurrentAction(UnitActions::MovableStay::Create(*this));
    // Reads the core and the owner card, so the base set-up has to have stored both by now.
    _unitMoveAlgorithm = GetDefaultUnitMoveAlgorithm();
    _targetMoveAlgorithm = nullptr;
    _reservedNextMove = false;
}

// The card id is tested before the origin: a listed card that a building generates still gets its
// own algorithm and not Leave.
Algorithms::UnitMoveAlgorithm* MovableUnitState::GetDefaultUnitMoveAlgorithm() {
    CardStateCore& core = *Core();
    const std::int32_t cardId = core.CardDef->CardId;
    if (cardId == VerticalCardA || cardId == VerticalCardB) {
        return Algorithms::VerticalLine::Create(*this);
    }
    if (cardId == JumpAcrossCard || cardId == JumpEntryCard) {
        return Algorithms::Jump::Create(*this);
    }
    if (core.CardGeneratedType == BattleCoreConstants::CardGeneratedType::Building) {
        // A unit marked as generated by a building whose owner is not a BuildingState falls
        // through to Normal.
        if (auto* building = dynamic_cast<BuildingState*>(OwnerCardState())) {
            return Algorithms::Leave::Create(*this, *building);
        }
    }
    return Algorithms::Normal::Create(*this);
}

UnitAction* MovableUnitState::CreateStayAction() { return UnitActions::MovableStay::Create(*this); }

// No destination is given here, unlike in TakeReservedMove, which passes the cell chosen by a
// push.
UnitAction* MovableUnitState::DefaultMoveAction() { return UnitActions::Moving::Create(*this, std::nullopt); }

bool MovableUnitState::IsTargetEnabled() const {
    // Both tests only read: the own flags first, the move algorithm (elsewhere in memory) after.
    if (!UnitStateBase::IsTargetEnabled()) {
        return false;
    }
    const Kind kind = MoveAlgorithmKind();
    // Units that are leaving their building or jumping cannot be targeted. The decoy reactions ask
    // this too, so such units also ignore decoys.
    return kind != Kind::Leave && kind != Kind::Jump;
}

void MovableUnitState::RestInSearch(std::int32_t lastTurn) {
    // The set-up pass counts nothing (no charge, no generating, placed), the flags stand and the
    // algorithm never finishes: while nothing wakes the unit its turns only count the step.
    if (TurnsQuiet()) {
        UnitAlgorithm::RestOnEmptySearch(*this, lastTurn);
    }
}

// When the turns are not quiet no rest starts, and the unit goes on taking its full passes.
void MovableUnitState::RestInAttack(std::int32_t lastTurn, UnitStateBase* target) {
    if (TurnsQuiet()) {
        RestOnTargetLife(lastTurn, target);
    }
}

UnitAction* MovableUnitState::MoveAlgorithmGetAction() {
    return _unitMoveAlgorithm != nullptr ? _unitMoveAlgorithm->GetAction() : nullptr;
}

std::optional<Algorithms::MoveTarget> MovableUnitState::MoveAlgorithmMove() {
    if (_unitMoveAlgorithm == nullptr) {
        return std::nullopt;
    }
    return _unitMoveAlgorithm->Move();
}

// The distance is not used here; RushUnitState::Moved calls this and then adds it up.
void MovableUnitState::Moved(FixedInt /*cellCount*/) { UpdateMoveAlgorithm(); }

// Takes ownership of next. With a push reserved, next goes back to its pool and a walk to the
// reserved cell takes its place, so callers must use only the returned action. This also holds
// when next is null: the push then still yields a walk.
UnitAction* MovableUnitState::TakeReservedMove(UnitAction* next) {
    if (!_reservedNextMove) {
        return next;
    }
    // Cleared on use, so one push redirects one step and a new push can be accepted afterwards.
    _reservedNextMove = false;
    if (next != nullptr) {
        next->SaveToPool();
    }
    return UnitActions::Moving::Create(*this, _reservedNextMoveDestination);
}

inline bool MovableUnitState::PrepareTurn() {
    // Cleared first, so that either early return leaves the unit idle in the first and second
    // passes of this turn. While PlacementUpdateTurn answers true, CheckCommonStatus is not
    // reached.
    _updateAction = false;
    if (PlacementUpdateTurn() || CheckCommonStatus()) {
        return false;
    }
    CheckGenerating();
    // Only the charge kind counts (it is final): no virtual call for the others.
    if (_countsCharge) {
        // The cast holds only as long as no class but ChargeUnitState sets _countsCharge; on
        // another kind it would be undefined behaviour.
        static_cast<ChargeUnitState*>(this)->ChargeUnitState::CheckChargeCount();
    }
    _updateAction = true;
    return true;
}

void MovableUnitState::UpdateTurnSetupPass() { PrepareTurn(); }

[[gnu::always_inline]] inline void MovableUnitState::RunTurnFirstPass() {
    UpdateMoveAlgorithm();
    // Read after UpdateMoveAlgorithm, not before: a change of algorithm can replace the action,
    // and a pointer taken earlier would then be stale.
    UnitAction* current = CurrentAction();
    if (current == nullptr) {
        return;
    }
    // Most turns of a walking unit only count its step: answered inline, else the full pass. The
    // other kinds but two do nothing in a first pass.
    if (current->Kind() == UnitActionKind::Moving) {
        CardStateCore& core = LiveCore();
        if (static_cast<UnitActions::Moving*>(current)->ContinueStep(core.BackEnd->GetFieldCells(), core.Position)) {
            return;
        }
    } else if (!current->ActsInFirstPass()) {
        return;
    }
    ActionFirstPass(current);
}

// Does both passes in one call. UpdateTurnFirstPass must not follow in the same turn, since
// _updateAction is still set and the step would count twice.
bool MovableUnitState::UpdateTurnSetupAndFirstPass() {
    if (!PrepareTurn()) {
        return false;
    }
    RunTurnFirstPass();
    // Reads the flag again instead of answering true: OnSaveToPool clears it, so a unit released
    // during its first pass reports false.
    return _updateAction;
}

void MovableUnitState::UpdateTurnFirstPass() {
    if (_updateAction) {
        RunTurnFirstPass();
    }
}

void MovableUnitState::ActionFirstPass(UnitAction* current) {
    UnitAction* next = current->UpdateTurnFirstPass();
    // An unchanged action keeps a reserved push waiting; it is taken up only when the action gives
    // way to another.
    if (next == current) {
        return;
    }
    ChangeAction(TakeReservedMove(next));
}

// Runs one step and tells whether another round is due, which is the case only when the unit
// passes the status check and ends up on a temporary action.
inline bool MovableUnitState::SecondPassRound() {
    if (UnitAction* current = CurrentAction()) {
        UnitAction* next = current->UpdateTurnSecondPass();
        // As in the first pass, a push is honoured only where the action changes.
        if (next != current) {
            ChangeAction(TakeReservedMove(next));
        }
    }
    return !CheckCommonStatus() && CurrentAction() != nullptr && CurrentAction()->IsTemporaryState();
}

void MovableUnitState::UpdateTurnSecondPass() {
    // A unit at rest would find nobody and keep its step, or count its strike's cycle. The rest
    // of the round changes nothing either: the set-up pass found it alive and not stunned, its
    // hit points change only after the second passes, and a new action (not a temporary one)
    // wakes it.
    // Most turns end after one round: the guarded loop only starts on a temporary action.
    if (!_updateAction) {
        return;
    }
    if (RestNumber() != 0 && RestsIn(LiveCore().BackEnd->CurrentTurn())) {
        UnitActions::CountAttackAtRest(*CurrentAction());
    } else if (SecondPassRound()) {
        ContinueSecondPass();
    }
}

// Expects that one round has already run and left a temporary action. Each such action is shown to
// the guard before it is stepped, so the loop is watched from its first repeat.
void MovableUnitState::ContinueSecondPass() {
    TemporaryActionGuard guard;
    do {
        guard.Round(CurrentAction());
    } while (SecondPassRound());
}

// Called with a running algorithm in place. If nothing is pending and the finished one is not
// Normal, a Normal is prepared as successor. Example: a Jump ends with an empty pending slot,
// Normal is created, and if GetNextAlgorithm returns it, it becomes the running one while the Jump
// goes back to its pool.
void MovableUnitState::SwitchFinishedMoveAlgorithm() {
    if (_targetMoveAlgorithm == nullptr && _unitMoveAlgorithm->Kind() != Kind::Normal) {
        _targetMoveAlgorithm = Algorithms::Normal::Create(*this);
    }
    Algorithms::UnitMoveAlgorithm* next = _unitMoveAlgorithm->GetNextAlgorithm(_targetMoveAlgorithm);
    // The pending algorithm moves to the running slot, so its old slot is emptied; otherwise both
    // would hold it and OnSaveToPool would release it twice. If another algorithm was returned,
    // the pending one stays for later.
    if (next == _targetMoveAlgorithm) {
        _targetMoveAlgorithm = nullptr;
    }
    if (next != nullptr) {
        MoveAlgorithmChange(next);
    }
}

// Takes ownership of newMoveAlgorithm and releases the one pending before. It must therefore not
// be handed the algorithm that is already pending.
void MovableUnitState::SetTargetMoveAlgorithm(Algorithms::UnitMoveAlgorithm* newMoveAlgorithm) {
    if (_targetMoveAlgorithm != nullptr) {
        _targetMoveAlgorithm->SaveToPool();
    }
    _targetMoveAlgorithm = newMoveAlgorithm;
    // Without a running algorithm nobody can decide on the change, so the new one just stays
    // pending.
    if (_unitMoveAlgorithm == nullptr) {
        return;
    }
    // The running algorithm decides: it may let the new one take over at once, name another, or
    // return null to carry on while the new one waits.
    Algorithms::UnitMoveAlgorithm* next = _unitMoveAlgorithm->GetNextAlgorithm(newMoveAlgorithm);
    if (next == _targetMoveAlgorithm) {
        _targetMoveAlgorithm = nullptr;
    }
    if (next != nullptr) {
        MoveAlgorithmChange(next);
    }
}

// The new algorithm must be non-null and different from the running one, because the running one
// is released at the end.
void MovableUnitState::MoveAlgorithmChange(Algorithms::UnitMoveAlgorithm* newMoveAlgorithm) {
    Algorithms::UnitMoveAlgorithm* old = _unitMoveAlgorithm;
    // Stored before any action is changed below, so that code run by ChangeAction already finds
    // the new algorithm.
    _unitMoveAlgorithm = newMoveAlgorithm;
    // The second pass of a step asks the algorithm's kind.
    Wake();
    BattleCore::BackEnd& backEnd = *BackEnd();
    // An attack decoy breaks off whatever the unit is doing, a strike included, and starts it
    // again from standing. A unit already standing keeps its action.
    if (newMoveAlgorithm->Kind() == Kind::AttackDecoy && !IsActionKind(CurrentAction(), UnitActionKind::MovableStay)) {
        ChangeAction(UnitActions::MovableStay::Create(*this));
    }
    // Leaving the Leave algorithm is what marks the unit as out of its generating card; the
    // message is sent only if the owner is itself a unit, and carries that owner's id.
    if (old != nullptr && old->Kind() == Kind::Leave && dynamic_cast<UnitStateBase*>(OwnerCardState()) != nullptr) {
        backEnd.InvokeOnMessage(Messages::GeneratingCardLeft::Create(backEnd.Pools(), backEnd.CurrentTurn(),
                                                                     OwnerSummonId()));
    }
    if (newMoveAlgorithm->Kind() == Kind::GettingOffVehicle) {
        backEnd.InvokeOnMessage(Messages::GettingOffVehicle::Create(backEnd.Pools(), backEnd.CurrentTurn(), SummonId()));
    }
    // Released last, because its kind is still read for the message above.
    if (old != nullptr) {
        old->SaveToPool();
    }
}

void MovableUnitState::OnMoveDecoyPlaced(UnitStateBase& decoyCard) {
    RequireLive(*this);
    RequireLive(decoyCard);
    if (&decoyCard == this) {
        return;
    }
    // Only living units of the decoy's own team respond; compare OnAttackDecoyPlaced, which wants
    // the other team.
    if (decoyCard.Core()->TeamId != Core()->TeamId || HitPoint <= 0 || !IsTargetEnabled()) {
        return;
    }
    const UnitAction* action = CurrentAction();
    if (action == nullptr || _unitMoveAlgorithm == nullptr) {
        return;
    }
    const UnitActionKind actionKind = action->Kind();
    // A unit that is fighting or in another special action is not called away; only standing and
    // walking units follow.
    if (actionKind != UnitActionKind::MovableStay && actionKind != UnitActionKind::Moving &&
        actionKind != UnitActionKind::Moved) {
        return;
    }
    const Kind kind = _unitMoveAlgorithm->Kind();
    // The other algorithms, such as Jump, Leave and VerticalLine, keep their course. A unit
    // already drawn by a decoy may be drawn by a newer one.
    if (kind != Kind::Normal && kind != Kind::MoveDecoy && kind != Kind::AttackDecoy) {
        return;
    }
    // The reach is the decoy card's own attack radius around the decoy, not the radius of the unit
    // being drawn.
    if (BattleCoreUtilities::IsTargetInAttackRadius(*decoyCard.Core()->CardDef, decoyCard.Position(), *this)) {
        SetTargetMoveAlgorithm(Algorithms::MoveDecoy::Create(*this, decoyCard));
    }
}

// Unlike the move decoy this does not look at the current action or algorithm kind, so a unit in
// the middle of an attack reacts too. Jumping and leaving units are still kept out by
// IsTargetEnabled.
void MovableUnitState::OnAttackDecoyPlaced(UnitStateBase& decoyCard) {
    RequireLive(*this);
    RequireLive(decoyCard);
    if (&decoyCard == this) {
        return;
    }
    if (decoyCard.Core()->TeamId == Core()->TeamId || HitPoint < 1 || !IsTargetEnabled()) {
        return;
    }
    if (BattleCoreUtilities::IsTargetInAttackRadius(*decoyCard.Core()->CardDef, decoyCard.Position(), *this)) {
        SetTargetMoveAlgorithm(Algorithms::AttackDecoy::Create(*this, decoyCard));
    }
}

void MovableUnitState::PushedByMove(MovableUnitState& pushingCard) {
    // The first push wins until it is used. A unit that is not walking is not pushed at all.
    if (_reservedNextMove || !IsActionKind(CurrentAction(), UnitActionKind::Moving)) {
        return;
    }
    // A pusher that has stopped walking gives no direction to step out of: the push is dropped.
    if (!IsActionKind(pushingCard.CurrentAction(), UnitActionKind::Moving) || pushingCard.Core() == nullptr) {
        return;
    }
    const FieldPosition pusher = pushingCard.Position();
    const FieldPosition pusherDestination = static_cast<UnitActions::Moving*>(pushingCard.CurrentAction())->Destination;
    // dirX and dirY give the pusher's step; dx and dy below tell where the pusher stands as seen
    // from this unit. The first pair picks the branch, the second the side to give way to.
    const std::int32_t dirX = pusherDestination.X - pusher.X;
    const std::int32_t dirY = pusherDestination.Y - pusher.Y;
    const FieldPosition own = Position();
    const std::int32_t dx = pusher.X - own.X;
    const std::int32_t dy = pusher.Y - own.Y;
    const FieldPosition ownDestination = static_cast<UnitActions::Moving*>(CurrentAction())->Destination;
    // Only reserves the move: the current step runs on, and TakeReservedMove uses the cell at the
    // next change of action.
    _reservedNextMove = true;
    FieldPosition destination;
    if (dirX != 0 && dirY != 0) {
        // A diagonal push drops one axis of the unit's own step and keeps the axis on which the
        // pusher is farther away. Pusher at (10,10) going to (11,11), unit at (12,11) going to
        // (13,12): dx is -2, dy is -1, so the unit goes to (13,11).
        destination = std::abs(dy) < std::abs(dx) ? FieldPosition(ownDestination.X, own.Y)
                                                   : FieldPosition(own.X, ownDestination.Y);
    } else if (dirX != 0) {
        // A sideways push shifts the destination one row away from the pusher. With destination
        // (13,10), a pusher one row higher in Y (dy 1) gives (13,9); on the same row (dy 0) the
        // result is (13,11).
        destination = FieldPosition(ownDestination.X, dy >= 1 ? ownDestination.Y - 1 : ownDestination.Y + 1);
    } else {
        // Covers a vertical push, and also a pusher whose destination is its own cell, since both
        // have dirX 0. With dx 0 the unit gives way towards larger X.
        destination = FieldPosition(dx >= 1 ? ownDestination.X - 1 : ownDestination.X + 1, ownDestination.Y);
    }
    destination.Normalize();
    _reservedNextMoveDestination = destination;
}

void MovableUnitState::OnSaveToPool() {
    UnitStateBase::OnSaveToPool();
    // The unit owns both algorithms, so they go back to their pools with it; the slots are emptied
    // to keep the next user of this object from releasing them again.
    if (_unitMoveAlgorithm != nullptr) {
        _unitMoveAlgorithm->SaveToPool();
        _unitMoveAlgorithm = nullptr;
    }
    if (_targetMoveAlgorithm != nullptr) {
        _targetMoveAlgorithm->SaveToPool();
        _targetMoveAlgorithm = nullptr;
    }
    _moveRoute.Clear();
    _reservedNextMove = false;
    _reservedNextMoveDestination = FieldPosition(0, 0);
    _updateAction = false;
}

// Names the concrete type: a derived kind must override this, or it would be returned to a pool it
// was not taken from.
void MovableUnitState::SaveToPool() { Pools()->Pool<MovableUnitState>().Save(this); }

std::string MovableUnitState::AlgorithmText() const {
    return _unitMoveAlgorithm != nullptr ? _unitMoveAlgorithm->ToString() : std::string();
}

// Copes with a core already given back by printing an empty text for it, whereas ToShortString
// goes through LiveCore.
std::string MovableUnitState::ToString() {
    CardStateCore* core = Core();
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + " " +
           (CurrentAction() != nullptr ? CurrentAction()->ToString() : std::string()) + " " + AlgorithmText() + "]";
}

std::string MovableUnitState::ToShortString() { return "[Unit " + LiveCore().ToShortString() + "]"; }

// ---- VerticalState ----

void VerticalState::CreatePool(BattlePools& pools) { pools.CreatePool<VerticalState>(PoolCount); }

VerticalState* VerticalState::CreateVerticalState(CardStateCore* core, CardState* ownerCardState, bool isDirectionDown) {
    VerticalState* state = TakeState<VerticalState>(core);
    state->Setup(core, ownerCardState, isDirectionDown);
    return state;
}

void VerticalState::Setup(CardStateCore* core, CardState* ownerCardState, bool isDirectionDown) {
    MovableUnitState::Setup(core, ownerCardState);
    // The base set-up has already created the move algorithm by now, so that creation cannot rely
    // on the new Direction.
    Direction = isDirectionDown ? MoveDirectionType::Down : MoveDirectionType::Up;
}

void VerticalState::OnSaveToPool() {
    MovableUnitState::OnSaveToPool();
    Direction = MoveDirectionType::None;
}

void VerticalState::SaveToPool() { Pools()->Pool<VerticalState>().Save(this); }

std::string VerticalState::ToString() {
    CardStateCore* core = Core();
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + " " +
           (CurrentAction() != nullptr ? CurrentAction()->ToString() : std::string()) + " " + AlgorithmText() + " " +
           Algorithms::ToString(Direction) + "]";
}

std::string VerticalState::ToShortString() {
    return "[Vertical " + LiveCore().ToShortString() + " " + Algorithms::ToString(Direction) + "]";
}

// ---- RushUnitState ----

void RushUnitState::CreatePool(BattlePools& pools) { pools.CreatePool<RushUnitState>(PoolCount); }

RushUnitState* RushUnitState::CreateRushUnitState(CardStateCore* core, CardState* ownerCardState,
                                                  std::int32_t toRushCell) {
    RushUnitState* state = TakeState<RushUnitState>(core);
    state->Setup(core, ownerCardState, toRushCell);
    return state;
}

void RushUnitState::Setup(CardStateCore* core, CardState* ownerCardState, std::int32_t toRushCell) {
    MovableUnitState::Setup(core, ownerCardState);
    // Both lookups may come back null; the speed and damage methods handle that, so a card needs
    // neither effect.
    _rushAttackCardEffect = core->CardDef->FindCardEffect(SpecialEffect::RushAttack, SpecialEffectTarget::Undefined);
    _rushMoveCardEffect = core->CardDef->FindCardEffect(SpecialEffect::RushMove, SpecialEffectTarget::Undefined);
    _toRushCell = FixedInt(toRushCell);
    _movingCellCount = FixedInt();
}

void RushUnitState::Moved(FixedInt cellCount) {
    // The algorithm is updated first, so this update does not yet see the cells of the step just
    // made.
    MovableUnitState::Moved(cellCount);
    AddMovingCell(cellCount);
}

std::int32_t RushUnitState::TurnPerCellMoveValue() {
    const std::int32_t base = EffectedParam.TurnPerCellMove;
    // A rush card without its move effect (or with a zero factor) keeps its pace: factor 1.0.
    if (!IsRush() || _rushMoveCardEffect == nullptr || _rushMoveCardEffect->EffectValue == FixedInt()) {
        return base;
    }
    // The value is turns per cell, so a larger factor means a faster unit: 10 turns with factor 2
    // become 5. The zero test above also keeps this from dividing by zero.
    return (FixedInt(base) / _rushMoveCardEffect->EffectValue).Integer();
}

std::int32_t RushUnitState::GetDamageValue(UnitStateBase* target) {
    const std::int32_t base = MovableUnitState::GetDamageValue(target);
    // Without its attack effect a rush card hits as hard as ever: factor 1.0.
    if (!IsRush() || _rushAttackCardEffect == nullptr) {
        return base;
    }
    // A base of 100 with factor 2 gives 200. Unlike for the pace, a factor of zero is applied here
    // and gives 0 damage.
    return (FixedInt(base) * _rushAttackCardEffect->EffectValue).Integer();
}

void RushUnitState::OnSaveToPool() {
    MovableUnitState::OnSaveToPool();
    // The effects belong to the card definition, so the pointers are dropped and not released.
    _rushAttackCardEffect = _rushMoveCardEffect = nullptr;
    _toRushCell = _movingCellCount = FixedInt();
}

void RushUnitState::SaveToPool() { Pools()->Pool<RushUnitState>().Save(this); }

std::string RushUnitState::ToString() {
    CardStateCore* core = Core();
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + " " +
           (CurrentAction() != nullptr ? CurrentAction()->ToString() : std::string()) + " " + AlgorithmText() +
           " Rush:" + _movingCellCount.ToString() + "/" + _toRushCell.ToString() + "]";
}

std::string RushUnitState::ToShortString() {
    return "[Rush " + LiveCore().ToShortString() + " Rush:" + _movingCellCount.ToString() + "/" +
           _toRushCell.ToString() + "]";
}

// ---- JumpUnitState ----

void JumpUnitState::CreatePool(BattlePools& pools) { pools.CreatePool<JumpUnitState>(PoolCount); }

bool JumpUnitState::IsMovable(UnitStateBase& unit, std::int32_t x, std::int32_t y) {
    CardStateCore* core = unit.Core();
    if (core == nullptr) {
        throw Common::NullReferenceError("jump of a unit whose core was given back");
    }
    return Algorithms::IsStandable(*core->BackEnd, core->CardDef->CellSize, x, y);
}

// Jump by an offset from the cell where the unit was placed: from (10,12) with range (0,6) the
// wanted landing cell is (10,18).
JumpUnitState* JumpUnitState::CreateJumpUnitState(CardStateCore* core, CardState* ownerCardState, std::int32_t range_x,
                                                  std::int32_t range_y) {
    JumpUnitState* state = TakeState<JumpUnitState>(core);
    state->MovableUnitState::Setup(core, ownerCardState);
    // Starts from fresh parameters, since the object may carry those of an earlier jump.
    state->_jump = JumpUnitParams();
    state->_jump.Duration = DurationForDeer;
    state->_jump.Gravity = GravityForDeer;
    state->_isJumped = false;
    state->IsJumpEntry = false;
    const FieldPosition from = core->Position;
    state->_jump.JumpPosition = from;
    FieldPosition target(from.X + range_x, from.Y + range_y);
    target.Normalize();
    // With column 10 blocked the search tries 9, 11, 8, 12 and so on, up to LandingSearchColumns
    // away, and takes the first that fits the card's cell size. The row does not change.
    if (!IsMovable(*state, target.X, target.Y)) {
        // Nearest standable column on the landing row, left before right; cells off the grid
        // never stand.
        for (std::int32_t k = 1; k <= LandingSearchColumns; ++k) {
            if (IsMovable(*state, target.X - k, target.Y)) {
                target.X -= k;
                break;
            }
            if (IsMovable(*state, target.X + k, target.Y)) {
                target.X += k;
                break;
            }
        }
    }
    // If no column was found, this is still the wanted cell, even though the unit cannot stand
    // there.
    state->_jump.TargetPosition = target;
    return state;
}

// Jump into the field: starts at the spell start position of the unit's side and lands on the cell
// where the card was placed. No search for a free landing cell is made here.
JumpUnitState* JumpUnitState::CreateJumpUnitState(CardStateCore* core, CardState* ownerCardState) {
    JumpUnitState* state = TakeState<JumpUnitState>(core);
    state->MovableUnitState::Setup(core, ownerCardState);
    state->_jump = JumpUnitParams();
    const std::size_t side = core->TeamId == 0 ? 0 : 1;
    state->_jump.JumpPosition = FieldPosition(BattleCoreConstants::SpellStartPositionXs[side],
                                              BattleCoreConstants::SpellStartPositionY);
    state->_isJumped = false;
    state->_jump.TargetPosition = core->Position;
    state->IsJumpEntry = true;
    // Needs both positions, so it comes after them. The duration grows with the distance, and a
    // jump of distance 0 still lasts JumpBaseTurn.
    state->_jump.Duration =
        state->_jump.JumpPosition.GetDistance(state->_jump.TargetPosition) * JumpMoveSpeedInv + JumpBaseTurn;
    state->_jump.Gravity = GravityForRabbit;
    return state;
}

bool JumpUnitState::IsJumpFinished() const {
    const UnitAction* action = CurrentAction();
    // _isJumped is set when the jump begins, not when it ends, so the action kind has to be
    // checked as well. Before the start, and without an action, the jump counts as not finished.
    if (action == nullptr || !_isJumped) {
        return false;
    }
    switch (action->Kind()) {
        case UnitActionKind::JumpingEntry:
        case UnitActionKind::JumpStart:
        case UnitActionKind::Jumping:
        case UnitActionKind::JumpEnd:
            return false;
        default:
            return true;
    }
}

// The first request for a move starts the jump, by way of JumpingEntry or JumpStart; later
// requests give an ordinary walk. It changes state, so it should be called only when the action is
// really going to be used.
UnitAction* JumpUnitState::DefaultMoveAction() {
    if (!_isJumped) {
        _isJumped = true;
        if (IsJumpEntry) {
            return UnitActions::JumpingEntry::Create(*this);
        }
        return UnitActions::JumpStart::Create(*this);
    }
    return MovableUnitState::DefaultMoveAction();
}

void JumpUnitState::OnSaveToPool() {
    MovableUnitState::OnSaveToPool();
    _isJumped = false;
    IsJumpEntry = false;
    _jump = JumpUnitParams();
    _jump.JumpPosition = _jump.TargetPosition = FieldPosition(0, 0);
}

void JumpUnitState::SaveToPool() { Pools()->Pool<JumpUnitState>().Save(this); }

std::string JumpUnitState::ToString() {
    CardStateCore* core = Core();
    // Prints the negated state: Jump:True stands from placement until the landing is over.
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + " " +
           (CurrentAction() != nullptr ? CurrentAction()->ToString() : std::string()) + " " + AlgorithmText() +
           " Jump:" + Bool(!IsJumpFinished()) + "]";
}

std::string JumpUnitState::ToShortString() {
    return "[Jump " + LiveCore().ToShortString() + " Jump:" + Bool(!IsJumpFinished()) + "]";
}

// ---- ChargeUnitState ----

void ChargeUnitState::CreatePool(BattlePools& pools) { pools.CreatePool<ChargeUnitState>(PoolCount); }

ChargeUnitState* ChargeUnitState::CreateChargeUnitState(CardStateCore* core, CardState* ownerCardState) {
    ChargeUnitState* state = TakeState<ChargeUnitState>(core);
    state->SetupChargeUnit(core, ownerCardState);
    return state;
}

void ChargeUnitState::SetupChargeUnit(CardStateCore* core, CardState* ownerCardState) {
    MovableUnitState::Setup(core, ownerCardState);
    CardAttackTurnPerCycle = core->CardDef->AttackTurnPerCycle;
    // The full charge scales with the card's own attack cycle. With a product of 400 the step
    // below is (400 >> 2) - 1 = 99, one less than a quarter.
    MaxChargeCount = CardAttackTurnPerCycle * BaseChargeValue;
    ChargeLevelParCount = (MaxChargeCount >> 2) - 1;
    ChargeCount = BeforeLevel = 0;
}

void ChargeUnitState::CheckChargeCount() {
    // A zero effective cycle would divide by zero; such a unit simply does not charge further.
    if (ChargeCount < MaxChargeCount && EffectedParam.AttackTurnPerCycle != 0) {
        // At the card's normal cycle this adds BaseChargeValue per turn, so the charge fills in as
        // many turns as the cycle has. With a card cycle of 20 and an effective one of 10 it adds
        // twice as much and needs 10 turns. The limit is tested before adding, so the count may
        // end above MaxChargeCount.
        ChargeCount += (CardAttackTurnPerCycle * BaseChargeValue) / EffectedParam.AttackTurnPerCycle;
    }
    // Updated even when the count stands still, so it holds the level as of this turn's set-up
    // pass, before any action runs.
    BeforeLevel = ChargeLevel();
}

void ChargeUnitState::OnSaveToPool() {
    MovableUnitState::OnSaveToPool();
    ChargeLevelParCount = MaxChargeCount = CardAttackTurnPerCycle = 0;
}

void ChargeUnitState::SaveToPool() {
    // OnSaveToPool leaves these two alone, so they are cleared here; SetupChargeUnit clears them
    // again for the next unit.
    ChargeCount = BeforeLevel = 0;
    Pools()->Pool<ChargeUnitState>().Save(this);
}

std::string ChargeUnitState::ToShortString() { return "[Charge " + LiveCore().ToShortString() + "]"; }

}  // namespace Modules::BattleCore
