#pragma once
// Two-component integer vector; 32-bit wrapping arithmetic, truncating division.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/WrappingMath.h"

namespace Modules::Common {

struct IntVector2 {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    static const IntVector2 Zero;
    static const IntVector2 One;

    constexpr IntVector2() = default;
    constexpr IntVector2(std::int32_t x, std::int32_t y) : X(x), Y(y) {}

    // X*X + Y*Y in 32 bits (wraps for components beyond 46340).
    constexpr std::int32_t LengthSqr() const { return Wrapping::Add(Wrapping::Mul(X, X), Wrapping::Mul(Y, Y)); }
    // Integer part of the double square root; a wrapped (negative) square gives 0.
    std::int32_t Length() const;
    // a.X * b.Y - a.Y * b.X in 32 bits.
    static constexpr std::int32_t Cross(IntVector2 a, IntVector2 b) {
        return Wrapping::Sub(Wrapping::Mul(a.X, b.Y), Wrapping::Mul(a.Y, b.X));
    }

    constexpr std::int32_t GetHashCode() const { return X ^ Y; }
    // "(3,-4)".
    std::string ToString() const;
    // "" or an "ID" format give ToString(); any other format throws FormatError.
    std::string ToString(std::string_view format) const;
    explicit operator std::string() const { return ToString(); }

    friend constexpr bool operator==(IntVector2 a, IntVector2 b) = default;

    friend constexpr IntVector2 operator+(IntVector2 a, IntVector2 b) {
        return {Wrapping::Add(a.X, b.X), Wrapping::Add(a.Y, b.Y)};
    }
    friend constexpr IntVector2 operator-(IntVector2 a, IntVector2 b) {
        return {Wrapping::Sub(a.X, b.X), Wrapping::Sub(a.Y, b.Y)};
    }
    friend constexpr IntVector2 operator*(IntVector2 a, std::int32_t n) {
        return {Wrapping::Mul(a.X, n), Wrapping::Mul(a.Y, n)};
    }
    // Truncating; n == 0 throws std::domain_error.
    friend constexpr IntVector2 operator/(IntVector2 a, std::int32_t n) {
        return {Wrapping::Div(a.X, n), Wrapping::Div(a.Y, n)};
    }

    constexpr IntVector2& operator+=(IntVector2 b) { return *this = *this + b; }
    constexpr IntVector2& operator-=(IntVector2 b) { return *this = *this - b; }
    constexpr IntVector2& operator*=(std::int32_t n) { return *this = *this * n; }
    constexpr IntVector2& operator/=(std::int32_t n) { return *this = *this / n; }
};

inline constexpr IntVector2 IntVector2::Zero{0, 0};
inline constexpr IntVector2 IntVector2::One{1, 1};

}  // namespace Modules::Common

template <>
struct std::hash<Modules::Common::IntVector2> {
    std::size_t operator()(Modules::Common::IntVector2 v) const noexcept {
        return std::hash<std::int32_t>{}(v.GetHashCode());
    }
};
