#pragma once
// One special effect of a card at the card's level. Built by CardDef and shared read-only by every
// object of that card.

#include <cstdint>

#include "foundation/FixedInt.h"
#include "schema/CardEnums.h"

namespace Modules::BattleCore {

class CardEffect {
public:
    CardEffect() = default;
    // initialValue and growthValue are raw fixed-point values of the master row; the value grows
    // linearly with the level (raw initial + raw growth x level, in wrapping 32-bit arithmetic).
    CardEffect(Zorvane::JsonSchema::SpecialEffect effectType, Zorvane::JsonSchema::SpecialEffectTarget effectTarget,
               std::int32_t cardLevel, std::int32_t initialValue, std::int32_t growthValue)
        : EffectType(effectType),
          EffectTarget(effectTarget),
          EffectValue(Common::FixedInt::FromRaw(initialValue) + Common::FixedInt::FromRaw(growthValue) * cardLevel) {}

    Zorvane::JsonSchema::SpecialEffect EffectType = Zorvane::JsonSchema::SpecialEffect::Undefined;
    Zorvane::JsonSchema::SpecialEffectTarget EffectTarget = Zorvane::JsonSchema::SpecialEffectTarget::Undefined;
    Common::FixedInt EffectValue;

    friend bool operator==(const CardEffect&, const CardEffect&) = default;
};

}  // namespace Modules::BattleCore
