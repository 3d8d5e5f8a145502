/*
 * Keeps every entered unit twice: in a list for its team and 4 x 4 cell block, which searches
 * narrow down to, and in a team array that keeps registration order. Add, Move and Remove change
 * both copies together, and Link and Unlink maintain the block lists with the counts, masks and
 * large-unit tallies derived from them. Each entry or move raises a stamp for its group and leaves
 * it on the list, and on the block column if there is one, so a remembered search can tell whether
 * its blocks changed. The same event wakes resting units that watch the cell. Clear empties
 * everything and starts a new epoch of stamps.
 */
#include "battle_core/backend/UnitSearchIndex.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <stdexcept>

#include "battle_core/cards/CardDef.h"
#include "battle_core/units/UnitStateBase.h"

namespace Modules::BattleCore {

using Zorvane::JsonSchema::CardType;

namespace {

// A battle's usual high-water mark of listed units; a larger crowd grows the slots once.
constexpr std::size_t InitialSlots = 256;
// Near stores the slot in 24 bits, so 16777215 is the last slot that fits; a higher one would lose
// its top bits and lead to another unit's entry.
constexpr std::int32_t SlotLimit = 1 << 24;

// The searches tell apart only ground, air and building: every other type is hit by nothing.
std::uint32_t KindBitsOf(CardType type) {
    switch (type) {
        case CardType::UnitGround:
        case CardType::UnitAir:
        case CardType::Building:
            // The value has to fit the 7 bits of KindBits and stay below 32, because KindIn shifts
            // a 32-bit mask by it.
            return static_cast<std::uint32_t>(type);
        default:
            return static_cast<std::uint32_t>(CardType::Undefined);
    }
}

}  // namespace

// The counter is shared by all indexes of the process and starts at 1, so the first epoch is 2^40
// and the zeros that fill fresh list and column stamps lie below every epoch. Relaxed order is
// enough, as only distinct, growing numbers matter.
std::uint64_t UnitSearchIndex::NextEpoch() {
    static std::atomic<std::uint64_t> epochs{1};
    return epochs.fetch_add(1, std::memory_order_relaxed) << 40;
}

UnitSearchIndex::UnitSearchIndex()
    : _listSize(ListCount, 0),
      _listLarge(ListCount, 0),
      _inPlace(static_cast<std::size_t>(ListCount * InPlace)),
      _spilled(ListCount),
      _listEntry(ListCount, 0),
      _areaOfList(ListCount, None) {
    // Only block lists get an area. The far lists and the list of other teams keep None, which is
    // how Entered tells them apart.
    for (std::int32_t team = 0; team < 2; ++team) {
        for (std::int32_t bx = 0; bx < BlocksX; ++bx) {
            for (std::int32_t by = 0; by < BlocksY; ++by) {
                _areaOfList[static_cast<std::size_t>(ListIndexOf(team, bx, by))] = AreaOf(team, bx, by);
            }
        }
    }
    _entries.reserve(InitialSlots);
    for (auto& records : _teamNear) {
        records.reserve(InitialSlots);
    }
    for (std::size_t group = 0; group < _teamX8.size(); ++group) {
        _teamX8[group].reserve(InitialSlots);
        _teamY8[group].reserve(InitialSlots);
    }
    _freeSlots.reserve(InitialSlots);
    _kingSlots.reserve(4);
}

std::int32_t UnitSearchIndex::ListOf(std::int32_t team, std::int32_t x, std::int32_t y) {
    if (GroupOf(team) == OtherTeams) {
        return 2 * ListsPerTeam;
    }
    // This test has to come before the blocks are worked out, because BlockOf clamps any cell into
    // an edge block. A cell at x = 4096 still goes to the edge block, one at 4097 to the far list.
    if (x < -FarLimit || x > FarLimit || y < -FarLimit || y > FarLimit) {
        return FarList(team);
    }
    return ListIndexOf(team, BlockOf(x, FieldPosition::MaxX), BlockOf(y, FieldPosition::MaxY));
}

// Expects _listSize to hold the new size already, since the occupied bit is read from it; Link and
// Unlink both change the size first. A list's number splits into team, column and row by undoing
// ListIndexOf.
void UnitSearchIndex::CountBlock(std::int32_t list, std::int32_t delta, std::uint64_t entry) {
    const std::int32_t team = list / ListsPerTeam;
    const std::int32_t block = list % ListsPerTeam;
    if (team > 1 || block >= BlocksX * BlocksY) {
        return;
    }
    const auto t = static_cast<std::size_t>(team);
    const std::int32_t bx = block / BlocksY;
    const std::int32_t by = block % BlocksY;
    std::int32_t& column = _columnCount[t][static_cast<std::size_t>(bx)];
    std::int32_t& row = _rowCount[t][static_cast<std::size_t>(by)];
    column += delta;
    row += delta;
    const std::uint32_t columnBit = 1u << bx;
    const std::uint32_t rowBit = 1u << by;
    _columnMask[t] = column != 0 ? _columnMask[t] | columnBit : _columnMask[t] & ~columnBit;
    _rowMask[t] = row != 0 ? _rowMask[t] | rowBit : _rowMask[t] & ~rowBit;
    std::uint32_t& occupied = _occupied[t][static_cast<std::size_t>(bx)];
    occupied = _listSize[static_cast<std::size_t>(list)] != 0 ? occupied | rowBit : occupied & ~rowBit;
    // A removal leaves the column's stamp alone, so the entry of 0 that Unlink passes is not
    // stored.
    if (delta > 0) {
        _columnEntry[t][static_cast<std::size_t>(bx)] = entry;
    }
}

// The column has to be stamped along with the list: NoEntrySinceInBlocks looks at columns first
// and would pass over a block whose column looks old.
void UnitSearchIndex::StampWithin(std::int32_t list, std::int32_t x, std::int32_t y) {
    const std::int32_t group = std::min(list / ListsPerTeam, 2);
    const std::uint64_t stamp = ++_entryStamp[static_cast<std::size_t>(group)];
    Entered(list, stamp, x, y);
    const std::int32_t block = list % ListsPerTeam;
    if (group < 2 && block < BlocksX * BlocksY) {
        _columnEntry[static_cast<std::size_t>(group)][static_cast<std::size_t>(block / BlocksY)] = stamp;
    }
}

// The predicate both wakes and filters. A watch on the cell is dropped whether or not its rest is
// still running, so it fires once at most. Wake must not add a watch to this area, because the
// vector is being compacted while it runs.
void UnitSearchIndex::WakeWatchers(std::int32_t area, std::int32_t x, std::int32_t y) {
    std::vector<Watcher>& watchers = _watchers[static_cast<std::size_t>(area)];
    // The others of the area keep watching; ended rests go.
    std::erase_if(watchers, [&](const Watcher& w) {
        if (w.Until < _turn) {
            return true;
        }
        if (!w.Watches(x, y)) {
            return false;
        }
        if (w.Unit->RestNumber() == w.Rest) {
            w.Unit->Wake();
        }
        return true;
    });
}

void UnitSearchIndex::WakeEveryone() {
    // Free slots stay among the entries with a null unit, so they are skipped.
    for (const Entry& entry : _entries) {
        if (entry.Unit != nullptr) {
            entry.Unit->Wake();
        }
    }
}

// WatchBox calls this when the vector is full, and there is room for one more afterwards. With 8
// watches of capacity 8, losing 3 leaves 5, and 10 > 8 doubles the capacity to 16; losing 4 leaves
// it at 8.
void UnitSearchIndex::SweepWatchers(std::vector<Watcher>& watchers) {
    std::erase_if(watchers, [this](const Watcher& w) { return w.Until < _turn || w.Unit->RestNumber() != w.Rest; });
    // Doubles if fewer than half went, so that each sweep pays for as many watches.
    if (watchers.size() * 2 > watchers.capacity()) {
        watchers.reserve(watchers.capacity() * 2);
    }
}

void UnitSearchIndex::WatchBox(UnitStateBase& unit, std::uint32_t rest, std::int32_t until, std::int32_t teamId,
                               std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
    // Block lists hold cells within FarLimit only, so a bound cut to 16 bits still lies beyond all
    // of them. A larger FarLimit would let the cut exclude cells that the box covers.
    static_assert(FarLimit < 32767);
    const auto clamp16 = [](std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
    const std::int32_t team = teamId & 1;
    const Watcher watcher{&unit, rest, until, clamp16(x0), clamp16(x1), clamp16(y0), clamp16(y1)};
    const std::int32_t bx0 = BlockColumnOf(x0);
    const std::int32_t bx1 = BlockColumnOf(x1);
    const std::int32_t by0 = BlockRowOf(y0);
    const std::int32_t by1 = BlockRowOf(y1);
    // The far list is watched by nobody: an entry there wakes every unit (none is reached in play).
    for (std::int32_t ax = bx0 >> AreaShift; ax <= bx1 >> AreaShift; ++ax) {
        // The box is entered in each area it touches: block columns 4 to 9 lie in area columns 1
        // and 2. A cell belongs to one area, so an entry meets only one of these copies; the
        // others go later, by their turn or rest number.
        for (std::int32_t ay = by0 >> AreaShift; ay <= by1 >> AreaShift; ++ay) {
            const auto area = static_cast<std::size_t>((team * AreasX + ax) * AreasY + ay);
            std::vector<Watcher>& watchers = _watchers[area];
            std::int32_t& latest = _watchedUntil[area];
            // The latest last turn has passed, so every watch here has ended and none needs
            // looking at. The vector keeps its storage.
            if (latest < _turn) {
                watchers.clear();
            } else if (watchers.size() == watchers.capacity() && !watchers.empty()) {
                SweepWatchers(watchers);
            }
            latest = std::max(latest, until);
            watchers.push_back(watcher);
        }
    }
}

void UnitSearchIndex::Link(std::int32_t slot, const Near& near, std::int32_t list) {
    // The stamp is raised before it is stored, so it is above any value a search has remembered.
    // Entered wakes the watchers before the record is in the list.
    const std::uint64_t stamp = ++_entryStamp[static_cast<std::size_t>(std::min(list / ListsPerTeam, 2))];
    Entered(list, stamp, near.X, near.Y);
    Entry& entry = _entries[static_cast<std::size_t>(slot)];
    std::int32_t& size = _listSize[static_cast<std::size_t>(list)];
    entry.List = list;
    entry.ListIndex = size;
    _listLarge[static_cast<std::size_t>(list)] += near.SingleCell == 0 ? 1 : 0;
    // Place 8 is the first spilled one, at index 0 of the spilled vector, which is the mapping
    // RecordAt reads back.
    if (size < InPlace) {
        _inPlace[static_cast<std::size_t>(list * InPlace + size)] = near;
    } else {
        std::vector<Near>& spilled = _spilled[static_cast<std::size_t>(list)];
        // A block that spills once keeps doing so as the crowd drifts: room for a second block's
        // worth at once instead of growing by doubling from one record.
        if (spilled.capacity() == 0) {
            spilled.reserve(InPlace);
        }
        spilled.push_back(near);
    }
    ++size;
    CountBlock(list, 1, stamp);
}

// Touches the block list only; the team array is left to the caller. Taking place 3 of 10 moves
// the record at place 9 there, corrects that unit's ListIndex and pops the spilled vector. If the
// unit is itself the last, it is copied onto itself and then cut off.
void UnitSearchIndex::Unlink(std::int32_t slot) {
    Entry& entry = _entries[static_cast<std::size_t>(slot)];
    const std::int32_t list = entry.List;
    std::int32_t& size = _listSize[static_cast<std::size_t>(list)];
    // Has to read the leaving record before the last one overwrites it.
    _listLarge[static_cast<std::size_t>(list)] -= RecordAt(list, entry.ListIndex).SingleCell == 0 ? 1 : 0;
    // The list's last record takes the freed place.
    const Near last = RecordAt(list, size - 1);
    RecordAt(list, entry.ListIndex) = last;
    _entries[last.Slot].ListIndex = entry.ListIndex;
    // Tested against the old size: with 9 records the last is a spilled one, with 8 it is in place
    // and lowering the size is enough.
    if (size > InPlace) {
        _spilled[static_cast<std::size_t>(list)].pop_back();
    }
    --size;
    CountBlock(list, -1, 0);
    entry.List = entry.ListIndex = None;
}

// The entry keeps pointers to the unit and the card, so both must stay valid until Remove or
// Clear. A full index throws before anything has changed.
void UnitSearchIndex::Add(UnitStateBase& unit, std::int32_t teamId, const CardDef& card, FieldPosition position,
                          std::uint32_t order) {
    assert(unit.SearchSlot() == None && "unit entered twice");
    std::int32_t slot;
    if (!_freeSlots.empty()) {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        slot = static_cast<std::int32_t>(_entries.size());
        if (slot >= SlotLimit) {
            throw std::length_error("unit search index full");
        }
        _entries.emplace_back();
    }
    Entry& entry = _entries[static_cast<std::size_t>(slot)];
    entry.Unit = &unit;
    entry.Card = &card;
    entry.Team = teamId;
    Near near{position.X, position.Y, order, 0, 0, 0};
    near.Slot = static_cast<std::uint32_t>(slot);
    near.KindBits = KindBitsOf(card.Type);
    near.SingleCell = card.CellSize <= 1 ? 1 : 0;
    Link(slot, near, ListOf(teamId, position.X, position.Y));
    const auto group = static_cast<std::size_t>(GroupOf(teamId));
    // Appending keeps the team array in growing order. The three team arrays share this index and
    // must always change together.
    entry.TeamIndex = static_cast<std::int32_t>(_teamNear[group].size());
    _teamNear[group].push_back(near);
    _teamX8[group].push_back(Clamp8(position.X));
    _teamY8[group].push_back(Clamp8(position.Y));
    if (card.CardId == CardDef::KingCardId) {
        _kingSlots.push_back(slot);
    }
    unit.SetSearchSlot(slot);
}

void UnitSearchIndex::Move(UnitStateBase& unit, FieldPosition position) {
    const std::int32_t slot = unit.SearchSlot();
    if (slot == None) {
        return;
    }
    Entry& entry = _entries[static_cast<std::size_t>(slot)];
    // The unit keeps its order number and its place in the team array when it moves. Link and
    // Unlink do not touch that array, so this reference stays valid and serves as the source of
    // the new block record.
    Near& teamRecord = _teamNear[static_cast<std::size_t>(GroupOf(entry.Team))][static_cast<std::size_t>(entry.TeamIndex)];
    teamRecord.X = position.X;
    teamRecord.Y = position.Y;
    const auto group = static_cast<std::size_t>(GroupOf(entry.Team));
    _teamX8[group][static_cast<std::size_t>(entry.TeamIndex)] = Clamp8(position.X);
    _teamY8[group][static_cast<std::size_t>(entry.TeamIndex)] = Clamp8(position.Y);
    const std::int32_t list = ListOf(entry.Team, position.X, position.Y);
    // Cells 5 and 6 share block column 1, so such a step only rewrites the record, while a step
    // from 7 to 8 changes lists.
    if (list == entry.List) {
        Near& record = RecordAt(list, entry.ListIndex);
        record.X = position.X;
        record.Y = position.Y;
        StampWithin(list, position.X, position.Y);
        return;
    }
    Unlink(slot);
    Link(slot, teamRecord, list);
}

void UnitSearchIndex::Remove(UnitStateBase& unit) {
    const std::int32_t slot = unit.SearchSlot();
    if (slot == None) {
        return;
    }
    Entry& entry = _entries[static_cast<std::size_t>(slot)];
    const auto team = static_cast<std::size_t>(GroupOf(entry.Team));
    // The team's records stay in list order: the later ones close up.
    std::vector<Near>& records = _teamNear[team];
    records.erase(records.begin() + entry.TeamIndex);
    _teamX8[team].erase(_teamX8[team].begin() + entry.TeamIndex);
    _teamY8[team].erase(_teamY8[team].begin() + entry.TeamIndex);
    // Removing index 2 of 5 moves the records at 3 and 4 down by one, so their entries have to
    // follow.
    for (auto i = static_cast<std::size_t>(entry.TeamIndex); i < records.size(); ++i) {
        --_entries[records[i].Slot].TeamIndex;
    }
    if (entry.Card->CardId == CardDef::KingCardId) {
        // The search has to find the slot: Add listed it under the same card test, so a card's id
        // must not change while its unit is entered.
        _kingSlots.erase(std::find(_kingSlots.begin(), _kingSlots.end(), slot));
    }
    Unlink(slot);
    // Unlink still needs the entry's list and place, so it is reset only afterwards. The null unit
    // marks the slot as free.
    entry = Entry{};
    _freeSlots.push_back(slot);
    unit.SetSearchSlot(None);
}

void UnitSearchIndex::Clear() {
    for (Entry& entry : _entries) {
        if (entry.Unit != nullptr) {
            entry.Unit->SetSearchSlot(None);
        }
    }
    _entries.clear();
    for (auto& records : _teamNear) {
        records.clear();
    }
    for (std::size_t group = 0; group < _teamX8.size(); ++group) {
        _teamX8[group].clear();
        _teamY8[group].clear();
    }
    // The in-place records are not wiped; a size of 0 is what hides them.
    std::fill(_listSize.begin(), _listSize.end(), 0);
    std::fill(_listLarge.begin(), _listLarge.end(), 0);
    for (auto& spilled : _spilled) {
        spilled.clear();
    }
    // The entries are gone as well, so slots are handed out from 0 again.
    _freeSlots.clear();
    _kingSlots.clear();
    _columnCount = {};
    _rowCount = {};
    _occupied = {};
    _columnMask.fill(0);
    _rowMask.fill(0);
    // Nobody rests on this index's stamps any more: a new epoch fails every remembered search.
    for (auto& watchers : _watchers) {
        watchers.clear();
    }
    _watchedUntil.fill(0);
    // Block entry stamps stay: every block is empty from here, and later entries stamp above them.
    _epoch = NextEpoch();
    // A search made before the first entry remembers the epoch itself; that first entry is stamped
    // one higher and so counts as later.
    _entryStamp.fill(_epoch);
}

bool UnitSearchIndex::NoEntryInColumns(std::int32_t team, std::int32_t bx0, std::int32_t bx1, std::int32_t by0,
                                       std::int32_t by1, std::uint64_t stamp) const {
    for (std::int32_t bx = bx0; bx <= bx1; ++bx) {
        // A column's stamp is never below those of its blocks, so an old one clears the whole
        // column. A newer one may come from a row outside by0 to by1, so the blocks are then
        // checked singly.
        if (_columnEntry[static_cast<std::size_t>(team)][static_cast<std::size_t>(bx)] <= stamp) {
            continue;
        }
        // The blocks of a column are neighbours in list order, so row by is reached by plain
        // indexing.
        const std::uint64_t* column = &_listEntry[static_cast<std::size_t>(ListIndexOf(team, bx, 0))];
        for (std::int32_t by = by0; by <= by1; ++by) {
            if (column[by] > stamp) {
                return false;
            }
        }
    }
    return true;
}

// Answers for whole blocks, not the exact box: for x from 5 to 6 a unit at x = 4 also counts.
// False therefore does not mean that a unit stands in the box.
bool UnitSearchIndex::BlocksEmpty(std::int32_t teamId, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                                  std::int32_t y1) const {
    const std::int32_t team = teamId & 1;
    if (_listSize[static_cast<std::size_t>(FarList(team))] != 0) {
        return false;
    }
    const std::int32_t bx0 = BlockOf(x0, FieldPosition::MaxX);
    const std::int32_t bx1 = BlockOf(x1, FieldPosition::MaxX);
    const std::int32_t by0 = BlockOf(y0, FieldPosition::MaxY);
    const std::int32_t by1 = BlockOf(y1, FieldPosition::MaxY);
    // An empty mask range settles the matter, but two non-empty ones do not: one unit may share
    // only the columns and another only the rows.
    if (!Occupied(_columnMask[static_cast<std::size_t>(team)], bx0, bx1) ||
        !Occupied(_rowMask[static_cast<std::size_t>(team)], by0, by1)) {
        return true;
    }
    // As in the searches: a few units are cheaper to place in their blocks than many blocks to look at.
    const std::vector<Near>& all = _teamNear[static_cast<std::size_t>(team)];
    if (static_cast<std::int32_t>(all.size()) <= (bx1 - bx0 + 1) * (by1 - by0 + 1)) {
        // The cells of the blocks; edge blocks reach out without bound, as BlockOf clamps.
        const std::int32_t lowX = bx0 == 0 ? INT32_MIN : bx0 << BlockShift;
        // Block 2 starts at cell 8 and ends at 8 + 4 - 1 = 11.
        const std::int32_t highX = bx1 == BlocksX - 1 ? INT32_MAX : (bx1 << BlockShift) + (1 << BlockShift) - 1;
        const std::int32_t lowY = by0 == 0 ? INT32_MIN : by0 << BlockShift;
        const std::int32_t highY = by1 == BlocksY - 1 ? INT32_MAX : (by1 << BlockShift) + (1 << BlockShift) - 1;
        return std::none_of(all.begin(), all.end(), [&](const Near& near) {
            return near.X >= lowX && near.X <= highX && near.Y >= lowY && near.Y <= highY;
        });
    }
    // Rows 1 to 3 give binary 1110. One test per column then covers all its rows.
    const std::uint32_t rows = RowBits(by0, by1);
    for (std::int32_t bx = bx0; bx <= bx1; ++bx) {
        if ((_occupied[static_cast<std::size_t>(team)][static_cast<std::size_t>(bx)] & rows) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace Modules::BattleCore
