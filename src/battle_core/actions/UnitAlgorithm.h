#pragma once
// Aiming: which enemy a unit attacks next, whether a card may hit a kind of card at all, and the
// placement preview's reach tests. The search walks the back end's unit list in list order and
// keeps the strictly nearest candidate within the attack range, so ties go to the unit created
// first; its filter, distance and tie rule decide who fights whom and must stay exactly as they are.

#include <cstdint>

#include "battle_interface/FieldPosition.h"
#include "schema/CardEnums.h"

namespace Modules::BattleCore {

class CardDef;
class CardStateCore;
class UnitStateBase;

class UnitAlgorithm {
public:
    UnitAlgorithm() = delete;

    // Squared distances from here on are never chosen.
    static constexpr std::int32_t StartDistance = 34960;

    // The enemy unitState attacks next, or null. Lowers an increasing-damage building's AttackingWait
    // instead of searching while it is 1 or more.
    static UnitStateBase* FindAttackTarget(UnitStateBase& unitState);
    // True when FindAttackTarget would answer null from its memory of a search that found nobody,
    // touching nothing but that memory (never for an increasing-damage building, whose wait counts
    // down first).
    static bool NoTargetYet(UnitStateBase& unitState);
    // After FindAttackTarget answered null: when its memory of an empty search is current and
    // turned nobody away, the unit rests on it (UnitStateBase::RestsIn) up to turn until,
    // or until an enemy enters or moves within the blocks it covers.
    static void RestOnEmptySearch(UnitStateBase& unitState, std::int32_t until);
    // Whether a card with that AttackTarget may hit a card of that Type: buildings always, units by layer.
    static bool IsEffectiveType(Zorvane::JsonSchema::AttackTarget attackTarget, Zorvane::JsonSchema::CardType cardType);
    // The same per card type 0 to 3 (the kinds the search index folds types to), bit k for type k:
    // one mask per search instead of a test per unit.
    static constexpr std::uint32_t EffectiveKinds(Zorvane::JsonSchema::AttackTarget attackTarget) {
        using Zorvane::JsonSchema::AttackTarget;
        using Zorvane::JsonSchema::CardType;
        constexpr std::uint32_t ground = 1u << static_cast<std::uint32_t>(CardType::UnitGround);
        constexpr std::uint32_t air = 1u << static_cast<std::uint32_t>(CardType::UnitAir);
        constexpr std::uint32_t building = 1u << static_cast<std::uint32_t>(CardType::Building);
        switch (attackTarget) {
            case AttackTarget::GroundAir:
                return building | ground | air;
            case AttackTarget::Air:
                return building | air;
            case AttackTarget::Ground:
                return building | ground;
            default:
                return building;
        }
    }
    // Whether the existing attackingState could hit targetCard placed at targetPosition.
    static bool IsTargetInAttackRange(UnitStateBase& attackingState, const CardDef& targetCard,
                                      BattleInterface::FieldPosition targetPosition);
    // Whether attackingCard's splash released at attackingPosition would hit targetUnitState.
    static bool IsInTargetAttackRadius(const CardDef& attackingCard, BattleInterface::FieldPosition attackingPosition,
                                       UnitStateBase& targetUnitState);
    // Whether attackingCard's rectangle attack released at attackingPosition would hit targetUnitState.
    static bool IsInTargetAttackRect(const CardDef& attackingCard, BattleInterface::FieldPosition attackingPosition,
                                     UnitStateBase& targetUnitState);

private:
    // The search itself, out of line: the memory of a box holding nobody to take answers most
    // calls, which then save no registers.
    [[gnu::noinline]] static UnitStateBase* Search(UnitStateBase& unitState, const CardStateCore& core);
    // Alive, targetable and of a type attackingCard may hit.
    static bool IsHittable(const CardDef& attackingCard, UnitStateBase& target);
};

}  // namespace Modules::BattleCore
