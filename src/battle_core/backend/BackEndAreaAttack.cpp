// Area attacks, timed area effects, the paint side effects of an attack, and the reactions of
// moving units to a unit that finished its placement. Every pass walks UnitList in creation order,
// so targets are hit, and their messages sent, in the same order on every client.

#include <algorithm>
#include <cstdlib>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/backend/IBattlePresentation.h"
#include "battle_core/items/IItemFactory.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_core/units/UnitStateBase.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

using BattleInterface::FieldPosition;
using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;

namespace {

// A missing core on the attacking side breaks a precondition, so it throws here. The same gap on a
// target unit is ordinary, and the loops below simply skip that unit.
CardStateCore& LiveCoreOf(ObjectState& object) {
    CardStateCore* core = object.Core();
    if (core == nullptr) {
        throw Common::NullReferenceError("area attack by an object whose core is gone");
    }
    return *core;
}

bool HasEffect(const CardDef& card, SpecialEffect effect) {
    return card.FindCardEffect(effect, SpecialEffectTarget::Undefined) != nullptr;
}

// A null list means that nothing is to be ignored, so callers without a list need no separate
// path.
bool Contains(const std::vector<std::int32_t>* list, std::int32_t summonId) {
    return list != nullptr && std::find(list->begin(), list->end(), summonId) != list->end();
}

}  // namespace

// Holds the tests that do not depend on the shape of the area: not ignored, hit points above 0, on
// another team, targetable, not the attacker itself, and of a type the card can attack. Each
// caller adds its own geometry test after this one.
bool BackEnd::IsAreaAttackCandidate(ObjectState& attackingCard, const CardDef& attackingDef, std::int32_t attackingTeam,
                                    UnitStateBase& unit, const std::vector<std::int32_t>* ignoreList) {
    // The list holds summon ids, which HitByAreaAttack appends. An attacker that passes the same
    // list to several calls therefore hits a given unit once, while a null list lets each call hit
    // it again.
    if (Contains(ignoreList, unit.SummonId()) || unit.HitPoint <= 0) {
        return false;
    }
    const CardStateCore* core = unit.Core();
    if (core == nullptr || core->TeamId == attackingTeam || !unit.IsTargetEnabled() ||
        static_cast<ObjectState*>(&unit) == &attackingCard) {
        return false;
    }
    return UnitAlgorithm::IsEffectiveType(attackingDef.AttackTarget, core->CardDef->Type);
}

// The id is recorded whatever Damaged did with the blow, so a unit counts as hit even if the blow
// had no effect on it.
void BackEnd::HitByAreaAttack(ObjectState& attackingCard, UnitStateBase& unit, bool stun,
                              std::vector<std::int32_t>* ignoreList) {
    unit.Damaged(attackingCard, stun);
    if (ignoreList != nullptr) {
        ignoreList->push_back(unit.SummonId());
    }
}

// Shared body of the two attacks that take their area from the card. The inArea predicate supplies
// the shape and runs only for units that passed the candidate test; stun is looked up once, since
// it depends on the card and not on the target.
template <class InArea>
void BackEnd::CardAreaAttack(ObjectState& attackingCard, FieldPosition attackingPosition, bool specialEffect,
                             std::vector<std::int32_t>* ignoreList, InArea inArea) {
    CardStateCore& core = LiveCoreOf(attackingCard);
    const CardDef& card = *core.CardDef;
    const bool stun = HasEffect(card, SpecialEffect::Stun);
    // The paint effects run before the loop and depend on no target, so a blow that hits nobody
    // still changes the paint.
    if (specialEffect) {
        InvokeSpecialEffect(attackingCard, attackingPosition);
    }
    // Walking by index with a fresh size() stays valid if a call in the body appends to _unitList,
    // where an iterator could dangle. A unit appended that way is visited too.
    for (std::size_t i = 0; i < _unitList.size(); ++i) {
        UnitStateBase& unit = *_unitList[i];
        if (IsAreaAttackCandidate(attackingCard, card, core.TeamId, unit, ignoreList) && inArea(card, unit)) {
            HitByAreaAttack(attackingCard, unit, stun, ignoreList);
        }
    }
}

void BackEnd::RectAttack(ObjectState& attackingCard, FieldPosition attackingPosition, bool specialEffect,
                         std::vector<std::int32_t>* ignoreList) {
    CardAreaAttack(attackingCard, attackingPosition, specialEffect, ignoreList,
                   [attackingPosition](const CardDef& card, UnitStateBase& unit) {
                       return BattleCoreUtilities::IsTargetInAttackRect(card, attackingPosition, unit);
                   });
}

void BackEnd::RangeAttack(ObjectState& attackingCard, FieldPosition attackingPosition, bool specialEffect,
                          std::vector<std::int32_t>* ignoreList) {
    CardAreaAttack(attackingCard, attackingPosition, specialEffect, ignoreList,
                   [attackingPosition](const CardDef& card, UnitStateBase& unit) {
                       return BattleCoreUtilities::IsTargetInAttackRadius(card, attackingPosition, unit);
                   });
}

// Here the caller gives the size of the rectangle and the card supplies only the attack type and
// the stun. Unlike the overload above, this one never calls InvokeSpecialEffect.
void BackEnd::RectAttack(ObjectState& attackingCard, FieldPosition attackingPosition, std::int32_t width,
                         std::int32_t height, std::vector<std::int32_t>* ignoreList) {
    CardStateCore& core = LiveCoreOf(attackingCard);
    const CardDef& card = *core.CardDef;
    const bool stun = HasEffect(card, SpecialEffect::Stun);
    // The integer division keeps odd sizes centred and puts the spare cell of even sizes on the
    // high side. At X = 10 a width of 5 starts at 8 and spans 8 to 12, while a width of 4 starts
    // at 9 and spans 9 to 12.
    const std::int32_t left = attackingPosition.X - (width - 1) / 2;
    const std::int32_t top = attackingPosition.Y - (height - 1) / 2;
    for (std::size_t i = 0; i < _unitList.size(); ++i) {
        UnitStateBase& unit = *_unitList[i];
        if (IsAreaAttackCandidate(attackingCard, card, core.TeamId, unit, ignoreList) &&
            BattleCoreUtilities::IsTargetInAttackRect(left, top, width, height, unit)) {
            HitByAreaAttack(attackingCard, unit, stun, ignoreList);
        }
    }
}

// Stuns whether or not the card has the Stun effect, by passing true to Damaged directly. No
// ignore list is kept, so every call can hit the same units again.
void BackEnd::RangeStun(ObjectState& attackingCard, FieldPosition attackingPosition) {
    CardStateCore& core = LiveCoreOf(attackingCard);
    const CardDef& card = *core.CardDef;
    for (std::size_t i = 0; i < _unitList.size(); ++i) {
        UnitStateBase& unit = *_unitList[i];
        if (IsAreaAttackCandidate(attackingCard, card, core.TeamId, unit, nullptr) &&
            BattleCoreUtilities::IsTargetInAttackRadius(card, attackingPosition, unit)) {
            unit.Damaged(attackingCard, true);
        }
    }
}

// The team rule comes from the card through IsTargetTeamId, not from the fixed other-team test of
// IsAreaAttackCandidate. The centre is read from the effect's core on each call, so the area
// follows the effect if its position changes.
bool BackEnd::IsRangeEffectTarget(ObjectState& effectState, UnitStateBase& unit) {
    CardStateCore& effect = LiveCoreOf(effectState);
    const CardStateCore* core = unit.Core();
    if (core == nullptr || unit.HitPoint <= 0 || !unit.IsTargetEnabled()) {
        return false;
    }
    const CardDef& card = *effect.CardDef;
    return card.IsTargetTeamId(effect.TeamId, effect.SummonId, core->TeamId, core->SummonId) &&
           UnitAlgorithm::IsEffectiveType(card.AttackTarget, core->CardDef->Type) &&
           BattleCoreUtilities::IsTargetInAttackRadius(card, effect.Position, unit);
}

// The two effects are looked up independently, so a card may have both; the reset is then applied
// before the coating.
void BackEnd::InvokeSpecialEffect(ObjectState& attackingCard, FieldPosition attackingPosition) {
    CardStateCore& core = LiveCoreOf(attackingCard);
    const CardDef& card = *core.CardDef;
    if (HasEffect(card, SpecialEffect::ResetPaint)) {
        // The reset is centred one cell up and left of the blow, as every client has it.
        _paintCells.ResetPaint(FieldPosition(attackingPosition.X - 1, attackingPosition.Y - 1).ToPaintPosition(),
                               core.TeamId);
    }
    // EffectValue is in seconds, and the paint grid is given the absolute turn at which the
    // coating ends: the current turn plus the converted duration.
    if (const CardEffect* coating = card.FindCardEffect(SpecialEffect::Coating, SpecialEffectTarget::Undefined)) {
        _paintCells.Coating(attackingPosition.ToPaintPosition(),
                            _currentTurn + BattleCoreUtilities::SecToTurn(coating->EffectValue));
    }
}

// Only the position is converted to paint coordinates; halfSpan is handed on as it came.
void BackEnd::ResetPaintVirtical(FieldPosition position, std::int32_t halfSpan, std::int32_t teamId) {
    _paintCells.ResetPaintVirtical(position.ToPaintPosition(), halfSpan, teamId);
}

// Lets a newly placed unit push the movable units it touches, provided they are no heavier than it
// is. An immovable unit pushes nothing.
void BackEnd::PushedByPlacement(UnitStateBase& unit) {
    if (!unit.IsMovableUnit()) {
        return;
    }
    const CardStateCore& pusher = LiveCoreOf(unit);
    const CardDef& pusherCard = *pusher.CardDef;
    // Halves are integers: two units of size 3 reach 1 + 1 = 2. At an offset of (2, 1) the
    // distance is 3 and the pair is skipped early, while at (1, 1) it is 2 and goes on to the full
    // test.
    const std::int32_t pusherHalf = pusherCard.CellSize / 2;
    // Size 6 on either side switches the early distance test off, and IsContact alone decides for
    // that pair.
    const bool pusherDiamond = pusherCard.CellSize != 6;
    // Read again after every push, as the loop has always read it.
    FieldPosition at = pusher.Position;
    for (std::size_t i = 0; i < _unitList.size(); ++i) {
        UnitStateBase& other = *_unitList[i];
        if (&other == &unit || !other.IsMovableUnit()) {
            continue;
        }
        const CardStateCore* core = other.Core();
        if (core == nullptr) {
            continue;
        }
        const CardDef& card = *core->CardDef;
        // Most units stand out of reach. Between two sizes other than 6 contact is the diamond rule
        // of IsContact alone, tested here first: the tests it overtakes only read.
        if (pusherDiamond && card.CellSize != 6 &&
            pusherHalf + card.CellSize / 2 < std::abs(at.X - core->Position.X) + std::abs(at.Y - core->Position.Y)) {
            continue;
        }
        // Equal weights push: only a strictly heavier unit stands its ground.
        if (pusherCard.Weight >= card.Weight && BattleCoreUtilities::IsTypeCollided(pusher, *core) &&
            BattleCoreUtilities::IsContact(at.X, at.Y, pusherCard.CellSize, core->Position.X, core->Position.Y,
                                           card.CellSize)) {
            other.PushedByPlacement(unit);
            at = pusher.Position;
        }
    }
}

// Movability is the only filter here. Team, distance and whether the receiver is the placed unit
// itself are not tested before the call.
void BackEnd::OnMoveDecoyPlaced(UnitStateBase& unit) {
    for (std::size_t i = 0; i < _unitList.size(); ++i) {
        if (_unitList[i]->IsMovableUnit()) {
            _unitList[i]->OnMoveDecoyPlaced(unit);
        }
    }
}

void BackEnd::OnAttackDecoyPlaced(UnitStateBase& unit) {
    for (std::size_t i = 0; i < _unitList.size(); ++i) {
        if (_unitList[i]->IsMovableUnit()) {
            _unitList[i]->OnAttackDecoyPlaced(unit);
        }
    }
}

FieldPosition BackEnd::AdjustPositionFromSummonedCards(FieldPosition position, std::int32_t size,
                                                       std::int32_t weight) {
    return BattleCoreUtilities::AdjustPositionFromSummonedCards(*this, position, size, weight);
}

// Delivers one blow at the base's position through a temporary spell object. The turn passed to
// the core is the base's InvincibleFinishTurn, where UseHand passes the turn of its command.
void BackEnd::CastBirthSpell(CardStateCore& baseCore, const CardDef& spellCard) {
    // The core is taken before anything else: it draws a summon id whatever follows.
    CardStateCore* core =
        CardStateCore::Get(&spellCard, BattleCoreConstants::CardGeneratedType::Birth, baseCore.InvincibleFinishTurn,
                           this, -1, BattleCoreConstants::EmptyTeamId, baseCore.Player, baseCore.RequestId, false,
                           baseCore.Position);
    // The spell is never listed: it is only the attacker of this one blow.
    CardState* spell = _itemFactory != nullptr ? _itemFactory->CreateSpellState(core, nullptr) : nullptr;
    // A card without this name deals no blow and shows no blast, but its core has still been taken
    // and is still given back below.
    if (spellCard.DevCardName.has_value()) {
        if (spell != nullptr) {
            RangeAttack(*spell, core->Position, true, nullptr);
        }
        // The original called into the battle screen unchecked; a headless battle has none.
        if (_presentation != nullptr) {
            _presentation->ShowBlastEffect(baseCore.Position, spellCard.AttackRadius);
        }
    }
    // Exactly one of these branches may run: the spell returns its core along with itself, so
    // saving the core as well would give it back twice.
    if (spell != nullptr) {
        spell->SaveToPool();  // gives the core back with it
    } else {
        CardStateCore::Save(core);
    }
}

}  // namespace Modules::BattleCore
