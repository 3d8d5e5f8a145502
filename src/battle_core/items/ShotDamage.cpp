/*
 * Captures three damage figures from the firing unit at launch and picks one per unit struck, so
 * the owner is not needed at impact.
 */
#include "battle_core/items/ShotDamage.h"

#include "battle_core/cards/CardDef.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/UnitStateBase.h"

namespace Modules::BattleCore {

ShotDamage ShotDamage::FromOwner(UnitStateBase& owner, UnitStateBase& target) {
    ShotDamage damage;
    damage.Aimed = owner.GetDamageValue(&target);
    const CardDef* ownerCard = owner.CardDef();
    damage.Normal = ownerCard != nullptr ? ownerCard->Damage : 0;
    damage.Tower = ownerCard != nullptr ? ownerCard->TowerDamage : 0;
    return damage;
}

std::int32_t ShotDamage::Against(const CardDef* shotCard, UnitStateBase* target) const {
    // With Aimed 80, Normal 100 and Tower 40, radius 0 gives 80, while radius 3 gives forts 40 and
    // others 100.
    if (shotCard == nullptr || shotCard->AttackRadius < 1) {
        return Aimed;
    }
    if (target != nullptr && target->AsFort() != nullptr) {
        return Tower;
    }
    return Normal;
}

}  // namespace Modules::BattleCore
