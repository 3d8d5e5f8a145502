#pragma once
// What the back end needs of a spell: its turn step and whether it still runs an action. The
// spell kinds fill these in.

#include <cstdint>

#include "battle_core/ObjectState.h"

namespace Modules::BattleCore {

class SpellState : public CardState {
public:
    virtual void UpdateTurn() = 0;
    // False once the spell is over; the back end then removes it.
    virtual bool HasCurrentAction() const = 0;
    // The start cell and duration the creation message shows: those of the spell's moving action,
    // else its own cell and 0.
    virtual FieldPosition MessageStartPosition() { return Position(); }
    virtual std::int32_t MessageDuration() { return 0; }

protected:
    const char* ClassName() const override { return "SpellState"; }
};

}  // namespace Modules::BattleCore
