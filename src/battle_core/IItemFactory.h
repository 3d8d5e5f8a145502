#pragma once
// Where a firing unit's shot becomes a bullet or a bowl. The back end hands every shot to its item
// factory; until the projectile kinds are part of the battle nothing is installed and the shot's
// core goes straight back to its pool.

namespace Modules::BattleCore {

class CardStateCore;
class ItemStateBase;
class UnitStateBase;

class IItemFactory {
public:
    virtual ~IItemFactory() = default;
    // core: the shot's own core record (owned by the item from here on). Returns the item made, or
    // null after giving the core back.
    virtual ItemStateBase* CreateBullet(CardStateCore* core, UnitStateBase& ownerUnitState,
                                        UnitStateBase& targetUnitState) = 0;
    virtual ItemStateBase* CreateBowl(CardStateCore* core, UnitStateBase& ownerUnitState,
                                      UnitStateBase& targetUnitState) = 0;
};

}  // namespace Modules::BattleCore
