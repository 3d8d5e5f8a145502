/*
 * Tells whether a summon id belongs to an object in the unit, spell, bullet, bowl or effect list,
 * stopping at the first match; an unlisted object, such as the spell of CastBirthSpell, is not
 * found.
 */
#include <algorithm>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/units/FixedUnitState.h"
#include "battle_core/items/SpellState.h"
#include "battle_core/units/UnitStateBase.h"

namespace Modules::BattleCore {

bool BackEnd::IsLiveSummonId(std::int32_t summonId) const {
    const auto holds = [summonId](const auto* object) { return object->SummonId() == summonId; };
    return std::any_of(_unitList.begin(), _unitList.end(), holds) ||
           std::any_of(_spellList.begin(), _spellList.end(), holds) ||
           std::any_of(_bulletList.begin(), _bulletList.end(), holds) ||
           std::any_of(_bowlList.begin(), _bowlList.end(), holds) ||
           std::any_of(_effectList.begin(), _effectList.end(), holds);
}

}  // namespace Modules::BattleCore
