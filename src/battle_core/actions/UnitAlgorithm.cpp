#include "battle_core/actions/UnitAlgorithm.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/IncreasingDamageUnitState.h"
#include "battle_core/units/UnitStateBase.h"

namespace Modules::BattleCore {

using BattleInterface::FieldPosition;
using Zorvane::JsonSchema::AttackTarget;
using Zorvane::JsonSchema::CardType;

namespace {

// The card whose rectangle attack is as wide as its radius instead of 9 cells.
constexpr std::int32_t WideRectCardId = 49;
constexpr std::int32_t RectSide = 9;

}  // namespace

bool UnitAlgorithm::IsEffectiveType(AttackTarget attackTarget, CardType cardType) {
    if (cardType == CardType::Building) {
        return true;
    }
    switch (attackTarget) {
        case AttackTarget::GroundAir:
            return cardType == CardType::UnitGround || cardType == CardType::UnitAir;
        case AttackTarget::Air:
            return cardType == CardType::UnitAir;
        case AttackTarget::Ground:
            return cardType == CardType::UnitGround;
        default:
            return false;
    }
}

bool UnitAlgorithm::IsHittable(const CardDef& attackingCard, UnitStateBase& target) {
    const CardDef* card = target.CardDef();
    return card != nullptr && target.IsAlive() && target.IsTargetEnabled() &&
           IsEffectiveType(attackingCard.AttackTarget, card->Type);
}

UnitStateBase* UnitAlgorithm::FindAttackTarget(UnitStateBase& unitState) {
    CardStateCore* core = unitState.Core();
    if (core == nullptr || core->TeamId == BattleCoreConstants::EmptyTeamId) {
        return nullptr;
    }
    if (auto* building = unitState.AsIncreasingDamageUnit()) {
        if (building->AttackingWait >= 1) {
            --building->AttackingWait;
            return nullptr;
        }
    }
    const CardDef& card = *core->CardDef;
    const std::int32_t enemyTeam = BattleCoreUtilities::GetOpponentTeamIdOf(core->TeamId);
    const FieldPosition own = core->Position;
    const bool firesBullets = card.FiringSpeed > Common::FixedInt();
    std::int32_t bestDistance = StartDistance;
    UnitStateBase* best = nullptr;
    for (UnitStateBase* unit : core->BackEnd->UnitList()) {
        // IsHittable's tests, the cheap ones first: most units fail on team, kind or range.
        CardStateCore* other = unit->Core();
        if (other == nullptr || other->TeamId != enemyTeam || other->CardDef == nullptr ||
            !IsEffectiveType(card.AttackTarget, other->CardDef->Type)) {
            continue;
        }
        const FieldPosition aim =
            firesBullets ? other->Position : BattleCoreUtilities::GetTargetPosition(own, *other->CardDef, other->Position);
        const std::int32_t d = own.GetDistance2(aim);
        if (d >= bestDistance || d > card.AttackRange2 || !unit->IsAlive() || !unit->IsTargetEnabled()) {
            continue;
        }
        bestDistance = d;
        best = unit;
    }
    return best;
}

bool UnitAlgorithm::IsTargetInAttackRange(UnitStateBase& attackingState, const CardDef& targetCard,
                                          FieldPosition targetPosition) {
    const CardDef* card = attackingState.CardDef();
    if (card == nullptr || !attackingState.IsAlive() || !attackingState.IsTargetEnabled() ||
        !IsEffectiveType(card->AttackTarget, targetCard.Type)) {
        return false;
    }
    const FieldPosition own = attackingState.Position();
    return BattleCoreUtilities::IsTargetInAttackRange(
        *card, own, BattleCoreUtilities::GetTargetPosition(own, targetCard, targetPosition));
}

bool UnitAlgorithm::IsInTargetAttackRadius(const CardDef& attackingCard, FieldPosition attackingPosition,
                                           UnitStateBase& targetUnitState) {
    return IsHittable(attackingCard, targetUnitState) &&
           BattleCoreUtilities::IsTargetInAttackRadius(attackingCard, attackingPosition, targetUnitState);
}

bool UnitAlgorithm::IsInTargetAttackRect(const CardDef& attackingCard, FieldPosition attackingPosition,
                                         UnitStateBase& targetUnitState) {
    if (!IsHittable(attackingCard, targetUnitState)) {
        return false;
    }
    const std::int32_t top = attackingPosition.Y - 4;
    if (attackingCard.CardId == WideRectCardId) {
        const std::int32_t width = attackingCard.AttackRadius;
        return BattleCoreUtilities::IsTargetInAttackRect(attackingPosition.X - (width - 1) / 2, top, width, RectSide,
                                                         targetUnitState);
    }
    return BattleCoreUtilities::IsTargetInAttackRect(attackingPosition.X - 4, top, RectSide, RectSide,
                                                     targetUnitState);
}

}  // namespace Modules::BattleCore
