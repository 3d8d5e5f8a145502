/*
 * Answers terrain questions about the battle field from a constant table that covers one quarter
 * of it. All queries go through Map, which folds a paint position into that quarter and exchanges
 * the teams on the right half; the two field-cell queries convert to a paint position first.
 * Nothing here changes at run time, so calls may come in any order.
 */
#include "battle_core/field/FieldMap.h"

#include <cassert>

namespace Modules::BattleCore {

using BattleInterface::FieldPosition;
using BattleInterface::PaintPosition;

// clang-format off
const std::array<std::array<std::int32_t, FieldMap::XCount>, FieldMap::YCount> FieldMap::_mapDef{{
    {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X},
    {X, P, p, p, p, p, p, p, _, _, _, _, _, _, _, X},
    {X, P, p, p, p, p, p, p, _, _, _, _, _, _, _, b},
    {X, P, p, p, p, p, p, p, _, _, _, _, _, _, _, b},
    {X, P, p, p, p, p, p, p, _, _, _, _, _, _, _, X},
    {X, P, p, p, p, _, _, _, _, _, _, _, _, _, _, X},
    {X, P, p, p, p, _, _, _, _, _, _, _, _, _, _, b},
}};
// clang-format on

std::int32_t FieldMap::Map(PaintPosition position) {
    const bool inside = position.X >= 0 && position.X < PaintPosition::MaxX && position.Y >= 0 &&
                        position.Y < PaintPosition::MaxY;
    assert(inside && "paint position outside the map");
    if (!inside) {
        return X;
    }
    // The fold keeps the distance to the nearer edge, so rows 6 and 7 both read table row 6. Paint
    // (30, 10) reads _mapDef[3][1], which is P, and answers E.
    const std::int32_t y = position.Y < YCount ? position.Y : (PaintPosition::MaxY - 1) - position.Y;
    if (position.X < XCount) {
        return _mapDef[y][position.X];
    }
    // The right half is team 1's mirror image of the left.
    switch (const std::int32_t value = _mapDef[y][(PaintPosition::MaxX - 1) - position.X]) {
        case P:
            return E;
        case p:
            return e;
        case E:
            return P;
        case e:
            return p;
        default:
            return value;
    }
}

bool FieldMap::PlacableUnit(FieldPosition position) { return Map(position.ToPaintPosition()) != X; }

bool FieldMap::PlacableBuilding(FieldPosition position) {
    const std::int32_t value = Map(position.ToPaintPosition());
    // Relies on the numbering of the constants: the ground values 0 to 4 are contiguous, with wall
    // and bridge above them.
    return value >= _ && value <= e;
}

std::int32_t FieldMap::Owner(PaintPosition position) {
    switch (Map(position)) {
        case P:
        case p:
            return 0;
        case E:
        case e:
            return 1;
        default:
            return -1;
    }
}

bool FieldMap::OwnerLocked(PaintPosition position) {
    const std::int32_t value = Map(position);
    return value == P || value == E || value == X || value > b;
}

}  // namespace Modules::BattleCore
