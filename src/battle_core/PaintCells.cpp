/*
 * Keeps the ownership of the paint grid and changes it from two sources: units that move, and
 * circles queued for a later turn. Both end in PaintCell::Paint, which decides whether a cell
 * changes hands, and a FieldUnitPaint message is sent only when it does. Update compares the queue
 * with the back end's current turn, so a queued circle has no effect until Update runs on or after
 * its turn.
 */
#include "battle_core/PaintCells.h"

#include <algorithm>

#include "battle_core/BackEnd.h"
#include "battle_core/BattleCoreUtilities.h"
#include "battle_core/CardDef.h"
#include "battle_core/CardStateCore.h"
#include "battle_core/FieldMap.h"
#include "battle_core/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"

namespace Modules::BattleCore {

using BattleInterface::FieldPosition;
using BattleInterface::PaintPosition;

// The lock is written straight to _ownerLocked because SetOwnerLocked ignores calls once
// SystemLocked is true.
PaintCell::PaintCell(std::int32_t x, std::int32_t y) {
    const PaintPosition position(x, y);
    _ownerTeamId = FieldMap::Owner(position);
    SystemLocked = FieldMap::OwnerLocked(position);
    _ownerLocked = SystemLocked;
}

// The coating bound is exclusive: with an end turn of 50, painting is refused on turn 49 and
// possible again on turn 50.
bool PaintCell::Paint(PlayerInfo* owner, std::int32_t teamId, std::int32_t turn) {
    if (_ownerTeamId == teamId || _ownerLocked || turn < _coatingLockedEndTurn) {
        return false;
    }
    OwnerPlayer = owner;
    SetOwnerTeamId(teamId);
    return true;
}

PaintCells::PaintCells(BattleCore::BackEnd* backEnd) : BackEnd(backEnd) {
    _cells.reserve(static_cast<std::size_t>(XCount) * YCount);
    // The loop order must match the x * YCount + y index used by operator(): cell (2, 3) is
    // element 2 * 14 + 3 = 31.
    for (std::int32_t x = 0; x < XCount; ++x) {
        for (std::int32_t y = 0; y < YCount; ++y) {
            _cells.emplace_back(x, y);
        }
    }
    _circlePaintCellQueue.reserve(100);
    _circleVisited.reserve(100);
}

std::int32_t PaintCells::CountTeamPoint(std::int32_t teamId) const {
    std::int32_t count = 0;
    for (std::int32_t x = 1; x <= 30; ++x) {
        for (std::int32_t y = 1; y <= 12; ++y) {
            if (_cells[static_cast<std::size_t>(x) * YCount + static_cast<std::size_t>(y)].OwnerTeamId() == teamId) {
                ++count;
            }
        }
    }
    return count;
}

void PaintCells::LockRect(UnitStateBase& unit, std::int32_t /*teamId*/, bool setLock) {
    const FieldPosition p = unit.Position();
    const std::int32_t size = unit.CardDef()->CellSize;
    const BattleRect rect(p.X, p.Y, size, size);
    const PaintPosition a = FieldPosition(rect.x, rect.y).ToPaintPosition();
    // The -1 makes the far corner inclusive: a rectangle at 10 with width 4 covers 10 to 13.
    const PaintPosition b = FieldPosition(rect.x + rect.width - 1, rect.y + rect.height - 1).ToPaintPosition();
    for (std::int32_t x = a.X; x <= b.X; ++x) {
        for (std::int32_t y = a.Y; y <= b.Y; ++y) {
            const PaintPosition cell(x, y);
            // Valid() has to come first, since indexing does no bounds check.
            if (cell.Valid() && !(*this)[cell].SystemLocked) {
                (*this)[cell].SetOwnerLocked(setLock);
            }
        }
    }
}

// Position, player and team are taken now, so the circle stays where it was queued even if the
// core moves later. A delay of 3 on turn 100 is due on turn 103.
void PaintCells::PaintCircleArea(const CardStateCore& core, std::int32_t range, std::int32_t delayTurn) {
    _circlePaintCellQueue.push_back(
        CirclePaintCell{core.Position, BackEnd->CurrentTurn() + delayTurn, core.Player, core.TeamId, range});
}

void PaintCells::PaintByMove(UnitStateBase& unit, std::int32_t moveDirectionX, std::int32_t moveDirectionY) {
    CardStateCore* core = unit.Core();
    if (BackEnd == nullptr || core == nullptr) {
        return;
    }
    const FieldPosition u = core->Position;
    const PaintPosition cell = u.ToPaintPosition();
    if (!cell.Valid()) {
        return;
    }
    const FieldPosition centre = cell.ToCellPosition();
    // Matching the centre on one axis is enough; the unit is turned away only when both
    // coordinates differ.
    if (u.X != centre.X && u.Y != centre.Y) {
        return;
    }
    if ((*this)[cell].Paint(core->Player, core->TeamId, BackEnd->CurrentTurn())) {
        BackEnd->InvokeOnMessage(BattleInterface::BackEndMessages::FieldUnitPaint::Create(
            BackEnd->Pools(), BackEnd->CurrentTurn(), core->TeamId, cell, moveDirectionX, moveDirectionY));
    }
}

void PaintCells::Update() {
    // Walking backwards lets an entry be erased without skipping others, as only entries already
    // visited shift. When circles of two teams fall due together, the one queued first paints last
    // and so takes the shared cells.
    for (std::size_t i = _circlePaintCellQueue.size(); i-- > 0;) {
        if (_circlePaintCellQueue[i].Turn <= BackEnd->CurrentTurn()) {
            // Copied because the erase below invalidates the queue element.
            const CirclePaintCell circle = _circlePaintCellQueue[i];
            _circlePaintCellQueue.erase(_circlePaintCellQueue.begin() + static_cast<std::ptrdiff_t>(i));
            PaintCircle(circle);
        }
    }
}

void PaintCells::PaintCircle(const CirclePaintCell& circle) {
    _circleVisited.clear();
    const std::int32_t r = circle.Range;
    for (std::int32_t dx = -r; dx <= r; ++dx) {
        for (std::int32_t dy = -r; dy <= r; ++dy) {
            // The rim is excluded: with a range of 3, offset (2, 2) gives 8 < 9 and paints, while
            // (3, 0) gives 9 and does not. A range of 0 paints nothing.
            if (dx * dx + dy * dy >= r * r) {
                continue;
            }
            FieldPosition p(circle.Position.X + dx, circle.Position.Y + dy);
            p.Normalize();
            const PaintPosition cell = p.ToPaintPosition();
            // Many offsets fall on the same paint cell; only the first one tries to paint it, and
            // its dx and dy go into the message.
            if (std::find(_circleVisited.begin(), _circleVisited.end(), cell) != _circleVisited.end()) {
                continue;
            }
            _circleVisited.push_back(cell);
            if ((*this)[cell].Paint(circle.Owner, circle.TeamId, BackEnd->CurrentTurn())) {
                BackEnd->InvokeOnMessage(BattleInterface::BackEndMessages::FieldUnitPaint::Create(
                    BackEnd->Pools(), BackEnd->CurrentTurn(), circle.TeamId, cell, dx, dy));
            }
        }
    }
}

}  // namespace Modules::BattleCore
