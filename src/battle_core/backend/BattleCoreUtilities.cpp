/*
 * Answers the geometry questions of a battle in integer arithmetic: on which offsets a group of
 * units is spread, which cells a footprint covers or touches, and whether a target is within
 * reach. The offset answers are spans into one set of tables, built on first use and constant
 * afterwards, so no setup call is needed. The range and radius tests first reduce the target to an
 * aim cell through GetTargetPosition, while the rectangle tests work on its footprint. The order
 * inside a table entry is unit order or search order, so reordering it changes where units land.
 */
#include "battle_core/backend/BattleCoreUtilities.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle_core/cards/CardDef.h"
#include "battle_core/units/UnitStateBase.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

namespace {

using BattleInterface::FieldPosition;
using Pairs = std::initializer_list<FieldPosition>;

// One entry per unit count, starting at 1 unit; pairs as placed by team 0.
using OffsetSource = std::vector<std::vector<FieldPosition>>;

// The head is copied, so an entry can extend an earlier one while the units they share keep their
// offsets.
std::vector<FieldPosition> Concat(const std::vector<FieldPosition>& head, Pairs tail) {
    std::vector<FieldPosition> result = head;
    result.insert(result.end(), tail.begin(), tail.end());
    return result;
}

// Entries are pushed by rising unit count: s[n] holds n + 1 units, and a Concat may name only an
// entry already pushed.
OffsetSource SmallOffsets() {
    OffsetSource s;
    s.push_back({{0, 0}});
    s.push_back({{0, 1}, {0, -1}});
    s.push_back({{-1, 1}, {-1, -1}, {1, 0}});
    s.push_back({{1, 0}, {-1, 0}, {0, 1}, {0, -1}});
    s.push_back({{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}});
    s.push_back({{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {-1, 2}, {-1, -2}});
    s.push_back({{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 2}, {0, -2}});
    s.push_back(Concat(s[6], {{2, 0}}));
    s.push_back(Concat(s[7], {{-2, 0}}));
    s.push_back({{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 2}, {0, -2}, {2, 0}, {-1, 3}, {-1, -3}});
    s.push_back(Concat(s[9], {{-2, 0}}));
    s.push_back({{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {-2, 2}, {2, 2}, {-2, -2}, {2, -2}, {-2, 1}, {-2, -1}, {2, 1},
                 {2, -1}});
    // The entries for 13 to 16 units each add one cell at distance 3, in the order (3, 0), (-3,
    // 0), (0, 3), (0, -3).
    s.push_back(Concat(s[11], {{3, 0}}));
    s.push_back(Concat(s[12], {{-3, 0}}));
    s.push_back(Concat(s[13], {{0, 3}}));
    s.push_back(Concat(s[14], {{0, -3}}));
    return s;
}

// Within an entry two offsets are at least 3 apart in abs(dx) + abs(dy). Size 3 diamonds touch at
// 2 or less, so the units start clear of each other; keep that distance when editing.
OffsetSource NormalOffsets() {
    return {
        {{0, 0}},
        {{0, 2}, {0, -2}},
        {{-1, 2}, {-1, -2}, {1, 0}},
        {{0, 2}, {0, -2}, {-2, 0}, {2, 0}},
        {{0, 0}, {-2, 2}, {2, 2}, {-2, -2}, {2, -2}},
        {{-2, 3}, {0, 2}, {-2, 0}, {2, 0}, {-2, -3}, {0, -2}},
    };
}

// With a single entry, sortie counts 0 and 1 work and a count of 2 makes OffsetTable::Get throw.
OffsetSource LargeOffsets() { return {{{0, 0}}}; }

// Looked up without a cell size, so small and large generated units share these offsets.
OffsetSource GeneratedOffsets() {
    return {
        {{0, 0}},
        {{1, 0}, {-2, 0}},
        {{-1, 1}, {-1, -1}, {1, 0}},
        {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}},
    };
}

// [sortie count][team]: index 0 repeats the 1-unit entry; team 1 is mirrored left to right.
class OffsetTable {
public:
    explicit OffsetTable(const OffsetSource& source) {
        // One slot more than the source lets a sortie count index directly: slot 3 holds
        // source[2], the 3-unit entry. The source needs at least one entry, because slots 0 and 1
        // both read source[0].
        _bySortie.resize(source.size() + 1);
        for (std::size_t n = 0; n < _bySortie.size(); ++n) {
            const std::vector<FieldPosition>& pairs = source[n == 0 ? 0 : n - 1];
            _bySortie[n][0] = pairs;
            for (const FieldPosition& p : pairs) {
                // Only X changes sign and the order is kept, so unit i of team 1 mirrors unit i of
                // team 0: (-1, 1), (-1, -1), (1, 0) become (1, 1), (1, -1), (-1, 0).
                _bySortie[n][1].emplace_back(-p.X, p.Y);
            }
        }
    }

    std::int32_t MaxSortieCount() const { return static_cast<std::int32_t>(_bySortie.size()) - 1; }

    // The span points into this table's own vectors and is valid only while the table lives.
    std::span<const FieldPosition> Get(std::int32_t sortieCount, std::int32_t teamId) const {
        if (sortieCount < 0 || static_cast<std::size_t>(sortieCount) >= _bySortie.size()) {
            throw std::out_of_range("no placement offsets for sortie count " + std::to_string(sortieCount));
        }
        if (teamId != 0 && teamId != 1) {
            throw std::out_of_range("no placement offsets for team " + std::to_string(teamId));
        }
        return _bySortie[static_cast<std::size_t>(sortieCount)][static_cast<std::size_t>(teamId)];
    }

private:
    std::vector<std::array<std::vector<FieldPosition>, 2>> _bySortie;
};

struct Tables {
    std::array<OffsetTable, 3> placement{OffsetTable(SmallOffsets()), OffsetTable(NormalOffsets()),
                                         OffsetTable(LargeOffsets())};
    OffsetTable generated{GeneratedOffsets()};
    std::array<std::vector<FieldPosition>, 7> sizeOffsets;
    std::array<std::vector<FieldPosition>, BattleCoreUtilities::CheckPositionRingCount> rings;

    Tables() {
        // Slots 0, 2 and 4 are never filled and stay empty. Each larger footprint extends the next
        // smaller one, so the assignments must run in this order.
        sizeOffsets[1] = {{0, 0}};
        sizeOffsets[3] = {{0, 0}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}};
        sizeOffsets[5] = Concat(sizeOffsets[3], {{0, -2}, {-1, -1}, {1, -1}, {-2, 0}, {2, 0}, {-1, 1}, {1, 1}, {0, 2}});
        // These 23 cells complete the 13 of size 5 to the 36 cells from -3 to 2 on both axes, the
        // same extent BattleRect gives a 6 x 6 square around its shifted centre.
        sizeOffsets[6] = Concat(sizeOffsets[5], {{0, -3}, {-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-3, 0}, {-2, 1}, {2, 1},
                                                 {-1, 2}, {1, 2}, {-1, -3}, {1, -3}, {-2, -2}, {2, -2}, {-3, -1}, {-3, 1},
                                                 {-2, 2}, {2, 2}, {-2, -3}, {2, -3}, {-3, -2}, {-3, 2}, {-3, -3}});
        // Ring 1 comes out as (0, -1), (-1, 0), (1, 0), (0, 1). The placement searches take the
        // first cell that fits, so this loop order decides between cells at equal distance.
        for (std::int32_t r = 0; r < BattleCoreUtilities::CheckPositionRingCount; ++r) {
            for (std::int32_t dy = -r; dy <= r; ++dy) {
                for (std::int32_t dx = -r; dx <= r; ++dx) {
                    if (std::abs(dx) + std::abs(dy) == r) {
                        rings[static_cast<std::size_t>(r)].emplace_back(dx, dy);
                    }
                }
            }
        }
    }
};

// Built on the first placement and shared by every battle; read-only afterwards.
const Tables& GetTables() {
    // A function-local static is initialised once even if several threads arrive together, and
    // spans into it stay valid because nothing rebuilds it.
    static const Tables tables;
    return tables;
}

template <std::size_t N>
bool Contains(const std::array<std::int32_t, N>& ids, std::int32_t cardId) {
    return std::find(ids.begin(), ids.end(), cardId) != ids.end();
}

}  // namespace

namespace {

// The placement table of a cell size, or null for a size without one.
const OffsetTable* PlacementTable(std::int32_t cellSize) {
    switch (cellSize) {
        case 1: return &GetTables().placement[0];
        case 3: return &GetTables().placement[1];
        case 5:
        case 6: return &GetTables().placement[2];
        default: return nullptr;
    }
}

}  // namespace

std::span<const FieldPosition> BattleCoreUtilities::GetCardPositionOffset(std::int32_t cellSize,
                                                                          std::int32_t sortieCount,
                                                                          std::int32_t teamId) {
    // A size without a table returns before the count and team are looked at, so bad values throw
    // only for sizes 1, 3, 5 and 6.
    const OffsetTable* table = PlacementTable(cellSize);
    return table != nullptr ? table->Get(sortieCount, teamId) : std::span<const FieldPosition>();
}

std::span<const FieldPosition> BattleCoreUtilities::GetGeneratedCardPositionOffset(
    std::int32_t sortieCount, std::int32_t teamId, BattleCoreConstants::CardGeneratedType) {
    return GetTables().generated.Get(sortieCount, teamId);
}

std::int32_t BattleCoreUtilities::MaxCardSortieCount(std::int32_t cellSize) {
    // Gives 16 for size 1, 6 for size 3 and 1 for sizes 5 and 6. The -1 lies below every valid
    // count, so even a count of 0 exceeds it.
    const OffsetTable* table = PlacementTable(cellSize);
    return table != nullptr ? table->MaxSortieCount() : -1;
}

std::int32_t BattleCoreUtilities::MaxGeneratedSortieCount() { return GetTables().generated.MaxSortieCount(); }

std::span<const FieldPosition> BattleCoreUtilities::SizeOffsets(std::int32_t cellSize) {
    // Guards the array index. Sizes 0, 2 and 4 pass and get their empty slot.
    if (cellSize < 0 || cellSize > 6) {
        return {};
    }
    return GetTables().sizeOffsets[static_cast<std::size_t>(cellSize)];
}

std::span<const FieldPosition> BattleCoreUtilities::CheckPosition(std::int32_t ring) {
    if (ring < 0 || ring >= CheckPositionRingCount) {
        throw std::out_of_range("no position ring " + std::to_string(ring));
    }
    return GetTables().rings[static_cast<std::size_t>(ring)];
}

bool BattleCoreUtilities::IsContactWithSquare(std::int32_t x1, std::int32_t y1, std::int32_t size1, std::int32_t x2,
                                              std::int32_t y2, std::int32_t size2) {
    // Positions are passed unshifted, since the BattleRect constructor applies the high-half shift
    // itself.
    if (size1 == 6 && size2 == 6) {
        return BattleRect(x1, y1, 6, 6).Intersect(BattleRect(x2, y2, 6, 6));
    }
    if (size1 == 6) {
        // Contact is symmetric, so the two units may swap roles. Past this branch size2 must be 6,
        // which IsContact ensures.
        return IsContactDiamondAndRect(x2, y2, size2, BattleRect(x1, y1, 6, 6));
    }
    return IsContactDiamondAndRect(x1, y1, size1, BattleRect(x2, y2, 6, 6));
}

bool BattleCoreUtilities::IsContactDiamondAndRect(std::int32_t diaX, std::int32_t diaY, std::int32_t diaSize,
                                                  const BattleRect& rect) {
    if (!BattleRect(diaX, diaY, diaSize, diaSize).Intersect(rect)) {
        return false;
    }
    // Inside the bounding square only the cut-off corners of the diamond can miss.
    std::int32_t h = diaSize / 2;
    // The rectangle's top-left cell relative to the diamond's centre. dx == 1 means it starts one
    // column to the right, dx == -width that its last column is one to the left.
    std::int32_t dx = rect.x - diaX;
    std::int32_t dy = rect.y - diaY;
    if (h == 2) {
        // Column 1 of a size 5 diamond covers rows -1 to 1, so the rectangle's rows must overlap
        // those.
        if (dx == 1 || dx == -rect.width) {
            return dy <= 1 && dy + rect.height - 1 >= -1;
        }
        // The outermost column holds row 0 alone. For a diamond at (10, 10), a 6 x 6 rectangle
        // starting at (12, 10) has dy = 0 and touches; starting at (12, 11) it has dy = 1 and
        // misses.
        if (dx == 2 || dx == -rect.width - 1) {
            return dy <= 0 && dy + rect.height - 1 >= 0;
        }
        // The rectangle reaches the centre column, which is as tall as the bounding square, so the
        // first test was already exact.
        return true;
    }
    if (h == 1) {
        if (dx == 1 || dx == -rect.width) {
            // Beside a size 3 diamond only row 0 counts: dy == 1 starts just below it and dy ==
            // -height ends just above it.
            return !(dy == 1 || dy == -rect.height);
        }
        return true;
    }
    // For size 1 the bounding square is the diamond itself.
    return true;
}

bool BattleCoreUtilities::IsMoveDecoy(std::int32_t cardId) {
    return Contains(BattleCoreConstants::MoveDecoyCardIds, cardId);
}

bool BattleCoreUtilities::IsAttackDecoy(std::int32_t cardId) {
    return Contains(BattleCoreConstants::AttackDecoyCardIds, cardId);
}

FieldPosition BattleCoreUtilities::GetTargetPosition(FieldPosition position, const CardDef& targetCard,
                                                     FieldPosition targetPos) {
    const std::int32_t size = targetCard.CellSize;
    if (size <= 1) {
        return targetPos;
    }
    const std::int32_t dx = position.X - targetPos.X;
    const std::int32_t dy = position.Y - targetPos.Y;
    // A zero difference gets sign -1, but no branch below uses the sign of an axis whose
    // difference is zero.
    const std::int32_t sx = dx < 1 ? -1 : 1;
    const std::int32_t sy = dy < 1 ? -1 : 1;
    const std::int32_t adx = std::abs(dx);
    const std::int32_t ady = std::abs(dy);
    // The attacker stands inside the footprint: within 1 cell for size 3, within 2 for sizes 5 and
    // 6.
    if (adx + ady <= (size - 1) / 2) {
        return targetPos;
    }
    if (size == 3) {
        return adx > ady ? FieldPosition(targetPos.X + sx, targetPos.Y) : FieldPosition(targetPos.X, targetPos.Y + sy);
    }
    // Must come before the slope, which divides by adx.
    if (dx == 0) {
        return FieldPosition(targetPos.X, targetPos.Y + 2 * sy);
    }
    // Slope in thousandths, compared with thresholds written in ten-thousandths (tan 22.5 and 67.5
    // degrees). Deliberate: the factor stays 1000, not 10000, because stored battle records replay
    // through this exact aim; with it nearly every slope aims along X.
    const std::int32_t q = ady * 1000 / adx;
    // For example, adx = 3 and ady = 4 give 1333 and aim along X; adx = 1 and ady = 5 give 5000
    // and aim at the diagonal cell; adx = 1 and ady = 25 give 25000 and aim along Y.
    if (q <= 4141) {
        return FieldPosition(targetPos.X + 2 * sx, targetPos.Y);
    }
    if (q > 24141) {
        return FieldPosition(targetPos.X, targetPos.Y + 2 * sy);
    }
    return FieldPosition(targetPos.X + sx, targetPos.Y + sy);
}

bool BattleCoreUtilities::IsTargetInAttackRange(const CardDef& attackingCard, FieldPosition attackingPosition,
                                                FieldPosition targetPosition) {
    // Both sides are squared, so no root is needed; a target exactly at the range counts as
    // inside.
    return targetPosition.GetDistance2(attackingPosition) <= attackingCard.AttackRange2;
}

namespace {

const CardDef& LiveCardOf(UnitStateBase& unit) {
    const CardDef* card = unit.CardDef();
    if (card == nullptr) {
        throw Common::NullReferenceError("unit without a live core");
    }
    return *card;
}

}  // namespace

bool BattleCoreUtilities::IsTargetInAttackRange(UnitStateBase& unitState, UnitStateBase& targetUnitState) {
    const CardDef& card = LiveCardOf(unitState);
    const FieldPosition position = unitState.Position();
    return IsTargetInAttackRange(
        card, position, GetTargetPosition(position, LiveCardOf(targetUnitState), targetUnitState.Position()));
}

bool BattleCoreUtilities::IsTargetInAttackRadius(const CardDef& attackingCard, FieldPosition attackingPosition,
                                                 UnitStateBase& targetUnitState) {
    const FieldPosition aim =
        GetTargetPosition(attackingPosition, LiveCardOf(targetUnitState), targetUnitState.Position());
    return aim.GetDistance2(attackingPosition) <= attackingCard.AttackRadius2;
}

bool BattleCoreUtilities::IsTargetInAttackRect(const CardDef& /*attackingCard*/, FieldPosition attackingPosition,
                                               UnitStateBase& targetUnitState) {
    // Deliberate: only the four corners of the footprint's bounding square are tested, so a large
    // target whose edge (but no corner) crosses the square is missed. Stored battle records replay
    // through this exact test; do not widen it.
    const std::int32_t h = LiveCardOf(targetUnitState).CellSize / 2;
    const FieldPosition t = targetUnitState.Position();
    const FieldPosition corners[4] = {
        {t.X - h, t.Y - h}, {t.X + h, t.Y - h}, {t.X - h, t.Y + h}, {t.X + h, t.Y + h}};
    for (const FieldPosition& c : corners) {
        // A limit of 4 each way makes the 9 x 9 square. A size 5 target 6 columns away in the same
        // row has corners 4 columns away and is hit.
        if (std::abs(c.X - attackingPosition.X) <= 4 && std::abs(c.Y - attackingPosition.Y) <= 4) {
            return true;
        }
    }
    return false;
}

bool BattleCoreUtilities::IsTargetInAttackRect(std::int32_t left, std::int32_t top, std::int32_t width,
                                               std::int32_t height, UnitStateBase& targetUnitState) {
    // Reach of the footprint from its centre cell: 0, 1 and 2 for sizes 1, 3 and 5, and also 2 for
    // size 6, which is treated as a diamond here.
    const std::int32_t r = (LiveCardOf(targetUnitState).CellSize - 1) / 2;
    const FieldPosition t = targetUnitState.Position();
    const std::int32_t dx = t.X - left;
    const std::int32_t dy = t.Y - top;
    if (dy - r >= height || dx - r >= width) {
        return false;
    }
    if (dx + r < 0 || dy + r < 0) {
        return false;
    }
    // With the centre inside the rectangle's column or row span, the diamond's full reach points
    // straight at it, so the two checks above already settle the contact.
    if ((dx >= 0 && dx < width) || (dy >= 0 && dy < height)) {
        return true;
    }
    // Deliberate: the corner points are the rectangle's outer corners (left + width, top + height),
    // one cell beyond its last cell, as stored battle records expect.
    const FieldPosition corners[4] = {{left, top}, {left + width, top}, {left, top + height}, {left + width, top + height}};
    // Only diagonal neighbours remain. For a 5 x 5 rectangle at (10, 10) and a size 5 target at
    // (16, 16), the nearest corner (15, 15) is 2 away and r is 2, so it touches.
    std::int32_t nearest = std::abs(corners[0].X - t.X) + std::abs(corners[0].Y - t.Y);
    for (const FieldPosition& c : corners) {
        nearest = std::min(nearest, std::abs(c.X - t.X) + std::abs(c.Y - t.Y));
    }
    return r >= nearest;
}

}  // namespace Modules::BattleCore
