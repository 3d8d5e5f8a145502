#pragma once
// The damage a shot (bullet or bowl) carries, fixed when it leaves its owner.

#include <cstdint>

namespace Modules::BattleCore {

class CardDef;
class UnitStateBase;

struct ShotDamage {
    std::int32_t Aimed = 0;   // the owner's damage against the aimed target
    std::int32_t Normal = 0;  // the owner card's damage, for area shots
    std::int32_t Tower = 0;   // the owner card's tower damage, for area shots

    // Taken from the owner at launch.
    static ShotDamage FromOwner(UnitStateBase& owner, UnitStateBase& target);
    // A single-target shot (no attack radius) deals its aimed damage; an area shot deals the
    // tower damage to forts and kings and the normal damage to the rest.
    std::int32_t Against(const CardDef* shotCard, UnitStateBase* target) const;
};

}  // namespace Modules::BattleCore
