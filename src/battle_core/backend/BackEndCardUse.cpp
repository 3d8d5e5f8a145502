// Card use and object creation: the card-use test, the execution of a UseCard command, the unit
// group with the offsets of its count, spells and items through the factories, and the drop-cell
// search the card input and the computer players share.

#include <string>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/FixedUnitState.h"
#include "battle_core/items/IItemFactory.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/items/SpellState.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_core/units/UnitStateFactory.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceConstants.h"
#include "battle_interface/GameDesignConstants.h"
#include "foundation/Log.h"

namespace Modules::BattleCore {

namespace Messages = BattleInterface::BackEndMessages;
using BattleInterface::FieldPosition;
using BattleInterface::PaintPosition;
using Zorvane::JsonSchema::CardType;
using Zorvane::JsonSchema::RarityId;
using GeneratedType = BattleCoreConstants::CardGeneratedType;

namespace {

constexpr std::int32_t EntryJumpCardId = 41;

// The cells a UseCard may name are those the drop-cell search can give. A unit lands on a scoring
// paint cell's centre, inside the playable field; a spell on the centre of the paint cell under
// the drop, which reaches one cell past the field on every side (paint column 0 has its centre
// at field column -1).
constexpr std::int32_t PaintCentre(std::int32_t paint) {
    return BattleInterface::BattleInterfaceConstants::PaintCellsPerFieldCell * paint - 1;
}

bool IsDropCell(CardType type, std::int32_t x, std::int32_t y) {
    if (type == CardType::Spell) {
        // MaxX and MaxY are counts, so the last paint column and row are one less. Both ends of
        // the range are allowed.
        return x >= PaintCentre(0) && x <= PaintCentre(PaintPosition::MaxX - 1) && y >= PaintCentre(0) &&
               y <= PaintCentre(PaintPosition::MaxY - 1);
    }
    // Field cells count from 1, so 0 is already outside and the cell count itself is the last
    // valid coordinate.
    return x >= 1 && x <= BattleInterface::BattleInterfaceConstants::FieldCellCountX && y >= 1 &&
           y <= BattleInterface::BattleInterfaceConstants::FieldCellCountY;
}
// Rings of the drop-cell search: far enough to reach every paint cell from any other.
constexpr std::int32_t PlacableSearchDistance = 45;

void LogDroppedUseCard(std::int32_t turn, std::int32_t playerIndex, std::int32_t cardId, std::int32_t x,
                       std::int32_t y, const char* reason) {
    Common::Log::Warning("battle: dropped UseCard turn=" + std::to_string(turn) + " player=" +
                         std::to_string(playerIndex) + " card=" + std::to_string(cardId) + " cell=(" +
                         std::to_string(x) + "," + std::to_string(y) + "): " + reason);
}

// An index of -1 stands for an object without a player in the messages built below.
std::int32_t PlayerIndexOf(const CardStateCore& core) { return core.Player != nullptr ? core.Player->PlayerIndex : -1; }

}  // namespace

// Answers without changing anything, so it can be asked ahead of a command. The AllCardUsable
// option skips every other test, the range check of the player index included.
bool BackEnd::CanUseHand(std::int32_t playerIndex, std::int32_t cardId, std::int32_t reservedUseEnergy,
                         bool /*reportEnergyError*/) {
    if (_battleOptions.AllCardUsable) {
        return true;
    }
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= _players.size()) {
        return false;
    }
    const PlayerInfo& player = *_players[static_cast<std::size_t>(playerIndex)];
    if (player.Hand.GetIndexFromCardId(cardId) == -1) {
        return false;
    }
    // The cost comes from the deck entry and not from the hand, so a card whose deck entry is
    // absent or null is refused.
    const auto it = player.DeckCards.find(cardId);
    if (it == player.DeckCards.end() || it->second == nullptr) {
        return false;
    }
    // Reserved energy counts as already spent. With 7 energy and 3 reserved, a card of cost 4
    // passes because 4 >= 4, and one of cost 5 does not.
    return player.Energy.CurrentEnergy - reservedUseEnergy >= it->second->Cost;
}

// Runs all its refusals before it touches the hand or the energy. After that the order is: take
// the card, pay for it, raise OnUseHand, then build the core and hand it to CreateSpell or
// CreateUnit, which own it from then on.
void BackEnd::UseHand(std::int32_t turn, std::int32_t playerIndex, std::int32_t cardId, std::int32_t x, std::int32_t y,
                      std::int32_t requestId) {
    // The command's fields arrive from the network unchecked; every client drops the same ones.
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= _players.size()) {
        LogDroppedUseCard(turn, playerIndex, cardId, x, y, "no such player");
        return;
    }
    PlayerInfo& player = *_players[static_cast<std::size_t>(playerIndex)];
    const std::int32_t slot = player.Hand.GetIndexFromCardId(cardId);
    if (!_battleOptions.AllCardUsable && slot == -1) {
        LogDroppedUseCard(turn, playerIndex, cardId, x, y, "card not in the hand");
        return;
    }
    // Indexing by slot relies on the return above: without AllCardUsable the slot cannot be -1
    // here. With the option on, level 1 is enough, because only the card's type is read from this
    // definition.
    const CardDef& planned = _battleOptions.AllCardUsable ? GetCardDef(cardId, 1)
                                                          : *player.Hand.Cards[static_cast<std::size_t>(slot)];
    if (!IsDropCell(planned.Type, x, y)) {
        LogDroppedUseCard(turn, playerIndex, cardId, x, y, "cell outside the field");
        return;
    }
    // The player and the hand slot are already checked at this point, so what can still fail is
    // the deck entry or the energy. This refusal is not logged.
    if (!CanUseHand(playerIndex, cardId, 0)) {
        return;
    }
    const CardDef* card = nullptr;
    if (_battleOptions.AllCardUsable) {
        std::int32_t level = 1;
        // Level 1 is used only to learn the rarity, which then selects the configured level. A
        // rarity not listed keeps level 1.
        switch (GetCardDef(cardId, 1).RarityId) {
            case RarityId::Normal: level = _battleOptions.NormalLevelInAllCards; break;
            case RarityId::Rare: level = _battleOptions.RareLevelInAllCards; break;
            case RarityId::SuperRare: level = _battleOptions.SuperRareLevelInAllCards; break;
            case RarityId::UltraRare: level = _battleOptions.UltraLevelInAllCards; break;
            case RarityId::Collaboration: level = _battleOptions.CollaborationLevelInAllCards; break;
            default: break;
        }
        card = &GetCardDef(cardId, level);
    } else {
        // The energy is paid only after Put has returned a card, so a null result ends the command
        // with nothing spent.
        card = player.Hand.Put(player.Hand.GetIndexFromCardId(cardId));
        if (card == nullptr) {
            return;
        }
        player.Energy.UseEnergy(card->Cost);
    }
    // Listeners hear of the use before the core is taken, so no unit or spell of this command
    // exists yet when they run.
    OnUseHand.Invoke(playerIndex, cardId, requestId, card->Cost);
    CardStateCore* core = CardStateCore::Get(card, GeneratedType::Hand, turn, this, -1, BattleCoreConstants::EmptyTeamId,
                                             &player, requestId, true, FieldPosition(x, y));
    if (card->Type == CardType::Spell) {
        CreateSpell(core, nullptr);
    } else {
        // The sortie count of 0 is not read for a card from the hand; CreateUnit takes the count
        // from the card instead.
        CreateUnit(core, nullptr, 0, 0);
    }
}

// Takes over the core on every path. It goes back to the pool if the battle is finished or there
// are no offsets, becomes the unit's own core for a single unit, and serves as a template for
// clones in a larger group. The caller must not use it afterwards.
void BackEnd::CreateUnit(CardStateCore* core, CardState* ownerCardState, std::int32_t /*generatingCardId*/,
                         std::int32_t generatingSortieCount) {
    if (IsFinished()) {
        CardStateCore::Save(core);
        return;
    }
    const CardDef& card = *core->CardDef;
    std::span<const FieldPosition> offsets;
    // A hand card brings its own group size, while generated units use the count passed by their
    // generator. Any other generated type, such as Birth, leaves the offsets empty and creates
    // nothing.
    switch (core->CardGeneratedType) {
        case GeneratedType::Hand:
            offsets = BattleCoreUtilities::GetCardPositionOffset(card.CellSize, card.SortieCount, core->TeamId);
            break;
        case GeneratedType::Building:
        case GeneratedType::Summon:
        case GeneratedType::Death:
            offsets = BattleCoreUtilities::GetGeneratedCardPositionOffset(generatingSortieCount, core->TeamId,
                                                                          core->CardGeneratedType);
            break;
        default:
            break;
    }
    if (offsets.empty()) {
        CardStateCore::Save(core);
        return;
    }
    const bool isHand = core->CardGeneratedType == GeneratedType::Hand;
    // The paint is laid once for the whole group, around the core's position before any offset is
    // added. Buildings and generated units lay none here.
    if (isHand && card.CardId != EntryJumpCardId && (card.Type == CardType::UnitGround || card.Type == CardType::UnitAir)) {
        // Commands run before their turn's update, so CurrentTurn is still the previous turn here.
        _paintCells.PaintCircleArea(*core, Zorvane::GameDesignConstants::PlacementPaintRange,
                                    Zorvane::GameDesignConstants::PlacementPaintDelayTurn);
    }
    // Buildings, and units of generated type Building, keep their cell even when a heavier unit
    // stands on it.
    const bool mayBePushedOut = card.Type != CardType::Building && core->CardGeneratedType != GeneratedType::Building;
    const FieldPosition origin = core->Position;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        FieldPosition p(origin.X + offsets[k].X, origin.Y + offsets[k].Y);
        p.Normalize();
        // The field correction comes first, so that the contact tests below compare other units
        // with the corrected cell and not with the raw offset.
        p = BattleCoreUtilities::AdjustPositionByField(*this, p, card.CellSize);
        if (mayBePushedOut) {
            for (UnitStateBase* unit : _unitList) {
                const CardStateCore* other = unit->Core();
                if (other == nullptr) {
                    continue;
                }
                const CardDef& otherCard = *other->CardDef;
                // Only a strictly heavier unit displaces the newcomer. At equal weight, say 3
                // against 3, the newcomer keeps its cell; PushedByPlacement, which tests 3 >= 3,
                // lets the placed unit push the other one instead.
                if (otherCard.Weight > card.Weight && BattleCoreUtilities::IsTypeCollided(*other, *core) &&
                    BattleCoreUtilities::IsContact(other->Position.X, other->Position.Y, otherCard.CellSize, p.X, p.Y,
                                                   card.CellSize)) {
                    // One contact is enough: the adjustment is given the whole battle and not just
                    // this unit, so the loop ends after a single call.
                    p = BattleCoreUtilities::AdjustPlacementPosition(*this, p, card.CellSize, card.Weight);
                    break;
                }
            }
        }
        // Only the first unit of a group from the hand shows the timer, so a group has one timer
        // and generated units have none.
        const bool showTimer = k == 0 && isHand;
        if (offsets.size() == 1) {
            // A lone unit uses the core itself with index 0, which saves a clone; this is why the
            // core must not be returned to the pool at the end in that case.
            core->SetPlacement(p, 0, showTimer);
            CreateUnitState(core, ownerCardState);
        } else {
            CreateUnitState(core->Clone(p, static_cast<std::int32_t>(k), showTimer), ownerCardState);
        }
    }
    if (offsets.size() != 1) {
        // The template only lent its fields to the clones.
        CardStateCore::Save(core);
    }
}

// Returns null when no spell was made, and by then the core has already been given back. On
// success the spell holds the core and is registered before its message is sent.
SpellState* BackEnd::CreateSpell(CardStateCore* core, CardState* ownerCardState) {
    SpellState* spell = nullptr;
    if (!IsFinished()) {
        CardState* state = UnitStateFactory::Factory(core, ownerCardState);
        spell = dynamic_cast<SpellState*>(state);
        // An object of another class returns the core along with itself, so this path must leave
        // at once; falling through would save the same core a second time.
        if (spell == nullptr && state != nullptr) {
            state->SaveToPool();  // gives the core back with it
            return nullptr;
        }
    }
    if (spell == nullptr) {
        CardStateCore::Save(core);
        return nullptr;
    }
    RegisterSpellState(spell);
    // A core with EnablePlacement set is registered, but no creation message is sent for it here.
    if (!core->EnablePlacement) {
        const CardDef& card = *core->CardDef;
        InvokeOnMessage(Messages::CreateSpell::Create(
            *_pools, _currentTurn, core->BirthTurn, core->RequestId, core->SummonId, PlayerIndexOf(*core), core->TeamId,
            card.DevUnitName, core->Position, spell->MessageStartPosition(), spell->MessageDuration(), card.RunningTurn,
            core->OwnerSummonId, card.AttackRadius));
    }
    return spell;
}

// A finished battle, an absent factory and a factory that returns null all end the same way: the
// core is given back and the caller gets null.
ItemStateBase* BackEnd::CreateEffect(CardStateCore* core, CardState* ownerCardState) {
    ItemStateBase* effect = nullptr;
    if (!IsFinished() && _itemFactory != nullptr) {
        effect = _itemFactory->CreateEffect(core, ownerCardState);
    }
    if (effect == nullptr) {
        CardStateCore::Save(core);
        return nullptr;
    }
    _effectList.push_back(effect);
    // The owner is optional. Without one, the message carries an empty owner name and a radius of
    // 0.
    const CardDef* ownerCard = ownerCardState != nullptr ? ownerCardState->CardDef() : nullptr;
    // An effect stays where it is created, so start and end are the same position, and -1 fills
    // the place where AnnounceShot puts the target's summon id.
    InvokeOnMessage(Messages::CreateItem::Create(
        *_pools, _currentTurn, core->SummonId, PlayerIndexOf(*core), core->TeamId, core->OwnerSummonId, -1,
        core->Position, core->Position, effect->ItemName(), ownerCard != nullptr ? ownerCard->DevUnitName : "",
        ownerCard != nullptr ? ownerCard->AttackRadius : 0, core->CardDef->RunningTurn));
    return effect;
}

// Lists a shot that already exists and announces its path from the core's position to
// targetPosition. The caller picks the list. Both the item's core and the owner's card definition
// must be present, as they are dereferenced without a test.
void BackEnd::AnnounceShot(ItemStateBase& item, std::vector<ItemStateBase*>& list, UnitStateBase& ownerUnitState,
                           UnitStateBase& targetUnitState, FieldPosition targetPosition) {
    list.push_back(&item);
    CardStateCore& core = *item.Core();
    const CardDef& ownerCard = *ownerUnitState.CardDef();
    InvokeOnMessage(Messages::CreateItem::Create(*_pools, _currentTurn, core.SummonId, PlayerIndexOf(core), core.TeamId,
                                                 core.OwnerSummonId, targetUnitState.SummonId(), core.Position,
                                                 targetPosition, item.ItemName(), ownerCard.DevUnitName,
                                                 ownerCard.AttackRadius, item.Duration()));
}

// Turns a drop point into the cell a command should name. The result is reset to (0, 0) first, so
// a false return never leaves an old position in foundFieldPos.
bool BackEnd::FindNearestPlacementPosition(std::int32_t teamID, const CardDef& cardDef, FieldPosition fieldPos,
                                           FieldPosition& foundFieldPos) const {
    foundFieldPos = FieldPosition(0, 0);
    if (!fieldPos.ValidPlacement()) {
        return false;
    }
    // A spell snaps to the centre of the paint cell under it, with no search and no test of paint
    // or buildings.
    if (cardDef.Type == CardType::Spell) {
        foundFieldPos = fieldPos.ToPaintPosition().ToCellPosition();
        return true;
    }
    // An owner of -1 switches off the paint ownership test in the check below; the other placement
    // tests still apply.
    const std::int32_t owner =
        _battleOptions.PlaceEveryWhere || BattleCoreUtilities::IgnoreFieldPaintingOnPlacement(cardDef) ? -1 : teamID;
    PaintPosition found;
    if (!TryFindNearestPlacableCell(owner, cardDef, fieldPos.ToPaintPosition(), found)) {
        return false;
    }
    foundFieldPos = found.ToCellPosition();
    return true;
}

bool BackEnd::TryFindNearestPlacableCell(std::int32_t teamId, const CardDef& cardDef, PaintPosition paintPosition,
                                         PaintPosition& foundPosition) const {
    foundPosition = PaintPosition(0, 0);
    // The requested cell is tested by itself because the rings start at distance 1.
    if (TryFindNearestPlacableCell_Check(teamId, cardDef, paintPosition)) {
        foundPosition = paintPosition;
        return true;
    }
    const std::int32_t px = paintPosition.X;
    const std::int32_t py = paintPosition.Y;
    for (std::int32_t d = 1; d <= PlacableSearchDistance; ++d) {
        // k stops before d because k = d would repeat corners already given at k = 0. For d = 2, k
        // = 0 gives the offsets (-2,0), (2,0), (0,-2), (0,2) and k = 1 gives (-1,-1), (1,1),
        // (1,-1), (-1,1): eight cells, each once. The first match wins, so this order also settles
        // ties.
        for (std::int32_t k = 0; k < d; ++k) {
            // The 4d cells at Manhattan distance d, in the order every client uses.
            const PaintPosition ring[4] = {PaintPosition(px - d + k, py - k), PaintPosition(px + d - k, py + k),
                                           PaintPosition(px + k, py - d + k), PaintPosition(px - k, py + d - k)};
            for (const PaintPosition& q : ring) {
                if (TryFindNearestPlacableCell_Check(teamId, cardDef, q)) {
                    foundPosition = q;
                    return true;
                }
            }
        }
    }
    return false;
}

bool BackEnd::TryFindNearestPlacableCell_Check(std::int32_t teamId, const CardDef& cardDef,
                                               PaintPosition paintPosition) const {
    // This must come first: the rings run past the edge of the grid, and the tests below look the
    // cell up in the paint and field grids.
    if (!paintPosition.Valid()) {
        return false;
    }
    if (teamId != -1 && _paintCells.Cell(paintPosition).OwnerTeamId() != teamId) {
        return false;
    }
    const FieldPosition centre = paintPosition.ToCellPosition();
    // The placement flag of the field cell matters only for buildings and is read at the centre
    // cell alone. The collision test that follows applies to every card type that reaches it.
    if (cardDef.Type == CardType::Building && !_fieldCells.Cell(centre).PlacableBulding) {
        return false;
    }
    return _fieldCells.CheckCollisionBuilding(cardDef, centre) == nullptr;
}

}  // namespace Modules::BattleCore
