#pragma once
// The static quarter map of the paint grid: terrain, initial owner and lock of each paint cell.
// The other three quarters are mirrored (rows 7..13 mirror 6..0, columns 16..31 mirror 15..0 with
// the teams exchanged).

#include <array>
#include <cstdint>

#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

struct FieldMap {
    FieldMap() = delete;

    static constexpr std::int32_t XCount = 16;
    static constexpr std::int32_t YCount = 7;
    // Neutral, team 0 locked, team 0, team 1 locked, team 1, wall, bridge.
    static constexpr std::int32_t _ = 0, P = 1, p = 2, E = 3, e = 4, X = 5, b = 6;

    // Value of a paint cell; the position must lie in 0..31 x 0..13.
    static constexpr std::int32_t Map(BattleInterface::PaintPosition position) {
        constexpr std::int32_t swap[7] = {0, 3, 4, 1, 2, 5, 6};
        const std::int32_t y = position.Y < YCount ? position.Y : 13 - position.Y;
        if (position.X <= 15) {
            return _mapDef[static_cast<std::size_t>(y)][static_cast<std::size_t>(position.X)];
        }
        return swap[_mapDef[static_cast<std::size_t>(y)][static_cast<std::size_t>(31 - position.X)]];
    }
    static bool PlacableUnit(BattleInterface::FieldPosition position) {
        return Map(position.ToPaintPosition()) != X;
    }
    static bool PlacableBuilding(BattleInterface::FieldPosition position) {
        const std::int32_t v = Map(position.ToPaintPosition());
        return v >= 0 && v <= 4;
    }
    static constexpr std::int32_t Owner(BattleInterface::PaintPosition position) {
        const std::int32_t v = Map(position);
        return (v == P || v == p) ? 0 : (v == E || v == e) ? 1 : -1;
    }
    static constexpr bool OwnerLocked(BattleInterface::PaintPosition position) {
        const std::int32_t v = Map(position);
        return v == P || v == E || v == X || v > b;
    }

    static constexpr std::array<std::array<std::int32_t, XCount>, YCount> _mapDef{{
        {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X},
        {X, P, p, p, p, p, p, p, _, _, _, _, _, _, _, X},
        {X, P, p, p, p, p, p, p, _, _, _, _, _, _, _, b},
        {X, P, p, p, p, p, p, p, _, _, _, _, _, _, _, b},
        {X, P, p, p, p, p, p, p, _, _, _, _, _, _, _, X},
        {X, P, p, p, p, _, _, _, _, _, _, _, _, _, _, X},
        {X, P, p, p, p, _, _, _, _, _, _, _, _, _, _, b},
    }};
};

}  // namespace Modules::BattleCore
