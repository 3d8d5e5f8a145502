#pragma once
// The effect-range marker of a spell or decoy being placed, and of a placed spell until it takes
// effect. It knows its card, its cell and which side the card hits; how it looks is the
// placement previews' own business.

#include "battle_interface/FieldPosition.h"
#include "platform/engine/Component.h"

namespace Modules::BattleCore {
class CardDef;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class SpecialRange : public Platform::Engine::Cloneable<SpecialRange> {
public:
    // Only the first call counts.
    void Setup(const BattleCore::CardDef& card, BattleInterface::FieldPosition cell);
    void SetPosition(BattleInterface::FieldPosition cell) { _fieldPosition = cell; }
    void Show();
    void Hide();
    // Destroys its object; the marker reads deleted from now on.
    void Delete();

    const BattleCore::CardDef* CardDef() const { return _cardDef; }
    BattleInterface::FieldPosition FieldPosition() const { return _fieldPosition; }
    // The card hits the other side: none of its effects is for the own team's units in range.
    bool IsTargetEnemy() const { return _isTargetEnemy; }
    bool IsDeleted() const { return _isDeleted; }
    bool IsVisible() const;

private:
    bool _setup = false;
    const BattleCore::CardDef* _cardDef = nullptr;
    BattleInterface::FieldPosition _fieldPosition;
    bool _isTargetEnemy = false;
    bool _isDeleted = false;
};

}  // namespace Modules::BattleView
