#pragma once
// computers/: the computer players. They read the back end, cards and units, and play through
// the manager like any player; they change no battle state themselves.
//
// A computer player: plays one battle place inside every client's simulation, deciding only from
// the battle's shared random stream so that every client and replay makes the same moves. Its card
// requests are executed like anyone's but never logged or sent: a replay or a re-simulation makes
// them again from the same stream.

#include <cstdint>

#include "battle_core/control/IRandomGenerator.h"

namespace Modules::BattleCore {

class BattleManager;
class PlayerInfo;

class Computer {
public:
    virtual ~Computer() = default;

    // The battle and the back-end player this computer plays; called for every new back end of
    // the battle (set-up and each re-simulation). Both must outlive the next Setup.
    virtual void Setup(BattleManager& manager, PlayerInfo& player) {
        Manager = &manager;
        Player = &player;
    }
    // Once per turn, after the turn's commands ran and before the simulation step.
    virtual void Update(std::int32_t turn, IRandomGenerator& randomGenerator) = 0;

    BattleManager* Manager = nullptr;
    PlayerInfo* Player = nullptr;
};

// Holds a place and does nothing (first tutorial battle, debug battles): never draws, never plays.
class EmptyComputer final : public Computer {
public:
    void Update(std::int32_t /*turn*/, IRandomGenerator& /*randomGenerator*/) override {}
};

}  // namespace Modules::BattleCore
