#pragma once
// A timed area left by a spell. For RunningTurn updates it applies its card's speed effects to the
// units it concerns and, when the card deals continued damage, a blow every AttackTurnPerCycle + 1
// updates; the update after the last one finishes it and the back end removes it a turn later.

#include <cstdint>
#include <string>

#include "battle_core/units/FixedUnitState.h"

namespace Modules::BattleCore {

class BattlePools;

class EffectState final : public ItemStateBase {
public:
    static constexpr std::int32_t PoolCount = 5;
    static void CreatePool(BattlePools& pools);
    // Takes an effect from the back end's pool; core must be live and owned by the effect from here on.
    static EffectState* CreateEffectState(CardStateCore* core, CardState* ownerCardState);

    void Setup(CardStateCore* core, CardState* ownerCardState);
    void UpdateTurn() override;
    bool IsFinished() const override { return _isFinished; }
    // True in an update that deals damage.
    bool IsDamage() const { return _isDamage; }
    // Remaining lifetime, counted down.
    std::int32_t RunningTurn() const { return _runningTurn; }
    std::int32_t EffectiveTurnBegin() const { return _effectiveTurnBegin; }
    std::int32_t EffectiveTrunEnd() const { return _effectiveTrunEnd; }
    std::int32_t DamageCountdown() const { return _damageTurnCount; }

    std::string ItemName() const override;
    std::string ToString() override;
    std::string ToShortString() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

protected:
    const char* ClassName() const override { return "EffectState"; }

private:
    // What the effect does to one unit it reaches this update.
    void AreaEffected(UnitStateBase& unit);

    bool _isFinished = false;
    bool _isDamage = false;
    std::int32_t _runningTurn = 0;
    std::int32_t _effectiveTurnBegin = 0;
    std::int32_t _effectiveTrunEnd = 0;
    std::int32_t _damageTurnCount = 0;
    bool _damageEnabled = false;
};

}  // namespace Modules::BattleCore
