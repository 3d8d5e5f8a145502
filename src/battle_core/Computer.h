#pragma once
// A computer player: plays one battle place inside every client's simulation, deciding only from
// the battle's shared random stream so that every client and replay makes the same moves.

#include <cstdint>

#include "battle_core/IRandomGenerator.h"

namespace Modules::BattleCore {

class PlayerInfo;

class Computer {
public:
    virtual ~Computer() = default;

    // The back-end player this computer plays; called for every new back end of the battle.
    virtual void Setup(PlayerInfo& player) { Player = &player; }
    // Once per turn, after the turn's commands ran and before the simulation step.
    virtual void Update(std::int32_t turn, IRandomGenerator& randomGenerator) = 0;

    PlayerInfo* Player = nullptr;
};

}  // namespace Modules::BattleCore
