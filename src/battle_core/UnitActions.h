#pragma once
// The action kinds the unit base and the fixed units need: staying in place, being stunned,
// thrown back, pushed aside and dead. The attack, move and jump kinds build on the same pattern:
// a static Create taking the unit from its back end's pools, SaveToPool giving it back.

#include <cstdint>
#include <string>

#include "battle_core/UnitAction.h"
#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class BattlePools;

namespace UnitActions {

// Makes the pools of the kinds below (5 each, growing).
void CreatePools(BattlePools& pools);

// A fixed unit's rest: looks for a target in its second pass.
class FixedStay final : public UnitAction {
public:
    static FixedStay* Create(UnitStateBase& unit);
    UnitActionKind Kind() const override { return UnitActionKind::FixedStay; }
    std::string ToString() const override { return "FixedStay"; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnSecondPass() override;
    void SaveToPool() override;
};

// Dead: does nothing; the back end releases the unit at the start of the next turn.
class Died final : public UnitAction {
public:
    static Died* Create(UnitStateBase& unit, bool isBonus);
    UnitActionKind Kind() const override { return UnitActionKind::Died; }
    std::string ToString() const override { return "Died"; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    bool IsBonus = false;
};

// Stunned for the attacking card's running turns; counted down by the unit's common status check.
class Stunned final : public UnitAction {
public:
    static Stunned* Create(UnitStateBase& unit, std::int32_t cardId, std::int32_t runningTurn);
    UnitActionKind Kind() const override { return UnitActionKind::Stunned; }
    std::string ToString() const override { return "Stunned"; }
    UnitAction* UpdateTurnSecondPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;
    // A second stun only lengthens what is left.
    void Extend(std::int32_t runningTurn);

    std::int32_t CardId = 0;
    std::int32_t BeginTurn = 0;
    std::int32_t EndTurn = 0;
    std::int32_t RemainingTurn = 0;
};

// Thrown back toward a destination over KnockBackTurn turns.
class KnockBack final : public UnitAction {
public:
    static KnockBack* Create(UnitStateBase& unit, BattleInterface::FieldPosition destination);
    UnitActionKind Kind() const override { return UnitActionKind::KnockBack; }
    std::string ToString() const override { return "KnockBack"; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnFirstPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    BattleInterface::FieldPosition Destination;
    BattleInterface::FieldPosition Source;
    std::int32_t RemainingTurn = 0;
};

// Pushed aside by a card placed on the unit, over PushedMoveTurn turns counted two per pass.
class Pushed final : public UnitAction {
public:
    static Pushed* Create(UnitStateBase& unit, BattleInterface::FieldPosition destination);
    UnitActionKind Kind() const override { return UnitActionKind::Pushed; }
    std::string ToString() const override { return "Pushed"; }
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;
    UnitAction* UpdateTurnFirstPass() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    BattleInterface::FieldPosition Destination;
    BattleInterface::FieldPosition Source;
    std::int32_t RemainingTurn = 0;
};

}  // namespace UnitActions
}  // namespace Modules::BattleCore
