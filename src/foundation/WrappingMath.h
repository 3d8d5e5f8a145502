#pragma once
// 32-bit two's-complement arithmetic that wraps instead of overflowing.
// The battle relies on silent wrap-around, which signed C++ arithmetic leaves undefined, so every
// operation that can leave the int32 range goes through uint32 and back (modular since C++20).

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Modules::Common::Wrapping {

constexpr std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr std::int32_t Neg(std::int32_t a) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}

constexpr std::int32_t Mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// a shifted left by n bits (0 <= n < 32), bits above bit 31 dropped.
constexpr std::int32_t Shl(std::int32_t a, int n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << n);
}

// The low 32 bits of a 64-bit value.
constexpr std::int32_t Low32(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Truncating 32-bit division. A zero divisor, and INT_MIN / -1 (which traps on x86), throw
// std::domain_error instead of crashing.
constexpr std::int32_t Div(std::int32_t a, std::int32_t b) {
    if (b == 0) {
        throw std::domain_error("integer division by zero");
    }
    if (b == -1 && a == std::numeric_limits<std::int32_t>::min()) {
        throw std::domain_error("integer division overflow");
    }
    return a / b;
}

// Truncating 64-bit division, same failures as Div.
constexpr std::int64_t Div64(std::int64_t a, std::int64_t b) {
    if (b == 0) {
        throw std::domain_error("integer division by zero");
    }
    if (b == -1 && a == std::numeric_limits<std::int64_t>::min()) {
        throw std::domain_error("integer division overflow");
    }
    return a / b;
}

// A double truncated toward zero to int32. NaN gives 0 and values beyond the range saturate:
// the plain cast is undefined there.
inline std::int32_t TruncateToInt32(double v) {
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

}  // namespace Modules::Common::Wrapping
