#pragma once
// The 32 x 14 paint grid that scores the battle. Cells start from the field map; the scoring
// cells are 1..30 x 1..12 (the ring never counts). Delayed circle paints wait in a queue and are
// painted once their turn has come, at the start of the turn.

#include <cstdint>
#include <vector>

#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class BackEnd;
class CardStateCore;
class PlayerInfo;
class UnitStateBase;

class PaintCell {
public:
    PaintCell(std::int32_t x, std::int32_t y);

    // False when the team already owns it, it is locked or coated at turn; else takes it.
    bool Paint(PlayerInfo* owner, std::int32_t teamId, std::int32_t turn);

    bool OwnerLocked() const { return _ownerLocked; }
    void SetOwnerLocked(bool value) {
        if (!SystemLocked) {
            _ownerLocked = value;
        }
    }
    std::int32_t OwnerTeamId() const { return _ownerTeamId; }
    void SetOwnerTeamId(std::int32_t value) {
        if (!_ownerLocked) {
            _ownerTeamId = value;
        }
    }

    PlayerInfo* OwnerPlayer = nullptr;
    bool SystemLocked = false;

private:
    bool _ownerLocked = false;
    std::int32_t _ownerTeamId = -1;
    std::int32_t _coatingLockedEndTurn = 0;
};

class PaintCells {
public:
    static constexpr std::int32_t XCount = 32;
    static constexpr std::int32_t YCount = 14;

    explicit PaintCells(BattleCore::BackEnd* backEnd);

    PaintCell& operator()(std::int32_t x, std::int32_t y) {
        return _cells[static_cast<std::size_t>(x) * YCount + static_cast<std::size_t>(y)];
    }
    PaintCell& operator[](BattleInterface::PaintPosition p) { return (*this)(p.X, p.Y); }

    // Scoring cells owned by the team.
    std::int32_t CountTeamPoint(std::int32_t teamId) const;
    // Locks or unlocks the scoring cells under the unit's rectangle; system-locked cells stay.
    void LockRect(UnitStateBase& unit, std::int32_t teamId, bool setLock);
    // Queues a circle of the core's player and team, painted delayTurn turns from now.
    void PaintCircleArea(const CardStateCore& core, std::int32_t range, std::int32_t delayTurn);
    // A unit that finished a step or a jump paints its paint cell once it stands on the cell's
    // centre row or column; the direction only travels in the message.
    void PaintByMove(UnitStateBase& unit, std::int32_t moveDirectionX, std::int32_t moveDirectionY);
    // Paints the queued circles whose turn has come, last queued first.
    void Update();

    std::size_t QueuedCircleCount() const { return _circlePaintCellQueue.size(); }

    BattleCore::BackEnd* BackEnd;

private:
    struct CirclePaintCell {
        BattleInterface::FieldPosition Position;
        std::int32_t Turn = 0;
        PlayerInfo* Owner = nullptr;
        std::int32_t TeamId = 0;
        std::int32_t Range = 0;
    };

    void PaintCircle(const CirclePaintCell& circle);

    std::vector<PaintCell> _cells;
    std::vector<CirclePaintCell> _circlePaintCellQueue;
    std::vector<BattleInterface::PaintPosition> _circleVisited;
};

}  // namespace Modules::BattleCore
