/*
 * Turns a card's core into the matching state object. A few cards are recognised by their id; the
 * others are chosen by card type, with spells delegated to the back end's item factory.
 */
#include "battle_core/UnitStateFactory.h"

#include "battle_core/BackEnd.h"
#include "battle_core/BuildingState.h"
#include "battle_core/CardDef.h"
#include "battle_core/FortStateBase.h"
#include "battle_core/IItemFactory.h"
#include "battle_core/IncreasingDamageUnitState.h"
#include "battle_core/SpellState.h"

namespace Modules::BattleCore {

namespace {

constexpr std::int32_t IncreasingDamageCardId = 20;

}  // namespace

// May return null, for a card type without a case or a spell without an item factory, so callers
// must check the result.
CardState* UnitStateFactory::Factory(CardStateCore* core, CardState* ownerCardState) {
    const CardDef& card = *core->CardDef;
    // The id switch has to run before the type switch, otherwise a special card of type Building
    // would become a plain BuildingState.
    switch (card.CardId) {
        case CardDef::KingCardId:
            return KingState::CreateKingState(core);
        case CardDef::FortCardId:
            return FortState::CreateFortState(core);
        case IncreasingDamageCardId:
            return IncreasingDamageUnitState::CreateIncreasingDamageUnitState(core, ownerCardState);
        default:
            break;
    }
    // The moving unit kinds (vertical, rushing, jumping, charging and plain movers) join here.
    switch (card.Type) {
        case Zorvane::JsonSchema::CardType::Building:
            return BuildingState::CreateBuildingState(core, ownerCardState);
        case Zorvane::JsonSchema::CardType::Spell: {
            IItemFactory* items = core->BackEnd->ItemFactory();
            return items != nullptr ? items->CreateSpellState(core, ownerCardState) : nullptr;
        }
        default:
            return nullptr;
    }
}

}  // namespace Modules::BattleCore
