#pragma once
// The paint grid of one battle: 32 x 14 paint cells, of which 1..30 x 1..12 score. Each cell
// belongs to team 0, team 1 or nobody. Units paint the cell they cross, placements and some deaths
// paint delayed circles, and whenever a cell changes hands the painting team claims every region it
// encloses next to that cell (the enclosed-area fill). Every visible change leaves as a back-end
// message: FieldUnitPaint for the painted cell, then FieldAreaPaint for what its fill claimed.
//
// The fill is part of the lockstep simulation: which cells it paints, and the order in which it
// lists them, must match every other client. It tries the four neighbours of the painted cell
// (up, down, left, right); from each it runs a depth-first search with an explicit stack that visits
// up, down, left, right, stops at the painting team's cells and gives up as soon as it steps off
// the scoring area. A region that never touches the outside is enclosed, and its cells are painted
// in visiting order. Visited cells are marked with a per-search stamp instead of being looked up
// in the visited list, which keeps the order and makes the search linear in the region size.
//
// No allocation in steady state: the result and visited lists, the stack and the stamp arrays are
// members sized for the whole grid.
//
// Positions outside the grid: reads answer "no cell", writes are ignored, debug builds assert.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class BackEnd;
class CardStateCore;
class PlayerInfo;
class UnitStateBase;

class PaintCell {
public:
    // Initial owner and lock from the map.
    PaintCell(std::int32_t x, std::int32_t y);

    // Paints the cell for the owner's team and player. False (and nothing changes) when the team
    // already owns it, it is locked, or it is coated at that turn. NullReferenceError without an owner.
    bool Paint(PlayerInfo* owner, std::int32_t turn);
    // The same tests; sets only the team.
    bool Paint(std::int32_t ownerTeamId, std::int32_t turn);
    // Makes the cell unowned unless it is locked or coated at that turn.
    void Reset(std::int32_t turn);
    bool IsCoatingLocked(std::int32_t turn) const { return turn < _CoatingLockedEndTurn; }
    void Coating(std::int32_t endTurn) { _CoatingLockedEndTurn = endTurn; }
    std::int32_t CoatingLockedEndTurn() const { return _CoatingLockedEndTurn; }

    // Whose paint the cell shows; null for the initial paint and after a reset.
    PlayerInfo* OwnerPlayer = nullptr;
    // Walls and each team's back column: never change owner, lock or coating.
    bool SystemLocked() const { return _SystemLocked; }
    bool OwnerLocked() const { return _OwnerLocked; }
    // Ignored while system-locked.
    void SetOwnerLocked(bool locked);
    // 0, 1, or -1 for nobody.
    std::int32_t OwnerTeamId() const { return _OwnerTeamId; }
    // Ignored while locked.
    void SetOwnerTeamId(std::int32_t teamId);

    // "Owner=0 OwnerLocked=True SystemLocked=False".
    std::string ToString() const;

private:
    bool _SystemLocked = false;
    bool _OwnerLocked = false;
    std::int32_t _OwnerTeamId = -1;
    std::int32_t _CoatingLockedEndTurn = 0;
};

class PaintCells {
public:
    using FieldPosition = BattleInterface::FieldPosition;
    using PaintPosition = BattleInterface::PaintPosition;

    static constexpr std::int32_t XCount = PaintPosition::MaxX;
    static constexpr std::int32_t YCount = PaintPosition::MaxY;

    // A delayed circle paint.
    struct CirclePaintCell {
        FieldPosition Position;  // the centre
        std::int32_t Turn = 0;   // painted in the first update at or after this turn
        PlayerInfo* Owner = nullptr;
        std::int32_t TeamId = -1;
        std::int32_t Range = 0;  // radius in field cells
    };

    // The enclosed-area fill and its scratch space, reused by every fill of the grid.
    class PaintFiller {
    public:
        PaintFiller();

        // Claims for player every region it encloses next to start (see the header comment) and
        // answers the claimed cells in painting order. The list is the filler's own and is refilled
        // by the next fill. NullReferenceError without a player.
        const std::vector<PaintPosition>& Fill(PaintCells& cells, PaintPosition start, PlayerInfo* player,
                                               std::int32_t turn);
        const std::vector<PaintPosition>& Result() const { return _result; }

    private:
        struct PaintStack {
            PaintPosition Position;
            std::int32_t State = 0;  // the next neighbour to visit
        };

        void TryFill(PaintCells& cells, PaintPosition seed, PlayerInfo& player, std::int32_t turn);
        // True when a run of cells not the team's, straight or turning once, leads from seed off
        // the scoring area: the region is open then, which the search may find only after
        // walking much of it.
        static bool OpenInLine(const PaintCells& cells, PaintPosition seed, std::int32_t teamId);
        static bool RunLeaves(const PaintCells& cells, PaintPosition start, std::int32_t stepX, std::int32_t stepY,
                              std::int32_t teamId);
        // Depth-first search of the region around seed; true when it is enclosed. _listPaint holds
        // the visited cells in visiting order.
        bool GetFillList(const PaintCells& cells, PaintPosition seed, std::int32_t teamId);
        bool Visited(PaintPosition position) const { return _visitStamp[Index(position)] == _stamp; }
        void NewSearch();

        // Enough for every scoring cell; an enclosed region never touches the border rows and
        // columns, so it has at most 28 x 10 cells.
        static constexpr std::size_t ListMax = 360;
        // A search path holds distinct cells plus the one step being examined; the whole grid
        // bounds it, so the stack cannot overflow whatever the field looks like.
        static constexpr std::size_t StackMax = static_cast<std::size_t>(XCount) * YCount + 2;

        std::vector<PaintPosition> _result;
        std::vector<PaintPosition> _listPaint;
        std::array<PaintStack, StackMax> _stack{};
        std::array<std::uint32_t, static_cast<std::size_t>(XCount) * YCount> _visitStamp{};
        std::uint32_t _stamp = 0;
    };

    explicit PaintCells(BattleCore::BackEnd& backEnd);
    PaintCells(const PaintCells&) = delete;
    PaintCells& operator=(const PaintCells&) = delete;

    BattleCore::BackEnd& BackEnd() const { return *_backEnd; }

    static constexpr bool Contains(std::int32_t x, std::int32_t y) { return x >= 0 && x < XCount && y >= 0 && y < YCount; }
    // The cell; std::out_of_range outside the grid.
    PaintCell& Cell(std::int32_t x, std::int32_t y);
    const PaintCell& Cell(std::int32_t x, std::int32_t y) const;
    PaintCell& Cell(PaintPosition position) { return Cell(position.X, position.Y); }
    const PaintCell& Cell(PaintPosition position) const { return Cell(position.X, position.Y); }
    // The cell, or null outside the grid.
    PaintCell* Find(std::int32_t x, std::int32_t y) { return Contains(x, y) ? &_cells[Index(x, y)] : nullptr; }
    const PaintCell* Find(std::int32_t x, std::int32_t y) const {
        return Contains(x, y) ? &_cells[Index(x, y)] : nullptr;
    }

    // Scoring cells owned by the team.
    std::int32_t CountTeamPoint(std::int32_t teamId) const;

    // Queues a circle of radius range around the core's position, painted for its player delayTurn
    // turns from now.
    void PaintCircleArea(const CardStateCore& core, std::int32_t range, std::int32_t delayTurn);
    // Once per turn before any unit acts: paints the circles that are due, last queued first.
    // Inline: most turns have no circle queued.
    void Update() {
        if (!_circlePaintCellQueue.empty()) {
            PaintDueCircles();
        }
    }
    // A unit finished a step or jump: it paints its paint cell once it stands on the cell's centre
    // row or column. Does nothing for a unit whose core is gone.
    void PaintByMove(const UnitStateBase& unit, std::int32_t moveDirectionX, std::int32_t moveDirectionY);
    // Locks (or unlocks) the scoring cells under the unit's rectangle; teamId is not used.
    void LockRect(const UnitStateBase& unit, std::int32_t teamId, bool setLock);
    // Clears the 3 x 3 scoring cells around position that are not locked, coated or teamId's.
    void ResetPaint(PaintPosition position, std::int32_t teamId);
    // Coats the 3 x 3 cells around position that lie within 1..28 x 1..10 until endTurn.
    void Coating(PaintPosition position, std::int32_t coatingEndTurn);
    // Clears the column P.X from P.Y - halfSpan to P.Y + halfSpan like ResetPaint; nothing at all
    // (not even a message) when P.X is outside 1..30.
    void ResetPaintVirtical(PaintPosition position, std::int32_t halfSpan, std::int32_t teamId);

    // The enclosed-area fill for player from start at the current turn (see PaintFiller::Fill).
    const std::vector<PaintPosition>& FillEnclosedAreas(PaintPosition start, PlayerInfo* player);

    const std::vector<CirclePaintCell>& CirclePaintCellQueue() const { return _circlePaintCellQueue; }

private:
    static constexpr std::size_t Index(std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(x) * YCount + static_cast<std::size_t>(y);
    }
    static constexpr std::size_t Index(PaintPosition position) { return Index(position.X, position.Y); }
    PaintCell* At(std::int32_t x, std::int32_t y);
    // Paints one cell for the player and, when it changed, reports it and claims what it encloses.
    void PaintAndClaim(PaintPosition position, PlayerInfo* player, std::int32_t teamId, std::int32_t dirX,
                       std::int32_t dirY);
    void PaintDueCircles();
    void PaintCircle(const CirclePaintCell& circle);
    static void MakeUnowned(PaintCell& cell);

    BattleCore::BackEnd* _backEnd;
    // [x][y] flattened, x outer.
    std::vector<PaintCell> _cells;
    PaintFiller _filler;
    std::vector<CirclePaintCell> _circlePaintCellQueue;
    // The earliest turn of a queued circle: before it no circle is due and the walk is skipped.
    std::int32_t _nextCircleTurn = std::numeric_limits<std::int32_t>::max();
    // Circle scratch: the field cells of the circle and which paint cells it has handled.
    std::vector<FieldPosition> _circlePositions;
    std::array<std::uint32_t, static_cast<std::size_t>(XCount) * YCount> _circleStamp{};
    std::uint32_t _circleStampValue = 0;
};

}  // namespace Modules::BattleCore
