#pragma once
// 20.12 fixed-point number of the deterministic battle: one int32 raw value, real value raw / 4096.
//
// Every client must compute bit-identical results, so the rounding of each operation is fixed:
// - sums, differences, negation and products/quotients with a plain integer stay in 32 bits and wrap;
// - a fixed-point product is the 64-bit raw product shifted right by 12 (rounds toward minus infinity);
// - a fixed-point quotient is (raw << 12 in 64 bits) / divisor raw, truncated toward zero;
// - the low 32 bits of 64-bit results are kept.
// Division by zero and INT_MIN / -1 throw std::domain_error rather than trapping.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/WrappingMath.h"

namespace Modules::Common {

class FixedInt {
public:
    static constexpr int _Shift = 12;
    static constexpr std::int32_t _intOne = 4096;
    static constexpr float _floatOne = 4096.0f;

    static const FixedInt Zero;
    static const FixedInt One;
    static const FixedInt Two;
    static const FixedInt Three;
    // 1.5, not 0.5: callers use it as "one and a half".
    static const FixedInt OneHalf;

    constexpr FixedInt() = default;
    // n << 12 in 32 bits: integers beyond +-524288 wrap.
    constexpr explicit FixedInt(std::int32_t n) : _value(Wrapping::Shl(n, _Shift)) {}
    // Nearest raw value, halves away from zero. Values beyond the raw range wrap modulo 2^32;
    // NaN and infinities give 0.
    explicit FixedInt(double d);

    static constexpr FixedInt FromRaw(std::int32_t rawValue) {
        FixedInt f;
        f._value = rawValue;
        return f;
    }
    // integer * 4096 + fraction; the fraction (1/4096 units) is neither masked nor checked.
    static constexpr FixedInt FromComponent(std::int32_t integer, std::int32_t fraction) {
        return FromRaw(Wrapping::Add(Wrapping::Shl(integer, _Shift), fraction));
    }

    constexpr std::int32_t Raw() const { return _value; }
    // Rounds toward minus infinity.
    constexpr std::int32_t Integer() const { return _value >> _Shift; }
    // Rounds toward plus infinity.
    constexpr std::int32_t RoundUpInteger() const { return Wrapping::Add(_value, _intOne - 1) >> _Shift; }
    // Low 12 bits, 0..4095 also for negative values.
    constexpr std::int32_t Fraction() const { return _value & (_intOne - 1); }
    // Single precision; exact while |raw| < 2^24.
    float ToFloat() const { return static_cast<float>(_value) * (1.0f / _floatOne); }

    // ToFloat() with three decimals, dot separator ("1.500").
    std::string ToString() const;
    // "" -> ToString(); "F"/"f" with an optional precision 0..99 (default 2) -> ToFloat() in fixed
    // notation; "ID" (either case) with an optional minimum digit count -> the raw value in decimal.
    // Any other format throws FormatError.
    std::string ToString(std::string_view format) const;

    constexpr std::int32_t GetHashCode() const { return _value; }
    // -1, 0 or 1 by raw value.
    constexpr int CompareTo(FixedInt other) const { return _value < other._value ? -1 : (_value > other._value ? 1 : 0); }

    constexpr explicit operator std::int32_t() const { return Integer(); }
    constexpr explicit operator std::int64_t() const { return Integer(); }
    explicit operator std::string() const { return ToString(); }

    friend constexpr bool operator==(FixedInt a, FixedInt b) = default;
    friend constexpr std::strong_ordering operator<=>(FixedInt a, FixedInt b) { return a._value <=> b._value; }

    friend constexpr FixedInt operator+(FixedInt a, FixedInt b) { return FromRaw(Wrapping::Add(a._value, b._value)); }
    friend constexpr FixedInt operator-(FixedInt a, FixedInt b) { return FromRaw(Wrapping::Sub(a._value, b._value)); }
    friend constexpr FixedInt operator-(FixedInt a) { return FromRaw(Wrapping::Neg(a._value)); }
    friend constexpr FixedInt operator+(FixedInt a, std::int32_t n) {
        return FromRaw(Wrapping::Add(a._value, Wrapping::Shl(n, _Shift)));
    }
    friend constexpr FixedInt operator-(FixedInt a, std::int32_t n) {
        return FromRaw(Wrapping::Sub(a._value, Wrapping::Shl(n, _Shift)));
    }

    friend constexpr FixedInt operator*(FixedInt a, FixedInt b) {
        // |a * b| <= 2^62: the 64-bit product cannot overflow; >> on a negative value is arithmetic.
        return FromRaw(Wrapping::Low32((static_cast<std::int64_t>(a._value) * b._value) >> _Shift));
    }
    // raw * n in 32 bits, no shift.
    friend constexpr FixedInt operator*(FixedInt a, std::int32_t n) { return FromRaw(Wrapping::Mul(a._value, n)); }
    friend constexpr FixedInt operator*(std::int32_t n, FixedInt a) { return FromRaw(Wrapping::Mul(a._value, n)); }

    friend constexpr FixedInt operator/(FixedInt a, FixedInt b) {
        // |raw << 12| <= 2^43, so the 64-bit quotient never overflows.
        return FromRaw(Wrapping::Low32(Wrapping::Div64(static_cast<std::int64_t>(a._value) * _intOne, b._value)));
    }
    // raw / n in 32 bits, truncated toward zero.
    friend constexpr FixedInt operator/(FixedInt a, std::int32_t n) { return FromRaw(Wrapping::Div(a._value, n)); }
    // n is made fixed-point first (32-bit shift), then divided as fixed / fixed.
    friend constexpr FixedInt operator/(std::int32_t n, FixedInt b) { return FixedInt(n) / b; }

    constexpr FixedInt& operator+=(FixedInt b) { return *this = *this + b; }
    constexpr FixedInt& operator-=(FixedInt b) { return *this = *this - b; }
    constexpr FixedInt& operator*=(FixedInt b) { return *this = *this * b; }
    constexpr FixedInt& operator/=(FixedInt b) { return *this = *this / b; }
    constexpr FixedInt& operator+=(std::int32_t n) { return *this = *this + n; }
    constexpr FixedInt& operator-=(std::int32_t n) { return *this = *this - n; }
    constexpr FixedInt& operator*=(std::int32_t n) { return *this = *this * n; }
    constexpr FixedInt& operator/=(std::int32_t n) { return *this = *this / n; }

private:
    std::int32_t _value = 0;
};

inline constexpr FixedInt FixedInt::Zero = FixedInt::FromRaw(0);
inline constexpr FixedInt FixedInt::One = FixedInt::FromRaw(4096);
inline constexpr FixedInt FixedInt::Two = FixedInt::FromRaw(8192);
inline constexpr FixedInt FixedInt::Three = FixedInt::FromRaw(12288);
inline constexpr FixedInt FixedInt::OneHalf = FixedInt::FromComponent(1, 2048);

namespace detail {
// True for a format of two or more characters starting "ID" in either case.
bool IsIdFormat(std::string_view format);
// v in fixed notation with `precision` decimals, rounding exact ties away from zero.
std::string FormatFixed(double v, int precision);
}  // namespace detail

}  // namespace Modules::Common

template <>
struct std::hash<Modules::Common::FixedInt> {
    std::size_t operator()(Modules::Common::FixedInt f) const noexcept {
        return std::hash<std::int32_t>{}(f.GetHashCode());
    }
};
