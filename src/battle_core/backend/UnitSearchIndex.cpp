#include "battle_core/backend/UnitSearchIndex.h"

#include <cassert>

#include "battle_core/cards/CardDef.h"
#include "battle_core/units/UnitStateBase.h"

namespace Modules::BattleCore {

namespace {

// A battle's usual high-water mark of listed units; a larger crowd grows the slots once.
constexpr std::size_t InitialSlots = 256;

}  // namespace

UnitSearchIndex::UnitSearchIndex() {
    _heads.fill(None);
    _entries.reserve(InitialSlots);
    for (auto& cells : _teamCells) {
        cells.reserve(InitialSlots);
    }
    _freeSlots.reserve(InitialSlots);
    _kingSlots.reserve(4);
}

std::int32_t UnitSearchIndex::ChainOf(std::int32_t team, std::int32_t x, std::int32_t y) {
    if (GroupOf(team) == OtherTeams) {
        return 2 * ChainsPerTeam;
    }
    if (x < -FarLimit || x > FarLimit || y < -FarLimit || y > FarLimit) {
        return FarChain(team);
    }
    return ChainIndex(team, BlockOf(x, FieldPosition::MaxX), BlockOf(y, FieldPosition::MaxY));
}

void UnitSearchIndex::CountBlock(std::int32_t chain, std::int32_t delta) {
    const std::int32_t team = chain / ChainsPerTeam;
    const std::int32_t block = chain % ChainsPerTeam;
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
}

void UnitSearchIndex::Link(std::int32_t slot, std::int32_t chain) {
    CountBlock(chain, 1);
    Entry& entry = _entries[static_cast<std::size_t>(slot)];
    std::int32_t& head = _heads[static_cast<std::size_t>(chain)];
    entry.Chain = chain;
    entry.Prev = None;
    entry.Next = head;
    if (head != None) {
        _entries[static_cast<std::size_t>(head)].Prev = slot;
    }
    head = slot;
}

void UnitSearchIndex::Unlink(std::int32_t slot) {
    Entry& entry = _entries[static_cast<std::size_t>(slot)];
    CountBlock(entry.Chain, -1);
    if (entry.Prev != None) {
        _entries[static_cast<std::size_t>(entry.Prev)].Next = entry.Next;
    } else {
        _heads[static_cast<std::size_t>(entry.Chain)] = entry.Next;
    }
    if (entry.Next != None) {
        _entries[static_cast<std::size_t>(entry.Next)].Prev = entry.Prev;
    }
    entry.Chain = entry.Next = entry.Prev = None;
}

void UnitSearchIndex::Add(UnitStateBase& unit, std::int32_t teamId, const CardDef& card, FieldPosition position,
                          std::uint32_t order) {
    assert(unit.SearchSlot() == None && "unit entered twice");
    std::int32_t slot;
    if (!_freeSlots.empty()) {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        slot = static_cast<std::int32_t>(_entries.size());
        _entries.emplace_back();
    }
    Entry& entry = _entries[static_cast<std::size_t>(slot)];
    entry.Unit = &unit;
    entry.Card = &card;
    entry.Order = order;
    entry.X = position.X;
    entry.Y = position.Y;
    entry.Team = teamId;
    Link(slot, ChainOf(teamId, position.X, position.Y));
    const auto group = static_cast<std::size_t>(GroupOf(teamId));
    entry.TeamIndex = static_cast<std::int32_t>(_teamCells[group].size());
    _teamCells[group].push_back(TeamCell{position.X, position.Y, slot});
    ++_teamCount[group];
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
    entry.X = position.X;
    entry.Y = position.Y;
    TeamCell& cell = _teamCells[static_cast<std::size_t>(GroupOf(entry.Team))][static_cast<std::size_t>(entry.TeamIndex)];
    cell.X = position.X;
    cell.Y = position.Y;
    const std::int32_t chain = ChainOf(entry.Team, position.X, position.Y);
    if (chain != entry.Chain) {
        Unlink(slot);
        Link(slot, chain);
    }
}

void UnitSearchIndex::Remove(UnitStateBase& unit) {
    const std::int32_t slot = unit.SearchSlot();
    if (slot == None) {
        return;
    }
    Entry& entry = _entries[static_cast<std::size_t>(slot)];
    const auto team = static_cast<std::size_t>(GroupOf(entry.Team));
    // The last cell of the team takes the freed place.
    std::vector<TeamCell>& cells = _teamCells[team];
    const TeamCell last = cells.back();
    cells[static_cast<std::size_t>(entry.TeamIndex)] = last;
    _entries[static_cast<std::size_t>(last.Slot)].TeamIndex = entry.TeamIndex;
    cells.pop_back();
    --_teamCount[team];
    if (entry.Card->CardId == CardDef::KingCardId) {
        _kingSlots.erase(std::find(_kingSlots.begin(), _kingSlots.end(), slot));
    }
    Unlink(slot);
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
    for (auto& cells : _teamCells) {
        cells.clear();
    }
    _freeSlots.clear();
    _kingSlots.clear();
    _heads.fill(None);
    _teamCount.fill(0);
    _columnCount = {};
    _rowCount = {};
    _columnMask.fill(0);
    _rowMask.fill(0);
}

}  // namespace Modules::BattleCore
