#pragma once
// The units that walk. A moving unit owns a movement algorithm (where to go, what to do when
// ready), a route (the step toward the target), an optional waiting algorithm that takes over when
// the current one finishes, and an optional side-step reserved by a heavier unit's push.
//
// Turn passes: the set-up pass decides whether the unit acts at all this turn (placement, death,
// stun) and counts a charge up; the first pass switches a finished algorithm and runs the action's
// first pass (moves complete here); the second pass runs the action's second pass and keeps going
// while the unit lands in temporary actions (decisions and strikes happen here). A reserved
// side-step replaces whatever action the next change would install.
//
// Four kinds change one thing each: VerticalState marches along Y, RushUnitState speeds up and hits
// harder after a number of cells, JumpUnitState jumps onto or across the field, ChargeUnitState
// attacks only once charged.

#include <cstdint>
#include <string>

#include "battle_core/actions/UnitActions.h"
#include "battle_core/movement/MoveRoute.h"
#include "battle_core/movement/UnitMoveAlgorithms.h"
#include "battle_core/units/UnitStateBase.h"

namespace Modules::BattleCore {

class BattlePools;
class CardEffect;

class MovableUnitState : public UnitStateBase {
public:
    static constexpr std::int32_t PoolCount = 5;
    static void CreatePool(BattlePools& pools);
    static MovableUnitState* CreateMovableUnitState(CardStateCore* core, CardState* ownerCardState);

    void Setup(CardStateCore* core, CardState* ownerCardState);

    UnitMoveAlgorithms::UnitMoveAlgorithm* MoveAlgorithm() const { return _unitMoveAlgorithm; }
    UnitMoveAlgorithms::UnitMoveAlgorithm* TargetMoveAlgorithm() const { return _targetMoveAlgorithm; }
    UnitMoveAlgorithms::MoveRoute& Route() { return _moveRoute; }
    bool IsNextMoveReserved() const { return _reservedNextMove; }
    FieldPosition ReservedNextMoveDestination() const { return _reservedNextMoveDestination; }

    // The algorithm a new unit of this card starts with.
    UnitMoveAlgorithms::UnitMoveAlgorithm* GetDefaultUnitMoveAlgorithm();
    // A new Moving action; the algorithm picks its step.
    virtual UnitAction* DefaultMoveAction();
    virtual void CheckChargeCount() {}
    // Hands new over as the waiting algorithm and lets the current one decide whether it takes over now.
    void SetTargetMoveAlgorithm(UnitMoveAlgorithms::UnitMoveAlgorithm* newMoveAlgorithm);
    // Runs when the current algorithm is finished: installs its successor. A Normal algorithm
    // (final, the only kind of that name) never finishes: asked every turn, it answers inline.
    void UpdateMoveAlgorithm() {
        if (_unitMoveAlgorithm != nullptr && _unitMoveAlgorithm->Kind() != UnitMoveAlgorithmKind::Normal &&
            _unitMoveAlgorithm->IsMoveFinish()) {
            SwitchFinishedMoveAlgorithm();
        }
    }

    // Reactions to a decoy whose placement just ended. NullReferenceError when either core is gone.
    void OnMoveDecoyPlaced(UnitStateBase& decoyCard) override;
    void OnAttackDecoyPlaced(UnitStateBase& decoyCard) override;
    // A heavier moving unit walked into this one: reserve a side-step out of its way.
    void PushedByMove(MovableUnitState& pushingCard);

    UnitAction* CreateStayAction() override;
    void UpdateTurnSetupPass() final;
    void UpdateTurnFirstPass() final;
    void UpdateTurnSecondPass() final;
    // Set by this turn's set-up pass: the unit acts in its first and second pass.
    bool UpdatesAction() const { return _updateAction; }
    // The set-up and first passes in one call for the turn loop; answers UpdatesAction().
    bool UpdateTurnSetupAndFirstPass();
    bool IsTargetEnabled() const override;
    // After its step's second pass found nobody to attack: the unit rests in its search up to
    // lastTurn when its turns would change nothing but the step's count meanwhile.
    void RestInSearch(std::int32_t lastTurn);
    // After its attack's second pass counted on (winding up or after the strike): the unit rests
    // up to lastTurn, watching the target's life, when its turns would change nothing but the
    // count meanwhile. target: the attack's target, or null when it has none.
    void RestInAttack(std::int32_t lastTurn, UnitStateBase* target);
    // The set-up and first passes of a unit at rest this turn: alive, they would check it and
    // count a step under way (an attack has no first pass). True when done; false changes nothing.
    bool ContinueAtRest(std::int32_t turn, const FieldCells& cells) {
        if (!RestsIn(turn) || HitPoint < 1) {
            return false;
        }
        // A rest starts in a step or an attack, and a new action ends it.
        UnitAction* current = CurrentAction();
        return current->Kind() != UnitActionKind::Moving ||
               static_cast<UnitActions::Moving*>(current)->ContinueStep(cells, LiveCore().Position);
    }

    bool IsMovableUnit() const override { return true; }
    UnitMoveAlgorithmKind MoveAlgorithmKind() const final {
        return _unitMoveAlgorithm != nullptr ? _unitMoveAlgorithm->Kind() : UnitMoveAlgorithmKind::None;
    }
    UnitAction* MoveAlgorithmGetAction() override;
    std::optional<UnitMoveAlgorithms::MoveTarget> MoveAlgorithmMove() override;
    void ClearMoveRoute() override { _moveRoute.Clear(); }
    void Moved(Common::FixedInt cellCount) override;

    void OnSaveToPool() override;
    void SaveToPool() override;
    std::string ToString() override;
    std::string ToShortString() override;

    // For the pools.
    MovableUnitState() { _passKind = TurnPassKind::Movable; }

protected:
    const char* ClassName() const override { return "MovableUnitState"; }
    std::string AlgorithmText() const;

private:
    // Set-up pass, status flags and algorithm would change nothing while nothing wakes the unit.
    bool TurnsQuiet() const {
        return !_countsCharge && SetupQuiet() && MoveAlgorithmKind() == UnitMoveAlgorithmKind::Normal;
    }
    void MoveAlgorithmChange(UnitMoveAlgorithms::UnitMoveAlgorithm* newMoveAlgorithm);
    void RunTurnFirstPass();
    // The current action's first pass and the change it answers; out of line, off the common path.
    [[gnu::noinline]] void ActionFirstPass(UnitAction* current);
    void SwitchFinishedMoveAlgorithm();
    // One round of the second pass; true when the unit landed in a temporary action and goes on.
    bool SecondPassRound();
    void ContinueSecondPass();
    // The set-up pass; sets and answers _updateAction.
    bool PrepareTurn();
    // The answered action, or a Moving toward the reserved side-step in its place.
    UnitAction* TakeReservedMove(UnitAction* next);

    UnitMoveAlgorithms::UnitMoveAlgorithm* _unitMoveAlgorithm = nullptr;
    UnitMoveAlgorithms::MoveRoute _moveRoute;
    UnitMoveAlgorithms::UnitMoveAlgorithm* _targetMoveAlgorithm = nullptr;
    bool _reservedNextMove = false;
    FieldPosition _reservedNextMoveDestination;
    bool _updateAction = false;

protected:
    // Set once by ChargeUnitState's constructor: the set-up pass counts its charge.
    bool _countsCharge = false;
};

class VerticalState final : public MovableUnitState {
public:
    using MoveDirectionType = UnitMoveAlgorithms::VerticalLine::MoveDirectionType;

    static void CreatePool(BattlePools& pools);
    static VerticalState* CreateVerticalState(CardStateCore* core, CardState* ownerCardState, bool isDirectionDown);

    void Setup(CardStateCore* core, CardState* ownerCardState, bool isDirectionDown);
    void OnSaveToPool() override;
    void SaveToPool() override;
    std::string ToString() override;
    std::string ToShortString() override;

    MoveDirectionType Direction = MoveDirectionType::None;

protected:
    const char* ClassName() const override { return "VerticalState"; }
};

class RushUnitState final : public MovableUnitState {
public:
    static void CreatePool(BattlePools& pools);
    static RushUnitState* CreateRushUnitState(CardStateCore* core, CardState* ownerCardState, std::int32_t toRushCell);

    void Setup(CardStateCore* core, CardState* ownerCardState, std::int32_t toRushCell);
    bool IsRush() const { return _movingCellCount >= _toRushCell; }
    Common::FixedInt MovingCellCount() const { return _movingCellCount; }
    Common::FixedInt ToRushCell() const { return _toRushCell; }

    void Moved(Common::FixedInt cellCount) override;
    void Attacked() override { ClearMovingCell(); }
    void Stunned() override { ClearMovingCell(); }
    std::int32_t TurnPerCellMoveValue() override;
    std::int32_t GetDamageValue(UnitStateBase* target) override;
    void OnSaveToPool() override;
    void SaveToPool() override;
    std::string ToString() override;
    std::string ToShortString() override;

protected:
    const char* ClassName() const override { return "RushUnitState"; }

private:
    void AddMovingCell(Common::FixedInt cellCount) { _movingCellCount = _movingCellCount + cellCount; }
    void ClearMovingCell() { _movingCellCount = Common::FixedInt(); }

    Common::FixedInt _toRushCell;
    Common::FixedInt _movingCellCount;
    const CardEffect* _rushAttackCardEffect = nullptr;
    const CardEffect* _rushMoveCardEffect = nullptr;
};

class JumpUnitState final : public MovableUnitState {
public:
    static constexpr float GravityForDeer = 10.0f;
    static constexpr float GravityForRabbit = 50.0f;
    static constexpr std::int32_t DurationForDeer = 50;
    static constexpr std::int32_t DurationForRabbit = 150;
    static constexpr std::int32_t JumpMoveSpeedInv = 2;
    static constexpr std::int32_t JumpBaseTurn = 20;
    // Columns tried on each side when the landing cell cannot be stood on.
    static constexpr std::int32_t LandingSearchColumns = 4;

    static void CreatePool(BattlePools& pools);
    // A jump across the field by (range_x, range_y).
    static JumpUnitState* CreateJumpUnitState(CardStateCore* core, CardState* ownerCardState, std::int32_t range_x,
                                              std::int32_t range_y);
    // A jump onto the field from the team's start position off the field.
    static JumpUnitState* CreateJumpUnitState(CardStateCore* core, CardState* ownerCardState);

    // The unit's cell size (capped at 3) can stand on (x, y); never off the grid.
    static bool IsMovable(UnitStateBase& unit, std::int32_t x, std::int32_t y);

    bool IsJumpFinished() const;
    bool IsJumped() const { return _isJumped; }
    bool IsJumpEntry = false;
    const JumpUnitParams& JumpData() const { return _jump; }

    UnitAction* DefaultMoveAction() override;
    JumpUnitParams* JumpParams() override { return &_jump; }
    void OnSaveToPool() override;
    void SaveToPool() override;
    std::string ToString() override;
    std::string ToShortString() override;

protected:
    const char* ClassName() const override { return "JumpUnitState"; }

private:
    JumpUnitParams _jump;
    bool _isJumped = false;
};

class ChargeUnitState final : public MovableUnitState {
public:
    // Charge one turn of the attack cycle is worth at normal speed.
    static constexpr std::int32_t BaseChargeValue = 100;

    static void CreatePool(BattlePools& pools);
    static ChargeUnitState* CreateChargeUnitState(CardStateCore* core, CardState* ownerCardState);

    void SetupChargeUnit(CardStateCore* core, CardState* ownerCardState);
    // For the front end: ChargeCount in steps of ChargeLevelParCount.
    std::int32_t ChargeLevel() const { return ChargeLevelParCount < 1 ? 0 : ChargeCount / ChargeLevelParCount; }

    void CheckChargeCount() override;
    bool IsChargeUnit() const override { return true; }
    bool IsAttackable() const override { return ChargeCount >= MaxChargeCount; }
    void Attacked() override { ClearChargeCount(); }
    void Stunned() override { ClearChargeCount(); }
    void OnSaveToPool() override;
    void SaveToPool() override;
    std::string ToShortString() override;

    std::int32_t ChargeLevelParCount = 0;
    std::int32_t MaxChargeCount = 0;
    std::int32_t CardAttackTurnPerCycle = 0;
    std::int32_t BeforeLevel = 0;
    std::int32_t ChargeCount = 0;

    // For the pools.
    ChargeUnitState() { _countsCharge = true; }

protected:
    const char* ClassName() const override { return "ChargeUnitState"; }

private:
    void ClearChargeCount() { ChargeCount = BeforeLevel = 0; }
};

}  // namespace Modules::BattleCore
