#pragma once
// What the unit actions need to know of a moving unit's movement: which kind of move algorithm it
// runs, the algorithm's answer for the next step, and the jump data of a jumping unit. The
// algorithms and the moving unit kinds themselves live with the movement code; the actions reach
// them only through the hooks of UnitStateBase, so a fixed unit simply answers "no algorithm".

#include <cstdint>

#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

enum class UnitMoveAlgorithmKind : std::int32_t {
    None,
    AttackDecoy,
    Jump,
    Leave,
    MoveDecoy,
    Normal,
    VerticalLine,
    GettingOffVehicle,
};

namespace UnitMoveAlgorithms {

// The answer of an algorithm's Move: the next cell, and whether the step ignores contacts and targets.
struct MoveTarget {
    BattleInterface::FieldPosition Position;
    bool Force = false;
};

}  // namespace UnitMoveAlgorithms

// The jump of a jumping unit, owned by the unit; the jump actions read it and write the turns.
struct JumpUnitParams {
    BattleInterface::FieldPosition JumpPosition;
    BattleInterface::FieldPosition TargetPosition;
    // Turns of flight.
    std::int32_t Duration = 0;
    // For the front end's arc only.
    float Gravity = 0.0f;
    std::int32_t JumpStartTurn = 0;
    std::int32_t JumpFinishTurn = 0;
};

}  // namespace Modules::BattleCore
