#pragma once
// The listed units by team and by block of 4 x 4 field cells, kept current by the back end as
// units are registered, move and are removed, so that the target search visits only the enemies
// that can be within reach instead of the whole unit list. A block holds its units in no
// particular order: each entry carries its registration number, which grows along the unit list,
// so a search that orders equal distances by it picks what a walk of the list in order picks.
//
// Entries live in a slot array reused slot by slot (after a battle's largest crowd nothing is
// allocated); blocks chain their slots through indices, and each team keeps its cells packed in
// one array, which a search over few units tests in a row. Units whose cell is far outside the field (no such cell is reached in play) are kept
// in a chain of their own that every search walks, so no unit is ever out of a search's sight.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class CardDef;
class UnitStateBase;

class UnitSearchIndex {
public:
    using FieldPosition = BattleInterface::FieldPosition;

    static constexpr std::int32_t BlockShift = 2;
    static constexpr std::int32_t BlocksX = (FieldPosition::MaxX + (1 << BlockShift) - 1) >> BlockShift;
    static constexpr std::int32_t BlocksY = (FieldPosition::MaxY + (1 << BlockShift) - 1) >> BlockShift;
    // Cells further out than this from the grid go to the far chain: their squared distances
    // would leave the range where a block's bounds bound them.
    static constexpr std::int32_t FarLimit = 4096;
    static constexpr std::int32_t None = -1;

    struct Entry {
        UnitStateBase* Unit = nullptr;
        const CardDef* Card = nullptr;
        std::uint32_t Order = 0;
        std::int32_t X = 0;
        std::int32_t Y = 0;
        std::int32_t Team = None;
        // Chain of the block (or the far chain), and the place in the team's cell list.
        std::int32_t Chain = None;
        std::int32_t Next = None;
        std::int32_t Prev = None;
        std::int32_t TeamIndex = None;
    };

    UnitSearchIndex();

    // Enters a unit; order must grow with every call of one battle. Units of a team other than 0
    // and 1 (none in play) share one chain that the callers walk apart. Remembers the slot in the unit.
    void Add(UnitStateBase& unit, std::int32_t teamId, const CardDef& card, FieldPosition position, std::uint32_t order);
    // The unit's cell changed; nothing for a unit that is not entered.
    void Move(UnitStateBase& unit, FieldPosition position);
    void Remove(UnitStateBase& unit);
    // Forgets every entry and the slots remembered in their units.
    void Clear();

    // Entries of team 0, of team 1, or (OtherTeams) of any other team.
    static constexpr std::int32_t OtherTeams = 2;
    std::int32_t Count(std::int32_t group) const { return _teamCount[static_cast<std::size_t>(group)]; }

    // Calls visit(entry) for every entry of teamId (0 or 1) whose cell lies in [x0, x1] x [y0, y1]
    // and for entries of the far chain, each once, in no particular order.
    // mayHold(lowX, highX, lowY, highY), asked before each block with the cells the block can hold
    // (edge blocks reach out without bound), may skip it by answering false.
    template <class Visit, class MayHold>
    void ForEachNear(std::int32_t teamId, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                     Visit&& visit, MayHold&& mayHold) const {
        const std::int32_t bx0 = BlockOf(x0, FieldPosition::MaxX);
        const std::int32_t bx1 = BlockOf(x1, FieldPosition::MaxX);
        const std::int32_t by0 = BlockOf(y0, FieldPosition::MaxY);
        const std::int32_t by1 = BlockOf(y1, FieldPosition::MaxY);
        const std::int32_t team = teamId & 1;
        // No entry in a block column or row of the box: nothing to visit but the far chain.
        if (!Occupied(_columnMask[static_cast<std::size_t>(team)], bx0, bx1) ||
            !Occupied(_rowMask[static_cast<std::size_t>(team)], by0, by1)) {
            WalkChain(_heads[static_cast<std::size_t>(FarChain(team))], visit);
            return;
        }
        // A few units are cheaper to test one by one than many empty blocks.
        if (_teamCount[static_cast<std::size_t>(team)] <= (bx1 - bx0 + 1) * (by1 - by0 + 1)) {
            for (const TeamCell& cell : _teamCells[static_cast<std::size_t>(team)]) {
                if (cell.X >= x0 && cell.X <= x1 && cell.Y >= y0 && cell.Y <= y1) {
                    visit(_entries[static_cast<std::size_t>(cell.Slot)]);
                }
            }
            return;
        }
        for (std::int32_t bx = bx0; bx <= bx1; ++bx) {
            const std::int32_t lowX = bx == 0 ? -FarLimit : bx << BlockShift;
            const std::int32_t highX = bx == BlocksX - 1 ? FarLimit : (bx << BlockShift) + (1 << BlockShift) - 1;
            for (std::int32_t by = by0; by <= by1; ++by) {
                const std::int32_t chain = _heads[static_cast<std::size_t>(ChainIndex(team, bx, by))];
                if (chain == None) {
                    continue;
                }
                const std::int32_t lowY = by == 0 ? -FarLimit : by << BlockShift;
                const std::int32_t highY = by == BlocksY - 1 ? FarLimit : (by << BlockShift) + (1 << BlockShift) - 1;
                if (mayHold(lowX, highX, lowY, highY)) {
                    WalkChainInBox(chain, x0, x1, y0, y1, visit);
                }
            }
        }
        WalkChain(_heads[static_cast<std::size_t>(FarChain(team))], visit);
    }
    template <class Visit>
    void ForEachNear(std::int32_t teamId, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                     Visit&& visit) const {
        ForEachNear(teamId, x0, x1, y0, y1, visit, [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
            return true;
        });
    }

    // Every entry of team 0 or 1, or of the OtherTeams group.
    template <class Visit>
    void ForEachOfTeam(std::int32_t group, Visit&& visit) const {
        for (const TeamCell& cell : _teamCells[static_cast<std::size_t>(group)]) {
            visit(_entries[static_cast<std::size_t>(cell.Slot)]);
        }
    }

    // Every entry of a king (card 10000), of any team.
    template <class Visit>
    void ForEachKing(Visit&& visit) const {
        for (std::int32_t slot : _kingSlots) {
            visit(_entries[static_cast<std::size_t>(slot)]);
        }
    }

private:
    // A team's entries packed with their cells, for tests of many entries in a row.
    struct TeamCell {
        std::int32_t X;
        std::int32_t Y;
        std::int32_t Slot;
    };

    static constexpr std::int32_t ChainsPerTeam = BlocksX * BlocksY + 1;

    static constexpr std::int32_t BlockOf(std::int32_t v, std::int32_t cells) {
        return std::clamp(v, 0, cells - 1) >> BlockShift;
    }
    static constexpr std::int32_t ChainIndex(std::int32_t team, std::int32_t bx, std::int32_t by) {
        return team * ChainsPerTeam + bx * BlocksY + by;
    }
    static constexpr std::int32_t FarChain(std::int32_t team) { return team * ChainsPerTeam + BlocksX * BlocksY; }
    static constexpr std::int32_t GroupOf(std::int32_t team) { return team == 0 || team == 1 ? team : OtherTeams; }
    // The block chain of a cell for team 0 or 1, the far chain, or the one chain of other teams.
    static std::int32_t ChainOf(std::int32_t team, std::int32_t x, std::int32_t y);

    template <class Visit>
    void WalkChain(std::int32_t i, Visit& visit) const {
        while (i != None) {
            const Entry& entry = _entries[static_cast<std::size_t>(i)];
            i = entry.Next;
            visit(entry);
        }
    }

    // A block reaches past the box: its entries outside it are dropped here, before the visit,
    // which tests (and drops) them anyway. Block cells are bounded, so the compares cannot wrap.
    template <class Visit>
    void WalkChainInBox(std::int32_t i, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                        Visit& visit) const {
        while (i != None) {
            const Entry& entry = _entries[static_cast<std::size_t>(i)];
            i = entry.Next;
            if (entry.X >= x0 && entry.X <= x1 && entry.Y >= y0 && entry.Y <= y1) {
                visit(entry);
            }
        }
    }

    static constexpr bool Occupied(std::uint32_t mask, std::int32_t low, std::int32_t high) {
        return high >= low && ((mask >> low) & ((2u << (high - low)) - 1u)) != 0;
    }
    // Keeps the block column and row counts of a block chain (not the far or other-team chains).
    void CountBlock(std::int32_t chain, std::int32_t delta);

    void Link(std::int32_t slot, std::int32_t chain);
    void Unlink(std::int32_t slot);

    std::vector<Entry> _entries;
    std::array<std::vector<TeamCell>, 3> _teamCells;
    std::vector<std::int32_t> _freeSlots;
    // Few: one king per team.
    std::vector<std::int32_t> _kingSlots;
    std::array<std::int32_t, 2 * ChainsPerTeam + 1> _heads;
    std::array<std::int32_t, 3> _teamCount{0, 0, 0};
    // Per team 0 and 1: entries in each block column and row, and the masks of the non-empty ones.
    std::array<std::array<std::int32_t, BlocksX>, 2> _columnCount{};
    std::array<std::array<std::int32_t, BlocksY>, 2> _rowCount{};
    std::array<std::uint32_t, 2> _columnMask{0, 0};
    std::array<std::uint32_t, 2> _rowMask{0, 0};
    static_assert(BlocksX <= 32 && BlocksY <= 32, "block masks are 32 bits");
};

}  // namespace Modules::BattleCore
