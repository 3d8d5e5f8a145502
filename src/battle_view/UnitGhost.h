#pragma once
// A half-transparent stand-in of a unit being placed, one per unit the card places. A ghost whose
// request was sent stays on the field as a placeholder (deleted, not destroyed) until the
// battle screen drops it.

#include "battle_interface/FieldPosition.h"
#include "platform/engine/Component.h"

namespace Modules::BattleCore {
class CardDef;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class UnitGhost : public Platform::Engine::Cloneable<UnitGhost> {
public:
    // Marks the ghost deleted; with isDestroy its object goes too.
    void Delete(bool isDestroy);

    const BattleCore::CardDef* CardDef() const { return _cardDef; }
    BattleInterface::FieldPosition FieldPosition() const { return _fieldPosition; }
    bool IsVisible() const { return _isVisible; }
    bool IsDeleted() const { return _isDeleted; }

private:
    const BattleCore::CardDef* _cardDef = nullptr;
    BattleInterface::FieldPosition _fieldPosition;
    bool _isVisible = false;
    bool _isDeleted = false;
};

// The drag marker under the finger: cross lines for a unit, a range circle for a building.
class UnitDragging : public Platform::Engine::Cloneable<UnitDragging> {};

}  // namespace Modules::BattleView
