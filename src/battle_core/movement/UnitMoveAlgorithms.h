#pragma once
// The movement algorithms of the moving units: a small pooled strategy per unit that answers where
// the next step goes (Move), what the unit does when it stands ready (GetAction), and whether this
// way of moving is over (IsMoveFinish, then GetNextAlgorithm). The moving action asks Move once at
// the start of each step; the standing actions ask GetAction. Normal and the two decoy kinds take
// their steps from the unit's route (MoveRoute), which re-plans on every step.
//
// Algorithms are pooled per kind in the battle's pools; the unit owns the ones it holds and gives
// them back when it switches or is released. Decoys are held by summon id and looked up on use.

#include <cstdint>
#include <string>

#include "battle_core/movement/UnitMoveAlgorithmKind.h"
#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class BackEnd;
class BattlePools;
class BuildingState;
class MovableUnitState;
class UnitAction;
class UnitStateBase;

namespace UnitMoveAlgorithms {

// Makes the pools of the seven kinds (5 each, growing).
void CreatePools(BattlePools& pools);

// The probe of a step of (moveDirectionX, moveDirectionY) meets walkable ground only; the probe is
// the unit's size capped at 3. Ground off the grid counts as not walkable.
bool IsMovableField(UnitStateBase& unit, std::int32_t moveDirectionX, std::int32_t moveDirectionY);
// Ground units of cellSize (capped at 3) may stand on (x, y); cells off the grid never.
bool IsStandable(BackEnd& backEnd, std::int32_t cellSize, std::int32_t x, std::int32_t y);

class UnitMoveAlgorithm {
public:
    explicit UnitMoveAlgorithm(UnitMoveAlgorithmKind kind) : _kind(kind) {}
    virtual ~UnitMoveAlgorithm() = default;

    // Asked on every moving unit many times a turn: a stored value, not a virtual call.
    UnitMoveAlgorithmKind Kind() const { return _kind; }
    virtual std::string ToString() const { return "[UnitMoveAlgorithm]"; }
    // The unit's default move action unless the kind decides otherwise.
    virtual UnitAction* GetAction();
    virtual MoveTarget Move() = 0;
    virtual bool IsMoveFinish() { return true; }
    // The algorithm that takes over once this one is finished; null keeps this one.
    virtual UnitMoveAlgorithm* GetNextAlgorithm(UnitMoveAlgorithm* next) { return next; }
    virtual void OnSaveToPool() { UnitState = nullptr; }
    virtual void SaveToPool() = 0;

    // The unit's back end; null once the unit's core is gone.
    BattleCore::BackEnd* BackEnd() const;

    // Not owned.
    MovableUnitState* UnitState = nullptr;

protected:
    template <class T>
    static T* Take(MovableUnitState& unit);
    template <class T>
    void GiveBack(T* self);
    // Where the algorithm goes back to; kept after the unit is gone.
    BattlePools* _pools = nullptr;

private:
    UnitMoveAlgorithmKind _kind;
};

class Normal final : public UnitMoveAlgorithm {
public:
    static Normal* Create(MovableUnitState& unit);
    Normal() : UnitMoveAlgorithm(UnitMoveAlgorithmKind::Normal) {}
    std::string ToString() const override { return "[Normal]"; }
    UnitAction* GetAction() override;
    MoveTarget Move() override;
    bool IsMoveFinish() override { return false; }
    void SaveToPool() override;
};

// Walks to an enemy attack decoy and attacks it once within reach.
class AttackDecoy final : public UnitMoveAlgorithm {
public:
    static AttackDecoy* Create(MovableUnitState& unit, UnitStateBase& decoy);
    AttackDecoy() : UnitMoveAlgorithm(UnitMoveAlgorithmKind::AttackDecoy) {}
    std::string ToString() const override;
    UnitAction* GetAction() override;
    MoveTarget Move() override;
    bool IsMoveFinish() override { return MoveTargetUnit() == nullptr; }
    void OnSaveToPool() override;
    void SaveToPool() override;
    // The decoy while it is in the battle, else null. (Not named MoveTarget: that is the step type.)
    UnitStateBase* MoveTargetUnit() const;
    std::int32_t MoveTargetSummonID() const { return _moveTargetSummonID; }

private:
    std::int32_t _moveTargetSummonID = 0;
};

// Walks to a friendly move decoy until it is near it.
class MoveDecoy final : public UnitMoveAlgorithm {
public:
    static MoveDecoy* Create(MovableUnitState& unit, UnitStateBase& decoy);
    MoveDecoy() : UnitMoveAlgorithm(UnitMoveAlgorithmKind::MoveDecoy) {}
    std::string ToString() const override { return "[MoveDecoy]"; }
    MoveTarget Move() override;
    bool IsMoveFinish() override;
    void OnSaveToPool() override;
    void SaveToPool() override;
    UnitStateBase* MoveTargetUnit() const;
    std::int32_t MoveTargetSummonID() const { return _moveTargetSummonID; }

private:
    std::int32_t _moveTargetSummonID = 0;
};

// Walks straight off the building that generated the unit (or to a given cell).
class Leave final : public UnitMoveAlgorithm {
public:
    // To the first cell beside the building on the enemy's side, clamped into the field; keeps the route.
    static Leave* Create(MovableUnitState& unit, UnitStateBase& building);
    // To position as given; clears the route.
    static Leave* Create(MovableUnitState& unit, BattleInterface::FieldPosition position);
    // Cells a unit walks to leave this building: half its cell size, plus one.
    static std::int32_t GetLeaveMovingCellCount(const UnitStateBase& building);
    Leave() : UnitMoveAlgorithm(UnitMoveAlgorithmKind::Leave) {}
    std::string ToString() const override { return "[Leave]"; }
    MoveTarget Move() override;
    bool IsMoveFinish() override;
    void OnSaveToPool() override;
    void SaveToPool() override;
    BattleInterface::FieldPosition LeaveTargetPosition() const { return _leaveTargetPosition; }

private:
    BattleInterface::FieldPosition _leaveTargetPosition;
};

// Puts a jumping unit on its landing cell when the jump action asks for the step.
class Jump final : public UnitMoveAlgorithm {
public:
    static Jump* Create(MovableUnitState& unit);
    Jump() : UnitMoveAlgorithm(UnitMoveAlgorithmKind::Jump) {}
    std::string ToString() const override { return "[Jump]"; }
    MoveTarget Move() override;
    bool IsMoveFinish() override;
    void SaveToPool() override;
};

// Rides straight along the Y axis until the shield breaks or the far rows are reached.
class VerticalLine final : public UnitMoveAlgorithm {
public:
    enum class MoveDirectionType : std::int32_t { None = 0, Up = 1, Down = 2 };

    static VerticalLine* Create(MovableUnitState& unit);
    VerticalLine() : UnitMoveAlgorithm(UnitMoveAlgorithmKind::VerticalLine) {}
    std::string ToString() const override;
    MoveTarget Move() override;
    bool IsMoveFinish() override;
    // Breaks the shield and gets off; the waiting algorithm takes over after that.
    UnitMoveAlgorithm* GetNextAlgorithm(UnitMoveAlgorithm* next) override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    MoveDirectionType MoveDirection = MoveDirectionType::None;
};

// "None", "Up", "Down".
const char* ToString(VerticalLine::MoveDirectionType direction);

// Stands for a while after a vehicle ride.
class GettingOffVehicle final : public UnitMoveAlgorithm {
public:
    static GettingOffVehicle* Create(MovableUnitState& unit);
    GettingOffVehicle() : UnitMoveAlgorithm(UnitMoveAlgorithmKind::GettingOffVehicle) {}
    std::string ToString() const override { return "[GettingOffVehicle]"; }
    MoveTarget Move() override;
    bool IsMoveFinish() override { return _turn < 1; }
    UnitMoveAlgorithm* GetNextAlgorithm(UnitMoveAlgorithm* next) override { return IsMoveFinish() ? next : nullptr; }
    void OnSaveToPool() override;
    void SaveToPool() override;
    std::int32_t RemainingTurn() const { return _turn; }

private:
    std::int32_t _turn = 0;
};

}  // namespace UnitMoveAlgorithms
}  // namespace Modules::BattleCore
