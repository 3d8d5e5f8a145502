/*
 * Decides where a moving unit steps next and, for some algorithms, which action it takes. Each
 * Create takes a pooled object from the battle of the unit, binds it to that unit and sets its
 * goal; Move then answers the next cell, and IsMoveFinish tells when the goal is reached. Normal,
 * AttackDecoy and MoveDecoy plan through the route kept in the unit, while the others work out the
 * cell themselves. Targets are remembered by summon id and looked up at each use, so a unit that
 * has gone shows up as null. SaveToPool ends the use of an object and returns it to the pool of
 * its own type.
 */
#include "battle_core/movement/UnitMoveAlgorithms.h"

#include <algorithm>
#include <cstdlib>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/field/FieldCells.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/actions/UnitActions.h"
#include "battle_core/actions/UnitAlgorithm.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore::UnitMoveAlgorithms {

using BattleInterface::FieldPosition;

namespace {

constexpr std::int32_t InitialPoolCount = 5;
// A vertical rider chooses Up below this row, Down from it on.
constexpr std::int32_t VerticalMiddleRow = 19;
// Riders get off on reaching these rows.
constexpr std::int32_t VerticalDownLastRow = 2;
constexpr std::int32_t VerticalUpLastRow = 35;
// A rider facing the river steps away from this column.
constexpr std::int32_t FieldCentreColumn = 46;

FieldPosition Clamped(std::int32_t x, std::int32_t y) {
    FieldPosition p(x, y);
    p.Normalize();
    return p;
}

// Probe cells off the grid count as not walkable; the grid itself is never read outside.
bool ProbeBlocked(const FieldCells& fieldCells, FieldPosition position, std::int32_t size) {
    // Size 1 probes the cell alone; any larger size reaches one cell to each side. At (10, 5) the
    // corners (9, 4) and (11, 6) are tested, and two opposite corners are enough to cover the
    // whole square.
    const std::int32_t reach = size == 1 ? 0 : 1;
    if (!FieldCells::Contains(position.X - reach, position.Y - reach) ||
        !FieldCells::Contains(position.X + reach, position.Y + reach)) {
        return true;
    }
    // Reads the grid, so it has to stay behind the bounds test above.
    return fieldCells.Intersect(position, size);
}

UnitStateBase* FindUnit(const UnitMoveAlgorithm& algorithm, std::int32_t summonId) {
    BattleCore::BackEnd* backEnd = algorithm.BackEnd();
    // Id 0 stands for no target, and an algorithm without a unit has no back end to ask; both give
    // null.
    return summonId != 0 && backEnd != nullptr ? backEnd->FindUnitState(summonId) : nullptr;
}

// Attack t, or hold it while a charge unit is still charging.
UnitAction* AttackAction(MovableUnitState& unit, UnitStateBase& t) {
    if (unit.IsChargeUnit() && !unit.IsAttackable()) {
        UnitAction* current = unit.CurrentAction();
        // A hold already running against the same target is kept instead of being replaced by a
        // new one on each call. The kind is tested first because the static_cast relies on it.
        if (current != nullptr && current->Kind() == UnitActionKind::AttackableStay &&
            static_cast<UnitActions::AttackableStay*>(current)->AttackTargetSummonId() == t.SummonId()) {
            return current;
        }
        return UnitActions::AttackableStay::Create(unit, &t);
    }
    return UnitActions::AttackStart::Create(unit, &t);
}

MoveTarget RouteStep(MovableUnitState& unit, UnitStateBase* target) {
    // Update has to come first, since GetMoveTarget steps toward the waypoint it leaves in the
    // route. A null target lets the route search choose.
    unit.Route().Update(unit, target);
    return unit.Route().GetMoveTarget(unit);
}

// Zero counts as negative: the result is never 0, which matters to Leave::Move.
std::int32_t StepToward(std::int32_t d) { return d >= 1 ? 1 : -1; }

}  // namespace

// Take and GiveBack look pools up by concrete type, so an algorithm type added later needs its own
// line here.
void CreatePools(BattlePools& pools) {
    pools.CreatePool<AttackDecoy>(InitialPoolCount);
    pools.CreatePool<Jump>(InitialPoolCount);
    pools.CreatePool<Leave>(InitialPoolCount);
    pools.CreatePool<MoveDecoy>(InitialPoolCount);
    pools.CreatePool<Normal>(InitialPoolCount);
    pools.CreatePool<VerticalLine>(InitialPoolCount);
    pools.CreatePool<GettingOffVehicle>(InitialPoolCount);
}

bool IsStandable(BattleCore::BackEnd& backEnd, std::int32_t cellSize, std::int32_t x, std::int32_t y) {
    // Footprints above 3 are probed as 3, so a unit of size 5 is tested by its middle 3 x 3 cells
    // only.
    return !ProbeBlocked(backEnd.GetFieldCells(), FieldPosition(x, y), std::min(cellSize, 3));
}

// Tests the cell the unit would stand on after the given offset, not the cells on the way. A
// missing core throws instead of answering false.
bool IsMovableField(UnitStateBase& unit, std::int32_t moveDirectionX, std::int32_t moveDirectionY) {
    CardStateCore* core = unit.Core();
    if (core == nullptr) {
        throw Common::NullReferenceError("movement of a unit whose core was given back");
    }
    const FieldPosition p = core->Position;
    return IsStandable(*core->BackEnd, core->CardDef->CellSize, p.X + moveDirectionX, p.Y + moveDirectionY);
}

// ---- base ----

BattleCore::BackEnd* UnitMoveAlgorithm::BackEnd() const {
    return UnitState != nullptr ? UnitState->BackEnd() : nullptr;
}

UnitAction* UnitMoveAlgorithm::GetAction() { return UnitState->DefaultMoveAction(); }

template <class T>
T* UnitMoveAlgorithm::Take(MovableUnitState& unit) {
    BattleCore::BackEnd* backEnd = unit.BackEnd();
    if (backEnd == nullptr) {
        throw Common::NullReferenceError("movement algorithm for a released unit");
    }
    T* algorithm = backEnd->Pools().Pool<T>().Get();
    algorithm->UnitState = &unit;
    // Kept apart from UnitState so that GiveBack can find the pool without going through the unit.
    algorithm->_pools = &backEnd->Pools();
    return algorithm;
}

template <class T>
void UnitMoveAlgorithm::GiveBack(T* self) {
    // Without a pool there is nothing to return to, so only the state is reset. The concrete self
    // pointer selects the pool, which is why each algorithm overrides SaveToPool with the same
    // single line.
    if (_pools == nullptr) {
        self->OnSaveToPool();
        return;
    }
    _pools->Pool<T>().Save(self);
}

// ---- Normal ----

Normal* Normal::Create(MovableUnitState& unit) {
    Normal* algorithm = Take<Normal>(unit);
    // The route belongs to the unit and outlives the algorithm, so a waypoint from the previous
    // one could otherwise carry over.
    unit.ClearMoveRoute();
    return algorithm;
}

UnitAction* Normal::GetAction() {
    // Searched afresh on each call and not stored; the walking target is chosen separately by the
    // route, so the two may differ.
    UnitStateBase* target = UnitAlgorithm::FindAttackTarget(*UnitState);
    if (target == nullptr) {
        return UnitMoveAlgorithm::GetAction();
    }
    return AttackAction(*UnitState, *target);
}

MoveTarget Normal::Move() { return RouteStep(*UnitState, nullptr); }

void Normal::SaveToPool() { GiveBack(this); }

// ---- AttackDecoy ----

AttackDecoy* AttackDecoy::Create(MovableUnitState& unit, UnitStateBase& decoy) {
    AttackDecoy* algorithm = Take<AttackDecoy>(unit);
    algorithm->_moveTargetSummonID = decoy.SummonId();
    unit.ClearMoveRoute();
    return algorithm;
}

UnitStateBase* AttackDecoy::MoveTargetUnit() const { return FindUnit(*this, _moveTargetSummonID); }

std::string AttackDecoy::ToString() const {
    UnitStateBase* decoy = MoveTargetUnit();
    return "[AttackDecoy: TargetUnitState=" + (decoy != nullptr ? decoy->ToShortString() : std::string()) + "]";
}

UnitAction* AttackDecoy::GetAction() {
    UnitStateBase* decoy = MoveTargetUnit();
    // Only the decoy is considered, whatever other enemies are near. At exactly RangeDecoy2 the
    // unit attacks, the same limit at which MoveDecoy counts as finished.
    if (decoy == nullptr || UnitState->GetDistance2(*decoy) > BattleCoreConstants::RangeDecoy2) {
        return UnitMoveAlgorithm::GetAction();
    }
    return AttackAction(*UnitState, *decoy);
}

MoveTarget AttackDecoy::Move() {
    UnitStateBase* decoy = MoveTargetUnit();
    if (decoy == nullptr) {
        // With the decoy gone the unit stays on its own cell, and the forced step ignores contacts
        // and targets.
        return MoveTarget{UnitState->Position(), true};
    }
    return RouteStep(*UnitState, decoy);
}

void AttackDecoy::OnSaveToPool() {
    UnitMoveAlgorithm::OnSaveToPool();
    // The object will serve another unit, so the id must not survive; 0 makes FindUnit answer
    // null.
    _moveTargetSummonID = 0;
}

void AttackDecoy::SaveToPool() { GiveBack(this); }

// ---- MoveDecoy ----

MoveDecoy* MoveDecoy::Create(MovableUnitState& unit, UnitStateBase& decoy) {
    MoveDecoy* algorithm = Take<MoveDecoy>(unit);
    algorithm->_moveTargetSummonID = decoy.SummonId();
    unit.ClearMoveRoute();
    return algorithm;
}

UnitStateBase* MoveDecoy::MoveTargetUnit() const { return FindUnit(*this, _moveTargetSummonID); }

MoveTarget MoveDecoy::Move() {
    UnitStateBase* decoy = MoveTargetUnit();
    if (decoy == nullptr) {
        return MoveTarget{UnitState->Position(), true};
    }
    return RouteStep(*UnitState, decoy);
}

bool MoveDecoy::IsMoveFinish() {
    UnitStateBase* decoy = MoveTargetUnit();
    // A vanished decoy also ends the move; otherwise Move would keep answering the unit's own
    // cell.
    return decoy == nullptr || UnitState->GetDistance2(*decoy) <= BattleCoreConstants::RangeDecoy2;
}

void MoveDecoy::OnSaveToPool() {
    UnitMoveAlgorithm::OnSaveToPool();
    _moveTargetSummonID = 0;
}

void MoveDecoy::SaveToPool() { GiveBack(this); }

// ---- Leave ----

Leave* Leave::Create(MovableUnitState& unit, UnitStateBase& building) {
    Leave* algorithm = Take<Leave>(unit);
    CardStateCore* core = building.Core();
    if (core == nullptr) {
        throw Common::NullReferenceError("leaving a building whose core was given back");
    }
    const std::int32_t n = GetLeaveMovingCellCount(building);
    const FieldPosition at = core->Position;
    // The goal lies in the building's row, just past its edge, on the side given by its team. For
    // a building of size 3 at column 10, n is 2, so team 0 leaves to column 12 and the other side
    // to column 8.
    algorithm->_leaveTargetPosition = Clamped(core->TeamId == 0 ? at.X + n : at.X - n, at.Y);
    return algorithm;
}

std::int32_t Leave::GetLeaveMovingCellCount(const UnitStateBase& building) {
    const BattleCore::CardDef* def = building.CardDef();
    // Half the width rounded down plus one: size 3 gives 2, size 4 gives 3. Without a card
    // definition one cell is used.
    return def != nullptr ? def->CellSize / 2 + 1 : 1;
}

Leave* Leave::Create(MovableUnitState& unit, FieldPosition position) {
    Leave* algorithm = Take<Leave>(unit);
    // Unlike the building variant, the position is stored as given, so the caller has to pass a
    // cell that Move can reach.
    algorithm->_leaveTargetPosition = position;
    unit.ClearMoveRoute();
    return algorithm;
}

MoveTarget Leave::Move() {
    const FieldPosition p = UnitState->Position();
    const std::int32_t dx = _leaveTargetPosition.X - p.X;
    const std::int32_t dy = _leaveTargetPosition.Y - p.Y;
    std::int32_t stepX;
    std::int32_t stepY;
    // Walks along the longer axis until both distances are equal, then diagonally. From (10, 5) to
    // (13, 6) the steps are (11, 5), (12, 5) and (13, 6).
    if (std::abs(dy) < std::abs(dx)) {
        stepX = dx > 0 ? 1 : -1;
        stepY = 0;
    } else if (std::abs(dx) < std::abs(dy)) {
        stepX = 0;
        stepY = dy > 0 ? 1 : -1;
    } else {
        // On the goal itself both distances are 0 and this would step to (-1, -1) from it, so
        // IsMoveFinish has to be asked before Move.
        stepX = StepToward(dx);
        stepY = StepToward(dy);
    }
    return MoveTarget{Clamped(p.X + stepX, p.Y + stepY), true};
}

bool Leave::IsMoveFinish() { return UnitState->Position() == _leaveTargetPosition; }

void Leave::OnSaveToPool() {
    UnitMoveAlgorithm::OnSaveToPool();
    _leaveTargetPosition = FieldPosition();
}

void Leave::SaveToPool() { GiveBack(this); }

// ---- Jump ----

Jump* Jump::Create(MovableUnitState& unit) {
    Jump* algorithm = Take<Jump>(unit);
    unit.ClearMoveRoute();
    return algorithm;
}

MoveTarget Jump::Move() {
    if (JumpUnitParams* jump = UnitState->JumpParams()) {
        // The unit is put on the landing cell at once, and the answer repeats that cell. The end
        // of the jump is reported by IsMoveFinish, not by the position.
        UnitState->SetPosition(jump->TargetPosition);
        return MoveTarget{jump->TargetPosition, false};
    }
    return MoveTarget{UnitState->Position(), true};
}

bool Jump::IsMoveFinish() {
    // Answers true for a released unit, so it can be asked when the unit or its core is already
    // gone.
    if (UnitState == nullptr || UnitState->Core() == nullptr) {
        return true;
    }
    auto* jumper = dynamic_cast<JumpUnitState*>(UnitState);
    // A unit that is not a jumper counts as finished, so it cannot get stuck in this algorithm.
    return jumper == nullptr || jumper->IsJumpFinished();
}

void Jump::SaveToPool() { GiveBack(this); }

// ---- VerticalLine ----

const char* ToString(VerticalLine::MoveDirectionType direction) {
    switch (direction) {
        case VerticalLine::MoveDirectionType::Up:
            return "Up";
        case VerticalLine::MoveDirectionType::Down:
            return "Down";
        default:
            return "None";
    }
}

VerticalLine* VerticalLine::Create(MovableUnitState& unit) {
    VerticalLine* algorithm = Take<VerticalLine>(unit);
    algorithm->MoveDirection = MoveDirectionType::None;
    unit.ClearMoveRoute();
    return algorithm;
}

std::string VerticalLine::ToString() const {
    return std::string("[VerticalLine: MoveDirection=") + UnitMoveAlgorithms::ToString(MoveDirection) + "]";
}

MoveTarget VerticalLine::Move() {
    MovableUnitState& unit = *UnitState;
    const FieldPosition p = unit.Position();
    if (auto* vertical = dynamic_cast<VerticalState*>(&unit)) {
        // The unit's own direction wins on each call. For other units the choice below is made
        // once and kept, so a rider starting up from row 18 goes on upward past row 19.
        MoveDirection = vertical->Direction;
    }
    if (MoveDirection == MoveDirectionType::None) {
        MoveDirection = p.Y < VerticalMiddleRow ? MoveDirectionType::Up : MoveDirectionType::Down;
    }
    const std::int32_t dy = MoveDirection == MoveDirectionType::Up ? 1 : -1;
    std::int32_t dx = 0;
    if (IsMovableField(unit, 0, dy)) {
        if (UnitStateBase* occupant = unit.BackEnd()->GetFieldCells().CheckCollision(&unit, 0, dy)) {
            // Sidesteps away from the occupant while still advancing a row: a rider at column 10
            // goes to 9 for an occupant at 12, and to 11 for one in its own column.
            dx = p.X < occupant->Position().X ? -1 : 1;
        }
    } else {
        dx = p.X < FieldCentreColumn ? -1 : 1;
    }
    return MoveTarget{Clamped(p.X + dx, p.Y + dy), true};
}

bool VerticalLine::IsMoveFinish() {
    MovableUnitState& unit = *UnitState;
    // The ride lasts as long as the shield does.
    if (unit.ShieldPoint == 0) {
        return true;
    }
    const std::int32_t y = unit.Position().Y;
    if ((MoveDirection == MoveDirectionType::Down && y <= VerticalDownLastRow) ||
        (MoveDirection == MoveDirectionType::Up && y >= VerticalUpLastRow)) {
        // Reaching the last rows also uses up the shield, so later calls keep answering true
        // through the test above.
        unit.ShieldPoint = 0;
        return true;
    }
    return false;
}

// The proposed successor is ignored: a ride is followed by getting off. It needs UnitState, so it
// has to run before this object is given back.
UnitMoveAlgorithm* VerticalLine::GetNextAlgorithm(UnitMoveAlgorithm* /*next*/) {
    UnitState->ShieldPoint = 0;
    return GettingOffVehicle::Create(*UnitState);
}

void VerticalLine::OnSaveToPool() {
    UnitMoveAlgorithm::OnSaveToPool();
    MoveDirection = MoveDirectionType::None;
}

void VerticalLine::SaveToPool() { GiveBack(this); }

// ---- GettingOffVehicle ----

GettingOffVehicle* GettingOffVehicle::Create(MovableUnitState& unit) {
    GettingOffVehicle* algorithm = Take<GettingOffVehicle>(unit);
    algorithm->_turn = BattleCoreConstants::MouseMoveAlgorithmChangeTurn;
    unit.ClearMoveRoute();
    return algorithm;
}

MoveTarget GettingOffVehicle::Move() {
    // Counts down and skips 0: from 3 it goes 2, 1, -1 and then stays at -1. The unit stands still
    // meanwhile, with an unforced step.
    _turn = _turn - 1 <= 0 ? -1 : _turn - 1;
    return MoveTarget{UnitState->Position(), false};
}

void GettingOffVehicle::OnSaveToPool() {
    UnitMoveAlgorithm::OnSaveToPool();
    _turn = 0;
}

void GettingOffVehicle::SaveToPool() { GiveBack(this); }

}  // namespace Modules::BattleCore::UnitMoveAlgorithms
