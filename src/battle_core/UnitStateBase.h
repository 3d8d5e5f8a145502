#pragma once
// Base of every unit: moving units, buildings and the towers. The collision grid and the back end's
// unit registry hold units by this type. Hit points, actions and the turn passes join it with the
// unit classes.

#include "battle_core/ObjectState.h"

namespace Modules::BattleCore {

class UnitStateBase : public CardState {
protected:
    UnitStateBase() = default;
};

}  // namespace Modules::BattleCore
