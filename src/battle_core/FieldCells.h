#pragma once
// The 92 x 38 collision grid: terrain per cell and the units whose footprint covers it, per
// collision layer. Cells only reference units owned by the back end's unit list.

#include <cstdint>
#include <vector>

#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class CardDef;
class UnitStateBase;

class FieldCell {
public:
    FieldCell(std::int32_t x, std::int32_t y);

    // By the unit's collision flags; a unit with a stale core raises NullReferenceError.
    void AddCollision(UnitStateBase& unit);
    void RemoveCollision(UnitStateBase& unit);
    void ClearCollision();

    bool PlacableGround = false;
    bool PlacableBulding = false;
    std::vector<UnitStateBase*> Air;
    std::vector<UnitStateBase*> Ground;
};

class FieldCells {
public:
    static constexpr std::int32_t XCount = 92;
    static constexpr std::int32_t YCount = 38;

    FieldCells();

    FieldCell& operator()(std::int32_t x, std::int32_t y) {
        return _cells[static_cast<std::size_t>(x) * YCount + static_cast<std::size_t>(y)];
    }
    FieldCell& operator[](BattleInterface::FieldPosition p) { return (*this)(p.X, p.Y); }

    // Every cell of the unit's footprint at its current position; callers keep it on the grid.
    void AddCollision(UnitStateBase& unit);
    void RemoveCollision(UnitStateBase& unit);
    // The first unit other than except found on the footprint of card at (x, y), probed with the
    // card's size capped at 3, in the card's collision layers (ground first); buildingOnly looks at
    // buildings alone. Null when nothing is there.
    UnitStateBase* CheckCollision(std::int32_t x, std::int32_t y, const CardDef& card, const UnitStateBase* except,
                                  bool buildingOnly);
    // What the unit would run into one step of (moveDirectionX, moveDirectionY) away.
    UnitStateBase* CheckCollision(UnitStateBase& unit, std::int32_t moveDirectionX, std::int32_t moveDirectionY);
    // True when the plus-shaped probe (a single cell for size 1) touches non-walkable ground.
    bool Intersect(BattleInterface::FieldPosition position, std::int32_t size);

private:
    template <class F>
    void ForFootprint(UnitStateBase& unit, F&& f);

    std::vector<FieldCell> _cells;
};

}  // namespace Modules::BattleCore
