/*
 * Holds one card's master values as plain data, with no JSON mapping and no checks of its own.
 * Every field has a default, so a card is fully defined before it is filled, and whole cards
 * compare by value.
 */
#pragma once
// One card of cards.bin. Times are raw fixed-point seconds (seconds x 4096); FiringSpeed and the
// special-effect values are raw fixed-point numbers. Fields are in alphabetical order.

#include <cstdint>

#include "schema/CardEnums.h"
#include "schema/MasterText.h"

namespace Zorvane::JsonSchema {

struct Card {
    // The enum is written with its namespace because the member has the same name and would hide
    // it inside the struct.
    JsonSchema::AttackTarget AttackTarget = JsonSchema::AttackTarget::Undefined;
    // Starts at -1, as the card id of a battle deck item does.
    std::int32_t CardId = -1;
    std::int32_t Cost = 0;
    std::int32_t Damage = 0;
    std::int32_t DeathGeneratingSortieCount = 0;
    std::int32_t DeathGeneratingUnitId = 0;
    // Starts at -99 while the unit id beside it starts at 0; GeneratingUnitLevel has the same
    // default.
    std::int32_t DeathGeneratingUnitLevel = -99;
    MasterText DevCardName = std::string();
    MasterText DevUnitName = std::string();
    std::int32_t FireRange = 0;
    std::int32_t FiringSpeed = 0;
    // Each of the three effects is spread over four fields: the effect, its target, an initial
    // value and a growth value. Alphabetical order keeps them apart from the other two sets.
    JsonSchema::SpecialEffect FirstSpecialEffect = JsonSchema::SpecialEffect::Undefined;
    std::int32_t FirstSpecialEffectGrowthValue = 0;
    std::int32_t FirstSpecialEffectInitialValue = 0;
    JsonSchema::SpecialEffectTarget FirstSpecialEffectTarget = JsonSchema::SpecialEffectTarget::Undefined;
    std::int32_t GeneratingSortieCount = 0;
    std::int32_t GeneratingSpeed = 0;
    std::int32_t GeneratingUnitId = 0;
    std::int32_t GeneratingUnitLevel = -99;
    bool HasAirColl = false;
    std::int32_t HitPoint = 0;
    bool IsDisplay = false;
    bool IsKnockBack = false;
    std::int32_t League = -1;
    JsonSchema::MoveSpeed MoveSpeed = JsonSchema::MoveSpeed::Undefined;
    // A raw time: 6144 / 4096 is 1.5 seconds.
    std::int32_t PlacementTime = 0;
    std::int32_t Radius = 0;
    JsonSchema::RarityId RarityId = JsonSchema::RarityId::Undefined;
    std::int32_t RunningTime = 0;
    std::int32_t RunningTimeGrowthValue = 0;
    std::int32_t SecondPerCycle = 0;
    JsonSchema::SpecialEffect SecondSpecialEffect = JsonSchema::SpecialEffect::Undefined;
    std::int32_t SecondSpecialEffectGrowthValue = 0;
    std::int32_t SecondSpecialEffectInitialValue = 0;
    JsonSchema::SpecialEffectTarget SecondSpecialEffectTarget = JsonSchema::SpecialEffectTarget::Undefined;
    std::int32_t SecondToFire = 0;
    std::int32_t ShieldHitPoint = 0;
    JsonSchema::Size Size = JsonSchema::Size::Undefined;
    // The one count here that starts at 1 instead of 0.
    std::int32_t SortieCount = 1;
    JsonSchema::SpecialEffect ThirdSpecialEffect = JsonSchema::SpecialEffect::Undefined;
    std::int32_t ThirdSpecialEffectGrowthValue = 0;
    std::int32_t ThirdSpecialEffectInitialValue = 0;
    JsonSchema::SpecialEffectTarget ThirdSpecialEffectTarget = JsonSchema::SpecialEffectTarget::Undefined;
    std::int32_t TowerDamage = 0;
    JsonSchema::CardType Type = JsonSchema::CardType::Undefined;
    JsonSchema::Weight Weight = JsonSchema::Weight::Undefined;

    // Defaulted, so a field added above joins the comparison by itself, provided its type can be
    // compared.
    bool operator==(const Card&) const = default;
};

}  // namespace Zorvane::JsonSchema
