/*
 * Keeps a range marker's card, cell and target side, and shows, hides or destroys its object.
 */
#include "battle_view/SpecialRange.h"

#include "battle_core/cards/CardDef.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <algorithm>

namespace Modules::BattleView {

void SpecialRange::Setup(const BattleCore::CardDef& card, BattleInterface::FieldPosition cell) {
    if (_setup) {
        return;
    }
    _setup = true;
    // Only the address is kept, so the card must outlive the marker.
    _cardDef = &card;
    _fieldPosition = cell;
    // One Ranged effect makes this false; a card without effects gives true, as none_of does for
    // an empty range.
    _isTargetEnemy = std::none_of(card.CardEffects.begin(), card.CardEffects.end(), [](const BattleCore::CardEffect& e) {
        return e.EffectTarget == Zorvane::JsonSchema::SpecialEffectTarget::Ranged;
    });
}

void SpecialRange::Show() { GetGameObject().SetActive(true); }

void SpecialRange::Hide() { GetGameObject().SetActive(false); }

void SpecialRange::Delete() {
    GetEngine().Destroy(GetGameObject());
    _isDeleted = true;
}

bool SpecialRange::IsVisible() const { return GetGameObject().ActiveInHierarchy(); }

}  // namespace Modules::BattleView
