#pragma once
// A timed enchantment on a unit: the effect of the card that hit it, re-applied every turn while
// Turn counts down; the unit removes it once Turn drops below 1.

#include <cstdint>

#include "battle_core/cards/CardEffect.h"

namespace Modules::BattleCore {

struct EnchantEffect {
    // Owned by the enchanting card's definition, which outlives the battle.
    const CardEffect* CardEffectDef = nullptr;
    std::int32_t CardId = 0;
    // Turns still to run.
    std::int32_t Turn = 0;
    std::int32_t EffectiveTurnBegin = 0;
    // Begin + the enchanting card's running turns.
    std::int32_t EffectiveTrunEnd = 0;
};

}  // namespace Modules::BattleCore
