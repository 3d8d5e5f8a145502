#pragma once
// Picks the state class of a card: by card id first (towers, the special units), then by card
// type. Every state comes from its class's pool, set up with the core; the caller checks that the
// answer is of the branch it expects (a unit or a spell). Spell states are built through the back
// end's item factory, which the spell kinds provide.

namespace Modules::BattleCore {

class CardState;
class CardStateCore;

class UnitStateFactory {
public:
    UnitStateFactory() = delete;

    // The state made for core, owning it; null (the core untouched) when no class fits the card
    // or its kind is not part of this battle yet. core must be live.
    static CardState* Factory(CardStateCore* core, CardState* ownerCardState);
};

}  // namespace Modules::BattleCore
