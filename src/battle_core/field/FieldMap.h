#pragma once
// field/: the terrain, the collision and paint grids and the two halves with their towers. Uses the
// back end's constants and geometry; knows units only as occupants.
//
// The terrain of the battle field as one quarter of the paint grid (paint X 0..15, paint Y 0..6);
// the rest is mirrored: rows 7..13 repeat rows 6..0, columns 16..31 repeat columns 15..0 with the
// two teams exchanged. Every field cell takes its walkability and buildability from the paint cell
// it lies in, and every paint cell its initial owner and lock.
//
// Reads outside the paint grid (0..31 x 0..13) answer wall: not placeable, no owner, locked.
// Callers stay inside; debug builds assert.

#include <array>
#include <cstdint>

#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class FieldMap {
public:
    FieldMap() = delete;

    static constexpr std::int32_t XCount = 16;
    static constexpr std::int32_t YCount = 7;

    // Cell values of the map.
    static constexpr std::int32_t _ = 0;  // neutral ground
    static constexpr std::int32_t P = 1;  // team 0, locked
    static constexpr std::int32_t p = 2;  // team 0
    static constexpr std::int32_t E = 3;  // team 1, locked
    static constexpr std::int32_t e = 4;  // team 1
    static constexpr std::int32_t X = 5;  // wall: outside the field or river
    static constexpr std::int32_t b = 6;  // bridge

    // The value of a paint cell of the full grid.
    static std::int32_t Map(BattleInterface::PaintPosition position);

    // Ground units may stand in the paint cell of this field cell (everything but walls).
    static bool PlacableUnit(BattleInterface::FieldPosition position);
    static bool PlacableUnit(std::int32_t x, std::int32_t y) {
        return PlacableUnit(BattleInterface::FieldPosition(x, y));
    }
    // A building may be placed there (not on walls, not on bridges).
    static bool PlacableBuilding(BattleInterface::FieldPosition position);
    static bool PlacableBuilding(std::int32_t x, std::int32_t y) {
        return PlacableBuilding(BattleInterface::FieldPosition(x, y));
    }
    // Initial owner team of a paint cell, -1 for nobody.
    static std::int32_t Owner(BattleInterface::PaintPosition position);
    // Whether a paint cell starts (and for walls stays) locked.
    static bool OwnerLocked(BattleInterface::PaintPosition position);

private:
    // [paint Y][paint X] of the quarter.
    static const std::array<std::array<std::int32_t, XCount>, YCount> _mapDef;
};

}  // namespace Modules::BattleCore
