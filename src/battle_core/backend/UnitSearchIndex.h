#pragma once
// The listed units by team and by block of 4 x 4 field cells, kept current by the back end as
// units are registered, move and are removed, so that the target search visits only the enemies
// that can be within reach instead of the whole unit list. A block holds its units in no
// particular order: each record carries its registration number, which grows along the unit list,
// so a search that orders equal distances by it picks what a walk of the list in order picks.
//
// A search reads only small records packed by block (cell, registration number, kind, slot);
// the unit and card behind one are in a slot array reused slot by slot (after a battle's largest
// crowd nothing is allocated). Each team also keeps its records in one array in list order, which
// a search over few units tests in a row and the route search walks as the unit list. Units whose
// cell is far outside the field (no such cell is reached in play) are kept in a list of their own
// that every search looks at, so no unit is ever out of sight.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "battle_interface/FieldPosition.h"
#include "schema/CardEnums.h"

namespace Modules::BattleCore {

class CardDef;
class UnitStateBase;

class UnitSearchIndex {
public:
    using FieldPosition = BattleInterface::FieldPosition;

    static constexpr std::int32_t BlockShift = 2;
    static constexpr std::int32_t BlocksX = (FieldPosition::MaxX + (1 << BlockShift) - 1) >> BlockShift;
    static constexpr std::int32_t BlocksY = (FieldPosition::MaxY + (1 << BlockShift) - 1) >> BlockShift;
    // Cells further out than this from the grid go to the far list: their squared distances
    // would leave the range where a block's bounds bound them.
    static constexpr std::int32_t FarLimit = 4096;
    static constexpr std::int32_t None = -1;

    // What a search reads of a listed unit; 16 bytes, packed by block, so that the walk of a
    // block reads its units in a row instead of chasing them through memory.
    struct Near {
        std::int32_t X;
        std::int32_t Y;
        std::uint32_t Order;
        // Slot of the unit's Entry, its card type folded to the kinds a search tells apart, and
        // whether it covers one cell only (then it is aimed at its own cell).
        std::uint32_t Slot : 24;
        std::uint32_t KindBits : 7;
        std::uint32_t SingleCell : 1;

        Zorvane::JsonSchema::CardType Kind() const { return static_cast<Zorvane::JsonSchema::CardType>(KindBits); }
        // kinds holds bit k for each folded kind k a search takes (UnitAlgorithm::EffectiveKinds).
        bool KindIn(std::uint32_t kinds) const { return ((kinds >> KindBits) & 1u) != 0; }
    };

    struct Entry {
        UnitStateBase* Unit = nullptr;
        const CardDef* Card = nullptr;
        std::int32_t Team = None;
        // The block list (or far or other-team list) holding the unit, its place there and in
        // the team's list.
        std::int32_t List = None;
        std::int32_t ListIndex = None;
        std::int32_t TeamIndex = None;
    };

    UnitSearchIndex();

    // Enters a unit; order must grow with every call of one battle. Units of a team other than 0
    // and 1 (none in play) share one list that the callers walk apart. Remembers the slot in the unit.
    void Add(UnitStateBase& unit, std::int32_t teamId, const CardDef& card, FieldPosition position, std::uint32_t order);
    // The unit's cell changed; nothing for a unit that is not entered.
    void Move(UnitStateBase& unit, FieldPosition position);
    void Remove(UnitStateBase& unit);
    // Forgets every entry and the slots remembered in their units.
    void Clear();

    const Entry& At(const Near& near) const { return _entries[near.Slot]; }
    UnitStateBase* UnitOf(const Near& near) const { return _entries[near.Slot].Unit; }
    // The unit entered in slot (Near::Slot), or null when the slot is free or unknown.
    UnitStateBase* UnitInSlot(std::int32_t slot) const {
        return static_cast<std::size_t>(slot) < _entries.size() ? _entries[static_cast<std::size_t>(slot)].Unit
                                                                : nullptr;
    }

    // Entries of team 0, of team 1, or (OtherTeams) of any other team.
    static constexpr std::int32_t OtherTeams = 2;
    std::int32_t Count(std::int32_t group) const {
        return static_cast<std::int32_t>(_teamNear[static_cast<std::size_t>(group)].size());
    }

    // What a walk learnt of the blocks holding its box (and the far list): no unit in them, some
    // unit, or (when it tested the team's few units one by one) nothing.
    enum class Blocks { Empty, Occupied, Unknown };

    // Calls visit(near) for every unit of teamId (0 or 1) whose cell lies in [x0, x1] x [y0, y1],
    // each once, in no particular order.
    // mayHold(lowX, highX, lowY, highY, large), asked before each block with the cells the block
    // can hold (edge blocks reach out without bound) and whether it holds a unit larger than one
    // cell, may skip it by answering false.
    template <class Visit, class MayHold>
    Blocks ForEachNear(std::int32_t teamId, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                       Visit&& visit, MayHold&& mayHold) const {
        const std::int32_t bx0 = BlockOf(x0, FieldPosition::MaxX);
        const std::int32_t bx1 = BlockOf(x1, FieldPosition::MaxX);
        const std::int32_t by0 = BlockOf(y0, FieldPosition::MaxY);
        const std::int32_t by1 = BlockOf(y1, FieldPosition::MaxY);
        const std::int32_t team = teamId & 1;
        // No unit in a block column or row of the box: nothing to visit but the far list.
        if (!Occupied(_columnMask[static_cast<std::size_t>(team)], bx0, bx1) ||
            !Occupied(_rowMask[static_cast<std::size_t>(team)], by0, by1)) {
            if (_listSize[static_cast<std::size_t>(FarList(team))] == 0) {
                return Blocks::Empty;
            }
            WalkListInBox(FarList(team), x0, x1, y0, y1, visit);
            return Blocks::Occupied;
        }
        // A few units are cheaper to test one by one than many empty blocks.
        const std::vector<Near>& all = _teamNear[static_cast<std::size_t>(team)];
        if (static_cast<std::int32_t>(all.size()) <= (bx1 - bx0 + 1) * (by1 - by0 + 1)) {
            for (const Near& near : all) {
                if (near.X >= x0 && near.X <= x1 && near.Y >= y0 && near.Y <= y1) {
                    visit(near);
                }
            }
            return Blocks::Unknown;
        }
        const std::uint32_t rows = RowBits(by0, by1);
        std::uint32_t seen = 0;
        for (std::int32_t bx = bx0; bx <= bx1; ++bx) {
            std::uint32_t occupied = _occupied[static_cast<std::size_t>(team)][static_cast<std::size_t>(bx)] & rows;
            seen |= occupied;
            if (occupied == 0) {
                continue;
            }
            const std::int32_t lowX = bx == 0 ? -FarLimit : bx << BlockShift;
            const std::int32_t highX = bx == BlocksX - 1 ? FarLimit : (bx << BlockShift) + (1 << BlockShift) - 1;
            // The occupied blocks of the column, by growing row as before.
            for (; occupied != 0; occupied &= occupied - 1) {
                const std::int32_t by = std::countr_zero(occupied);
                const std::int32_t list = ListIndexOf(team, bx, by);
                const std::int32_t lowY = by == 0 ? -FarLimit : by << BlockShift;
                const std::int32_t highY = by == BlocksY - 1 ? FarLimit : (by << BlockShift) + (1 << BlockShift) - 1;
                if (mayHold(lowX, highX, lowY, highY, _listLarge[static_cast<std::size_t>(list)] != 0)) {
                    WalkListInBox(list, x0, x1, y0, y1, visit);
                }
            }
        }
        if (_listSize[static_cast<std::size_t>(FarList(team))] != 0) {
            WalkListInBox(FarList(team), x0, x1, y0, y1, visit);
            return Blocks::Occupied;
        }
        return seen == 0 ? Blocks::Empty : Blocks::Occupied;
    }
    template <class Visit>
    Blocks ForEachNear(std::int32_t teamId, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                       Visit&& visit) const {
        return ForEachNear(teamId, x0, x1, y0, y1, visit,
                    [](std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool) { return true; });
    }

    // Grows whenever a unit of the group enters a block (or the far list) or moves within one:
    // while it stands still, the units of blocks not entered since stand where they stood, and
    // blocks found empty stay empty. Each index, and each clear, starts from an epoch of its own
    // above every earlier one, so a stamp kept from another index or from before a clear never
    // matches, nor passes NoEntrySince.
    std::uint64_t EntryStamp(std::int32_t group) const { return _entryStamp[static_cast<std::size_t>(group)]; }
    // No unit of teamId (0 or 1) entered or moved within a block holding [x0, x1] x [y0, y1],
    // nor the far list, after EntryStamp(teamId) was stamp: the units in those blocks then are
    // there still, at the same cells, and none has joined them.
    bool NoEntrySince(std::int32_t teamId, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                      std::uint64_t stamp) const {
        return NoEntrySinceInBlocks(teamId, BlockColumnOf(x0), BlockColumnOf(x1), BlockRowOf(y0), BlockRowOf(y1),
                                    stamp);
    }
    // The same for the blocks of columns bx0..bx1 and rows by0..by1 (BlockColumnOf, BlockRowOf),
    // which a caller asking often works out once.
    bool NoEntrySinceInBlocks(std::int32_t teamId, std::int32_t bx0, std::int32_t bx1, std::int32_t by0,
                              std::int32_t by1, std::uint64_t stamp) const {
        const std::int32_t team = teamId & 1;
        if (stamp < _epoch || stamp > _entryStamp[static_cast<std::size_t>(team)] ||
            _listEntry[static_cast<std::size_t>(FarList(team))] > stamp) {
            return false;
        }
        const std::uint64_t* columns = _columnEntry[static_cast<std::size_t>(team)].data();
        for (std::int32_t bx = bx0; bx <= bx1; ++bx) {
            // A column nobody entered since holds no block entered since; the blocks of the
            // others are looked at out of line.
            if (columns[bx] > stamp) {
                return NoEntryInColumns(team, bx, bx1, by0, by1, stamp);
            }
        }
        return true;
    }
    // Watches the cells [x0, x1] x [y0, y1] and the far list of teamId (0 or 1) for the unit
    // while it rests with the given number (UnitStateBase::SearchRest), up to turn until: the
    // first unit of the team to enter the box or move within it wakes it (an entry into a far
    // list wakes every unit). A search of the box reads nothing else of the team's units but
    // their cells and cards. Watches of rests that ended are dropped as they are met: all of an
    // area at once when the last turn of each has passed, which is how most rests end.
    void WatchBox(UnitStateBase& unit, std::uint32_t rest, std::int32_t until, std::int32_t teamId, std::int32_t x0,
                  std::int32_t x1, std::int32_t y0, std::int32_t y1);
    // The turn the battle is in, for the watches.
    void SetTurn(std::int32_t turn) { _turn = turn; }
    // The block column and row holding a cell (cells off the grid: the edge blocks).
    static constexpr std::int32_t BlockColumnOf(std::int32_t x) { return BlockOf(x, FieldPosition::MaxX); }
    static constexpr std::int32_t BlockRowOf(std::int32_t y) { return BlockOf(y, FieldPosition::MaxY); }
    // No unit of teamId (0 or 1) in the blocks holding [x0, x1] x [y0, y1], nor in the far list.
    bool BlocksEmpty(std::int32_t teamId, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) const;

    // Every unit of team 0 or 1, or of the OtherTeams group, in list order (growing Order).
    template <class Visit>
    void ForEachOfTeam(std::int32_t group, Visit&& visit) const {
        for (const Near& near : _teamNear[static_cast<std::size_t>(group)]) {
            visit(near);
        }
    }
    std::span<const Near> TeamRecords(std::int32_t group) const { return _teamNear[static_cast<std::size_t>(group)]; }
    // The cells of TeamRecords(group), index by index, each coordinate clamped to -128..127: a
    // walk of a whole team reads sixteen cells a load, and every cell of the field is kept as it is.
    std::span<const std::int8_t> TeamXs(std::int32_t group) const { return _teamX8[static_cast<std::size_t>(group)]; }
    std::span<const std::int8_t> TeamYs(std::int32_t group) const { return _teamY8[static_cast<std::size_t>(group)]; }
    // No unit of teamId (0 or 1) further than FarLimit from the grid.
    bool FarListEmpty(std::int32_t teamId) const {
        return _listSize[static_cast<std::size_t>(FarList(teamId & 1))] == 0;
    }

    // Every king (card 10000), of any team.
    template <class Visit>
    void ForEachKing(Visit&& visit) const {
        for (std::int32_t slot : _kingSlots) {
            const Entry& entry = _entries[static_cast<std::size_t>(slot)];
            visit(_teamNear[static_cast<std::size_t>(GroupOf(entry.Team))][static_cast<std::size_t>(entry.TeamIndex)]);
        }
    }

private:
    // Records a block list keeps in place; a fuller block spills the rest into a vector of its own.
    static constexpr std::int32_t InPlace = 8;
    static constexpr std::int32_t ListsPerTeam = BlocksX * BlocksY + 1;
    static constexpr std::int32_t ListCount = 2 * ListsPerTeam + 1;

    static constexpr std::int32_t BlockOf(std::int32_t v, std::int32_t cells) {
        return std::clamp(v, 0, cells - 1) >> BlockShift;
    }
    static constexpr std::int32_t ListIndexOf(std::int32_t team, std::int32_t bx, std::int32_t by) {
        return team * ListsPerTeam + bx * BlocksY + by;
    }
    static constexpr std::int32_t FarList(std::int32_t team) { return team * ListsPerTeam + BlocksX * BlocksY; }
    static constexpr std::int32_t GroupOf(std::int32_t team) { return team == 0 || team == 1 ? team : OtherTeams; }
    // The block list of a cell for team 0 or 1, the far list, or the one list of other teams.
    static std::int32_t ListOf(std::int32_t team, std::int32_t x, std::int32_t y);

    const Near* InPlaceOf(std::int32_t list) const { return &_inPlace[static_cast<std::size_t>(list * InPlace)]; }
    Near& RecordAt(std::int32_t list, std::int32_t i) {
        return i < InPlace ? _inPlace[static_cast<std::size_t>(list * InPlace + i)]
                           : _spilled[static_cast<std::size_t>(list)][static_cast<std::size_t>(i - InPlace)];
    }

    // A block reaches past the box: its units outside it are dropped here, before the visit.
    template <class Visit>
    void WalkListInBox(std::int32_t list, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                       Visit& visit) const {
        const std::int32_t size = _listSize[static_cast<std::size_t>(list)];
        const Near* records = InPlaceOf(list);
        for (std::int32_t i = 0; i < std::min(size, InPlace); ++i) {
            const Near& near = records[i];
            if (near.X >= x0 && near.X <= x1 && near.Y >= y0 && near.Y <= y1) {
                visit(near);
            }
        }
        if (size > InPlace) {
            for (const Near& near : _spilled[static_cast<std::size_t>(list)]) {
                if (near.X >= x0 && near.X <= x1 && near.Y >= y0 && near.Y <= y1) {
                    visit(near);
                }
            }
        }
    }

    // Bits by0 to by1.
    static constexpr std::uint32_t RowBits(std::int32_t by0, std::int32_t by1) {
        return ((2u << (by1 - by0)) - 1u) << by0;
    }
    static constexpr bool Occupied(std::uint32_t mask, std::int32_t low, std::int32_t high) {
        return high >= low && ((mask >> low) & ((2u << (high - low)) - 1u)) != 0;
    }
    // No entry after stamp into the blocks of columns bx0..bx1 and rows by0..by1.
    bool NoEntryInColumns(std::int32_t team, std::int32_t bx0, std::int32_t bx1, std::int32_t by0, std::int32_t by1,
                          std::uint64_t stamp) const;
    // Keeps the block column and row counts and occupied bits of a block list (not the far or
    // other-team lists) after its size changed by delta; an entry (delta > 0) stamps its column.
    void CountBlock(std::int32_t list, std::int32_t delta, std::uint64_t entry);
    // A unit moved within the list: stamped as an entry, so that a search that found the list's
    // units all out of reach knows when one may have come nearer.
    void StampWithin(std::int32_t list, std::int32_t x, std::int32_t y);

    // A unit entered the list or moved within it, to cell (x, y): the units watching that cell wake.
    void Entered(std::int32_t list, std::uint64_t stamp, std::int32_t x, std::int32_t y) {
        const auto at = static_cast<std::size_t>(list);
        _listEntry[at] = stamp;
        if (const std::int32_t area = _areaOfList[at]; area != None) {
            if (!_watchers[static_cast<std::size_t>(area)].empty()) {
                WakeWatchers(area, x, y);
            }
        } else if (list == FarList(0) || list == FarList(1)) {
            WakeEveryone();
        }
    }
    void WakeWatchers(std::int32_t area, std::int32_t x, std::int32_t y);
    [[gnu::noinline]] void WakeEveryone();
    struct Watcher;
    void SweepWatchers(std::vector<Watcher>& watchers);

    void Link(std::int32_t slot, const Near& near, std::int32_t list);
    void Unlink(std::int32_t slot);

    std::vector<Entry> _entries;
    // Per list: its size, its first InPlace records (all lists in one array) and the rest.
    std::vector<std::int32_t> _listSize;
    // Per list: its units larger than one cell (aimed off their cell, so a block's bound widens).
    std::vector<std::int32_t> _listLarge;
    std::vector<Near> _inPlace;
    std::vector<std::vector<Near>> _spilled;
    std::array<std::vector<Near>, 3> _teamNear;
    std::array<std::vector<std::int8_t>, 3> _teamX8;
    std::array<std::vector<std::int8_t>, 3> _teamY8;
    static std::int8_t Clamp8(std::int32_t v) { return static_cast<std::int8_t>(std::clamp(v, -128, 127)); }
    std::vector<std::int32_t> _freeSlots;
    // Few: one king per team.
    std::vector<std::int32_t> _kingSlots;
    // Per team 0 and 1: units in each block column and row, and the masks of the non-empty ones.
    std::array<std::array<std::int32_t, BlocksX>, 2> _columnCount{};
    std::array<std::array<std::int32_t, BlocksY>, 2> _rowCount{};
    std::array<std::uint32_t, 2> _columnMask{0, 0};
    std::array<std::uint32_t, 2> _rowMask{0, 0};
    // Per team 0 and 1 and block column: bit by for each block row holding a unit.
    std::array<std::array<std::uint32_t, BlocksX>, 2> _occupied{};
    // The first entry stamp of this index since its last clear (2^40 entries to an epoch: more
    // than any battle makes).
    static std::uint64_t NextEpoch();
    std::uint64_t _epoch = NextEpoch();
    std::array<std::uint64_t, 3> _entryStamp{_epoch, _epoch, _epoch};
    // Per list, and per team 0 and 1 and block column: the team's EntryStamp() given at the last
    // entry into it or move within it.
    std::vector<std::uint64_t> _listEntry;
    std::array<std::array<std::uint64_t, BlocksX>, 2> _columnEntry{};
    // The resting units watch areas of 4 x 4 blocks (AreaShift), each with the number and
    // last turn of its rest and the cells it watches, and each area keeps the latest of those
    // turns: a unit watches a few areas instead of many blocks, and an entry wakes those of the
    // area that watch its cell. They point into the battle's pools, whose objects stay valid
    // while the battle lasts. The cells are clamped to 16 bits: the listed units outside the far
    // lists stand within FarLimit, where that changes no answer.
    static constexpr std::int32_t AreaShift = 2;
    static constexpr std::int32_t AreasX = (BlocksX + (1 << AreaShift) - 1) >> AreaShift;
    static constexpr std::int32_t AreasY = (BlocksY + (1 << AreaShift) - 1) >> AreaShift;
    static constexpr std::int32_t AreaOf(std::int32_t team, std::int32_t bx, std::int32_t by) {
        return (team * AreasX + (bx >> AreaShift)) * AreasY + (by >> AreaShift);
    }
    struct Watcher {
        UnitStateBase* Unit;
        std::uint32_t Rest;
        std::int32_t Until;
        std::int16_t X0, X1, Y0, Y1;
        bool Watches(std::int32_t x, std::int32_t y) const { return x >= X0 && x <= X1 && y >= Y0 && y <= Y1; }
    };
    std::array<std::vector<Watcher>, 2 * AreasX * AreasY> _watchers;
    std::array<std::int32_t, 2 * AreasX * AreasY> _watchedUntil{};
    // Per list: its area, None for the far and other-team lists.
    std::vector<std::int32_t> _areaOfList;
    std::int32_t _turn = 0;
    static_assert(BlocksX <= 32 && BlocksY <= 32, "block masks are 32 bits");
    static_assert(sizeof(Near) == 16, "four records to a cache line");
};

}  // namespace Modules::BattleCore
