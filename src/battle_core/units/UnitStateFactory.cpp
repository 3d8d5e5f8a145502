/*
 * Turns a card's core into the object that plays it. Certain card ids are matched first and get a
 * kind or parameters of their own; the remaining cards are chosen by card type. The branches only
 * pick the kind and its arguments, while the chosen class, or the back end's item factory for
 * spells, does the creating.
 */
#include "battle_core/units/UnitStateFactory.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/units/BuildingState.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/items/IItemFactory.h"
#include "battle_core/units/IncreasingDamageUnitState.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/items/SpellState.h"
#include "battle_interface/GameDesignConstants.h"

namespace Modules::BattleCore {

namespace {

constexpr std::int32_t IncreasingDamageCardId = 20;
constexpr std::int32_t VerticalCardId = 12;
constexpr std::int32_t RhinoCardId = 13;
constexpr std::int32_t WhiteTigerCardId = 16;
constexpr std::int32_t JumpAcrossCardId = 14;
constexpr std::int32_t JumpEntryCardId = 41;
constexpr std::int32_t ChargeCardId = 51;
// The jump across the field lands this many columns ahead, toward the enemy.
constexpr std::int32_t JumpAcrossRange = 30;

}  // namespace

// Reads core and its CardDef unchecked, so both must be set. The result may be null.
CardState* UnitStateFactory::Factory(CardStateCore* core, CardState* ownerCardState) {
    const CardDef& card = *core->CardDef;
    switch (card.CardId) {
        case CardDef::KingCardId:
            return KingState::CreateKingState(core);
        case CardDef::FortCardId:
            return FortState::CreateFortState(core);
        case IncreasingDamageCardId:
            return IncreasingDamageUnitState::CreateIncreasingDamageUnitState(core, ownerCardState);
        case VerticalCardId:
            // The flag alternates with the card index: 0 gives false, 1 true, 2 false.
            return VerticalState::CreateVerticalState(core, ownerCardState, core->CardIndex % 2 != 0);
        case RhinoCardId:
            return RushUnitState::CreateRushUnitState(core, ownerCardState, Zorvane::GameDesignConstants::RhinoToRushCell);
        case WhiteTigerCardId:
            // Same kind as the case above; only the cell count differs.
            return RushUnitState::CreateRushUnitState(core, ownerCardState,
                                                      Zorvane::GameDesignConstants::WhiteTigerToRushCell);
        case JumpAcrossCardId:
            // Team 0 jumps toward higher columns (+30), the other side toward lower ones (-30).
            return JumpUnitState::CreateJumpUnitState(core, ownerCardState,
                                                      core->TeamId == 0 ? JumpAcrossRange : -JumpAcrossRange, 0);
        case JumpEntryCardId:
            return JumpUnitState::CreateJumpUnitState(core, ownerCardState);
        case ChargeCardId:
            return ChargeUnitState::CreateChargeUnitState(core, ownerCardState);
        default:
            break;
    }
    // Reached only by ids not listed above, so a listed card's Type has no influence here.
    switch (card.Type) {
        case Zorvane::JsonSchema::CardType::Building:
            return BuildingState::CreateBuildingState(core, ownerCardState);
        case Zorvane::JsonSchema::CardType::UnitGround:
        case Zorvane::JsonSchema::CardType::UnitAir:
            return MovableUnitState::CreateMovableUnitState(core, ownerCardState);
        case Zorvane::JsonSchema::CardType::Spell: {
            IItemFactory* items = core->BackEnd->ItemFactory();
            // Without an item factory a spell card yields null, as an unhandled type does below.
            return items != nullptr ? items->CreateSpellState(core, ownerCardState) : nullptr;
        }
        default:
            return nullptr;
    }
}

}  // namespace Modules::BattleCore
