#pragma once
// Enumerations of the card master records. The numbers are stored in the master files and sent to
// peers, so they never change; gaps in SpecialEffect are retired effects.

#include <cstdint>

namespace Zorvane::JsonSchema {

enum class RarityId : std::int32_t { Undefined = 0, Normal = 1, Rare = 2, SuperRare = 3, UltraRare = 4, Collaboration = 5 };

enum class CardType : std::int32_t { Undefined = 0, UnitGround = 1, UnitAir = 2, Building = 3, Spell = 4 };

enum class AttackTarget : std::int32_t { Undefined = 0, Building = 1, Ground = 2, Air = 3, GroundAir = 4 };

enum class MoveSpeed : std::int32_t { Undefined = 0, VeryFast = 1, Fast = 2, Normal = 3, Slow = 4, VerySlow = 5 };

enum class Size : std::int32_t { Undefined = 0, Small = 1, Normal = 2, Large = 3, Tower = 4 };

enum class Weight : std::int32_t { Undefined = 0, VeryLight = 1, Light = 2, Normal = 3, Heavy = 4, VeryHeavy = 5 };

enum class SpecialEffect : std::int32_t {
    Undefined = 0,
    EffectAttackSpeedUp = 1,
    EffectMoveSpeedUp = 2,
    EffectAttackSpeedDown = 4,
    EffectMoveSpeedDown = 5,
    Stun = 6,
    EffectContinuedDamage = 7,
    ResetPaint = 14,
    Coating = 15,
    RushAttack = 20,
    RushMove = 21,
    KnockBackAttack = 31,
    BirthSpell = 32,
};

enum class SpecialEffectTarget : std::int32_t { Undefined = 0, Ranging = 1, Ranged = 2, Hitted = 3, MySelf = 4 };

}  // namespace Zorvane::JsonSchema
