#pragma once
// Battle time units and grid sizes shared by the simulation and the front end.

#include <cstdint>

namespace Modules::BattleInterface {

struct BattleInterfaceConstants {
    BattleInterfaceConstants() = delete;

    static constexpr std::int32_t SecondPerBattle = 180;
    static constexpr std::int32_t TurnPerBattle = 18000;
    static constexpr std::int32_t MilliSecPerTurn = 10;
    static constexpr std::int32_t TurnPerSecond = 100;
    // 100-nanosecond ticks in one turn.
    static constexpr std::int32_t TicksPerTurn = 100000;
    // Field cells along one side of a paint cell, and half of that rounded down.
    static constexpr std::int32_t PaintCellsPerFieldCell = 3;
    static constexpr std::int32_t PaintCellsPerFieldCellHalf = 1;
    static constexpr std::int32_t FieldCellCountX = 90;
    static constexpr std::int32_t FieldCellCountY = 36;
    static constexpr std::int32_t PaintCellCountX = 30;
    static constexpr std::int32_t PaintCellCountY = 12;
};

}  // namespace Modules::BattleInterface
