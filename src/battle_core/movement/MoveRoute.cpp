#include "battle_core/movement/MoveRoute.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/field/FieldCells.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_core/units/UnitStateBase.h"
#include "foundation/WrappingMath.h"

namespace Modules::BattleCore::UnitMoveAlgorithms {

using BattleInterface::FieldPosition;
using Common::IntVector2;
using Zorvane::JsonSchema::CardType;

namespace {

// ---- the field as the route sees it ----

using Area = FieldCell::Area::Type;

struct Bridge {
    std::int32_t MinY;
    std::int32_t MaxY;
};

constexpr Bridge RowsOf(const FieldCell::Area& area) { return Bridge{area.Min.Y, area.Max.Y}; }

constexpr Bridge LowerBridge = RowsOf(FieldCell::BridgeLowerArea);
constexpr Bridge MiddleBridge = RowsOf(FieldCell::BridgeMiddleArea);
constexpr Bridge UpperBridge = RowsOf(FieldCell::BridgeUpperArea);
// The bridge waypoints stand one column outside the river on either bank (all bridges share their columns).
constexpr std::int32_t LeftExitX = FieldCell::BridgeMiddleArea.Min.X - 1;
constexpr std::int32_t RightExitX = FieldCell::BridgeMiddleArea.Max.X + 1;
// Left of this sum of the two X the way off a bridge toward another bridge is the left bank.
constexpr std::int32_t BridgeSideSplit = 92;

static_assert(LowerBridge.MinY == 4 && LowerBridge.MaxY == 9 && MiddleBridge.MinY == 16 && UpperBridge.MaxY == 33);
static_assert(LeftExitX == 42 && RightExitX == 49);

constexpr bool IsBridge(Area area) { return FieldCell::Area::IsBridge(area); }

// FieldCells::GetAreaType without the call: every route estimate asks it twice.
__attribute__((always_inline)) inline Area AreaOf(const FieldCells& fieldCells, FieldPosition position) {
    if (!position.Valid()) {
        return Area::None;
    }
    const FieldCell* cell = fieldCells.Find(position.X, position.Y);
    return cell != nullptr ? cell->AreaType : Area::None;
}

constexpr Bridge BridgeOf(Area area) {
    switch (area) {
        case Area::BridgeLower:
            return LowerBridge;
        case Area::BridgeMiddle:
            return MiddleBridge;
        default:
            return UpperBridge;
    }
}

// ---- neighbour orders ----

struct Direction {
    std::int32_t X;
    std::int32_t Y;
};

using Candidates = std::array<Direction, 8>;

Candidates DiagonalOrder(std::int32_t dx, std::int32_t dy) {
    return {{{dx, dy}, {0, dy}, {dx, 0}, {-dx, dy}, {dx, -dy}, {-dx, 0}, {0, -dy}, {-dx, -dy}}};
}

Candidates VerticalOrder(std::int32_t sx, std::int32_t dy) {
    return {{{0, dy}, {sx, dy}, {-sx, dy}, {sx, 0}, {-sx, 0}, {sx, -dy}, {-sx, -dy}, {0, -dy}}};
}

Candidates HorizontalOrder(std::int32_t dx, std::int32_t sy) {
    return {{{dx, 0}, {dx, sy}, {dx, -sy}, {0, sy}, {0, -sy}, {-dx, sy}, {-dx, -sy}, {-dx, 0}}};
}

// Calls measure(record) in order on every record whose route estimate from position may be below
// best (which measure may lower), and on some others; measure tests each again. Most records of a
// crowd lie beyond the bound, so four at a time are tested for it first, by the same wrapping
// arithmetic as FieldPosition::GetMoveDistance.
constexpr std::size_t MinRecordsInFours = 32;
// Cells within this of the origin on both axes keep every straight-line distance between two of
// them (at most 2^22 for both axes) inside 32 bits: no wrapping.
constexpr std::int32_t NearLimit = 1 << 20;

template <class Measure>
__attribute__((always_inline)) inline void ForEachWithinBound(std::span<const UnitSearchIndex::Near> records,
                                                              FieldPosition position, const std::int32_t& best,
                                                              Measure& measure) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // A few records are cheaper to test one by one.
    if (records.size() < MinRecordsInFours) {
        for (const UnitSearchIndex::Near& record : records) {
            measure(record);
        }
        return;
    }
    static_assert(sizeof(UnitSearchIndex::Near) == sizeof(__m128i) && offsetof(UnitSearchIndex::Near, X) == 0 &&
                  offsetof(UnitSearchIndex::Near, Y) == 4);
    const __m128i px = _mm_set1_epi32(position.X);
    const __m128i py = _mm_set1_epi32(position.Y);
    const auto* packed = reinterpret_cast<const __m128i*>(records.data());
    for (; i + 4 <= records.size(); i += 4) {
        const __m128i r0 = _mm_loadu_si128(packed + i);
        const __m128i r1 = _mm_loadu_si128(packed + i + 1);
        const __m128i r2 = _mm_loadu_si128(packed + i + 2);
        const __m128i r3 = _mm_loadu_si128(packed + i + 3);
        const __m128i xy01 = _mm_unpacklo_epi32(r0, r1);
        const __m128i xy23 = _mm_unpacklo_epi32(r2, r3);
        const __m128i dx = _mm_sub_epi32(px, _mm_unpacklo_epi64(xy01, xy23));
        const __m128i dy = _mm_sub_epi32(py, _mm_unpackhi_epi64(xy01, xy23));
        // abs through negation that wraps, as the scalar form.
        const __m128i sx = _mm_srai_epi32(dx, 31);
        const __m128i sy = _mm_srai_epi32(dy, 31);
        const __m128i a = _mm_sub_epi32(_mm_xor_si128(dx, sx), sx);
        const __m128i b = _mm_sub_epi32(_mm_xor_si128(dy, sy), sy);
        const __m128i bLess = _mm_cmplt_epi32(b, a);
        const __m128i longer = _mm_or_si128(_mm_and_si128(bLess, a), _mm_andnot_si128(bLess, b));
        const __m128i shorter = _mm_or_si128(_mm_and_si128(bLess, b), _mm_andnot_si128(bLess, a));
        const __m128i distance = _mm_add_epi32(longer, _mm_srai_epi32(shorter, 1));
        auto below = static_cast<unsigned>(
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(distance, _mm_set1_epi32(best)))));
        while (below != 0) {
            measure(records[i + static_cast<std::size_t>(__builtin_ctz(below))]);
            below &= below - 1;
        }
    }
#endif
    for (; i < records.size(); ++i) {
        measure(records[i]);
    }
}

#if defined(__SSE2__)
// A walker's cell within this on both axes, and every record within UnitSearchIndex::FarLimit
// (the team's far list empty), keep every straight-line distance inside 32 bits: none wraps.
// Every cell within best - 1 of such a walker's on both axes lies within -128..127, so its
// clamped 8-bit copy is the cell itself.
constexpr std::int32_t CompactLimit = 100;
static_assert(CompactLimit + BattleCoreConstants::BattleTargetSearchRange <= 128 && CompactLimit <= NearLimit);

// As ForEachWithinBound, Step (16 or 64) records a step on the index's clamped 8-bit copies of
// their cells. A distance below best needs |dx| < best and |dy| < best (with no wrapping it is at
// least the larger of the two), tested per axis as one range: dx + best - 1 within 0 .. 2 best - 2,
// modulo 256. A clamped or aliased cell may pass too, and measure tests each again; no cell in
// the range fails. Needs at least Step records and the conditions above.
template <std::size_t Step, class Measure>
__attribute__((always_inline)) inline void ForEachWithinBoundCompact(std::span<const UnitSearchIndex::Near> records,
                                                                     const std::int8_t* xs, const std::int8_t* ys,
                                                                     FieldPosition position, const std::int32_t& best,
                                                                     Measure& measure) {
    static_assert(Step == 16 || Step == 64);
    const std::size_t size = records.size();
    const __m128i zero = _mm_setzero_si128();
    std::int32_t bound = 0;
    __m128i offsetX = zero;
    __m128i offsetY = zero;
    __m128i width = zero;
    // One bit for each of the sixteen records from at whose cells pass.
    const auto within = [&](std::size_t at) __attribute__((always_inline)) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + at));
        const __m128i outX = _mm_subs_epu8(_mm_add_epi8(x, offsetX), width);
        const __m128i outY = _mm_subs_epu8(_mm_add_epi8(y, offsetY), width);
        return static_cast<std::uint64_t>(
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(outX, outY), zero))));
    };
    // Records from at on, but not the first skip of them, tested against best.
    const auto step = [&](std::size_t at, unsigned skip) __attribute__((always_inline)) {
        if (bound != best) {
            bound = best;
            offsetX = _mm_set1_epi8(static_cast<char>(bound - 1 - position.X));
            offsetY = _mm_set1_epi8(static_cast<char>(bound - 1 - position.Y));
            width = _mm_set1_epi8(static_cast<char>(2 * bound - 2));
        }
        std::uint64_t hits = within(at);
        if constexpr (Step == 64) {
            hits |= within(at + 16) << 16 | within(at + 32) << 32 | within(at + 48) << 48;
        }
        hits = hits >> skip << skip;
        while (hits != 0) {
            measure(records[at + static_cast<std::size_t>(__builtin_ctzll(hits))]);
            hits &= hits - 1;
        }
    };
    std::size_t i = 0;
    // Distances never fall below 0: once best is 0 no record can be taken.
    for (; i + Step <= size && best > 0; i += Step) {
        step(i, 0);
    }
    // The last records in one step ending at the last, leaving out those already tested.
    if (i < size && best > 0) {
        step(size - Step, static_cast<unsigned>(i - (size - Step)));
    }
}
#endif

const CardDef& LiveCardOf(UnitStateBase& unit) {
    const CardDef* card = unit.CardDef();
    if (card == nullptr) {
        throw Common::NullReferenceError("route of a unit whose core was given back");
    }
    return *card;
}

}  // namespace

// ---- MoveRouteTarget ----

std::string MoveRouteTarget::ToString() const {
    if (MinY == -1 && MaxY == -1) {
        return Position.ToString();
    }
    return Position.ToString() + " Y[" + std::to_string(MinY) + "-" + std::to_string(MaxY) + "]";
}

// ---- MoveHistory ----

void MoveHistory::Add(FieldPosition position, std::int32_t turn) {
    if (_count == Capacity) {
        _history[static_cast<std::size_t>(_start)] = position;
        _turn[static_cast<std::size_t>(_start)] = turn;
        _start = (_start + 1) % Capacity;
        return;
    }
    _history[static_cast<std::size_t>(_count)] = position;
    _turn[static_cast<std::size_t>(_count)] = turn;
    ++_count;
}

bool MoveHistory::Contains(FieldPosition position, std::int32_t turn) const {
    for (std::int32_t i = 0; i < _count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (_history[k] == position && _turn[k] + ExpireTurn >= turn) {
            return true;
        }
    }
    return false;
}

// ---- RiverEdges ----

// Banks at x = 2 * 43 and 2 * 48 + 2; bridge rows 4..9, 16..21 and 28..33 doubled, 76 the top of
// row 37.
const std::array<IntVector2, RiverEdges::Count> RiverEdges::Points{{
    {86, 0}, {86, 8}, {98, 8}, {86, 20}, {86, 32}, {98, 32}, {98, 20},
    {86, 44}, {86, 56}, {98, 56}, {98, 44}, {86, 76}, {86, 68}, {98, 68},
}};
const std::array<IntVector2, RiverEdges::Count> RiverEdges::Vectors{{
    {0, 8}, {12, 0}, {0, -8}, {0, 12}, {12, 0}, {0, -12}, {-12, 0},
    {0, 12}, {12, 0}, {0, -12}, {-12, 0}, {0, -8}, {12, 0}, {0, 8},
}};

bool RiverEdges::CheckAcross(IntVector2 p1, IntVector2 d1, IntVector2 p2, IntVector2 d2) {
    std::int32_t a = IntVector2::Cross(d1, d2);
    if (a == 0) {
        return false;
    }
    // Far cells wrap in 32 bits, as the cross products do.
    const IntVector2 w(Common::Wrapping::Sub(p2.X, p1.X), Common::Wrapping::Sub(p2.Y, p1.Y));
    std::int32_t b = IntVector2::Cross(w, d1);
    std::int32_t c = IntVector2::Cross(w, d2);
    if (a < 0) {
        a = Common::Wrapping::Neg(a);
        b = Common::Wrapping::Neg(b);
        c = Common::Wrapping::Neg(c);
    }
    // Inclusive bounds: a line through a bridge corner counts as crossing.
    return 0 <= b && b <= a && 0 <= c && c <= a;
}

bool RiverEdges::Check(FieldPosition position1, FieldPosition position2) {
    // The outline bounds four stretches of water, [86, 98] x [0, 8], [20, 32], [44, 56] and
    // [68, 76] doubled (the field's bottom and top edges are not part of it). For cells within
    // QuickLimit columns and on rows 0 to 37, no product here or in CheckAcross wraps and the line
    // stays between those two edges, so CheckAcross answers just whether the closed segments meet;
    // a line's ends (odd doubled coordinates) never lie on an edge (even ones), so none is collinear
    // with one. The line then meets the outline exactly when it meets a stretch without both ends
    // inside it; it meets a box when their bounds overlap and the box's corners are not all strictly
    // on one side of it.
    constexpr std::int32_t QuickLimit = 1 << 12;
    const auto quick = [](FieldPosition p) {
        return static_cast<std::uint32_t>(p.X) + QuickLimit <= 2u * QuickLimit &&
               static_cast<std::uint32_t>(p.Y) <= 37u;
    };
    if (quick(position1) && quick(position2)) {
        constexpr std::int32_t Left = 86;
        constexpr std::int32_t Right = 98;
        const std::int32_t x1 = 2 * position1.X + 1;
        const std::int32_t y1 = 2 * position1.Y + 1;
        const std::int32_t x2 = 2 * position2.X + 1;
        const std::int32_t y2 = 2 * position2.Y + 1;
        if (std::max(x1, x2) < Left || std::min(x1, x2) > Right) {
            return false;
        }
        const std::int32_t dx = x2 - x1;
        const std::int32_t dy = y2 - y1;
        const auto side = [&](std::int32_t cx, std::int32_t cy) { return dx * (cy - y1) - dy * (cx - x1); };
        const auto inside = [](std::int32_t x, std::int32_t y, std::int32_t low, std::int32_t high) {
            return Left < x && x < Right && low < y && y < high;
        };
        constexpr std::array<std::array<std::int32_t, 2>, 4> water{{{0, 8}, {20, 32}, {44, 56}, {68, 76}}};
        for (const auto& [low, high] : water) {
            if (std::max(y1, y2) < low || std::min(y1, y2) > high) {
                continue;
            }
            const std::int32_t s0 = side(Left, low);
            const std::int32_t s1 = side(Right, low);
            const std::int32_t s2 = side(Left, high);
            const std::int32_t s3 = side(Right, high);
            if ((s0 > 0 && s1 > 0 && s2 > 0 && s3 > 0) || (s0 < 0 && s1 < 0 && s2 < 0 && s3 < 0)) {
                continue;
            }
            if (!inside(x1, y1, low, high) || !inside(x2, y2, low, high)) {
                return true;
            }
        }
        return false;
    }
    using namespace Common::Wrapping;
    const IntVector2 p(Add(Mul(2, position1.X), 1), Add(Mul(2, position1.Y), 1));
    const IntVector2 v(Mul(2, Sub(position2.X, position1.X)), Mul(2, Sub(position2.Y, position1.Y)));
    for (std::size_t i = 0; i < Count; ++i) {
        if (CheckAcross(p, v, Points[i], Vectors[i])) {
            return true;
        }
    }
    return false;
}

// ---- MoveRoute ----

void MoveRoute::Clear() {
    _targetSummonID = 0;
    _curTarget.Position = FieldPosition::Invalid;
    _reScanCounter = 0;
    _history.Clear();
}

std::int32_t MoveRoute::GetRoute(const FieldCells& fieldCells, bool isAir, std::int32_t maxLength, FieldPosition start,
                                 FieldPosition target, MoveRouteTarget& routeTarget) {
    routeTarget = MoveRouteTarget(FieldPosition::Invalid, -1, -1);
    const std::int32_t direct = start.GetMoveDistance(target);
    if (direct >= maxLength) {
        return maxLength;
    }
    const Area startArea = AreaOf(fieldCells, start);
    const Area targetArea = AreaOf(fieldCells, target);
    const bool targetOnBridge = IsBridge(targetArea);
    if (startArea == targetArea || isAir ||
        (IsBridge(startArea) && !targetOnBridge && !IsAcrossRiver(start, target))) {
        routeTarget = MoveRouteTarget(target, -1, -1);
        return direct;
    }

    std::int32_t sum = 0;
    bool haveWaypoint = false;
    FieldPosition current = start;
    Area currentArea = startArea;
    // Every reachable case finishes within two legs: bank to bridge to bank, or bridge to bank to bridge.
    for (std::int32_t leg = 0; leg < 2; ++leg) {
        Area nextArea;
        if (IsBridge(currentArea) && targetOnBridge) {
            nextArea = current.X + target.X < BridgeSideSplit ? Area::Left : Area::Right;
        } else if (IsBridge(currentArea) || targetOnBridge) {
            nextArea = targetArea;
        } else {
            // Bank to bank: the bridge whose rows bend the way least; ties go to the upper one,
            // the middle one needs a strict win over both.
            const auto cost = [&](Bridge bridge) {
                const std::int32_t r = std::clamp(current.Y, bridge.MinY, bridge.MaxY);
                return std::abs(current.Y - r) + std::abs(target.Y - r);
            };
            const std::int32_t lower = cost(LowerBridge);
            const std::int32_t middle = cost(MiddleBridge);
            const std::int32_t upper = cost(UpperBridge);
            if (middle < lower && middle < upper) {
                nextArea = Area::BridgeMiddle;
            } else if (lower < upper) {
                nextArea = Area::BridgeLower;
            } else {
                nextArea = Area::BridgeUpper;
            }
        }

        FieldPosition waypoint;
        std::int32_t length;
        Bridge band;
        if (IsBridge(currentArea)) {
            band = BridgeOf(currentArea);
            waypoint = FieldPosition(nextArea == Area::Right ? RightExitX : LeftExitX, current.Y);
            length = std::abs(waypoint.X - current.X);
        } else {
            band = BridgeOf(nextArea);
            waypoint = FieldPosition(currentArea == Area::Right ? RightExitX : LeftExitX,
                                     std::clamp(current.Y, band.MinY, band.MaxY));
            length = current.GetMoveDistance(waypoint);
        }
        if (!haveWaypoint && length > 0) {
            routeTarget = MoveRouteTarget(waypoint, band.MinY, band.MaxY);
            haveWaypoint = true;
        }
        sum += length;
        if (sum >= maxLength) {
            return maxLength;
        }
        currentArea = nextArea;
        current = waypoint;
        if (currentArea == targetArea ||
            (IsBridge(currentArea) && !targetOnBridge && !IsAcrossRiver(current, target))) {
            break;
        }
    }
    if (sum == 0) {
        routeTarget = MoveRouteTarget(target, -1, -1);
    }
    return sum + current.GetMoveDistance(target);
}

void MoveRoute::GetRoute(const FieldCells& fieldCells, UnitStateBase& unit, MoveRouteTarget& routeTarget,
                         UnitStateBase& target) {
    GetRoute(fieldCells, LiveCardOf(unit).Type == CardType::UnitAir, NoLimit, unit.Position(), target.Position(),
             routeTarget);
}

UnitStateBase* MoveRoute::GetTargetAndRoute(UnitStateBase& unit, MoveRouteTarget& routeTarget) {
    routeTarget = MoveRouteTarget(FieldPosition::Invalid, -1, -1);
    BattleCore::BackEnd& backEnd = *unit.Core()->BackEnd;
    const CardDef& unitCard = LiveCardOf(unit);
    const bool isAir = unitCard.Type == CardType::UnitAir;
    const std::int32_t teamId = unit.Core()->TeamId;
    const FieldPosition position = unit.Position();
    const FieldCells& fieldCells = backEnd.GetFieldCells();
    const UnitSearchIndex& index = backEnd.SearchIndex();

    // The walk of the unit list in order measures each enemy's route against the best so far,
    // bounded by it, and takes an enemy whose length falls below it. GetRoute answers the bound
    // itself once the direct distance reaches it, so only enemies nearer than the best are
    // measured. The index keeps each group's records in list order: merged, they are the list.
    // The king, the fallback, is the last one in list order wherever it stands.
    const std::uint32_t hitKinds = UnitAlgorithm::EffectiveKinds(unitCard.AttackTarget);
    const auto isCandidate = [&](const UnitSearchIndex::Near& near) __attribute__((always_inline)) {
        UnitStateBase* candidate = index.UnitOf(near);
        return near.KindIn(hitKinds) && candidate->Core() != nullptr && candidate->IsAlive() &&
               candidate->IsTargetEnabled();
    };
    constexpr std::int32_t range = BattleCoreConstants::BattleTargetSearchRange;
    std::int32_t best = range;
    UnitStateBase* choice = nullptr;
    MoveRouteTarget candidateRoute;
    const auto measure = [&](const UnitSearchIndex::Near& record) __attribute__((always_inline)) {
        if (!record.KindIn(hitKinds) ||
            position.GetMoveDistance(FieldPosition(record.X, record.Y)) >= best || !isCandidate(record)) {
            return;
        }
        UnitStateBase* candidate = index.UnitOf(record);
        const std::int32_t length =
            GetRoute(fieldCells, isAir, best, position, candidate->Core()->Position, candidateRoute);
        if (length < best) {
            choice = candidate;
            routeTarget = candidateRoute;
            best = length;
        }
    };
    const auto others = index.TeamRecords(UnitSearchIndex::OtherTeams);
    if ((teamId == 0 || teamId == 1) && others.empty()) {
        // As in play: the one enemy team.
        const std::int32_t enemy = 1 - teamId;
        // Only records nearer than range in a straight line are ever measured (best starts at range
        // and only falls). With the unit's cell within NearLimit and no enemy far outside the field
        // (BlocksEmpty answers false then) the distance does not wrap, so those records lie within
        // range - 1 on both axes: when the blocks there hold no enemy, the walk would measure none.
        const bool nothingInReach = index.Count(enemy) >= static_cast<std::int32_t>(MinRecordsInFours) &&
                                    position.X >= -NearLimit && position.X <= NearLimit &&
                                    position.Y >= -NearLimit && position.Y <= NearLimit &&
                                    index.BlocksEmpty(enemy, position.X - (range - 1), position.X + (range - 1),
                                                      position.Y - (range - 1), position.Y + (range - 1));
        if (!nothingInReach) {
            const auto records = index.TeamRecords(enemy);
#if defined(__SSE2__)
            if (records.size() >= 16 && index.FarListEmpty(enemy) && position.X >= -CompactLimit &&
                position.X <= CompactLimit && position.Y >= -CompactLimit && position.Y <= CompactLimit) {
                const std::int8_t* xs = index.TeamXs(enemy).data();
                const std::int8_t* ys = index.TeamYs(enemy).data();
                if (records.size() >= 64) {
                    ForEachWithinBoundCompact<64>(records, xs, ys, position, best, measure);
                } else {
                    ForEachWithinBoundCompact<16>(records, xs, ys, position, best, measure);
                }
            } else {
                ForEachWithinBound(records, position, best, measure);
            }
#else
            ForEachWithinBound(records, position, best, measure);
#endif
        }
    } else {
        // The groups merged by list order; the group of other teams may hold the unit's own.
        std::array<std::span<const UnitSearchIndex::Near>, 3> groups;
        std::size_t groupCount = 0;
        for (std::int32_t group = 0; group <= UnitSearchIndex::OtherTeams; ++group) {
            if (group != teamId) {
                groups[groupCount++] = index.TeamRecords(group);
            }
        }
        std::array<std::size_t, 3> next{0, 0, 0};
        for (;;) {
            std::size_t pick = groupCount;
            for (std::size_t g = 0; g < groupCount; ++g) {
                if (next[g] < groups[g].size() &&
                    (pick == groupCount || groups[g][next[g]].Order < groups[pick][next[pick]].Order)) {
                    pick = g;
                }
            }
            if (pick == groupCount) {
                break;
            }
            const UnitSearchIndex::Near& record = groups[pick][next[pick]++];
            if (index.At(record).Team != teamId) {
                measure(record);
            }
        }
    }
    if (choice != nullptr) {
        return choice;
    }
    UnitStateBase* king = nullptr;
    std::uint32_t kingOrder = 0;
    index.ForEachKing([&](const UnitSearchIndex::Near& record) {
        if ((king == nullptr || record.Order > kingOrder) && index.At(record).Team != teamId && isCandidate(record)) {
            king = index.UnitOf(record);
            kingOrder = record.Order;
        }
    });
    if (king != nullptr) {
        GetRoute(fieldCells, isAir, NoLimit, position, king->Position(), routeTarget);
        return king;
    }
    return nullptr;
}

void MoveRoute::Update(MovableUnitState& unit, UnitStateBase* target) {
    if (++_reScanCounter >= ReScanPerMove) {
        _curTarget.Position = FieldPosition::Invalid;
    }
    MoveRouteTarget plan;
    if (target != nullptr) {
        GetRoute(unit.Core()->BackEnd->GetFieldCells(), unit, plan, *target);
    } else {
        target = GetTargetAndRoute(unit, plan);
        if (target == nullptr) {
            Clear();
            return;
        }
    }
    if (target->SummonId() != _targetSummonID) {
        _targetSummonID = target->SummonId();
        _history.Clear();
    }
    _curTarget = plan;
    _reScanCounter = 0;
}

struct MoveRoute::StepProbe {
    explicit StepProbe(MovableUnitState& unit)
        : backEnd(*unit.Core()->BackEnd),
          card(*unit.Core()->CardDef),
          fieldCells(backEnd.GetFieldCells()),
          scratch(backEnd.RouteScratch()),
          footprint(BattleCoreUtilities::SizeOffsets(std::min(card.CellSize, 3))),
          position(unit.Position()),
          turn(backEnd.CurrentTurn()),
          layers(FieldCells::LayerFlags(card)) {}

    BattleCore::BackEnd& backEnd;
    const CardDef& card;
    FieldCells& fieldCells;
    MoveRouteScratch& scratch;
    std::span<const FieldPosition> footprint;
    FieldPosition position;
    std::int32_t turn;
    std::uint8_t layers;
};

MoveTarget MoveRoute::GetMoveTarget(MovableUnitState& unit) {
    const FieldPosition p = unit.Position();
    if (_curTarget.Position == FieldPosition::Invalid) {
        return MoveTarget{p, false};
    }
    const std::int32_t diffX = _curTarget.Position.X - p.X;
    const std::int32_t diffY = _curTarget.Position.Y - p.Y;
    // A zero difference counts as negative.
    const std::int32_t sx = diffX >= 1 ? 1 : -1;
    const std::int32_t sy = diffY >= 1 ? 1 : -1;
    const std::int32_t ax = std::abs(diffX);
    const std::int32_t ay = std::abs(diffY);
    const Candidates order = ay < ax ? HorizontalOrder(sx, sy) : ax < ay ? VerticalOrder(sx, sy) : DiagonalOrder(sx, sy);

    // Nothing the probe reads changes before a check passes, and the search ends there.
    const StepProbe probe(unit);
    MoveTarget answer;
    for (std::int32_t stage = 0; stage < static_cast<std::int32_t>(CheckMoveStage::MAX); ++stage) {
        probe.scratch.FailedCache.fill(false);
        for (const Direction& d : order) {
            if (CheckStep(unit, probe, d.X, d.Y, static_cast<CheckMoveStage>(stage), answer)) {
                return answer;
            }
        }
    }
    return MoveTarget{p, false};
}

bool MoveRoute::CheckMoveTarget(MovableUnitState& unit, std::int32_t moveDirectionX, std::int32_t moveDirectionY,
                                CheckMoveStage stage, MoveTarget& moveTarget) {
    return CheckStep(unit, StepProbe(unit), moveDirectionX, moveDirectionY, stage, moveTarget);
}

bool MoveRoute::CheckStep(MovableUnitState& unit, const StepProbe& probe, std::int32_t moveDirectionX,
                          std::int32_t moveDirectionY, CheckMoveStage stage, MoveTarget& moveTarget) {
    const CardDef& card = probe.card;
    const std::int32_t turn = probe.turn;
    const FieldPosition p = probe.position;
    const FieldPosition n(p.X + moveDirectionX, p.Y + moveDirectionY);
    if (!n.Valid()) {
        return false;
    }
    if (stage == CheckMoveStage::CheckFull && _history.Contains(n, turn)) {
        return false;
    }

    MoveRouteScratch& scratch = probe.scratch;
    FieldCells& fieldCells = probe.fieldCells;
    const auto footprint = probe.footprint;
    // Footprint cells lie within two cells of the unit, so they always index the 5 x 5 cache.
    const auto cacheIndex = [&](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>((x - (p.X - 2)) * MoveRouteScratch::CacheSize + (y - (p.Y - 2)));
    };
    const bool testWalkable = card.Type != CardType::UnitAir && stage != CheckMoveStage::IgnorePlacable;
    for (const FieldPosition& offset : footprint) {
        const std::int32_t x = n.X + offset.X;
        const std::int32_t y = n.Y + offset.Y;
        if (scratch.FailedCache[cacheIndex(x, y)]) {
            return false;
        }
        if (testWalkable) {
            if (!FieldCells::Contains(x, y) || (fieldCells.Flags(x, y) & FieldCells::IsWalkable) == 0) {
                scratch.FailedCache[cacheIndex(x, y)] = true;
                return false;
            }
        }
    }

    const bool occupantsBlock = stage == CheckMoveStage::CheckFull || stage == CheckMoveStage::IgnoreHistory;
    const std::uint8_t layers = probe.layers;
    const bool ground = (layers & FieldCells::HasGround) != 0;
    const bool air = (layers & FieldCells::HasAir) != 0;
    scratch.PushList.clear();
    bool contact = false;
    bool passed = true;
    const auto inPushList = [&](const UnitStateBase* other) {
        return std::find(scratch.PushList.begin(), scratch.PushList.end(), other) != scratch.PushList.end();
    };
    // False when the cell's occupants block the step.
    const auto visit = [&](const CellOccupants& list) {
        for (UnitStateBase* other : list) {
            if (other == &unit || inPushList(other)) {
                continue;
            }
            const CardDef* otherCard = other->CardDef();
            if (other->IsMovableUnit() && otherCard != nullptr && otherCard->Weight < card.Weight) {
                contact = true;
                if (other->CurrentAction() != nullptr && other->CurrentAction()->IsPushable() &&
                    scratch.PushList.size() < MoveRouteScratch::PushListCapacity) {
                    scratch.PushList.push_back(static_cast<MovableUnitState*>(other));
                }
            } else if (occupantsBlock) {
                return false;
            }
        }
        return true;
    };
    for (const FieldPosition& offset : footprint) {
        const std::int32_t x = n.X + offset.X;
        const std::int32_t y = n.Y + offset.Y;
        if (FieldCells::Contains(x, y) && fieldCells.HoldsOnly(x, y, layers, &unit)) {
            // No other occupant in the unit's layers: nothing to visit.
            continue;
        }
        FieldCell* cell = fieldCells.Find(x, y);
        if (cell == nullptr || (ground && !visit(cell->Ground)) || (air && !visit(cell->Air))) {
            scratch.FailedCache[cacheIndex(x, y)] = true;
            passed = false;
            break;
        }
    }
    if (passed) {
        for (MovableUnitState* light : scratch.PushList) {
            probe.backEnd.UnitContactList().emplace_back(&unit, light);
        }
        _history.Add(n, turn);
        moveTarget = MoveTarget{n, contact || stage >= CheckMoveStage::IgnoreWeight};
    }
    scratch.PushList.clear();
    return passed;
}

std::string MoveRoute::GetTargetString(UnitStateBase& unit) const {
    if (_curTarget.Position == FieldPosition::Invalid) {
        return std::string();
    }
    BattleCore::BackEnd* backEnd = unit.BackEnd();
    UnitStateBase* target = backEnd != nullptr && _targetSummonID != 0 ? backEnd->FindUnitState(_targetSummonID) : nullptr;
    std::string text = " ";
    text += target != nullptr ? target->ToShortString() : std::string("[?]");
    if (target != nullptr && IsAcrossRiver(unit.Position(), target->Position())) {
        text += "C";
    }
    text += _curTarget.ToString();
    return text;
}

}  // namespace Modules::BattleCore::UnitMoveAlgorithms
