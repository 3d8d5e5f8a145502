#pragma once
// A bowl rolling from the firing unit along the line toward its target, one point every
// MoveTurnPerCell turns, striking everything around its cell at each step (each unit once). It
// stops at its end point or when it leaves the field; a finished bowl stays in the back end's list,
// inert, until the battle ends.

#include <cstdint>
#include <string>
#include <vector>

#include "battle_core/units/FixedUnitState.h"
#include "battle_core/items/ShotDamage.h"

namespace Modules::BattleCore {

class BattlePools;

class BowlState final : public ItemStateBase {
public:
    static constexpr std::int32_t PoolCount = 20;
    // The roll starts this many points along the line, clear of the firing unit.
    static constexpr std::int32_t FirstStep = 5;
    static void CreatePool(BattlePools& pools);
    // Takes a bowl from the back end's pool; core must be live and owned by the bowl from here on.
    static BowlState* CreateBowlState(CardStateCore* core, UnitStateBase& ownerUnitState,
                                      UnitStateBase& targetUnitState);

    BowlState() { _ignoreList.reserve(IgnoreListCapacity); }
    void Setup(CardStateCore* core, UnitStateBase& ownerUnitState, UnitStateBase& targetUnitState);
    void UpdateTurn() override;
    bool IsFinished() const override { return _isFinished; }
    // Point n of the line from the firing unit's cell toward the target's.
    FieldPosition GetNextPosition(std::int32_t n);

    std::int32_t RunningTurn() const { return _runningTurn; }
    std::int32_t MoveCell() const { return _moveCell; }
    FieldPosition MoveStartPosition() const { return _moveStartPosition; }
    FieldPosition MoveEndPosition() override { return _moveEndPosition; }
    // Announced as the item's duration.
    std::int32_t Duration() override { return _runningTurn; }
    std::int32_t MoveTurnPerCell() const { return _moveTurnPerCell; }
    std::int32_t TargetSummonId() const { return _targetSummonId; }
    const std::vector<std::int32_t>& IgnoreList() const { return _ignoreList; }

    std::int32_t GetDamageValue(UnitStateBase* target) override;
    std::string ItemName() const override { return "Bowl"; }
    std::string ToString() override;
    std::string ToShortString() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

protected:
    const char* ClassName() const override { return "BowlState"; }

private:
    // Far above the units one roll can meet; the list keeps its storage across uses.
    static constexpr std::size_t IgnoreListCapacity = 64;

    bool _isFinished = false;
    std::int32_t _runningTurn = 0;
    std::int32_t _moveCell = 0;
    FieldPosition _moveStartPosition;
    FieldPosition _moveEndPosition;
    std::int32_t _moveTurnPerCell = 0;
    std::int32_t _targetSummonId = 0;
    ShotDamage _damage;
    std::int32_t _turnCount = 0;
    std::int32_t _stepIndex = FirstStep;
    FieldPosition _startPosition;
    FieldPosition _targetPosition;
    FieldPosition _direction;
    std::vector<std::int32_t> _ignoreList;
};

}  // namespace Modules::BattleCore
