#pragma once
// The sixteen action kinds. Each comes from its own pool in the battle's pools (Create) and goes
// back on replacement (SaveToPool, whose hook clears it).
//
// Timing, with F = effective TurnToFire and C = effective AttackTurnPerCycle (95 for a charge
// unit), both read when the action is made: AttackStart entered in turn t0 counts F in the second
// passes of the following turns and hands over to Attacked in turn t0 + max(F, 1); Attacked strikes
// on its first call one turn later and counts C - F from that call, so the next AttackStart is
// entered in turn t0 + max(F, 1) + max(C - F, 1): with 1 <= F < C the cycle is exactly C turns.
// Every counter is lowered first and then tested, so a counter of n switches on its n-th call.
//
// Targets are summon ids resolved through the back end at each use, never references: a unit that
// left the battle is simply not found.
//
// Only Moving, KnockBack and Pushed act in the first pass: a kind that starts to must be added to
// UnitAction::ActsInFirstPass, or the units skip its first pass.

#include <cstdint>
#include <optional>
#include <string>

#include "battle_core/actions/UnitAction.h"
#include "battle_core/field/FieldCells.h"
#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class BattlePools;

namespace UnitActions {

// Makes the pools of all sixteen kinds (5 each, growing), in kind order.
void CreatePools(BattlePools& pools);

// ---- attack family ----

// A fixed unit's rest: looks for a target in its second pass.
class FixedStay final : public UnitAction {
public:
    static FixedStay* Create(UnitStateBase& unit);
    FixedStay() : UnitAction(UnitActionKind::FixedStay) {}
    std::string ToString() const override { return "FixedStay"; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnSecondPass() override;
    void SaveToPool() override;
};

// A charge unit that is not yet charged, holding its target: asks the move algorithm again each turn.
class AttackableStay final : public UnitAction {
public:
    static AttackableStay* Create(UnitStateBase& unit, UnitStateBase* attackTarget);
    AttackableStay() : UnitAction(UnitActionKind::AttackableStay) {}
    std::string ToString() const override { return "AttackableStay"; }
    bool IsPushable() const override { return false; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;
    // False while riding a vehicle or jumping.
    bool IsAttackAction() const;
    // The target while it is in the battle, else null.
    UnitStateBase* AttackTarget() const;
    std::int32_t AttackTargetSummonId() const { return _attackTarget; }

private:
    std::int32_t _attackTarget = 0;
};

// Winding up: counts TurnToFire, then strikes through Attacked.
class AttackStart final : public UnitAction {
public:
    static AttackStart* Create(UnitStateBase& unit, UnitStateBase* attackTarget);
    AttackStart() : UnitAction(UnitActionKind::AttackStart) {}
    std::string ToString() const override;
    bool IsPushable() const override { return false; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;
    UnitStateBase* AttackTarget() const;
    std::int32_t AttackTargetSummonId() const { return _attackTarget; }
    std::int32_t RemainingTurn() const { return _remainingTurn; }
    // A turn of the unit at rest while the count goes on (MovableUnitState::RestInAttack): the
    // pass would only count.
    void CountAtRest() { --_remainingTurn; }

    // The unit itself when it is a charge unit, else null.
    UnitStateBase* CachedChargeUnit = nullptr;

private:
    // The target died: search again, or finish.
    UnitAction* SearchAgain();

    std::int32_t _remainingTurn = 0;
    std::int32_t _attackTarget = 0;
    // After the target died: the unit the last search found, or 0.
    std::int32_t _stand = 0;
};

// The strike (on the first call) and the rest of the attack cycle.
class Attacked final : public UnitAction {
public:
    static Attacked* Create(UnitStateBase& unit, UnitStateBase* attackTarget);
    Attacked() : UnitAction(UnitActionKind::Attacked) {}
    std::string ToString() const override;
    bool IsPushable() const override { return false; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;
    UnitStateBase* AttackTarget() const;
    std::int32_t AttackTargetSummonId() const { return _attackTarget; }
    std::int32_t RemainingTurn() const { return _remainingTurn; }
    bool IsStruck() const { return _struck; }
    // A turn of the unit at rest while the count goes on (MovableUnitState::RestInAttack): the
    // pass would only count.
    void CountAtRest() { --_remainingTurn; }

private:
    void Strike(UnitStateBase* target, bool isStun);

    std::int32_t _remainingTurn = 0;
    bool _struck = false;
    std::int32_t _attackTarget = 0;
};

// End of an attack (temporary): hands over to the action chosen when it was made.
class AttackFinished final : public UnitAction {
public:
    // Owns nextAction until its second pass hands it over.
    static AttackFinished* Create(UnitStateBase& unit, UnitAction* nextAction, bool isFinished);
    AttackFinished() : UnitAction(UnitActionKind::AttackFinished) {}
    std::string ToString() const override { return "AttackFinished"; }
    bool IsTemporaryState() const override { return true; }
    bool IsPushable() const override { return false; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;
    UnitAction* NextAction() const { return _nextAction; }
    bool IsFinished() const { return _isFinished; }

private:
    UnitAction* _nextAction = nullptr;
    bool _isFinished = false;
};

// ---- status kinds ----

// Dead: does nothing; the back end releases the unit at the start of the next turn.
class Died final : public UnitAction {
public:
    static Died* Create(UnitStateBase& unit, bool isBonus);
    Died() : UnitAction(UnitActionKind::Died) {}
    std::string ToString() const override { return "Died"; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    bool IsBonus = false;
};

// Stunned for the stunning card's running turns; driven by the unit's common status check.
class Stunned final : public UnitAction {
public:
    // When previousAction is already a stun it only lengthens what is left and is answered itself
    // (no new message, the announced turns stay); otherwise a new stun starting this turn.
    static Stunned* Create(UnitStateBase& unit, std::int32_t cardId, std::int32_t stunTurn, UnitAction* previousAction);
    Stunned() : UnitAction(UnitActionKind::Stunned) {}
    std::string ToString() const override { return "Stunned"; }
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    std::int32_t CardId = 0;
    std::int32_t BeginTurn = 0;
    std::int32_t EndTurn = 0;
    std::int32_t RemainingTurn = 0;
};

// ---- movement family ----

// A moving unit standing ready (temporary): takes whatever its move algorithm answers.
class MovableStay final : public UnitAction {
public:
    static MovableStay* Create(UnitStateBase& unit);
    MovableStay() : UnitAction(UnitActionKind::MovableStay) {}
    std::string ToString() const override { return "MovableStay"; }
    bool IsTemporaryState() const override { return true; }
    UnitAction* UpdateTurnSecondPass() override;
    void SaveToPool() override;
    bool IsAttackAction() const;
};

// One step to a neighbouring cell (or a stand on the own cell), over TurnDuration turns.
class Moving final : public UnitAction {
public:
    // Without a reserved destination the move algorithm chooses the step.
    static Moving* Create(UnitStateBase& unit, std::optional<BattleInterface::FieldPosition> reservedDestination);
    Moving() : UnitAction(UnitActionKind::Moving) {}
    std::string ToString() const override;
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnFirstPass() override;
    // The common first pass of a step under way, inline for the moving unit's turn: the step goes
    // on past this turn and the collision memo still holds, so UpdateTurnFirstPass would only
    // count the turn. Counts it and answers true; false changes nothing. A holding memo means the
    // way is clear: a memo that found a team-mate never outlives its turn (the unit stops and this
    // action goes back to its pool), and the unit it found stays in the probed cells with the same
    // live core, hence the same team, while the memo holds (a unit leaves the cells when it dies).
    bool ContinueStep(const FieldCells& cells, BattleInterface::FieldPosition own) {
        if (RemainingTurn <= 1 || (!IsForce && !MemoHolds(cells, own))) {
            return false;
        }
        --RemainingTurn;
        return true;
    }
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    BattleInterface::FieldPosition Destination;
    std::int32_t TurnDuration = 0;
    std::int32_t RemainingTurn = 0;
    bool IsForce = false;

private:
    // The last collision check (its answer, the cells it probed, the prober's size, and a grid
    // occupancy stamp at which it still held; stamp 0: none): a step lasts many turns, and while
    // no unit entered or left a cell the probe reads, the same probe finds the same unit.
    struct CollisionMemo {
        std::uint64_t Stamp = 0;
        BattleInterface::FieldPosition From;
        BattleInterface::FieldPosition To;
        UnitStateBase* Found = nullptr;
        std::int32_t CellSize = 0;
    };
    CollisionMemo _collisionMemo;

    // Whether the last collision check answers for the unit at own now, taking the grid's stamp
    // when it does. The probe reads the cells around Destination alone (own + the step): while
    // none of them changed since the memo's stamp, it finds the same unit.
    bool MemoHolds(const FieldCells& cells, BattleInterface::FieldPosition own) {
        CollisionMemo& memo = _collisionMemo;
        if (memo.Stamp == 0 || memo.From != own || memo.To != Destination) {
            return false;
        }
        const std::uint64_t stamp = cells.OccupancyStamp();
        if (memo.Stamp != stamp) {
            if (!cells.ProbeUnchangedSince(Destination.X, Destination.Y, memo.CellSize, memo.Stamp)) {
                return false;
            }
            memo.Stamp = stamp;
        }
        return true;
    }
};

// A finished step (temporary): paints and reports the distance walked.
class Moved final : public UnitAction {
public:
    static Moved* Create(UnitStateBase& unit, bool isPaint, std::int32_t moveDirectionX, std::int32_t moveDirectionY);
    Moved() : UnitAction(UnitActionKind::Moved) {}
    std::string ToString() const override { return "Moved"; }
    bool IsTemporaryState() const override { return true; }
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    bool IsPaint = false;
    std::int32_t MoveDirectionX = 0;
    std::int32_t MoveDirectionY = 0;
};

// Thrown back toward a destination over KnockBackTurn turns; lands without painting.
class KnockBack final : public UnitAction {
public:
    static KnockBack* Create(UnitStateBase& unit, BattleInterface::FieldPosition destination);
    KnockBack() : UnitAction(UnitActionKind::KnockBack) {}
    std::string ToString() const override;
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnFirstPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    BattleInterface::FieldPosition Destination;
    std::int32_t RemainingTurn = 0;
};

// Pushed aside by a card placed on the unit: PushedMoveTurn counted two per first pass.
class Pushed final : public UnitAction {
public:
    static Pushed* Create(UnitStateBase& unit, BattleInterface::FieldPosition destination);
    Pushed() : UnitAction(UnitActionKind::Pushed) {}
    std::string ToString() const override;
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnFirstPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    BattleInterface::FieldPosition Destination;
    std::int32_t RemainingTurn = 0;
};

// ---- jump family ----

// The take-off of a jump across the field.
class JumpStart final : public UnitAction {
public:
    // Takes the flying time and the jump's turns from the unit right away, message or not.
    static JumpStart* Create(UnitStateBase& unit);
    JumpStart() : UnitAction(UnitActionKind::JumpStart) {}
    std::string ToString() const override { return "JumpStart"; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    std::int32_t RemainingTurn = 0;
    std::int32_t FlyingTime = 0;
};

// The take-off of a jump that brings the unit onto the field.
class JumpingEntry final : public UnitAction {
public:
    static JumpingEntry* Create(UnitStateBase& unit);
    JumpingEntry() : UnitAction(UnitActionKind::JumpingEntry) {}
    std::string ToString() const override { return "JumpingEntry"; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    std::int32_t RemainingTurn = 0;
    std::int32_t FlyingTime = 0;
};

// In the air for the flying time; lands through the move algorithm's step.
class Jumping final : public UnitAction {
public:
    static Jumping* Create(UnitStateBase& unit, std::int32_t flyingTime);
    Jumping() : UnitAction(UnitActionKind::Jumping) {}
    std::string ToString() const override { return "Jumping"; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    std::int32_t TurnDuration = 0;
    std::int32_t RemainingTurn = 0;
};

// The landing; walks on with a plain step.
class JumpEnd final : public UnitAction {
public:
    static JumpEnd* Create(UnitStateBase& unit);
    JumpEnd() : UnitAction(UnitActionKind::JumpEnd) {}
    std::string ToString() const override { return "JumpEnd"; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    std::int32_t RemainingTurn = 0;
};

// The pass of an attack whose unit is at rest this turn: a wind-up or a strike's cycle counts;
// a step does nothing here.
inline void CountAttackAtRest(UnitAction& action) {
    if (action.Kind() == UnitActionKind::Attacked) {
        static_cast<Attacked&>(action).CountAtRest();
    } else if (action.Kind() == UnitActionKind::AttackStart) {
        static_cast<AttackStart&>(action).CountAtRest();
    }
}

}  // namespace UnitActions
}  // namespace Modules::BattleCore
