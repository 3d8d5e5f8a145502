#pragma once
// What the back end needs of a spell: its turn step and whether it still runs an action. The
// spell kinds fill these in.

#include "battle_core/ObjectState.h"

namespace Modules::BattleCore {

class SpellState : public CardState {
public:
    virtual void UpdateTurn() = 0;
    // False once the spell is over; the back end then removes it.
    virtual bool HasCurrentAction() const = 0;

protected:
    const char* ClassName() const override { return "SpellState"; }
};

}  // namespace Modules::BattleCore
