#pragma once
// A shot flying from a firing unit to its target. The flight time is fixed at launch from the
// distance; the damage is fixed at launch too and reserved on the target, so no other unit wastes
// a shot on a target this bullet will finish. On arrival the reservation is released and the
// target (or, for a card with a radius, everything around its cell of that turn) is struck.

#include <cstdint>
#include <string>

#include "battle_core/units/FixedUnitState.h"
#include "battle_core/items/ShotDamage.h"

namespace Modules::BattleCore {

class BattlePools;

class BulletState final : public ItemStateBase {
public:
    static constexpr std::int32_t PoolCount = 20;
    static void CreatePool(BattlePools& pools);
    // Takes a bullet from the back end's pool; core must be live and owned by the bullet from here on.
    static BulletState* CreateBulletState(CardStateCore* core, UnitStateBase& ownerUnitState,
                                          UnitStateBase& targetUnitState);

    void Setup(CardStateCore* core, UnitStateBase& ownerUnitState, UnitStateBase& targetUnitState);
    void UpdateTurn() override;
    bool IsFinished() const override { return _isFinished; }
    std::int32_t TurnToFinish() const { return _turnToFinish; }
    // Announced as the item's duration.
    std::int32_t Duration() override { return _turnToFinish; }
    std::int32_t TargetSummonId() const { return _targetSummonId; }
    FieldPosition TargetPosition() const { return _targetPosition; }
    std::int32_t TurnCount() const { return _turnCount; }

    // One blow: the launch damage for a single-target card, else the card's damage by target kind.
    std::int32_t GetDamageValue(UnitStateBase* target) override;
    std::string ItemName() const override { return "Bullet"; }
    std::string ToString() override;
    std::string ToShortString() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

protected:
    const char* ClassName() const override { return "BulletState"; }

private:
    UnitStateBase* Target();
    // The same, with the target's live core.
    UnitStateBase* Target(CardStateCore*& targetCore);

    bool _isFinished = false;
    std::int32_t _turnToFinish = 0;
    std::int32_t _targetSummonId = 0;
    ShotDamage _damage;
    std::int32_t _turnCount = 0;
    FieldPosition _targetPosition;
};

}  // namespace Modules::BattleCore
