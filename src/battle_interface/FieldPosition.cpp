/*
 * Turns field cells into the three times coarser paint cells and back, and gives distance,
 * clamping and text for them. The conversions wrap instead of overflowing and check no bounds.
 */
#include "battle_interface/FieldPosition.h"

#include <algorithm>
#include <cmath>

#include "battle_interface/BattleInterfaceConstants.h"
#include "foundation/WrappingMath.h"

namespace Modules::BattleInterface {

namespace W = Modules::Common::Wrapping;

std::int32_t FieldPosition::GetDistance(FieldPosition p) const {
    std::int32_t square = GetDistance2(p);
    // Only far-off-grid positions wrap to a negative square; they have no meaningful distance.
    if (square < 0) {
        return 0;
    }
    return static_cast<std::int32_t>(std::sqrt(static_cast<double>(square)));
}



void FieldPosition::Normalize() {
    X = std::clamp(X, 1, BattleInterfaceConstants::FieldCellCountX);
    Y = std::clamp(Y, 1, BattleInterfaceConstants::FieldCellCountY);
}

// Adding 2 makes the truncating division round up for positive cells: X 4, 5 and 6 become 6, 7 and
// 8, which all give paint column 2.
PaintPosition FieldPosition::ToPaintPosition() const {
    return PaintPosition(W::Add(X, 2) / 3, W::Add(Y, 2) / 3);
}

std::string FieldPosition::ToString() const {
    return "(" + std::to_string(X) + "," + std::to_string(Y) + ")";
}

// Paint column 2 gives 3 * 2 - 1 = 5; offsets -1 and +1 give 4 and 6.
FieldPosition PaintPosition::ToCellPosition(std::int32_t offsetX, std::int32_t offsetY) const {
    return FieldPosition(W::Sub(W::Add(W::Mul(3, X), offsetX), 1), W::Sub(W::Add(W::Mul(3, Y), offsetY), 1));
}

std::string PaintPosition::ToString() const {
    return "(" + std::to_string(X) + "," + std::to_string(Y) + ")";
}

}  // namespace Modules::BattleInterface
