#pragma once
// Where spells, shots and area effects get their states. The back end hands every spell core,
// shot and effect to its item factory, which the spell and projectile kinds provide; the back
// end then lists what was made and announces it. Without a factory (or for a kind it does not
// make) nothing is made and the core goes back to its pool.

namespace Modules::BattleCore {

class CardState;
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
    // The spell state of a spell card's core (owning it), not yet listed anywhere. Null when no
    // state is made; the core then stays with the caller.
    virtual CardState* CreateSpellState(CardStateCore* /*core*/, CardState* /*ownerCardState*/) { return nullptr; }
    // The area effect a spell leaves (owning its core). Null when none is made; the core then
    // stays with the caller.
    virtual ItemStateBase* CreateEffect(CardStateCore* /*core*/, CardState* /*ownerCardState*/) { return nullptr; }
};

}  // namespace Modules::BattleCore
