#pragma once
// The collision grid of one battle: 92 x 38 field cells, each with its fixed terrain (area, ground
// walkability, building placement) and the units whose footprint covers it, one list per collision
// layer. Terrain comes from FieldMap; the twelve river cells at the corners of the bridge ends are
// walkable although the map marks them as wall. Occupancy changes only through AddCollision and
// RemoveCollision; cells refer to units owned by the back end and never own them.
//
// Lists keep insertion order, and every probe walks footprints and lists in table order, so the
// first occupant found is the same on every client. A byte of flags per cell (occupied layers,
// walkability) lets a probe pass empty cells without reading them.
//
// Positions outside the grid: reads answer "not walkable, no occupants", writes are ignored. A
// footprint may reach past the grid (a large unit at the edge) and its outer cells are skipped; a
// single position outside is a caller's fault and debug builds assert on it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class CardDef;
class UnitStateBase;

// The units whose footprint covers one cell in one layer, in the order they came. A crowd stacks
// a few on a cell: the first InPlace stay inside the cell, so that walking onto a cell allocates
// nothing; more move all of them to the heap until they are InPlace again.
class CellOccupants {
public:
    static constexpr std::uint32_t InPlace = 3;

    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    UnitStateBase* front() const { return data()[0]; }
    UnitStateBase* const* begin() const { return data(); }
    UnitStateBase* const* end() const { return data() + _size; }
    void push_back(UnitStateBase* unit) {
        if (_size < InPlace) {
            _inPlace[_size++] = unit;
            return;
        }
        if (_size == InPlace) {
            _spilled.assign(_inPlace, _inPlace + InPlace);
        }
        _spilled.push_back(unit);
        ++_size;
    }
    // Removes the first entry of unit, if any; the others keep their order.
    void EraseFirst(const UnitStateBase* unit);
    void clear() {
        _size = 0;
        _spilled.clear();
    }

private:
    UnitStateBase* const* data() const { return _size <= InPlace ? _inPlace : _spilled.data(); }

    std::uint32_t _size = 0;
    UnitStateBase* _inPlace[InPlace] = {};
    // All of them while more than InPlace.
    std::vector<UnitStateBase*> _spilled;
};

namespace FieldCellDetail {
// Low and high field corners of a paint cell.
constexpr BattleInterface::FieldPosition PaintLow(std::int32_t px, std::int32_t py) {
    return BattleInterface::FieldPosition(3 * px - 2, 3 * py - 2);
}
constexpr BattleInterface::FieldPosition PaintHigh(std::int32_t px, std::int32_t py) {
    return BattleInterface::FieldPosition(3 * px, 3 * py);
}
}  // namespace FieldCellDetail

class FieldCell {
public:
    using FieldPosition = BattleInterface::FieldPosition;

    // Inclusive rectangle of field cells.
    struct Area {
        enum class Type : std::int32_t { None = 0, Left = 1, Right = 2, BridgeUpper = 3, BridgeMiddle = 4, BridgeLower = 5 };

        FieldPosition Min;
        FieldPosition Max;

        constexpr bool IsArea(FieldPosition position) const {
            return Min.X <= position.X && position.X <= Max.X && Min.Y <= position.Y && position.Y <= Max.Y;
        }
        static constexpr bool IsBridge(Type type) {
            return type == Type::BridgeUpper || type == Type::BridgeMiddle || type == Type::BridgeLower;
        }
        // "[Area: Min=(1,1), Max=(42,36)]".
        std::string ToString() const;
    };

    // Area bounds in paint cells.
    static constexpr std::int32_t LeftAreaLeft = 1;
    static constexpr std::int32_t LeftAreaRight = 14;
    static constexpr std::int32_t BridgeLeft = 15;
    static constexpr std::int32_t BridgeRight = 16;
    static constexpr std::int32_t RightAreaLeft = 17;
    static constexpr std::int32_t RightAreaRight = 30;
    static constexpr std::int32_t AreaYMin = 1;
    static constexpr std::int32_t BridgeLowerMin = 2;
    static constexpr std::int32_t BridgeLowerMax = 3;
    static constexpr std::int32_t BridgeMiddleMin = 6;
    static constexpr std::int32_t BridgeMiddleMax = 7;
    static constexpr std::int32_t BridgeUpperMin = 10;
    static constexpr std::int32_t BridgeUpperMax = 11;
    static constexpr std::int32_t AreaYMax = 12;

    // The areas in field cells: a paint corner's low field corner to the other's high corner.
    static constexpr Area LeftArea{FieldCellDetail::PaintLow(LeftAreaLeft, AreaYMin),
                                   FieldCellDetail::PaintHigh(LeftAreaRight, AreaYMax)};
    static constexpr Area RightArea{FieldCellDetail::PaintLow(RightAreaLeft, AreaYMin),
                                    FieldCellDetail::PaintHigh(RightAreaRight, AreaYMax)};
    static constexpr Area BridgeLowerArea{FieldCellDetail::PaintLow(BridgeLeft, BridgeLowerMin),
                                          FieldCellDetail::PaintHigh(BridgeRight, BridgeLowerMax)};
    static constexpr Area BridgeMiddleArea{FieldCellDetail::PaintLow(BridgeLeft, BridgeMiddleMin),
                                           FieldCellDetail::PaintHigh(BridgeRight, BridgeMiddleMax)};
    static constexpr Area BridgeUpperArea{FieldCellDetail::PaintLow(BridgeLeft, BridgeUpperMin),
                                          FieldCellDetail::PaintHigh(BridgeRight, BridgeUpperMax)};

    // The area of a type; all zeros for None and unknown values.
    static constexpr Area GetArea(Area::Type type) {
        switch (type) {
            case Area::Type::Left:
                return LeftArea;
            case Area::Type::Right:
                return RightArea;
            case Area::Type::BridgeLower:
                return BridgeLowerArea;
            case Area::Type::BridgeMiddle:
                return BridgeMiddleArea;
            case Area::Type::BridgeUpper:
                return BridgeUpperArea;
            default:
                return Area{};
        }
    }

    // The walkable river cells one row outside each bridge end, at the bridge's two edge columns.
    static constexpr bool IsLowerEdge(std::int32_t x, std::int32_t y) { return IsEdge(BridgeLowerArea, x, y); }
    static constexpr bool IsMiddleEdge(std::int32_t x, std::int32_t y) { return IsEdge(BridgeMiddleArea, x, y); }
    static constexpr bool IsUpperEdge(std::int32_t x, std::int32_t y) { return IsEdge(BridgeUpperArea, x, y); }

    // Terrain of field cell (x, y).
    FieldCell(std::int32_t x, std::int32_t y);

    // Lists the unit in the lists of its card's collision layers. NullReferenceError when the
    // unit's core is gone.
    void AddCollision(UnitStateBase* unit);
    // Removes the first occurrence of the unit from the lists of its layers.
    void RemoveCollision(UnitStateBase* unit);
    void ClearCollision();
    // Index of the unit among the Ground units standing exactly on its position, else among the Air
    // units on it; -1 when it is in neither.
    std::int32_t FindIndex(const UnitStateBase* unit) const;

    // "Placable=True".
    std::string ToString() const;

    Area::Type AreaType = Area::Type::None;
    // Ground units may stand here.
    bool PlacableGround = false;
    // A building may be placed with its centre here.
    bool PlacableBulding = false;
    CellOccupants Air;
    CellOccupants Ground;

private:
    static constexpr bool IsEdge(const Area& bridge, std::int32_t x, std::int32_t y) {
        return (x == bridge.Min.X || x == bridge.Max.X) && (y == bridge.Min.Y - 1 || y == bridge.Max.Y + 1);
    }
};

class FieldCells {
public:
    using FieldPosition = BattleInterface::FieldPosition;

    static constexpr std::int32_t XCount = FieldPosition::MaxX;
    static constexpr std::int32_t YCount = FieldPosition::MaxY;

    FieldCells();
    FieldCells(const FieldCells&) = delete;
    FieldCells& operator=(const FieldCells&) = delete;

    static constexpr bool Contains(std::int32_t x, std::int32_t y) { return x >= 0 && x < XCount && y >= 0 && y < YCount; }
    // The cell; std::out_of_range outside the grid.
    FieldCell& Cell(std::int32_t x, std::int32_t y);
    const FieldCell& Cell(std::int32_t x, std::int32_t y) const;
    FieldCell& Cell(FieldPosition position) { return Cell(position.X, position.Y); }
    const FieldCell& Cell(FieldPosition position) const { return Cell(position.X, position.Y); }
    // The cell, or null outside the grid.
    FieldCell* Find(std::int32_t x, std::int32_t y) { return Contains(x, y) ? &_cells[Index(x, y)] : nullptr; }
    const FieldCell* Find(std::int32_t x, std::int32_t y) const {
        return Contains(x, y) ? &_cells[Index(x, y)] : nullptr;
    }

    // What a probe reads first of a cell, one byte a cell so that the whole grid stays in the
    // nearest cache: the cell has Ground occupants, Air occupants, walkable ground.
    static constexpr std::uint8_t HasGround = 1;
    static constexpr std::uint8_t HasAir = 2;
    static constexpr std::uint8_t IsWalkable = 4;
    // More than one occupant in the layer.
    static constexpr std::uint8_t ManyGround = 8;
    static constexpr std::uint8_t ManyAir = 16;
    // The flags of (x, y) inside the grid.
    std::uint8_t Flags(std::int32_t x, std::int32_t y) const { return _flags[Index(x, y)]; }
    // The occupant flags of the layers a card collides with.
    static std::uint8_t LayerFlags(const CardDef& cardDef);
    // (x, y) inside the grid holds no unit but unit in the given layers (HasGround, HasAir).
    bool HoldsOnly(std::int32_t x, std::int32_t y, std::uint8_t layers, const UnitStateBase* unit) const {
        const std::size_t i = Index(x, y);
        const std::uint8_t flags = _flags[i];
        return ((layers & HasGround) == 0 || (flags & HasGround) == 0 ||
                ((flags & ManyGround) == 0 && _firstGround[i] == unit)) &&
               ((layers & HasAir) == 0 || (flags & HasAir) == 0 || ((flags & ManyAir) == 0 && _firstAir[i] == unit));
    }

    // Registers the unit on every cell of its footprint, in footprint order.
    void AddCollision(UnitStateBase* unit);
    void RemoveCollision(UnitStateBase* unit);
    // First unit on the footprint of cardDef at (x, y) that shares a collision layer with the card
    // and is not except (with buildingOnly: and is a building); the footprint is capped at size 3.
    UnitStateBase* CheckCollision(std::int32_t x, std::int32_t y, const CardDef& cardDef, const UnitStateBase* except,
                                  bool buildingOnly) const;
    // The unit's own probe one step ahead in the move direction, ignoring itself.
    UnitStateBase* CheckCollision(const UnitStateBase* unit, std::int32_t moveDirectionX,
                                  std::int32_t moveDirectionY) const;
    // A building in the way of placing cardDef at position.
    UnitStateBase* CheckCollisionBuilding(const CardDef& cardDef, FieldPosition position) const;
    // The walkability probe hits ground that is not walkable: the cell itself for size 1, the plus
    // of five cells around it for any other size.
    bool Intersect(FieldPosition position, std::int32_t size) const;
    // None for positions that are not Valid, else the cell's area.
    FieldCell::Area::Type GetAreaType(FieldPosition position) const;
    void ClearCollision();
    // Grows with every AddCollision, RemoveCollision and ClearCollision (never 0): while it stands,
    // every collision check answers as before.
    std::uint64_t OccupancyStamp() const { return _occupancyStamp; }
    // No unit entered or left a cell that CheckCollision of a card of cellSize at (x, y) reads
    // since OccupancyStamp() was stamp: the probe answers as it did then. A step that lasts many
    // turns asks this instead of the whole grid's stamp.
    bool ProbeUnchangedSince(std::int32_t x, std::int32_t y, std::int32_t cellSize, std::uint64_t stamp) const {
        if (cellSize == 1) {
            return !Contains(x, y) || _cellStamps[Index(x, y)] <= stamp;
        }
        // Size 2 has no footprint cells; 3 and more probe the plus of size 3.
        if (cellSize < 3) {
            return true;
        }
        if (x >= 1 && x < XCount - 1 && y >= 1 && y < YCount - 1) {
            const std::uint64_t* centre = &_cellStamps[Index(x, y)];
            return (centre[0] <= stamp) & (centre[-1] <= stamp) & (centre[1] <= stamp) & (centre[-YCount] <= stamp) &
                   (centre[YCount] <= stamp);
        }
        return PlusUnchangedSince(x, y, stamp);
    }

private:
    static constexpr std::size_t Index(std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(x) * YCount + static_cast<std::size_t>(y);
    }
    // Reads and writes through a position; null outside the grid (asserting in debug builds).
    FieldCell* At(std::int32_t x, std::int32_t y);
    const FieldCell* At(std::int32_t x, std::int32_t y) const;
    bool Walkable(std::int32_t x, std::int32_t y) const;
    // ProbeUnchangedSince's plus at the grid's edge, its cells outside skipped.
    bool PlusUnchangedSince(std::int32_t x, std::int32_t y, std::uint64_t stamp) const;

    // Keeps the occupant flags of a cell, and the first occupants of the layers given, after its
    // lists changed.
    void UpdateFlags(std::size_t index, std::uint8_t layers = HasGround | HasAir);
    template <class Edit>
    void EditFootprint(UnitStateBase* unit, Edit edit);

    // [x][y] flattened, x outer.
    std::vector<FieldCell> _cells;
    std::uint64_t _occupancyStamp = 1;
    // Per cell as _cells; the occupant flags follow the lists, which change only through this class.
    std::vector<std::uint8_t> _flags;
    // Per cell: the first unit of each list (null when empty), which most probes need alone.
    std::vector<UnitStateBase*> _firstGround;
    std::vector<UnitStateBase*> _firstAir;
    // Per cell: the occupancy stamp of the last change of its lists (0: none yet).
    std::vector<std::uint64_t> _cellStamps;
};

}  // namespace Modules::BattleCore
