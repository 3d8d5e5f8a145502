/*
 * Walks a pooled projectile along a straight line in whole grid cells. Setup turns the card's
 * speed and running time into the number of the last step, and UpdateTurn counts turns, strikes,
 * and advances the step index toward that number, asking GetNextPosition for each new cell. The
 * line comes from the two positions at launch, so a target that moves later does not bend it.
 */
#include "battle_core/items/BowlState.h"

#include <cstdlib>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "foundation/Errors.h"
#include "foundation/FixedInt.h"

namespace Modules::BattleCore {

namespace {

// The bowl stops once it leaves the field grid.
constexpr std::int32_t MaxX = 91;
constexpr std::int32_t MaxY = 37;

}  // namespace

void BowlState::CreatePool(BattlePools& pools) { pools.CreatePool<BowlState>(PoolCount); }

BowlState* BowlState::CreateBowlState(CardStateCore* core, UnitStateBase& ownerUnitState,
                                      UnitStateBase& targetUnitState) {
    // The pool is reached through the core's back end, so both must exist. The card is not checked
    // here, yet Setup dereferences it at once.
    if (core == nullptr || core->BackEnd == nullptr) {
        throw Common::NullReferenceError("bowl without a live core");
    }
    BowlState* bowl = core->BackEnd->Pools().Pool<BowlState>().Get();
    bowl->Setup(core, ownerUnitState, targetUnitState);
    return bowl;
}

void BowlState::Setup(CardStateCore* core, UnitStateBase& ownerUnitState, UnitStateBase& targetUnitState) {
    ObjectState::Setup(core, &ownerUnitState);
    const BattleCore::CardDef& card = *core->CardDef;
    _targetSummonId = targetUnitState.SummonId();
    _isFinished = false;
    _moveTurnPerCell = card.TurnPerBulletMove;
    _turnCount = 0;
    _stepIndex = FirstStep;
    _runningTurn = card.RunningTurn;
    // Every client must end the roll at the same point: the running time goes through a
    // single-precision seconds value before it becomes fixed point.
    const float seconds = BattleInterface::BattleInterfaceUtilities::TurnToSec(_runningTurn);
    // Steps are numbered from FirstStep, so the distance rolled is added to 5: a product of 12
    // makes step 17 the last one.
    _moveCell = FirstStep + (card.FiringSpeed * Common::FixedInt(static_cast<double>(seconds))).Integer();
    _startPosition = ownerUnitState.Position();
    _targetPosition = targetUnitState.Position();
    _direction = FieldPosition(_targetPosition.X - _startPosition.X, _targetPosition.Y - _startPosition.Y);
    // GetNextPosition reads the start position and direction, so both must be set before these two
    // calls.
    _moveStartPosition = GetNextPosition(FirstStep);
    _moveEndPosition = GetNextPosition(_moveCell);
    SetPosition(_moveStartPosition);
    _damage = ShotDamage::FromOwner(ownerUnitState, targetUnitState);
}

BowlState::FieldPosition BowlState::GetNextPosition(std::int32_t n) {
    const FieldPosition current = Position();
    const std::int32_t sx = _startPosition.X;
    const std::int32_t sy = _startPosition.Y;
    const std::int32_t dx = _direction.X;
    const std::int32_t dy = _direction.Y;
    // Also covers owner and target in the same cell: with both differences zero the bowl goes
    // toward lower Y, and the divisions below are never reached with a zero divisor.
    if (dx == 0) {
        return FieldPosition(current.X, dy <= 0 ? sy - n : sy + n);
    }
    if (dy == 0) {
        return FieldPosition(dx <= 0 ? sx - n : sx + n, current.Y);
    }
    // The longer axis advances one cell per step and the other follows in proportion, multiplied
    // before dividing to keep precision. From (10, 10) with direction (20, 10), step 5 gives X 15
    // and Y 10 + 10 * 5 / 20 = 12, the fraction dropped.
    if (std::abs(dy) < std::abs(dx)) {
        const std::int32_t x = dx <= 0 ? sx - n : sx + n;
        return FieldPosition(x, sy + dy * (x - sx) / dx);
    }
    // Equal differences come here too, and dy cannot be zero at this point.
    const std::int32_t y = dy <= 0 ? sy - n : sy + n;
    return FieldPosition(sx + dx * (y - sy) / dy, y);
}

void BowlState::UpdateTurn() {
    if (_isFinished) {
        return;
    }
    ++_turnCount;
    if (_turnCount < _moveTurnPerCell) {
        return;
    }
    _turnCount = 0;
    // The strike falls on the cell the bowl is about to leave, so with a last step of 17 the
    // strikes happen at steps 5 to 16. The same ignore list goes into each of them, which carries
    // the units already hit from one step to the next.
    if (CardDef()->AttackRadius > 0) {
        BackEnd()->RangeAttack(*this, Position(), true, &_ignoreList);
    }
    ++_stepIndex;
    SetPosition(GetNextPosition(_stepIndex));
    const FieldPosition p = Position();
    // Tested after the move, so a bowl that rolls off the field keeps a position just outside it,
    // such as X 92.
    if (p.X < 0 || p.X > MaxX || p.Y < 0 || p.Y > MaxY || _stepIndex == _moveCell) {
        _isFinished = true;
    }
}

std::int32_t BowlState::GetDamageValue(UnitStateBase* target) {
    return _damage.Against(CardDef(), target);
}

std::string BowlState::ToString() {
    CardStateCore* core = Core();
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + " " +
           std::to_string(_turnCount) + "/" + std::to_string(_moveTurnPerCell) + "]";
}

std::string BowlState::ToShortString() { return "[Bowl " + LiveCore().ToShortString() + "]"; }

void BowlState::OnSaveToPool() {
    ObjectState::OnSaveToPool();
    _isFinished = false;
    _runningTurn = _moveCell = _moveTurnPerCell = 0;
    _moveStartPosition = _moveEndPosition = FieldPosition();
    _targetSummonId = 0;
    _damage = {};
    _turnCount = 0;
    _stepIndex = FirstStep;
    _startPosition = _targetPosition = _direction = FieldPosition();
    // Setup does not clear this list, so ids left here would carry over into the next roll.
    _ignoreList.clear();
}

void BowlState::SaveToPool() {
    BattlePools* pools = Pools();
    // With no pool to return to, the state is still reset, but the object itself is not freed
    // here.
    if (pools == nullptr) {
        OnSaveToPool();
        return;
    }
    pools->Pool<BowlState>().Save(this);
}

}  // namespace Modules::BattleCore
