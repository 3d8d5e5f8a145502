/*
 * Builds the terrain of each grid cell once, then keeps the occupant lists together with the
 * flags, first occupants and change stamps that summarise them. EditFootprint is the shared path
 * for adding and removing a unit: it advances the grid's stamp, edits the lists under the
 * footprint, then refreshes the summaries of the touched cells. The CheckCollision probes answer
 * from those summaries where they can and open a list only when the first occupant does not settle
 * the question. Removal works out the footprint afresh, so a unit must leave the grid while it
 * still has the position and card it was added with.
 */
#include "battle_core/field/FieldCells.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/field/FieldMap.h"
#include "battle_core/units/UnitStateBase.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

using BattleInterface::FieldPosition;
using Zorvane::JsonSchema::CardType;

namespace {

[[noreturn]] __attribute__((noinline, cold)) void ThrowCoreGone() {
    throw Common::NullReferenceError("unit's core was given back");
}

// Inlined into every probe; the throw stays out of line.
inline const CardDef& LiveCardDef(const UnitStateBase* unit) {
    // A null unit and a unit without a card end in the same error, so callers can use the returned
    // reference without a check of their own.
    const CardDef* card = unit != nullptr ? unit->CardDef() : nullptr;
    if (card == nullptr) [[unlikely]] {
        ThrowCoreGone();
    }
    return *card;
}

// The first unit of list that is not except.
UnitStateBase* FirstBut(const CellOccupants& list, const UnitStateBase* except) {
    for (UnitStateBase* unit : list) {
        if (unit != except) {
            return unit;
        }
    }
    return nullptr;
}

// An even footprint's anchor moves to the high side on the high half of each axis.
FieldPosition EvenAnchor(FieldPosition position) {
    // The shift begins past 46 and past 19: (46, 19) stays as it is, while (47, 20) becomes (48,
    // 21). Each axis is decided separately.
    return FieldPosition(position.X > 46 ? position.X + 1 : position.X, position.Y > 19 ? position.Y + 1 : position.Y);
}


// Counts only units whose own position equals this unit's, because a cell's list also holds large
// units standing elsewhere that merely reach over it. With A at (5,5), B at (6,5) and C at (5,5)
// listed in that order, C gets index 1. A unit that is not in the list gives -1.
std::int32_t IndexOnOwnCell(const CellOccupants& list, const UnitStateBase* unit) {
    const FieldPosition position = unit->Position();
    std::int32_t index = 0;
    for (const UnitStateBase* other : list) {
        if (other->Position() != position) {
            continue;
        }
        if (other == unit) {
            return index;
        }
        ++index;
    }
    return -1;
}

}  // namespace

std::string FieldCell::Area::ToString() const {
    return "[Area: Min=" + Min.ToString() + ", Max=" + Max.ToString() + "]";
}

FieldCell::FieldCell(std::int32_t x, std::int32_t y) {
    // The bridges span columns 43 to 48, so lower columns are Left and higher ones Right,
    // including the border columns 0 and 91 that lie outside both area rectangles. Within the
    // river, integer division puts the splits at (9 + 16) / 2 = 12 and (21 + 28) / 2 = 24: row 11
    // is lower, rows 12 to 23 are middle and row 24 is upper.
    if (x < BridgeMiddleArea.Min.X) {
        AreaType = Area::Type::Left;
    } else if (x > BridgeMiddleArea.Max.X) {
        AreaType = Area::Type::Right;
    } else if (y < (BridgeLowerArea.Max.Y + BridgeMiddleArea.Min.Y) / 2) {
        // River columns: each gap between two bridges is split at its midpoint.
        AreaType = Area::Type::BridgeLower;
    } else if (y < (BridgeMiddleArea.Max.Y + BridgeUpperArea.Min.Y) / 2) {
        AreaType = Area::Type::BridgeMiddle;
    } else {
        AreaType = Area::Type::BridgeUpper;
    }
    PlacableGround = FieldMap::PlacableUnit(x, y);
    PlacableBulding = FieldMap::PlacableBuilding(x, y);
    // Has to come after the map lookup, which it overrides. For the lower bridge these are columns
    // 43 and 48 in rows 3 and 10. Only ground walkability is forced; building placement keeps the
    // map's answer.
    if (IsLowerEdge(x, y) || IsMiddleEdge(x, y) || IsUpperEdge(x, y)) {
        PlacableGround = true;
    }
}

void CellOccupants::EraseFirst(const UnitStateBase* unit) {
    if (_size <= InPlace) {
        UnitStateBase** last = _inPlace + _size;
        UnitStateBase** it = std::find(_inPlace, last, unit);
        if (it != last) {
            // Shifts the later entries down by one, which keeps their order; the slot left over
            // lies past the size and is not read.
            std::copy(it + 1, last, it);
            --_size;
        }
        return;
    }
    const auto it = std::find(_spilled.begin(), _spilled.end(), unit);
    if (it == _spilled.end()) {
        return;
    }
    _spilled.erase(it);
    // At 4 entries the heap holds them all and the in-place slots are out of date. Dropping to 3
    // makes data() read in place again, so the survivors must be copied back before the heap list
    // is cleared.
    if (--_size == InPlace) {
        std::copy(_spilled.begin(), _spilled.end(), _inPlace);
        _spilled.clear();
    }
}

// Changes this cell's lists alone. The flags, first occupants and stamps kept by FieldCells do not
// follow, so units on the grid go through FieldCells::AddCollision instead.
void FieldCell::AddCollision(UnitStateBase* unit) {
    const CollisionFlag flags = LiveCardDef(unit).CollisionFlags;
    if (HasFlag(flags, CollisionFlag::Ground)) {
        Ground.push_back(unit);
    }
    if (HasFlag(flags, CollisionFlag::Air)) {
        Air.push_back(unit);
    }
}

void FieldCell::RemoveCollision(UnitStateBase* unit) {
    const CollisionFlag flags = LiveCardDef(unit).CollisionFlags;
    if (HasFlag(flags, CollisionFlag::Ground)) {
        Ground.EraseFirst(unit);
    }
    if (HasFlag(flags, CollisionFlag::Air)) {
        Air.EraseFirst(unit);
    }
}

void FieldCell::ClearCollision() {
    Air.clear();
    Ground.clear();
}

std::int32_t FieldCell::FindIndex(const UnitStateBase* unit) const {
    const std::int32_t index = IndexOnOwnCell(Ground, unit);
    return index != -1 ? index : IndexOnOwnCell(Air, unit);
}

std::string FieldCell::ToString() const { return std::string("Placable=") + (PlacableGround ? "True" : "False"); }

FieldCells::FieldCells() {
    // The loops append in the order Index computes, x * 38 + y, so cell (2, 5) lands at 81.
    // Swapping them would make every lookup read the wrong cell.
    _cells.reserve(static_cast<std::size_t>(XCount) * YCount);
    for (std::int32_t x = 0; x < XCount; ++x) {
        for (std::int32_t y = 0; y < YCount; ++y) {
            _cells.emplace_back(x, y);
        }
    }
    _flags.resize(_cells.size());
    _firstGround.resize(_cells.size());
    _firstAir.resize(_cells.size());
    _cellStamps.resize(_cells.size());
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        UpdateFlags(i);
    }
}

// The flag byte is rebuilt whole from both lists, while layers limits only which first occupants
// are refreshed, so it must name each layer whose list changed. A walkable cell with two ground
// units and one air unit gets 1 + 2 + 4 + 8 = 15.
void FieldCells::UpdateFlags(std::size_t index, std::uint8_t layers) {
    const FieldCell& cell = _cells[index];
    _flags[index] = static_cast<std::uint8_t>(
        (cell.Ground.empty() ? 0 : HasGround) | (cell.Air.empty() ? 0 : HasAir) |
        (cell.PlacableGround ? IsWalkable : 0) | (cell.Ground.size() > 1 ? ManyGround : 0) |
        (cell.Air.size() > 1 ? ManyAir : 0));
    if ((layers & HasGround) != 0) {
        _firstGround[index] = cell.Ground.empty() ? nullptr : cell.Ground.front();
    }
    if ((layers & HasAir) != 0) {
        _firstAir[index] = cell.Air.empty() ? nullptr : cell.Air.front();
    }
}

// Uses the same bits as the per-cell flags, so a single AND tells whether a cell holds anything
// the card can collide with. A card in both layers gives 3.
std::uint8_t FieldCells::LayerFlags(const CardDef& cardDef) {
    return static_cast<std::uint8_t>((HasFlag(cardDef.CollisionFlags, CollisionFlag::Ground) ? HasGround : 0) |
                                     (HasFlag(cardDef.CollisionFlags, CollisionFlag::Air) ? HasAir : 0));
}

FieldCell& FieldCells::Cell(std::int32_t x, std::int32_t y) {
    if (!Contains(x, y)) {
        throw std::out_of_range("field cell outside the grid");
    }
    return _cells[Index(x, y)];
}

const FieldCell& FieldCells::Cell(std::int32_t x, std::int32_t y) const {
    // Shares the bounds check of the other overload; the cast writes nothing, and the result is
    // const again for the caller.
    return const_cast<FieldCells*>(this)->Cell(x, y);
}

FieldCell* FieldCells::At(std::int32_t x, std::int32_t y) {
    FieldCell* cell = Find(x, y);
    assert(cell != nullptr && "field position outside the grid");
    return cell;
}

const FieldCell* FieldCells::At(std::int32_t x, std::int32_t y) const {
    const FieldCell* cell = Find(x, y);
    assert(cell != nullptr && "field position outside the grid");
    return cell;
}

// What FieldCell::AddCollision and RemoveCollision do per cell, with the card read once per unit:
// edit(list, unit) on each layer list the card collides with, on every footprint cell in the grid.
template <class Edit>
void FieldCells::EditFootprint(UnitStateBase* unit, Edit edit) {
    // The new stamp is taken before the cells are edited, so each touched cell records a value
    // above any that a caller could have read earlier.
    ++_occupancyStamp;
    const CardDef& card = LiveCardDef(unit);
    const std::uint8_t layers = LayerFlags(card);
    // The anchor comes from the unit's current position. If the unit had moved since it was added,
    // a removal would search the new cells and leave its old entries behind.
    FieldPosition anchor = unit->Position();
    if (card.CellSize % 2 == 0) {
        anchor = EvenAnchor(anchor);
    }
    // A large unit at the field's edge reaches past the grid; those cells simply do not exist.
    for (const FieldPosition& offset : BattleCoreUtilities::SizeOffsets(card.CellSize)) {
        const std::int32_t x = anchor.X + offset.X;
        const std::int32_t y = anchor.Y + offset.Y;
        if (!Contains(x, y)) {
            continue;
        }
        FieldCell& cell = _cells[Index(x, y)];
        if ((layers & HasGround) != 0) {
            edit(cell.Ground, unit);
        }
        if ((layers & HasAir) != 0) {
            edit(cell.Air, unit);
        }
        // Must follow the list edits, since it reads the lists to rebuild what the probes rely on.
        UpdateFlags(Index(x, y), layers);
        _cellStamps[Index(x, y)] = _occupancyStamp;
    }
}

// Does not check for duplicates: a unit added twice is listed twice and needs two removals.
void FieldCells::AddCollision(UnitStateBase* unit) {
    EditFootprint(unit, [](CellOccupants& list, UnitStateBase* u) { list.push_back(u); });
}

void FieldCells::RemoveCollision(UnitStateBase* unit) {
    EditFootprint(unit, [](CellOccupants& list, UnitStateBase* u) { list.EraseFirst(u); });
}

UnitStateBase* FieldCells::CheckCollision(std::int32_t x, std::int32_t y, const CardDef& cardDef,
                                          const UnitStateBase* except, bool buildingOnly) const {
    // The cap comes before the even test, so a card of size 4 probes as size 3 around the
    // unshifted position, although EditFootprint registers it from the shifted anchor.
    const std::int32_t probeSize = std::min(cardDef.CellSize, 3);
    FieldPosition anchor(x, y);
    if (probeSize % 2 == 0) {
        anchor = EvenAnchor(anchor);
    }
    const std::uint8_t layers = LayerFlags(cardDef);
    const bool ground = (layers & HasGround) != 0;
    const bool air = (layers & HasAir) != 0;
    const auto firstOf = [&](const CellOccupants& list) -> UnitStateBase* {
        for (UnitStateBase* unit : list) {
            if (unit == except) {
                continue;
            }
            if (buildingOnly && LiveCardDef(unit).Type != CardType::Building) {
                continue;
            }
            return unit;
        }
        return nullptr;
    };
    // The first unit of a layer's list that is not except: the list's first unless that is except
    // and the list holds more; the list itself is read only then.
    const auto firstIn = [&](std::size_t i, std::uint8_t has, std::uint8_t many, UnitStateBase* first,
                             const CellOccupants& list) -> UnitStateBase* {
        const std::uint8_t flags = _flags[i];
        if ((flags & has) == 0) {
            return nullptr;
        }
        // The cached first occupant may not be a building, so this filter has to walk the list and
        // read each unit's card.
        if (buildingOnly) {
            return firstOf(list);
        }
        if (first != except) {
            return first;
        }
        return (flags & many) != 0 ? firstOf(list) : nullptr;
    };
    const auto firstOnCell = [&](std::int32_t cx, std::int32_t cy) __attribute__((always_inline)) -> UnitStateBase* {
        // Cells off the grid and cells without occupants in the card's layers hold nothing to find.
        if (!Contains(cx, cy) || (_flags[Index(cx, cy)] & layers) == 0) {
            return nullptr;
        }
        const std::size_t i = Index(cx, cy);
        // Ground is searched before air within a cell, but the cell order comes first: an air unit
        // on an earlier footprint cell is returned ahead of a ground unit on a later one.
        UnitStateBase* unit = ground ? firstIn(i, HasGround, ManyGround, _firstGround[i], _cells[i].Ground) : nullptr;
        return unit == nullptr && air ? firstIn(i, HasAir, ManyAir, _firstAir[i], _cells[i].Air) : unit;
    };
    if (probeSize == 1) {
        // The usual probe: one cell, without the offset table.
        return firstOnCell(x, y);
    }
    for (const FieldPosition& offset : BattleCoreUtilities::SizeOffsets(probeSize)) {
        if (UnitStateBase* unit = firstOnCell(anchor.X + offset.X, anchor.Y + offset.Y)) {
            return unit;
        }
    }
    return nullptr;
}

// The target is the unit's position plus the direction, so (10, 10) moving by (1, 0) probes (11,
// 10). A direction of (0, 0) probes where it stands, which is one reason the unit itself must be
// skipped.
UnitStateBase* FieldCells::CheckCollision(const UnitStateBase* unit, std::int32_t moveDirectionX,
                                          std::int32_t moveDirectionY) const {
    const CardDef& cardDef = LiveCardDef(unit);
    const FieldPosition position = unit->Position();
    const std::int32_t x = position.X + moveDirectionX;
    const std::int32_t y = position.Y + moveDirectionY;
    if (cardDef.CellSize != 1) {
        return CheckCollision(x, y, cardDef, unit, false);
    }
    // The usual probe, one cell and no building filter, without the general probe's set-up: what
    // firstOnCell answers there.
    if (!Contains(x, y)) {
        return nullptr;
    }
    const std::size_t i = Index(x, y);
    const std::uint8_t flags = _flags[i];
    const std::uint8_t layers = LayerFlags(cardDef);
    if ((flags & layers) == 0) {
        return nullptr;
    }
    if ((layers & flags & HasGround) != 0) {
        if (_firstGround[i] != unit) {
            return _firstGround[i];
        }
        if ((flags & ManyGround) != 0) {
            // A null result here means the ground list held only this unit, so the search goes on
            // to the air layer.
            if (UnitStateBase* found = FirstBut(_cells[i].Ground, unit)) {
                return found;
            }
        }
    }
    if ((layers & flags & HasAir) != 0) {
        if (_firstAir[i] != unit) {
            return _firstAir[i];
        }
        if ((flags & ManyAir) != 0) {
            return FirstBut(_cells[i].Air, unit);
        }
    }
    return nullptr;
}

UnitStateBase* FieldCells::CheckCollisionBuilding(const CardDef& cardDef, FieldPosition position) const {
    // No unit is excepted, since the card being placed is not on the grid as a unit of its own;
    // units that are not buildings are passed over.
    return CheckCollision(position.X, position.Y, cardDef, nullptr, true);
}

bool FieldCells::Walkable(std::int32_t x, std::int32_t y) const {
    assert(Contains(x, y) && "field position outside the grid");
    return Contains(x, y) && (_flags[Index(x, y)] & IsWalkable) != 0;
}

bool FieldCells::PlusUnchangedSince(std::int32_t x, std::int32_t y, std::uint64_t stamp) const {
    for (const FieldPosition& offset : BattleCoreUtilities::SizeOffsets(3)) {
        const std::int32_t cx = x + offset.X;
        const std::int32_t cy = y + offset.Y;
        // The comparison is strict because a caller who read stamp 7 after the edit numbered 7 has
        // already seen that edit; only 8 or later counts as a change. Cells off the grid are
        // skipped because CheckCollision finds nothing there either.
        if (Contains(cx, cy) && _cellStamps[Index(cx, cy)] > stamp) {
            return false;
        }
    }
    return true;
}

// The tests stop at the first cell that is not walkable. An arm reaching past the grid counts as
// blocked, and debug builds assert on it when the cells tested before it were walkable.
bool FieldCells::Intersect(FieldPosition position, std::int32_t size) const {
    const std::int32_t x = position.X;
    const std::int32_t y = position.Y;
    if (size == 1) {
        return !Walkable(x, y);
    }
    // A plus shape whatever the size; callers pass at most 3.
    return !Walkable(x, y) || !Walkable(x - 1, y) || !Walkable(x + 1, y) || !Walkable(x, y - 1) ||
           !Walkable(x, y + 1);
}

FieldCell::Area::Type FieldCells::GetAreaType(FieldPosition position) const {
    if (!position.Valid()) {
        return FieldCell::Area::Type::None;
    }
    // Valid rows reach 90 although the grid has 38: such a row reads as no area.
    const FieldCell* cell = At(position.X, position.Y);
    return cell != nullptr ? cell->AreaType : FieldCell::Area::Type::None;
}

void FieldCells::ClearCollision() {
    ++_occupancyStamp;
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        _cells[i].ClearCollision();
        UpdateFlags(i);
        // Cells that were already empty are stamped too, so any probe on the grid remembered from
        // before the clear reads as changed.
        _cellStamps[i] = _occupancyStamp;
    }
}

}  // namespace Modules::BattleCore
