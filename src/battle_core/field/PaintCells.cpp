/*
 * Keeps the ownership of every paint cell in a battle and changes it as units move, delayed
 * circles fall due and regions become enclosed. Moves and circles meet in PaintAndClaim: it tries
 * PaintCell::Paint and, only if the cell changed, reports it and runs the filler from there. Locks
 * and coatings are stored in the cells, and painting, fills and resets all test them against the
 * back end's current turn. PaintCircleArea merely queues; the painting happens in a later Update.
 * One filler serves the whole grid, so a list it returns holds only until the next fill.
 */
#include "battle_core/field/PaintCells.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <utility>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/field/FieldMap.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

using BattleInterface::FieldPosition;
using BattleInterface::PaintPosition;
namespace Messages = BattleInterface::BackEndMessages;

// ---- PaintCell ----

PaintCell::PaintCell(std::int32_t x, std::int32_t y) {
    // Writes the fields directly instead of through the setters. From here on a system-locked cell
    // keeps both its locks and its owner, because SetOwnerLocked ignores it and SetOwnerTeamId
    // sees the owner lock.
    const PaintPosition position(x, y);
    _OwnerTeamId = FieldMap::Owner(position);
    _SystemLocked = FieldMap::OwnerLocked(position);
    _OwnerLocked = _SystemLocked;
}

void PaintCell::SetOwnerLocked(bool locked) {
    if (!_SystemLocked) {
        _OwnerLocked = locked;
    }
}

void PaintCell::SetOwnerTeamId(std::int32_t teamId) {
    if (!_OwnerLocked) {
        _OwnerTeamId = teamId;
    }
}

bool PaintCell::Paint(PlayerInfo* owner, std::int32_t turn) {
    if (owner == nullptr) {
        throw Common::NullReferenceError("painting needs a player");
    }
    // All refusals come before the first write, so a refused cell keeps both its team and its
    // OwnerPlayer. The coating end turn is exclusive: a cell coated until turn 50 refuses at 49
    // and accepts at 50.
    if (owner->TeamId == _OwnerTeamId || _OwnerLocked || turn < _CoatingLockedEndTurn) {
        return false;
    }
    OwnerPlayer = owner;
    SetOwnerTeamId(owner->TeamId);
    return true;
}

bool PaintCell::Paint(std::int32_t ownerTeamId, std::int32_t turn) {
    if (ownerTeamId == _OwnerTeamId || _OwnerLocked || turn < _CoatingLockedEndTurn) {
        return false;
    }
    SetOwnerTeamId(ownerTeamId);
    return true;
}

void PaintCell::Reset(std::int32_t turn) {
    if (_OwnerLocked || turn < _CoatingLockedEndTurn) {
        return;
    }
    SetOwnerTeamId(-1);
    SetOwnerLocked(false);
    OwnerPlayer = nullptr;
}

std::string PaintCell::ToString() const {
    return "Owner=" + std::to_string(_OwnerTeamId) + " OwnerLocked=" + (_OwnerLocked ? "True" : "False") +
           " SystemLocked=" + (_SystemLocked ? "True" : "False");
}

// ---- PaintFiller ----

PaintCells::PaintFiller::PaintFiller() {
    _result.reserve(ListMax);
    _listPaint.reserve(ListMax);
}

const std::vector<PaintPosition>& PaintCells::PaintFiller::Fill(PaintCells& cells, PaintPosition start,
                                                                PlayerInfo* player, std::int32_t turn) {
    if (player == nullptr) {
        throw Common::NullReferenceError("the area fill needs a player");
    }
    _result.clear();
    // Each seed sees the ownership left by the one before. When two neighbours lie in the same
    // region, the first claims it and the second finds its cell already owned, so no cell is
    // listed twice.
    TryFill(cells, PaintPosition(start.X, start.Y - 1), *player, turn);
    TryFill(cells, PaintPosition(start.X, start.Y + 1), *player, turn);
    TryFill(cells, PaintPosition(start.X - 1, start.Y), *player, turn);
    TryFill(cells, PaintPosition(start.X + 1, start.Y), *player, turn);
    return _result;
}

void PaintCells::PaintFiller::TryFill(PaintCells& cells, PaintPosition seed, PlayerInfo& player, std::int32_t turn) {
    // Valid positions are scoring cells, always inside the grid.
    if (!seed.Valid() || cells._cells[Index(seed)].OwnerTeamId() == player.TeamId) {
        return;
    }
    // The search answers "open" for such a region too: it visits every cell of the region, the
    // last cell of the run among them, and gives up on stepping from that cell off the area.
    if (OpenInLine(cells, seed, player.TeamId)) {
        return;
    }
    _listPaint.clear();
    NewSearch();
    if (!GetFillList(cells, seed, player.TeamId)) {
        return;
    }
    // Painting waits until the search has shown the region to be enclosed, so an open region
    // leaves no trace. Locked or coated cells count as part of the region but refuse the paint,
    // keep their owner and stay out of the result.
    for (const PaintPosition position : _listPaint) {
        if (cells._cells[Index(position)].Paint(&player, turn)) {
            _result.push_back(position);
        }
    }
}

namespace {

constexpr std::int32_t Steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

}  // namespace

// The run from start (not included) in one direction: true when it steps off the scoring area
// before meeting a cell of the team.
bool PaintCells::PaintFiller::RunLeaves(const PaintCells& cells, PaintPosition start, std::int32_t stepX,
                                        std::int32_t stepY, std::int32_t teamId) {
    // The start cell is not tested; callers pass one already known to be valid and not the team's.
    // From (5, 3) with step (0, -1) the run looks at (5, 2) and (5, 1), and if neither is the
    // team's it answers true at (5, 0).
    PaintPosition at = start;
    while (true) {
        at = PaintPosition(at.X + stepX, at.Y + stepY);
        if (!at.Valid()) {
            return true;
        }
        if (cells._cells[Index(at)].OwnerTeamId() == teamId) {
            return false;
        }
    }
}

bool PaintCells::PaintFiller::OpenInLine(const PaintCells& cells, PaintPosition seed, std::int32_t teamId) {
    for (const auto& step : Steps) {
        if (RunLeaves(cells, seed, step[0], step[1], teamId)) {
            return true;
        }
    }
    // Runs that turn once: every cell of a straight run from the seed is in its region too.
    for (const auto& step : Steps) {
        PaintPosition at = PaintPosition(seed.X + step[0], seed.Y + step[1]);
        while (at.Valid() && cells._cells[Index(at)].OwnerTeamId() != teamId) {
            // Swapping the two step values gives the perpendicular directions: for (0, -1) they
            // are (-1, 0) and (1, 0).
            if (RunLeaves(cells, at, step[1], step[0], teamId) || RunLeaves(cells, at, -step[1], -step[0], teamId)) {
                return true;
            }
            at = PaintPosition(at.X + step[0], at.Y + step[1]);
        }
    }
    // False does not prove enclosure: a way out that turns twice or more may remain, and
    // GetFillList has to settle it.
    return false;
}

void PaintCells::PaintFiller::NewSearch() {
    // Raising the stamp makes the marks of earlier searches stale without touching the array. Zero
    // is what a never visited entry holds, so it must not become the current stamp.
    if (++_stamp == 0) {
        // After 2^32 searches the stamps start over from a clean array.
        _visitStamp.fill(0);
        _stamp = 1;
    }
}

// A recursion written as a state machine, where current is the position of the top entry. For a
// lone enclosed cell (5, 5): it is listed, then (5, 4), (5, 6) and (4, 5) are pushed at level 2
// and popped in turn, (6, 5) takes over level 1 and is popped, and level 0 ends the loop with
// true.
bool PaintCells::PaintFiller::GetFillList(const PaintCells& cells, PaintPosition seed, std::int32_t teamId) {
    // Entry 0 is not searched; it gives the pop from level 1 a position to read.
    _stack[0] = PaintStack{seed, 0};
    _stack[1] = PaintStack{seed, 0};
    std::size_t level = 1;
    PaintPosition current = seed;
    while (level >= 1) {
        PaintStack& entry = _stack[level];
        switch (entry.State) {
            case 0:
                if (!current.Valid()) {
                    // The region reaches the outer ring: not enclosed.
                    return false;
                }
                // Index needs the validity test above to have passed. Backing up restores current
                // from the entry below, whose State tells which neighbour comes next.
                if (cells._cells[Index(current)].OwnerTeamId() == teamId || Visited(current)) {
                    --level;
                    current = _stack[level].Position;
                } else {
                    // Marked on entry rather than on leaving, so a path that loops back to this
                    // cell stops instead of descending again.
                    _visitStamp[Index(current)] = _stamp;
                    _listPaint.push_back(current);
                    entry.State = 1;
                    ++level;
                    assert(level < StackMax);
                    current = PaintPosition(current.X, current.Y - 1);
                    _stack[level] = PaintStack{current, 0};
                }
                break;
            case 1:
                entry.State = 2;
                ++level;
                assert(level < StackMax);
                current = PaintPosition(current.X, current.Y + 1);
                _stack[level] = PaintStack{current, 0};
                break;
            case 2:
                entry.State = 3;
                ++level;
                assert(level < StackMax);
                current = PaintPosition(current.X - 1, current.Y);
                _stack[level] = PaintStack{current, 0};
                break;
            default:
                // The last neighbour takes over its parent's entry.
                current = PaintPosition(current.X + 1, current.Y);
                // The parent has nothing left to do, so the later pop goes straight to the entry
                // below it. Walking right therefore adds no depth.
                entry = PaintStack{current, 0};
                break;
        }
    }
    return true;
}

// ---- PaintCells ----

PaintCells::PaintCells(BattleCore::BackEnd& backEnd) : _backEnd(&backEnd) {
    _cells.reserve(static_cast<std::size_t>(XCount) * YCount);
    // The loop order must match Index, which computes x * YCount + y: cell (2, 3) sits at 2 * 14 +
    // 3 = 31. With the loops swapped, cells would carry the map owner of another position.
    for (std::int32_t x = 0; x < XCount; ++x) {
        for (std::int32_t y = 0; y < YCount; ++y) {
            _cells.emplace_back(x, y);
        }
    }
    _circlePaintCellQueue.reserve(100);
    // A radius-4 circle has 49 cells; larger ones grow the list once.
    _circlePositions.reserve(100);
}

PaintCell& PaintCells::Cell(std::int32_t x, std::int32_t y) {
    if (!Contains(x, y)) {
        throw std::out_of_range("paint cell outside the grid");
    }
    return _cells[Index(x, y)];
}

const PaintCell& PaintCells::Cell(std::int32_t x, std::int32_t y) const {
    // The other overload changes nothing, so the cast serves only to share its bounds check.
    return const_cast<PaintCells*>(this)->Cell(x, y);
}

PaintCell* PaintCells::At(std::int32_t x, std::int32_t y) {
    PaintCell* cell = Find(x, y);
    // With asserts compiled out the null reaches the caller, which has to test for it as
    // PaintAndClaim does.
    assert(cell != nullptr && "paint position outside the grid");
    return cell;
}

namespace {

// The cells column[I...] the team owns, written out: no loop test per cell.
template <std::size_t... I>
std::int32_t CountOwned(const PaintCell* column, std::int32_t teamId, std::index_sequence<I...>) {
    return (0 + ... + static_cast<std::int32_t>(column[I].OwnerTeamId() == teamId));
}

}  // namespace

std::int32_t PaintCells::CountTeamPoint(std::int32_t teamId) const {
    std::int32_t count = 0;
    // 30 columns of 12 rows make 360 the highest possible count.
    for (std::int32_t x = 1; x <= 30; ++x) {
        // Rows 1..12 of the column lie next to each other.
        count += CountOwned(&_cells[Index(x, 1)], teamId, std::make_index_sequence<12>());
    }
    return count;
}

void PaintCells::PaintCircleArea(const CardStateCore& core, std::int32_t range, std::int32_t delayTurn) {
    const std::int32_t turn = _backEnd->CurrentTurn() + delayTurn;
    // Position, player and team are taken now, so the circle stays where the core stood even if
    // the unit moves on before it is due. Owner is a plain pointer and has to outlive the delay.
    _circlePaintCellQueue.push_back(CirclePaintCell{core.Position, turn, core.Player, core.TeamId, range});
    _nextCircleTurn = std::min(_nextCircleTurn, turn);
}

void PaintCells::PaintDueCircles() {
    const std::int32_t turn = _backEnd->CurrentTurn();
    if (turn < _nextCircleTurn) {
        return;
    }
    // Walking backwards means an erase shifts only entries already looked at. It also fixes the
    // painting order: of two due circles that overlap, the one queued first paints last and can
    // take over the shared cells.
    for (std::size_t i = _circlePaintCellQueue.size(); i-- > 0;) {
        if (_circlePaintCellQueue[i].Turn > turn) {
            continue;
        }
        // Copied because the erase below invalidates this slot.
        const CirclePaintCell circle = _circlePaintCellQueue[i];
        _circlePaintCellQueue.erase(_circlePaintCellQueue.begin() + static_cast<std::ptrdiff_t>(i));
        PaintCircle(circle);
    }
    // Queuing can only lower this turn, so it is rebuilt from the circles that remain; an empty
    // queue leaves the maximum.
    _nextCircleTurn = std::numeric_limits<std::int32_t>::max();
    for (const CirclePaintCell& circle : _circlePaintCellQueue) {
        _nextCircleTurn = std::min(_nextCircleTurn, circle.Turn);
    }
}

void PaintCells::PaintCircle(const CirclePaintCell& circle) {
    const FieldPosition centre = circle.Position;
    const std::int32_t range = circle.Range;
    _circlePositions.clear();
    for (std::int32_t dx = -range; dx <= range; ++dx) {
        for (std::int32_t dy = -range; dy <= range; ++dy) {
            // The comparison is strict, so cells at exactly the radius stay out. Range 2 gives the
            // 3 x 3 block around the centre, since (2, 0) fails 4 < 4; range 1 gives the centre
            // alone and range 0 nothing.
            if (dx * dx + dy * dy < range * range) {
                FieldPosition position(centre.X + dx, centre.Y + dy);
                // Cells beyond the edge are pulled back rather than dropped, so the list can hold
                // the same position several times.
                position.Normalize();
                _circlePositions.push_back(position);
            }
        }
    }
    // One stamp value per circle, with 0 again reserved for untouched cells.
    if (++_circleStampValue == 0) {
        _circleStamp.fill(0);
        _circleStampValue = 1;
    }
    for (const FieldPosition position : _circlePositions) {
        const PaintPosition paint = position.ToPaintPosition();
        // Clamped positions always lie in a scoring cell.
        std::uint32_t& handled = _circleStamp[Index(paint)];
        if (handled == _circleStampValue) {
            continue;
        }
        handled = _circleStampValue;
        // The first field cell in dx, dy order that falls into a paint cell paints it and supplies
        // the direction, measured after clamping. That order also decides which fills run first
        // and how the messages are sequenced, so reordering the loops above could change the
        // outcome.
        PaintAndClaim(paint, circle.Owner, circle.TeamId, position.X - centre.X, position.Y - centre.Y);
    }
}

void PaintCells::PaintAndClaim(PaintPosition position, PlayerInfo* player, std::int32_t teamId, std::int32_t dirX,
                               std::int32_t dirY) {
    PaintCell* cell = At(position.X, position.Y);
    if (cell == nullptr) {
        return;
    }
    const std::int32_t turn = _backEnd->CurrentTurn();
    // The player's own TeamId decides the painting; teamId only goes into the messages. A refusal,
    // for instance on ground the team already holds, ends here with no message and no fill.
    if (!cell->Paint(player, turn)) {
        return;
    }
    BattleInterface::BattleObjectPools& pools = _backEnd->Pools();
    _backEnd->InvokeOnMessage(Messages::FieldUnitPaint::Create(pools, turn, teamId, position, dirX, dirY));
    // The cell must already be painted at this point, because it may be the piece that closes the
    // border around a neighbouring region.
    const std::vector<PaintPosition>& claimed = _filler.Fill(*this, position, player, turn);
    if (!claimed.empty()) {
        _backEnd->InvokeOnMessage(Messages::FieldAreaPaint::Create(pools, turn, teamId, claimed));
    }
}

void PaintCells::PaintByMove(const UnitStateBase& unit, std::int32_t moveDirectionX, std::int32_t moveDirectionY) {
    const CardStateCore* core = unit.Core();
    if (core == nullptr || core->BackEnd == nullptr) {
        return;
    }
    const FieldPosition field = core->Position;
    const PaintPosition paint = field.ToPaintPosition();
    if (!paint.Valid()) {
        return;
    }
    // Crossing a paint cell in a straight line paints it on reaching its middle line.
    const FieldPosition centre = paint.ToCellPosition();
    // Matching one of the two middle lines is enough, so a unit moving along X paints on reaching
    // the middle column even when its Y is off the middle row.
    if (field.X != centre.X && field.Y != centre.Y) {
        return;
    }
    PaintAndClaim(paint, core->Player, core->TeamId, moveDirectionX, moveDirectionY);
}

void PaintCells::LockRect(const UnitStateBase& unit, std::int32_t /*teamId*/, bool setLock) {
    const FieldPosition position = unit.Position();
    const CardDef* card = unit.CardDef();
    const std::int32_t size = card != nullptr ? card->CellSize : 0;
    const BattleRect rect(position.X, position.Y, size, size);
    const PaintPosition from = FieldPosition(rect.x, rect.y).ToPaintPosition();
    // The far corner is inclusive: x 6 with width 3 covers 6, 7 and 8. Without the - 1, a
    // rectangle ending at a paint cell's border would reach into the next cell.
    const PaintPosition to = FieldPosition(rect.x + rect.width - 1, rect.y + rect.height - 1).ToPaintPosition();
    for (std::int32_t x = from.X; x <= to.X; ++x) {
        for (std::int32_t y = from.Y; y <= to.Y; ++y) {
            if (!PaintPosition(x, y).Valid()) {
                continue;
            }
            PaintCell& cell = _cells[Index(x, y)];
            if (!cell.SystemLocked()) {
                // Locking leaves the owner as it is; painting, fills and resets pass the cell by
                // until it is unlocked.
                cell.SetOwnerLocked(setLock);
            }
        }
    }
}

// The cell must not be locked: SetOwnerTeamId would be ignored while OwnerPlayer was still
// cleared, leaving a team without its player. Callers test OwnerLocked first.
void PaintCells::MakeUnowned(PaintCell& cell) {
    cell.SetOwnerTeamId(-1);
    cell.SetOwnerLocked(false);
    cell.OwnerPlayer = nullptr;
}

void PaintCells::ResetPaint(PaintPosition position, std::int32_t teamId) {
    const std::int32_t turn = _backEnd->CurrentTurn();
    for (std::int32_t x = position.X - 1; x <= position.X + 1; ++x) {
        for (std::int32_t y = position.Y - 1; y <= position.Y + 1; ++y) {
            if (!PaintPosition(x, y).Valid()) {
                continue;
            }
            PaintCell& cell = _cells[Index(x, y)];
            // The coating has to be tested here because MakeUnowned does not look at it. Cells
            // nobody owns pass too and simply stay unowned.
            if (!cell.OwnerLocked() && !cell.IsCoatingLocked(turn) && cell.OwnerTeamId() != teamId) {
                MakeUnowned(cell);
            }
        }
    }
    // Sent even when no cell changed, and given only the centre, not the cells that were cleared.
    _backEnd->InvokeOnMessage(Messages::FieldResetPaint::Create(_backEnd->Pools(), turn, position));
}

void PaintCells::Coating(PaintPosition position, std::int32_t coatingEndTurn) {
    // Columns 29..30 and rows 11..12 are never coated: every client has always drawn the bound at
    // 28 x 10, and the lockstep peers must agree cell for cell.
    for (std::int32_t x = position.X - 1; x <= position.X + 1; ++x) {
        for (std::int32_t y = position.Y - 1; y <= position.Y + 1; ++y) {
            // Around (28, 10), for example, only columns 27..28 and rows 9..10 of the block are
            // coated.
            if (x < 1 || x > 28 || y < 1 || y > 10) {
                continue;
            }
            PaintCell& cell = _cells[Index(x, y)];
            if (!cell.SystemLocked()) {
                // The new end turn replaces the old one even when it is earlier. Cells locked by
                // LockRect are coated as well.
                cell.Coating(coatingEndTurn);
            }
        }
    }
    _backEnd->InvokeOnMessage(
        Messages::FieldCoating::Create(_backEnd->Pools(), _backEnd->CurrentTurn(), position, coatingEndTurn));
}

void PaintCells::ResetPaintVirtical(PaintPosition position, std::int32_t halfSpan, std::int32_t teamId) {
    // Index does no bounds check, so the column has to be tested before the loop uses it.
    if (position.X < 1 || position.X > 30) {
        return;
    }
    const std::int32_t turn = _backEnd->CurrentTurn();
    // Rows off the scoring area are skipped one by one, so the span may hang over the edge: Y 2
    // with halfSpan 3 runs from -1 to 5 and handles rows 1 to 5.
    for (std::int32_t y = position.Y - halfSpan; y <= position.Y + halfSpan; ++y) {
        if (y < 1 || y > 12) {
            continue;
        }
        PaintCell& cell = _cells[Index(position.X, y)];
        if (!cell.SystemLocked() && cell.OwnerTeamId() != teamId && !cell.OwnerLocked() &&
            !cell.IsCoatingLocked(turn)) {
            MakeUnowned(cell);
        }
    }
    _backEnd->InvokeOnMessage(Messages::FieldResetPaint::Create(_backEnd->Pools(), turn, position));
}

const std::vector<PaintPosition>& PaintCells::FillEnclosedAreas(PaintPosition start, PlayerInfo* player) {
    // Sends no message, and does not require start to be the player's: if it is not, a search from
    // a neighbour walks through it like any other cell. PaintAndClaim refills the same list, so
    // read the result before anything else is painted.
    return _filler.Fill(*this, start, player, _backEnd->CurrentTurn());
}

}  // namespace Modules::BattleCore
