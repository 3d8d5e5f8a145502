#pragma once
// movement/: route search on the field grid and the move algorithms. Uses the field grids, units and
// cards; never changes what it does not move.
//
// Route search of the moving units. Nothing is precomputed: before every step the route re-plans.
// It picks the target (the nearest enemy within route length 20, else an enemy king), puts a
// waypoint at a bridge entrance or exit when the river lies between the unit and the target, and
// then tries the eight neighbouring cells in a fixed order toward the waypoint, relaxing its rules
// in four stages (history, occupants, walkability, grid only) until one passes. Lighter units in
// the way are recorded as contacts; the back end pushes them aside at the end of the turn.
//
// Every choice here is part of the lockstep simulation: candidate orders, tie rules and the river
// outline's integer arithmetic must stay exactly as they are. One step check allocates nothing:
// the push list and the failed-cell cache are per-battle scratch, the history a fixed ring.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "battle_core/movement/UnitMoveAlgorithmKind.h"
#include "battle_interface/FieldPosition.h"
#include "foundation/IntVector2.h"

namespace Modules::BattleCore {

class BackEnd;
class FieldCells;
class MovableUnitState;
class UnitStateBase;

namespace UnitMoveAlgorithms {

// A waypoint, with the rows of the bridge it belongs to (-1, -1 for a direct target).
struct MoveRouteTarget {
    BattleInterface::FieldPosition Position = BattleInterface::FieldPosition::Invalid;
    std::int32_t MinY = -1;
    std::int32_t MaxY = -1;

    constexpr MoveRouteTarget() = default;
    constexpr MoveRouteTarget(BattleInterface::FieldPosition position, std::int32_t minY, std::int32_t maxY)
        : Position(position), MinY(minY), MaxY(maxY) {}

    // "(x,y)" for a direct target, "(x,y) Y[min-max]" for a bridge waypoint.
    std::string ToString() const;
};

// The last cells stepped to, in a fixed ring.
class MoveHistory {
public:
    // An entry blocks for this many turns after it was stepped to (inclusive).
    static constexpr std::int32_t ExpireTurn = 200;
    static constexpr std::int32_t Capacity = 6;

    void Clear() { _start = _count = 0; }
    // Overwrites the oldest entry once full.
    void Add(BattleInterface::FieldPosition position, std::int32_t turn);
    // Stepped to within the last ExpireTurn turns.
    bool Contains(BattleInterface::FieldPosition position, std::int32_t turn) const;
    std::int32_t Count() const { return _count; }

private:
    std::array<BattleInterface::FieldPosition, Capacity> _history{};
    std::array<std::int32_t, Capacity> _turn{};
    std::int32_t _start = 0;
    std::int32_t _count = 0;
};

// Scratch of one step check, shared by every route of one battle and used only inside one call.
struct MoveRouteScratch {
    static constexpr std::size_t PushListCapacity = 100;
    static constexpr std::int32_t CacheSize = 5;

    MoveRouteScratch() { PushList.reserve(PushListCapacity); }

    // Lighter units the candidate step would push.
    std::vector<MovableUnitState*> PushList;
    // Cells around the unit (from its cell - (2, 2)) known to fail during one stage.
    std::array<bool, CacheSize * CacheSize> FailedCache{};
};

// The river outline in doubled field coordinates: field cell (x, y) spans 2x .. 2x + 2 and
// 2y .. 2y + 2. Fourteen segments along both banks and the bridge edges.
struct RiverEdges {
    static constexpr std::int32_t Count = 14;
    static const std::array<Common::IntVector2, Count> Points;
    static const std::array<Common::IntVector2, Count> Vectors;

    // The straight line between the two cells' centres touches the outline (endpoints count).
    static bool Check(BattleInterface::FieldPosition position1, BattleInterface::FieldPosition position2);
    // Whether segment p1 + t d1 meets segment p2 + u d2 (0 <= t, u <= 1); parallel segments never do.
    static bool CheckAcross(Common::IntVector2 p1, Common::IntVector2 d1, Common::IntVector2 p2, Common::IntVector2 d2);
};

class MoveRoute {
public:
    enum class CheckMoveStage : std::int32_t { CheckFull = 0, IgnoreHistory = 1, IgnoreWeight = 2, IgnorePlacable = 3, MAX = 4 };

    // Updates between adopting a waypoint and dropping it: 1 re-plans on every update.
    static constexpr std::int32_t ReScanPerMove = 1;
    static constexpr std::int32_t NoLimit = 2147483647;

    void Clear();
    // Re-plans toward target, or toward the target search's choice when target is null.
    void Update(MovableUnitState& unit, UnitStateBase* target);
    // The next cell: a neighbour toward the waypoint, or the own cell (force false) when none passes.
    MoveTarget GetMoveTarget(MovableUnitState& unit);
    // Tests the neighbour (dx, dy) at one stage; on success records contacts and history.
    bool CheckMoveTarget(MovableUnitState& unit, std::int32_t moveDirectionX, std::int32_t moveDirectionY,
                         CheckMoveStage stage, MoveTarget& moveTarget);

    // The unit to walk to and its first waypoint; null (and an Invalid waypoint) when there is none.
    static UnitStateBase* GetTargetAndRoute(UnitStateBase& unit, MoveRouteTarget& routeTarget);
    // Route to target without a length limit, air units flying straight.
    static void GetRoute(const FieldCells& fieldCells, UnitStateBase& unit, MoveRouteTarget& routeTarget,
                         UnitStateBase& target);
    // Route length estimate from start to target, capped at maxLength, and the first waypoint.
    static std::int32_t GetRoute(const FieldCells& fieldCells, bool isAir, std::int32_t maxLength,
                                 BattleInterface::FieldPosition start, BattleInterface::FieldPosition target,
                                 MoveRouteTarget& routeTarget);
    static bool IsAcrossRiver(BattleInterface::FieldPosition position1, BattleInterface::FieldPosition position2) {
        return RiverEdges::Check(position1, position2);
    }

    BattleInterface::FieldPosition GetTargetPosition() const { return _curTarget.Position; }
    const MoveRouteTarget& CurrentTarget() const { return _curTarget; }
    std::int32_t TargetSummonID() const { return _targetSummonID; }
    const MoveHistory& History() const { return _history; }
    // Debugging text " [target]C(x,y) Y[a-b]"; empty without a waypoint.
    std::string GetTargetString(UnitStateBase& unit) const;

private:
    // What the checks of one step read of the unit and its battle, read once for all of them.
    struct StepProbe;
    bool CheckStep(MovableUnitState& unit, const StepProbe& probe, std::int32_t moveDirectionX,
                   std::int32_t moveDirectionY, CheckMoveStage stage, MoveTarget& moveTarget);

    std::int32_t _targetSummonID = 0;
    MoveRouteTarget _curTarget;
    std::int32_t _reScanCounter = 0;
    MoveHistory _history;
};

}  // namespace UnitMoveAlgorithms
}  // namespace Modules::BattleCore
