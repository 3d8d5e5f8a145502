#pragma once
// The towers: every team's king and two forts, made when the back end is built. A standing tower
// locks the paint cells under it; the lock is lifted in the turn it falls. Towers act from their
// first turn (no placement) unless the PoorTower option keeps them idle.

#include "battle_core/units/FixedUnitState.h"

namespace Modules::BattleCore {

class BattlePools;

class FortStateBase : public FixedUnitState {
public:
    FortStateBase() { _passKind = TurnPassKind::Fort; }
    void Setup(CardStateCore* core);
    void UpdateTurnFirstPass() final;
    FortStateBase* AsFort() override { return this; }
    // After its attack's pass counted on: the tower rests up to lastTurn, watching the target's
    // life, when its turns would change nothing but the count meanwhile (placed, flags announced,
    // towers not held by the battle's options).
    void RestInAttack(std::int32_t lastTurn, UnitStateBase* target);
};

class FortState final : public FortStateBase {
public:
    static constexpr std::int32_t PoolCount = 4;
    static void CreatePool(BattlePools& pools);
    static FortState* CreateFortState(CardStateCore* core);
    void SaveToPool() override;
    std::string ToShortString() override;

protected:
    const char* ClassName() const override { return "FortState"; }
};

class KingState final : public FortStateBase {
public:
    static constexpr std::int32_t PoolCount = 2;
    static void CreatePool(BattlePools& pools);
    static KingState* CreateKingState(CardStateCore* core);
    void SaveToPool() override;
    std::string ToShortString() override;

protected:
    const char* ClassName() const override { return "KingState"; }
};

}  // namespace Modules::BattleCore
