#include "battle_core/actions/UnitAlgorithm.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <type_traits>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/IncreasingDamageUnitState.h"
#include "battle_core/units/UnitStateBase.h"
#include "foundation/WrappingMath.h"

namespace Modules::BattleCore {

using BattleInterface::FieldPosition;
using Zorvane::JsonSchema::AttackTarget;
using Zorvane::JsonSchema::CardType;

namespace {

// The card whose rectangle attack is as wide as its radius instead of 9 cells.
constexpr std::int32_t WideRectCardId = 49;
constexpr std::int32_t RectSide = 9;
// How far an aim cell lies from its target's own cell on either axis (GetTargetPosition).
constexpr std::int32_t MaxAimOffset = 2;

// The largest r with r * r <= range2 (range2 >= 0): a table for the ranges cards have, which
// spares a square root in every search.
constexpr std::int32_t ReachTableSize = 4096;
constexpr auto ReachTable = [] {
    std::array<std::uint8_t, ReachTableSize> table{};
    std::int32_t r = 0;
    for (std::int32_t v = 0; v < ReachTableSize; ++v) {
        while ((r + 1) * (r + 1) <= v) {
            ++r;
        }
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(r);
    }
    return table;
}();

std::int32_t ReachOf(std::int32_t range2) {
    if (range2 < ReachTableSize) {
        return ReachTable[static_cast<std::size_t>(range2)];
    }
    auto r = static_cast<std::int32_t>(std::sqrt(static_cast<double>(range2)));
    while (static_cast<std::int64_t>(r) * r > range2) {
        --r;
    }
    while (static_cast<std::int64_t>(r + 1) * (r + 1) <= range2) {
        ++r;
    }
    return r;
}

// Whether the memory was made at this cell: one 64-bit compare instead of two and a merge of
// their flags (a cell is its two 32-bit coordinates, no padding), on the path of every look.
static_assert(sizeof(FieldPosition) == sizeof(std::uint64_t) && std::is_trivially_copyable_v<FieldPosition>);
inline bool SameCell(FieldPosition a, FieldPosition b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What the search asks of an enemy in range before taking it; inlined into the block walks.
[[gnu::always_inline]] inline bool Takeable(UnitStateBase& unit) {
    return unit.Core() != nullptr && unit.IsAlive() && unit.IsTargetEnabled();
}

// The enemies the remembered search turned away would be turned away again: each is no longer
// listed (then it is in no block), or its slot holds it still and it is not takeable. A slot that
// holds another unit means the remembered one left the index; the other is tested all the same,
// which can only send the caller to the search. One that left is forgotten: listed again, it
// entered a block, which the stamps see.
[[gnu::noinline]] bool StillTurnedAway(UnitStateBase::EmptySearch& empty, const UnitSearchIndex& index) {
    for (std::int32_t i = 0; i < empty.TurnedCount;) {
        UnitStateBase* unit = empty.Turned[i];
        if (index.UnitInSlot(empty.TurnedSlots[i]) != unit) {
            --empty.TurnedCount;
            empty.Turned[i] = empty.Turned[empty.TurnedCount];
            empty.TurnedSlots[i] = empty.TurnedSlots[empty.TurnedCount];
            continue;
        }
        if (Takeable(*unit)) {
            empty.Team = UnitSearchIndex::None;
            return false;
        }
        ++i;
    }
    return true;
}

// The remembered box held nobody to take when the enemy team's entry stamp was empty.Stamp: it
// holds nobody still while no enemy has entered or moved in any block since, or in none of the
// box's blocks (then the memory takes today's stamp, which the next look compares at once), and
// those it turned away are turned away still. Once an enemy has, the memory is dropped: it never
// holds again, and the blocks are not looked at again.
[[gnu::noinline]] bool EmptyDespiteEntries(UnitStateBase::EmptySearch& empty, const UnitSearchIndex& index,
                                           std::uint64_t now) {
    if (!index.NoEntrySinceInBlocks(empty.Team, empty.BlockX0, empty.BlockX1, empty.BlockY0, empty.BlockY1,
                                    empty.Stamp)) {
        empty.Team = UnitSearchIndex::None;
        return false;
    }
    empty.Stamp = now;
    return empty.TurnedCount == 0 || StillTurnedAway(empty, index);
}

// Inlined, the blocks out of line: the stamp answers most calls, which then call nothing.
inline bool StillEmpty(UnitStateBase::EmptySearch& empty, const UnitSearchIndex& index, std::int32_t enemyTeam) {
    const std::uint64_t now = index.EntryStamp(enemyTeam);
    // Either call is the last thing done: no registers to save on the way.
    if (empty.Stamp == now) {
        return empty.TurnedCount == 0 || StillTurnedAway(empty, index);
    }
    return EmptyDespiteEntries(empty, index, now);
}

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
    const UnitSearchIndex& index = core->BackEnd->SearchIndex();
    // A unit at rest asks the same box again and again: while no enemy entered or moved in any
    // block, or in none of its blocks, whom it held stand where they stood. The same card at the
    // same cell searches the same box (a card's range, bullets and targets stay as loaded).
    UnitStateBase::EmptySearch& empty = unitState.LastEmptySearch;
    const bool twoTeams = enemyTeam == 0 || enemyTeam == 1;
    if (twoTeams && empty.Card == &card && SameCell(empty.Position, own) && empty.Team == enemyTeam &&
        StillEmpty(empty, index, enemyTeam)) {
        return nullptr;
    }
    return Search(unitState, *core);
}

UnitStateBase* UnitAlgorithm::Search(UnitStateBase& unitState, const CardStateCore& core) {
    const CardDef& card = *core.CardDef;
    const std::int32_t enemyTeam = BattleCoreUtilities::GetOpponentTeamIdOf(core.TeamId);
    const FieldPosition own = core.Position;
    const UnitSearchIndex& index = core.BackEnd->SearchIndex();
    UnitStateBase::EmptySearch& empty = unitState.LastEmptySearch;
    const bool twoTeams = enemyTeam == 0 || enemyTeam == 1;
    const std::int32_t range2 = card.AttackRange2;
    if (range2 < 0) {
        return nullptr;
    }
    const bool firesBullets = card.FiringSpeed > Common::FixedInt();
    // Within range the aim cell is at most `reach` cells from the attacker on each axis, and the
    // aim cell lies at most two cells from the target's own (one for size 3), so the search box
    // is the reach widened by that much.
    const std::int32_t reach = ReachOf(range2) + (firesBullets ? 0 : MaxAimOffset);
    // The list's walk keeps the first strictly nearest: the least (distance, list position). The
    // index hands out the nearby enemies in no order, each with its registration number, which
    // grows along the list.
    std::int32_t bestDistance = StartDistance;
    std::uint32_t bestOrder = 0;
    UnitStateBase* best = nullptr;
    const std::int32_t x0 = own.X - reach;
    const std::int32_t x1 = own.X + reach;
    const std::int32_t y0 = own.Y - reach;
    const std::int32_t y1 = own.Y + reach;
    // Inlined into the block walks: a call per record costs as much as its tests.
    const std::uint32_t hitKinds = EffectiveKinds(card.AttackTarget);
    // Enemies in range turned away for their state (dead, not targetable) may be taken later
    // without moving: the memory of a miss keeps a few, and none past that.
    std::int32_t turnedCount = 0;
    std::int32_t turnedSlots[UnitStateBase::EmptySearch::MaxTurned];
    UnitStateBase* turned[UnitStateBase::EmptySearch::MaxTurned];
    const auto consider = [&](const UnitSearchIndex::Near& near) __attribute__((always_inline)) {
        // The walks hand out only units in the box (outside it nothing is in range).
        if (!near.KindIn(hitKinds)) {
            return;
        }
        const FieldPosition at(near.X, near.Y);
        // A one-cell unit is aimed at its own cell: only larger ones need their card.
        const FieldPosition aim = firesBullets || near.SingleCell != 0
                                      ? at
                                      : BattleCoreUtilities::GetTargetPosition(own, *index.At(near).Card, at);
        const std::int32_t dx = aim.X - own.X;
        const std::int32_t dy = aim.Y - own.Y;
        const std::int32_t d = Common::Wrapping::Add(Common::Wrapping::Mul(dx, dx), Common::Wrapping::Mul(dy, dy));
        if (d > range2 || d > bestDistance || (d == bestDistance && (best == nullptr || near.Order > bestOrder))) {
            return;
        }
        UnitStateBase* unit = index.UnitOf(near);
        // Listed units move only through UnitStateBase::SetPosition, which keeps the index current.
        assert(unit->Core() == nullptr || unit->Core()->Position == at);
        if (!Takeable(*unit)) {
            if (turnedCount < UnitStateBase::EmptySearch::MaxTurned) {
                turnedSlots[turnedCount] = static_cast<std::int32_t>(near.Slot);
                turned[turnedCount] = unit;
            }
            ++turnedCount;
            return;
        }
        bestDistance = d;
        bestOrder = near.Order;
        best = unit;
    };
    if (twoTeams) {
        // A block whose nearest possible aim cell is beyond the range, or beyond the best so far,
        // holds nothing to choose. Only larger units are aimed off their own cell.
        const auto mayHold = [&](std::int32_t lowX, std::int32_t highX, std::int32_t lowY, std::int32_t highY,
                                 bool large) {
            const std::int32_t slack = firesBullets || !large ? 0 : MaxAimOffset;
            const std::int64_t dx = std::max({0, lowX - slack - own.X, own.X - highX - slack});
            const std::int64_t dy = std::max({0, lowY - slack - own.Y, own.Y - highY - slack});
            return dx * dx + dy * dy <= std::min(range2, bestDistance);
        };
        index.ForEachNear(enemyTeam, x0, x1, y0, y1, consider, mayHold);
        // Nobody taken: every enemy in the box's blocks is beyond the range or of a kind the card
        // cannot hit, by cell and card alone, but the few turned away. That holds while none
        // enters those blocks or moves within them (either grows their entry stamps).
        if (best == nullptr && turnedCount <= UnitStateBase::EmptySearch::MaxTurned) {
            empty.Stamp = index.EntryStamp(enemyTeam);
            empty.Card = &card;
            empty.Position = own;
            empty.Team = enemyTeam;
            empty.X0 = x0;
            empty.X1 = x1;
            empty.Y0 = y0;
            empty.Y1 = y1;
            empty.BlockX0 = UnitSearchIndex::BlockColumnOf(x0);
            empty.BlockX1 = UnitSearchIndex::BlockColumnOf(x1);
            empty.BlockY0 = UnitSearchIndex::BlockRowOf(y0);
            empty.BlockY1 = UnitSearchIndex::BlockRowOf(y1);
            empty.TurnedCount = turnedCount;
            for (std::int32_t i = 0; i < turnedCount; ++i) {
                empty.TurnedSlots[i] = turnedSlots[i];
                empty.Turned[i] = turned[i];
            }
        }
    } else {
        index.ForEachOfTeam(UnitSearchIndex::OtherTeams, [&](const UnitSearchIndex::Near& near) {
            if (index.At(near).Team == enemyTeam && near.X >= x0 && near.X <= x1 && near.Y >= y0 && near.Y <= y1) {
                consider(near);
            }
        });
    }
    return best;
}

bool UnitAlgorithm::NoTargetYet(UnitStateBase& unitState) {
    const CardStateCore* core = unitState.Core();
    if (core == nullptr || unitState.AsIncreasingDamageUnit() != nullptr) {
        return false;
    }
    const std::int32_t enemyTeam = BattleCoreUtilities::GetOpponentTeamIdOf(core->TeamId);
    UnitStateBase::EmptySearch& empty = unitState.LastEmptySearch;
    // The same card at the same cell searches the same box against the same team.
    return (enemyTeam == 0 || enemyTeam == 1) && empty.Card == core->CardDef &&
           SameCell(empty.Position, core->Position) && empty.Team == enemyTeam &&
           StillEmpty(empty, core->BackEnd->SearchIndex(), enemyTeam);
}

void UnitAlgorithm::RestOnEmptySearch(UnitStateBase& unitState, std::int32_t until) {
    CardStateCore* core = unitState.Core();
    if (core == nullptr) {
        return;
    }
    const std::int32_t enemyTeam = BattleCoreUtilities::GetOpponentTeamIdOf(core->TeamId);
    const UnitStateBase::EmptySearch& empty = unitState.LastEmptySearch;
    UnitSearchIndex& index = core->BackEnd->SearchIndex();
    // Current: no enemy entered anywhere since the memory was made or last found holding, so the
    // watches, which start now, see every entry that could break it.
    if ((enemyTeam == 0 || enemyTeam == 1) && empty.Card == core->CardDef && SameCell(empty.Position, core->Position) &&
        empty.Team == enemyTeam && empty.TurnedCount == 0 && empty.Stamp == index.EntryStamp(enemyTeam)) {
        index.WatchBox(unitState, unitState.BeginRest(until), until, enemyTeam, empty.X0, empty.X1, empty.Y0, empty.Y1);
    }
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
