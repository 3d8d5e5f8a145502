/*
 * Passes each request straight to the static creator of the matching state class, which takes an
 * object from the back end's pool and sets it up around the given core. The bullet, bowl and
 * effect creators throw when the core or its back end is null, so their callers get a ready item
 * or an exception.
 */
#include "battle_core/items/BattleItemFactory.h"

#include "battle_core/items/BowlState.h"
#include "battle_core/items/BulletState.h"
#include "battle_core/items/EffectState.h"
#include "battle_core/items/SpellState.h"

namespace Modules::BattleCore {

BattleItemFactory& BattleItemFactory::Default() {
    // Built on the first call; the language runs this initialization once even if several threads
    // arrive together.
    static BattleItemFactory factory;
    return factory;
}

ItemStateBase* BattleItemFactory::CreateBullet(CardStateCore* core, UnitStateBase& ownerUnitState,
                                               UnitStateBase& targetUnitState) {
    return BulletState::CreateBulletState(core, ownerUnitState, targetUnitState);
}

ItemStateBase* BattleItemFactory::CreateBowl(CardStateCore* core, UnitStateBase& ownerUnitState,
                                             UnitStateBase& targetUnitState) {
    return BowlState::CreateBowlState(core, ownerUnitState, targetUnitState);
}

CardState* BattleItemFactory::CreateSpellState(CardStateCore* core, CardState* ownerCardState) {
    return SpellState::CreateSpellState(core, ownerCardState);
}

ItemStateBase* BattleItemFactory::CreateEffect(CardStateCore* core, CardState* ownerCardState) {
    return EffectState::CreateEffectState(core, ownerCardState);
}

}  // namespace Modules::BattleCore
