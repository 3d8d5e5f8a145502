#pragma once
// A building placed from a card. It loses its MaxHitPoint over its RunningTurn: the per-turn decay
// is MaxHitPoint / RunningTurn in fixed point, and the fraction below one hit point is carried to
// the next turn, so only the single truncation of the per-turn value is ever lost. Decay joins the
// turn's damage (shield first) and is not announced.

#include "battle_core/units/FixedUnitState.h"
#include "foundation/FixedInt.h"

namespace Modules::BattleCore {

class BattlePools;

class BuildingState : public FixedUnitState {
public:
    static constexpr std::int32_t PoolCount = 10;
    static void CreatePool(BattlePools& pools);
    // Takes a state from the back end's pool and sets it up with core.
    static BuildingState* CreateBuildingState(CardStateCore* core, CardState* ownerCardState);

    BuildingState() { _passKind = TurnPassKind::Building; }
    void Setup(CardStateCore* core, CardState* ownerCardState);
    void UpdateTurnFirstPass() final;
    void OnSaveToPool() override;
    void SaveToPool() override;
    std::string ToShortString() override;
    std::string ToString() override;

    Common::FixedInt DamagePerTurn() const { return _damagePerTurn; }
    Common::FixedInt DamageFragment() const { return _damageFragment; }

protected:
    const char* ClassName() const override { return "BuildingState"; }
    std::int32_t HitPointPercent();

private:
    Common::FixedInt _damageFragment;
    Common::FixedInt _damagePerTurn;
};

}  // namespace Modules::BattleCore
