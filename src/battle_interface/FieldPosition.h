#pragma once
// Cells of the two battle grids, shared by the simulation and the front end.
//
// Field grid: 92 x 38 cells (X 0..91, Y 0..37); the playable cells are 1..90 x 1..36 inside a border
// ring that exists but is never walkable. Paint grid: 32 x 14 cells; scoring cells 1..30 x 1..12.
// One paint cell (px, py) covers field columns 3px-2..3px and rows 3py-2..3py, centre (3px-1, 3py-1).
// Everything is 32-bit integer arithmetic that every client computes identically; validity tests and
// clamping are explicit at each use.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/WrappingMath.h"

namespace Modules::BattleInterface {

struct PaintPosition;

struct FieldPosition {
    static constexpr std::int32_t MaxX = 92;
    static constexpr std::int32_t MaxY = 38;
    // Marks a missing position (route targets, missing results).
    static const FieldPosition Invalid;

    std::int32_t X = 0;
    std::int32_t Y = 0;

    constexpr FieldPosition() = default;
    constexpr FieldPosition(std::int32_t x, std::int32_t y) : X(x), Y(y) {}

    // Integer part of the Euclidean distance (double square root of the 32-bit squared distance).
    std::int32_t GetDistance(FieldPosition p) const;
    // Squared distance in 32 bits: the measure of attack ranges and contact tests.
    std::int32_t GetDistance2(FieldPosition p) const {
        namespace W = Modules::Common::Wrapping;
        const std::int32_t dx = W::Sub(X, p.X);
        const std::int32_t dy = W::Sub(Y, p.Y);
        return W::Add(W::Mul(dx, dx), W::Mul(dy, dy));
    }
    // Route-length estimate: the longer axis plus half (>> 1) the shorter.
    std::int32_t GetMoveDistance(FieldPosition p) const {
        namespace W = Modules::Common::Wrapping;
        // abs through negation that wraps, so INT_MIN stays defined.
        const std::int32_t dx = W::Sub(X, p.X);
        const std::int32_t dy = W::Sub(Y, p.Y);
        const std::int32_t a = dx < 0 ? W::Neg(dx) : dx;
        const std::int32_t b = dy < 0 ? W::Neg(dy) : dy;
        return b < a ? W::Add(a, b >> 1) : W::Add(b, a >> 1);
    }
    // In place: X clamped to 1..90, Y to 1..36.
    void Normalize();
    // ((X + 2) / 3, (Y + 2) / 3), truncating.
    PaintPosition ToPaintPosition() const;
    // 1 <= X <= 90 and 1 <= Y <= 90. The row bound is 90, not 36: the simulation has always tested
    // it this way and every client must agree.
    constexpr bool Valid() const { return X >= 1 && X <= 90 && Y >= 1 && Y <= 90; }
    constexpr bool ValidPlacement() const { return Y > 0; }

    // "(x,y)".
    std::string ToString() const;
    constexpr std::int32_t GetHashCode() const { return X ^ Y; }
    friend constexpr bool operator==(FieldPosition a, FieldPosition b) = default;
};

inline constexpr FieldPosition FieldPosition::Invalid{-999, -999};

struct PaintPosition {
    static constexpr std::int32_t MaxX = 32;
    static constexpr std::int32_t MaxY = 14;

    std::int32_t X = 0;
    std::int32_t Y = 0;

    constexpr PaintPosition() = default;
    constexpr PaintPosition(std::int32_t x, std::int32_t y) : X(x), Y(y) {}

    // The centre field cell (3X - 1, 3Y - 1).
    FieldPosition ToCellPosition() const { return ToCellPosition(0, 0); }
    // (3X + offsetX - 1, 3Y + offsetY - 1): offsets -1 give the low corner, +1 the high corner.
    FieldPosition ToCellPosition(std::int32_t offsetX, std::int32_t offsetY) const;
    // A scoring cell: 1..30 x 1..12.
    constexpr bool Valid() const { return X >= 1 && X <= 30 && Y >= 1 && Y <= 12; }

    // "(x,y)".
    std::string ToString() const;
    constexpr std::int32_t GetHashCode() const { return X ^ Y; }
    friend constexpr bool operator==(PaintPosition a, PaintPosition b) = default;
};

}  // namespace Modules::BattleInterface

template <>
struct std::hash<Modules::BattleInterface::FieldPosition> {
    std::size_t operator()(Modules::BattleInterface::FieldPosition p) const noexcept {
        return std::hash<std::int32_t>{}(p.GetHashCode());
    }
};

template <>
struct std::hash<Modules::BattleInterface::PaintPosition> {
    std::size_t operator()(Modules::BattleInterface::PaintPosition p) const noexcept {
        return std::hash<std::int32_t>{}(p.GetHashCode());
    }
};
