#pragma once
// What the simulation asks of the battle screen directly: the blast shown where a birth spell
// goes off. Optional; a headless battle has none and simply shows nothing.

#include <cstdint>

#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class IBattlePresentation {
public:
    virtual ~IBattlePresentation() = default;
    // A blast of attackRadius cells centred on cell (the screen converts the cell itself).
    virtual void ShowBlastEffect(BattleInterface::FieldPosition cell, std::int32_t attackRadius) = 0;
};

}  // namespace Modules::BattleCore
