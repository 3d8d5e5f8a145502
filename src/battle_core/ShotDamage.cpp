/*
 * Captures an owner's three damage values up front, so that the one to deal can be picked later
 * from the shot's card and the target struck.
 */
#include "battle_core/ShotDamage.h"

#include "battle_core/CardDef.h"
#include "battle_core/FortStateBase.h"
#include "battle_core/UnitStateBase.h"

namespace Modules::BattleCore {

ShotDamage ShotDamage::FromOwner(UnitStateBase& owner, UnitStateBase& target) {
    ShotDamage damage;
    damage.Aimed = owner.GetDamageValue(&target);
    const CardDef* ownerCard = owner.CardDef();
    damage.Normal = ownerCard != nullptr ? ownerCard->Damage : 0;
    damage.Tower = ownerCard != nullptr ? ownerCard->TowerDamage : 0;
    return damage;
}

// A card with a radius below 1, or no card, deals the aimed value; a splash depends only on
// whether the target is a fort.
std::int32_t ShotDamage::Against(const CardDef* shotCard, UnitStateBase* target) const {
    if (shotCard == nullptr || shotCard->AttackRadius < 1) {
        return Aimed;
    }
    if (target != nullptr && target->AsFort() != nullptr) {
        return Tower;
    }
    return Normal;
}

}  // namespace Modules::BattleCore
