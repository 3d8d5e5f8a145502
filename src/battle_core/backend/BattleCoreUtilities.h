#pragma once
// Shared battle geometry: where the units of a card are placed around the chosen cell, which cells
// a unit covers, when two footprints touch, and the conversions between turns, ticks and seconds.
//
// Footprints: an odd cell size s covers the diamond abs(dx) + abs(dy) <= s / 2 around the unit's
// cell; size 6 covers a 6 x 6 square. An even footprint cannot be centred on a cell, so its centre
// is moved by +1 on the high half of each axis (x >= 47, y >= 20): footprints on the two halves of
// the field then mirror each other. Team 1 uses the placement offsets with dx negated for the same
// reason. All of it is integer arithmetic over tables built once; nothing allocates per call.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_interface/FieldPosition.h"
#include "foundation/FixedInt.h"

namespace Modules::BattleCore {

class BackEnd;
class CardDef;
class CardStateCore;
class UnitStateBase;

// Cell rectangle: (x, y) is the top-left cell, width and height are inclusive extents.
struct BattleRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    constexpr BattleRect() = default;
    // The w x h rectangle around a centre cell, with the even-size shift of the high halves.
    constexpr BattleRect(std::int32_t center_x, std::int32_t center_y, std::int32_t w, std::int32_t h)
        : x(center_x + ((w % 2 == 0 && center_x >= 47) ? 1 : 0) - w / 2),
          y(center_y + ((h % 2 == 0 && center_y >= 20) ? 1 : 0) - h / 2),
          width(w),
          height(h) {}

    // The rectangles share at least one cell.
    constexpr bool Intersect(const BattleRect& rect) const {
        if (x + width - 1 < rect.x || rect.x + rect.width - 1 < x || y + height - 1 < rect.y) {
            return false;
        }
        return rect.y + rect.height - 1 >= y;
    }

    friend constexpr bool operator==(const BattleRect&, const BattleRect&) = default;
};

class BattleCoreUtilities {
public:
    BattleCoreUtilities() = delete;

    using FieldPosition = BattleInterface::FieldPosition;

    static constexpr std::int32_t GetOpponentTeamIdOf(std::int32_t teamId) { return 1 - teamId; }

    // Offsets of the units of a hand-placed card, one per unit in unit order, for cell sizes 1, 3, 5
    // and 6; empty for any other size. Sortie count 0 gives the 1-unit entry. A sortie count beyond
    // the table or a team other than 0 and 1 is a data error: std::out_of_range.
    static std::span<const FieldPosition> GetCardPositionOffset(std::int32_t cellSize, std::int32_t sortieCount,
                                                                std::int32_t teamId);
    // Offsets of units produced by buildings, summons and deaths (1 to 4 units), same rules. The
    // generation kind does not change them.
    static std::span<const FieldPosition> GetGeneratedCardPositionOffset(std::int32_t sortieCount, std::int32_t teamId,
                                                                         BattleCoreConstants::CardGeneratedType type);
    // The largest sortie count the tables above hold for a hand card of that cell size (-1 for a
    // size without a table), and for generated units. Card data is checked against them.
    static std::int32_t MaxCardSortieCount(std::int32_t cellSize);
    static std::int32_t MaxGeneratedSortieCount();

    // Cells a unit of cell size 0..6 covers relative to its adjusted centre (empty for 0, 2 and 4
    // and for sizes outside 0..6). The collision grid registers units on these cells.
    static std::span<const FieldPosition> SizeOffsets(std::int32_t cellSize);
    // Ring r (0..5) around a cell: the offsets with abs(dx) + abs(dy) = r, by dy then dx ascending.
    // std::out_of_range outside 0..5.
    static std::span<const FieldPosition> CheckPosition(std::int32_t ring);
    static constexpr std::int32_t CheckPositionRingCount = 6;

    static constexpr FieldPosition AdjustCenterPosition(std::int32_t x, std::int32_t y, std::int32_t size) {
        bool even = size % 2 == 0;
        return FieldPosition(x + ((even && x >= 47) ? 1 : 0), y + ((even && y >= 20) ? 1 : 0));
    }

    // The footprints of two units overlap. Inlined: the placement pushes ask it for every pair of
    // near units; only a 6 x 6 square is tested out of line.
    static bool IsContact(std::int32_t x1, std::int32_t y1, std::int32_t size1, std::int32_t x2, std::int32_t y2,
                          std::int32_t size2) {
        if (size1 == 6 || size2 == 6) {
            return IsContactWithSquare(x1, y1, size1, x2, y2, size2);
        }
        return size1 / 2 + size2 / 2 >= std::abs(x1 - x2) + std::abs(y1 - y2);
    }
    // IsContact when one footprint or both are 6 x 6 squares.
    static bool IsContactWithSquare(std::int32_t x1, std::int32_t y1, std::int32_t size1, std::int32_t x2,
                                    std::int32_t y2, std::int32_t size2);
    // An odd footprint (diamond) overlaps a rectangle.
    static bool IsContactDiamondAndRect(std::int32_t diaX, std::int32_t diaY, std::int32_t diaSize,
                                        const BattleRect& rect);

    // The cell of a target (card targetCard at targetPos) that an attacker at position aims at:
    // the target's own cell for size 1 or when the attacker stands inside it, else the edge cell
    // of its footprint toward the attacker.
    static FieldPosition GetTargetPosition(FieldPosition position, const CardDef& targetCard, FieldPosition targetPos);
    // Squared distance from the attacker's cell to the aim cell within the card's AttackRange2.
    static bool IsTargetInAttackRange(const CardDef& attackingCard, FieldPosition attackingPosition,
                                      FieldPosition targetPosition);
    // Both units must have live cores (NullReferenceError otherwise).
    static bool IsTargetInAttackRange(UnitStateBase& unitState, UnitStateBase& targetUnitState);
    // The target's aim cell seen from attackingPosition within the card's AttackRadius2.
    static bool IsTargetInAttackRadius(const CardDef& attackingCard, FieldPosition attackingPosition,
                                       UnitStateBase& targetUnitState);
    // A corner of the target's footprint square in the 9 x 9 cells around attackingPosition.
    static bool IsTargetInAttackRect(const CardDef& attackingCard, FieldPosition attackingPosition,
                                     UnitStateBase& targetUnitState);
    // The target's footprint touches the width x height rectangle with top-left cell (left, top).
    static bool IsTargetInAttackRect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                                     UnitStateBase& targetUnitState);

    // Placement adjustments; ring r is CheckPosition(r), tried for r = 0..5 in table order.
    // The first cell of the rings around position where a unit of size stands on walkable ground;
    // the clamped position itself when every one is blocked.
    static FieldPosition AdjustPositionByField(BackEnd& backEnd, FieldPosition position, std::int32_t size);
    // The first ring cell around position not in contact with a unit strictly heavier than weight,
    // then kept off blocked ground; position unchanged when every ring cell is.
    static FieldPosition AdjustPlacementPosition(BackEnd& backEnd, FieldPosition position, std::int32_t size,
                                                 std::int32_t weight);
    // Out of heavier units when touching any unit at position, then off blocked ground.
    static FieldPosition AdjustPositionFromSummonedCards(BackEnd& backEnd, FieldPosition position, std::int32_t size,
                                                         std::int32_t weight);
    // The card may be dropped on any paint, whoever owns it: decoys, card 41 and buildings that
    // generate nothing.
    static bool IgnoreFieldPaintingOnPlacement(const CardDef& cardDef);
    // The two cards share a collision layer. Both cores must hold a card.
    static bool IsTypeCollided(const CardStateCore& card1, const CardStateCore& card2);

    static bool IsMoveDecoy(std::int32_t cardId);
    static bool IsAttackDecoy(std::int32_t cardId);
    static bool IsDecoy(std::int32_t cardId) { return IsMoveDecoy(cardId) || IsAttackDecoy(cardId); }

    // 100-ns clock ticks of a turn (10 ms each), in 64 bits.
    static constexpr std::int64_t TurnToTicks(std::int32_t turn) { return static_cast<std::int64_t>(turn) * 100000; }
    // Truncated toward zero.
    static constexpr std::int32_t TicksToTurn(std::int64_t ticks) { return static_cast<std::int32_t>(ticks / 100000); }
    // Integer part of milliSec / 10 (fixed-point division by an integer).
    static constexpr std::int32_t MilliSecToTurn(Common::FixedInt milliSec) { return (milliSec / 10).Integer(); }
    static constexpr std::int32_t SecToTurn(Common::FixedInt sec) { return MilliSecToTurn(sec * 1000); }
    // Master-data times are raw fixed-point seconds: 4096 is one second, 100 turns.
    static constexpr std::int32_t RawSecToTurn(std::int32_t rawSec) {
        return SecToTurn(Common::FixedInt::FromRaw(rawSec));
    }
    static float RawSecToSec(std::int32_t rawSec) { return Common::FixedInt::FromRaw(rawSec).ToFloat(); }
};

}  // namespace Modules::BattleCore
