// Where new, pushed and knocked-back units land: out of heavier units and off blocked ground.
// Every search walks the fixed rings in table order, so all clients pick the same cell.

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/units/UnitStateBase.h"

namespace Modules::BattleCore {

namespace {

using BattleInterface::FieldPosition;

constexpr std::int32_t EntryJumpCardId = 41;

FieldPosition Normalized(FieldPosition position) {
    position.Normalize();
    return position;
}

// Some unit of the list (strictly heavier than weight when heavierOnly) touches a unit of size at p.
bool TouchesUnit(BackEnd& backEnd, FieldPosition p, std::int32_t size, std::int32_t weight, bool heavierOnly) {
    for (UnitStateBase* unit : backEnd.UnitList()) {
        const CardStateCore* core = unit->Core();
        if (core == nullptr) {
            continue;
        }
        const CardDef& card = *core->CardDef;
        if (heavierOnly && card.Weight <= weight) {
            continue;
        }
        if (BattleCoreUtilities::IsContact(core->Position.X, core->Position.Y, card.CellSize, p.X, p.Y, size)) {
            return true;
        }
    }
    return false;
}

}  // namespace

FieldPosition BattleCoreUtilities::AdjustPositionByField(BackEnd& backEnd, FieldPosition position, std::int32_t size) {
    for (std::int32_t ring = 0; ring < CheckPositionRingCount; ++ring) {
        for (const FieldPosition& offset : CheckPosition(ring)) {
            const FieldPosition candidate = Normalized(FieldPosition(position.X + offset.X, position.Y + offset.Y));
            if (!backEnd.GetFieldCells().Intersect(candidate, size)) {
                return candidate;
            }
        }
    }
    return Normalized(position);
}

FieldPosition BattleCoreUtilities::AdjustPlacementPosition(BackEnd& backEnd, FieldPosition position, std::int32_t size,
                                                           std::int32_t weight) {
    for (std::int32_t ring = 0; ring < CheckPositionRingCount; ++ring) {
        for (const FieldPosition& offset : CheckPosition(ring)) {
            // The contact test sees the unclamped cell; only the answer is clamped.
            const FieldPosition candidate(position.X + offset.X, position.Y + offset.Y);
            if (!TouchesUnit(backEnd, candidate, size, weight, true)) {
                return AdjustPositionByField(backEnd, Normalized(candidate), size);
            }
        }
    }
    return position;
}

FieldPosition BattleCoreUtilities::AdjustPositionFromSummonedCards(BackEnd& backEnd, FieldPosition position,
                                                                   std::int32_t size, std::int32_t weight) {
    const FieldPosition p =
        TouchesUnit(backEnd, position, size, weight, false) ? AdjustPlacementPosition(backEnd, position, size, weight)
                                                            : position;
    return AdjustPositionByField(backEnd, p, size);
}

bool BattleCoreUtilities::IgnoreFieldPaintingOnPlacement(const CardDef& cardDef) {
    return IsDecoy(cardDef.CardId) || cardDef.CardId == EntryJumpCardId ||
           (cardDef.Type == Zorvane::JsonSchema::CardType::Building && cardDef.GeneratingUnitId == 0);
}

bool BattleCoreUtilities::IsTypeCollided(const CardStateCore& card1, const CardStateCore& card2) {
    return (card1.CardDef->CollisionFlags & card2.CardDef->CollisionFlags) != CollisionFlag::None;
}

}  // namespace Modules::BattleCore
