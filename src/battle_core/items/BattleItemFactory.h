#pragma once
// The battle's own spells and items: a spell card's core becomes a SpellState, a shot a bullet or
// (for the bowl cards) a bowl, a spell's area an effect, each taken from its pool and set up. The
// back end lists and announces what is made. Holds no state, so one instance serves every battle.

#include "battle_core/items/IItemFactory.h"

namespace Modules::BattleCore {

class BattleItemFactory final : public IItemFactory {
public:
    // The factory every back end starts with.
    static BattleItemFactory& Default();

    ItemStateBase* CreateBullet(CardStateCore* core, UnitStateBase& ownerUnitState,
                                UnitStateBase& targetUnitState) override;
    ItemStateBase* CreateBowl(CardStateCore* core, UnitStateBase& ownerUnitState,
                              UnitStateBase& targetUnitState) override;
    CardState* CreateSpellState(CardStateCore* core, CardState* ownerCardState) override;
    ItemStateBase* CreateEffect(CardStateCore* core, CardState* ownerCardState) override;
};

}  // namespace Modules::BattleCore
