/*
 * Floods outward from the four neighbours of a cell and paints each region that the player's team
 * closes in completely. Fill tries the neighbours in turn, Search gathers a region without
 * changing the field, and TryFill paints it only if the search never left the field. The work
 * lists are members reused between calls, so one filler serves one fill at a time.
 */
#pragma once
// The enclosed-area fill written the plain way: the visited cells are looked up in the visited
// list itself (quadratic in the region size). The grid's own fill must paint the same cells in the
// same order; the tests and the benchmark compare the two.

#include <cstdint>
#include <vector>

#include "battle_core/field/PaintCells.h"
#include "battle_core/cards/PlayerInfo.h"

namespace PaintReference {

using Modules::BattleCore::PaintCells;
using Modules::BattleCore::PlayerInfo;
using Modules::BattleInterface::PaintPosition;

class LinearFiller {
public:
    LinearFiller() {
        _result.reserve(360);
        _listPaint.reserve(360);
        // Index 0 is the base entry and the search starts at 1. Each gathered cell adds at most
        // one level, so the deepest index is the cell count plus 1.
        _stack.resize(PaintCells::XCount * PaintCells::YCount + 2);
    }

    // The neighbours go in the order Y - 1, Y + 1, X - 1, X + 1, which fixes the order of the
    // result. Each one sees the field as the earlier ones left it. The returned reference holds
    // only until the next Fill.
    const std::vector<PaintPosition>& Fill(PaintCells& cells, PaintPosition s, PlayerInfo& player,
                                           std::int32_t turn) {
        _result.clear();
        TryFill(cells, {s.X, s.Y - 1}, player, turn);
        TryFill(cells, {s.X, s.Y + 1}, player, turn);
        TryFill(cells, {s.X - 1, s.Y}, player, turn);
        TryFill(cells, {s.X + 1, s.Y}, player, turn);
        return _result;
    }

private:
    // State tells how far a cell has got: 0 not yet examined, then 1, 2 and 3 once its Y - 1, Y +
    // 1 and X - 1 neighbours have been started.
    struct Entry {
        PaintPosition Position;
        int State = 0;
    };

    void TryFill(PaintCells& cells, PaintPosition n, PlayerInfo& player, std::int32_t turn) {
        // Valid must be tested before the cell is looked up.
        if (!n.Valid() || cells.Cell(n).OwnerTeamId() == player.TeamId) {
            return;
        }
        _listPaint.clear();
        if (!Search(cells, n, player.TeamId)) {
            return;
        }
        // Painting waits for the full search, so an open region stays untouched. Cells whose Paint
        // returns false are left out of the result.
        for (const PaintPosition p : _listPaint) {
            if (cells.Cell(p).Paint(&player, turn)) {
                _result.push_back(p);
            }
        }
    }

    bool Contains(PaintPosition p) const {
        for (const PaintPosition q : _listPaint) {
            if (q == p) {
                return true;
            }
        }
        return false;
    }

    // Depth-first search on an explicit stack; true means the region is enclosed. For a lone cell
    // 5,5 ringed by the team, 5,4 then 5,6 then 4,5 are each pushed and popped, 6,5 takes over the
    // cell's entry and pops to level 0, and one cell is left in _listPaint.
    bool Search(const PaintCells& cells, PaintPosition n, std::int32_t team) {
        // Popping level 1 reads this entry before the loop ends.
        _stack[0] = {n, 0};
        _stack[1] = {n, 0};
        int level = 1;
        PaintPosition cur = n;
        while (level >= 1) {
            Entry& e = _stack[static_cast<std::size_t>(level)];
            if (e.State == 0) {
                if (!cur.Valid()) {
                    // Reaching the edge of the field means the region is open, whatever has been
                    // gathered so far.
                    return false;
                }
                if (cells.Cell(cur).OwnerTeamId() == team || Contains(cur)) {
                    --level;
                    cur = _stack[static_cast<std::size_t>(level)].Position;
                    continue;
                }
                _listPaint.push_back(cur);
                e.State = 1;
                cur = {cur.X, cur.Y - 1};
                _stack[static_cast<std::size_t>(++level)] = {cur, 0};
            } else if (e.State == 1) {
                e.State = 2;
                cur = {cur.X, cur.Y + 1};
                _stack[static_cast<std::size_t>(++level)] = {cur, 0};
            } else if (e.State == 2) {
                e.State = 3;
                cur = {cur.X - 1, cur.Y};
                _stack[static_cast<std::size_t>(++level)] = {cur, 0};
            } else {
                // The last neighbour replaces this entry instead of being pushed, so when it is
                // done control returns straight to the parent cell.
                cur = {cur.X + 1, cur.Y};
                e = {cur, 0};
            }
        }
        return true;
    }

    std::vector<PaintPosition> _result;
    std::vector<PaintPosition> _listPaint;
    std::vector<Entry> _stack;
};

}  // namespace PaintReference
