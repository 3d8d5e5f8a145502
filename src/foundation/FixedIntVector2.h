#pragma once
// Two-component fixed-point vector of the battle (push and knock-back vectors, directions).
// Components follow FixedInt's rounding; Length goes through a double square root and back to the
// nearest raw value, which is exact on every IEEE 754 client.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/FixedInt.h"

namespace Modules::Common {

struct FixedIntVector2 {
    FixedInt X;
    FixedInt Y;

    static const FixedIntVector2 Zero;
    static const FixedIntVector2 One;

    constexpr FixedIntVector2() = default;
    constexpr FixedIntVector2(FixedInt x, FixedInt y) : X(x), Y(y) {}
    // Each integer made fixed-point (<< 12).
    constexpr FixedIntVector2(std::int32_t x, std::int32_t y) : X(x), Y(y) {}

    static constexpr FixedIntVector2 FromRaw(std::int32_t rawX, std::int32_t rawY) {
        return {FixedInt::FromRaw(rawX), FixedInt::FromRaw(rawY)};
    }

    // X*X + Y*Y, each square rounded separately.
    constexpr FixedInt LengthSqr() const { return X * X + Y * Y; }
    // Nearest raw value of the double square root. A wrapped (negative) square gives 0.
    FixedInt Length() const;
    // In place, dividing by Length() once; a zero-length vector throws std::domain_error.
    void Normalize();

    constexpr std::int32_t GetHashCode() const { return X.Raw() ^ Y.Raw(); }
    // "(1.500,-2.000)".
    std::string ToString() const;
    // "" or an "ID" format give ToString(); any other format throws FormatError.
    std::string ToString(std::string_view format) const;
    explicit operator std::string() const { return ToString(); }

    friend constexpr bool operator==(FixedIntVector2 a, FixedIntVector2 b) = default;

    friend constexpr FixedIntVector2 operator+(FixedIntVector2 a, FixedIntVector2 b) { return {a.X + b.X, a.Y + b.Y}; }
    friend constexpr FixedIntVector2 operator-(FixedIntVector2 a, FixedIntVector2 b) { return {a.X - b.X, a.Y - b.Y}; }
    friend constexpr FixedIntVector2 operator*(FixedIntVector2 a, FixedInt f) { return {a.X * f, a.Y * f}; }
    friend constexpr FixedIntVector2 operator*(FixedIntVector2 a, std::int32_t n) { return {a.X * n, a.Y * n}; }
    friend constexpr FixedIntVector2 operator/(FixedIntVector2 a, std::int32_t n) { return {a.X / n, a.Y / n}; }

    constexpr FixedIntVector2& operator+=(FixedIntVector2 b) { return *this = *this + b; }
    constexpr FixedIntVector2& operator-=(FixedIntVector2 b) { return *this = *this - b; }
    constexpr FixedIntVector2& operator*=(FixedInt f) { return *this = *this * f; }
    constexpr FixedIntVector2& operator*=(std::int32_t n) { return *this = *this * n; }
    constexpr FixedIntVector2& operator/=(std::int32_t n) { return *this = *this / n; }
};

inline constexpr FixedIntVector2 FixedIntVector2::Zero = FixedIntVector2::FromRaw(0, 0);
inline constexpr FixedIntVector2 FixedIntVector2::One = FixedIntVector2::FromRaw(4096, 4096);

}  // namespace Modules::Common

template <>
struct std::hash<Modules::Common::FixedIntVector2> {
    std::size_t operator()(Modules::Common::FixedIntVector2 v) const noexcept {
        return std::hash<std::int32_t>{}(v.GetHashCode());
    }
};
