/*
 * Keeps track of which units cover which cell of the grid and finds what stands in the way of a
 * footprint. The constructor fills in the terrain flags from FieldMap; the collision methods then
 * change just the Air and Ground lists. Adding and removing both work out the footprint from the
 * unit's position and card at the time of the call, so a unit has to be removed before it moves
 * and added again afterwards. The collision queries read the lists and leave them as they are.
 */
#include "battle_core/FieldCells.h"

#include <algorithm>

#include "battle_core/BattleCoreUtilities.h"
#include "battle_core/CardDef.h"
#include "battle_core/FieldMap.h"
#include "battle_core/UnitStateBase.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

namespace {

// Columns 43 and 48 mirror each other on the 92-wide grid (43 + 48 = 91), and the rows pair up the
// same way on the 38-high one (3 + 34, 10 + 27, 15 + 22 = 37), so both sides get the same edges.
bool IsBridgeEdge(std::int32_t x, std::int32_t y) {
    if (x != 43 && x != 48) {
        return false;
    }
    return y == 3 || y == 10 || y == 15 || y == 22 || y == 27 || y == 34;
}

const CardDef& LiveCard(UnitStateBase& unit) {
    const CardDef* card = unit.CardDef();
    if (card == nullptr) {
        throw Common::NullReferenceError("collision of a released unit");
    }
    return *card;
}

// Takes out one entry and keeps the order of the rest, which decides the unit CheckCollision finds
// first. A unit that is not listed is ignored.
void RemoveFirst(std::vector<UnitStateBase*>& list, UnitStateBase* unit) {
    auto it = std::find(list.begin(), list.end(), unit);
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace

FieldCell::FieldCell(std::int32_t x, std::int32_t y) {
    Air.reserve(10);
    Ground.reserve(10);
    const BattleInterface::FieldPosition position(x, y);
    // The bridge edge opens a cell for walking only; building placement below still follows the
    // map alone.
    PlacableGround = FieldMap::PlacableUnit(position) || IsBridgeEdge(x, y);
    PlacableBulding = FieldMap::PlacableBuilding(position);
}

// A card with both flags enters both lists. Nothing checks for duplicates, so a unit added twice
// needs two removals.
void FieldCell::AddCollision(UnitStateBase& unit) {
    const CardDef& card = LiveCard(unit);
    if (HasFlag(card.CollisionFlags, CollisionFlag::Ground)) {
        Ground.push_back(&unit);
    }
    if (HasFlag(card.CollisionFlags, CollisionFlag::Air)) {
        Air.push_back(&unit);
    }
}

void FieldCell::RemoveCollision(UnitStateBase& unit) {
    const CardDef& card = LiveCard(unit);
    if (HasFlag(card.CollisionFlags, CollisionFlag::Ground)) {
        RemoveFirst(Ground, &unit);
    }
    if (HasFlag(card.CollisionFlags, CollisionFlag::Air)) {
        RemoveFirst(Air, &unit);
    }
}

void FieldCell::ClearCollision() {
    Air.clear();
    Ground.clear();
}

FieldCells::FieldCells() {
    _cells.reserve(static_cast<std::size_t>(XCount) * YCount);
    // The y loop must stay inside the x loop: operator() looks up x * 38 + y, so cell (2, 5) has
    // to be the 82nd one made, at index 81.
    for (std::int32_t x = 0; x < XCount; ++x) {
        for (std::int32_t y = 0; y < YCount; ++y) {
            _cells.emplace_back(x, y);
        }
    }
}

template <class F>
void FieldCells::ForFootprint(UnitStateBase& unit, F&& f) {
    const CardDef& card = LiveCard(unit);
    const BattleInterface::FieldPosition p = unit.Position();
    const BattleInterface::FieldPosition anchor = BattleCoreUtilities::AdjustCenterPosition(p.X, p.Y, card.CellSize);
    for (const BattleInterface::FieldPosition& offset : BattleCoreUtilities::SizeOffsets(card.CellSize)) {
        f((*this)(anchor.X + offset.X, anchor.Y + offset.Y));
    }
}

void FieldCells::AddCollision(UnitStateBase& unit) {
    ForFootprint(unit, [&](FieldCell& cell) { cell.AddCollision(unit); });
}

void FieldCells::RemoveCollision(UnitStateBase& unit) {
    ForFootprint(unit, [&](FieldCell& cell) { cell.RemoveCollision(unit); });
}

UnitStateBase* FieldCells::CheckCollision(std::int32_t x, std::int32_t y, const CardDef& card,
                                         const UnitStateBase* except, bool buildingOnly) {
    // AddCollision registers the full CellSize, but a probe covers at most size 3, so a size 5
    // card is tested with the smaller footprint.
    const std::int32_t size = std::min(card.CellSize, 3);
    const BattleInterface::FieldPosition anchor = BattleCoreUtilities::AdjustCenterPosition(x, y, size);
    auto first = [&](const std::vector<UnitStateBase*>& list) -> UnitStateBase* {
        for (UnitStateBase* unit : list) {
            if (unit == except) {
                continue;
            }
            if (buildingOnly) {
                const CardDef* other = unit->CardDef();
                if (other == nullptr || other->Type != Zorvane::JsonSchema::CardType::Building) {
                    continue;
                }
            }
            return unit;
        }
        return nullptr;
    };
    // Ground comes before air within one cell only; an air unit in an earlier cell wins over a
    // ground unit in a later one.
    for (const BattleInterface::FieldPosition& offset : BattleCoreUtilities::SizeOffsets(size)) {
        FieldCell& cell = (*this)(anchor.X + offset.X, anchor.Y + offset.Y);
        if (HasFlag(card.CollisionFlags, CollisionFlag::Ground)) {
            if (UnitStateBase* unit = first(cell.Ground)) {
                return unit;
            }
        }
        if (HasFlag(card.CollisionFlags, CollisionFlag::Air)) {
            if (UnitStateBase* unit = first(cell.Air)) {
                return unit;
            }
        }
    }
    return nullptr;
}

UnitStateBase* FieldCells::CheckCollision(UnitStateBase& unit, std::int32_t moveDirectionX,
                                         std::int32_t moveDirectionY) {
    const BattleInterface::FieldPosition p = unit.Position();
    // The unit is passed as the exception because its own footprint is still on the grid and may
    // overlap the probe.
    return CheckCollision(p.X + moveDirectionX, p.Y + moveDirectionY, LiveCard(unit), &unit, false);
}

bool FieldCells::Intersect(BattleInterface::FieldPosition position, std::int32_t size) {
    const std::int32_t x = position.X;
    const std::int32_t y = position.Y;
    if (size == 1) {
        return !(*this)(x, y).PlacableGround;
    }
    // Sizes other than 1 read all four neighbours, and operator() checks no range, so the position
    // must lie within 1..90 x 1..36.
    return !(*this)(x, y).PlacableGround || !(*this)(x - 1, y).PlacableGround || !(*this)(x + 1, y).PlacableGround ||
           !(*this)(x, y - 1).PlacableGround || !(*this)(x, y + 1).PlacableGround;
}

}  // namespace Modules::BattleCore
