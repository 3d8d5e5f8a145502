/*
 * Fixes the arithmetic of FixedInt, a signed 32-bit number whose low 12 bits are the fraction, so
 * that raw 4096 is 1. Most tests go in and out by raw values, which makes the expected results
 * exact. Sums and products beyond 32 bits wrap around, while a division by zero throws. The
 * rounding differs by operation and must not be mixed up: multiplication rounds down, division
 * truncates toward zero, and conversion from double and decimal text round ties away from zero.
 */
#include "foundation/FixedInt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "foundation/Errors.h"

using Modules::Common::FixedInt;
using Modules::Common::FormatError;

namespace {

// As fixed numbers the limits are just below 524288 and exactly -524288.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Takes the raw value unshifted: R(1) is 1/4096, whereas FixedInt(1) is raw 4096.
FixedInt R(std::int32_t raw) { return FixedInt::FromRaw(raw); }

}  // namespace

TEST(FixedInt, ConstantsHaveTheirRawValues) {
    EXPECT_EQ(FixedInt::Zero.Raw(), 0);
    EXPECT_EQ(FixedInt::One.Raw(), 4096);
    EXPECT_EQ(FixedInt::Two.Raw(), 8192);
    EXPECT_EQ(FixedInt::Three.Raw(), 12288);
    EXPECT_EQ(FixedInt::OneHalf.Raw(), 6144);  // one and a half, not a half
    EXPECT_EQ(FixedInt().Raw(), 0);
}

TEST(FixedInt, IntegerConstructionShiftsAndWraps) {
    struct Case { std::int32_t n; std::int32_t raw; };
    // 524287 is the largest whole number that fits, as 524287 * 4096 = 2147479552. One more gives
    // 2^31, which reads as the minimum, while -524288 * 4096 is the minimum without wrapping.
    const Case cases[] = {
        {0, 0}, {1, 4096}, {-3, -12288}, {524287, 524287 * 4096},
        {524288, kMin},   // 2^31 wraps
        {1 << 20, 0},     // 2^32 wraps to zero
        {-524288, kMin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixedInt(c.n).Raw(), c.raw) << c.n;
    }
}

TEST(FixedInt, DoubleConstructionRoundsHalvesAwayFromZero) {
    struct Case { double d; std::int32_t raw; };
    // The input is multiplied by 4096 and rounded: 0.1 gives 409.6 and so 410. Inputs written as n
    // / 4096 are exact in binary, so the ties reach the rounding as true ties. NaN and infinity
    // become 0.
    const Case cases[] = {
        {0.1, 410},
        {4096.5 / 4096, 4097},
        {-4096.5 / 4096, -4097},
        {0.5 / 4096, 1},
        {-0.5 / 4096, -1},
        {2.5 / 4096, 3},   // away from zero, not to even
        {-2.5 / 4096, -3},
        {0.4 / 4096, 0},
        {1.5, 6144},
        {-524288.0, kMin},
        {524288.0, kMin},  // beyond the range: wraps like the integer forms
        {1048576.0, 0},
        {std::nan(""), 0},
        {INFINITY, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixedInt(c.d).Raw(), c.raw) << c.d;
    }
}

TEST(FixedInt, FromComponentNeitherMasksNorChecksTheFraction) {
    // The result is integer * 4096 + fraction, whatever the fraction: -4096 + 2048 = -2048, and
    // 8192 - 1 = 8191. A fraction of 5000 is more than a whole and still is simply added.
    EXPECT_EQ(FixedInt::FromComponent(-1, 2048).Raw(), -2048);  // -0.5, not -1.5
    EXPECT_EQ(FixedInt::FromComponent(1, 2048).Raw(), 6144);
    EXPECT_EQ(FixedInt::FromComponent(0, 5000).Raw(), 5000);
    EXPECT_EQ(FixedInt::FromComponent(2, -1).Raw(), 8191);
    EXPECT_EQ(FixedInt::FromComponent(524288, 1).Raw(), kMin + 1);
}

TEST(FixedInt, IntegerRoundsDownRoundUpIntegerRoundsUpFractionIsLowBits) {
    struct Case { std::int32_t raw; std::int32_t integer; std::int32_t roundUp; std::int32_t fraction; };
    // Integer rounds down, so raw -1 gives -1, and Fraction is never negative: -1 * 4096 + 4095 is
    // raw -1 again. RoundUpInteger adds 4095 and then rounds down: 2048 + 4095 = 6143 gives 1,
    // while 8192 + 4095 = 12287 stays at 2.
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 0, 1, 1},
        {-1, -1, 0, 4095},
        {-2048, -1, 0, 2048},
        {2048, 0, 1, 2048},
        {8192, 2, 2, 0},
        {-8192, -2, -2, 0},
        {-8193, -3, -2, 4095},
        {kMax, 524287, -524288, 4095},  // the +4095 of RoundUpInteger wraps
        {kMin, -524288, -524288, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(R(c.raw).Integer(), c.integer) << c.raw;
        EXPECT_EQ(R(c.raw).RoundUpInteger(), c.roundUp) << c.raw;
        EXPECT_EQ(R(c.raw).Fraction(), c.fraction) << c.raw;
    }
}

TEST(FixedInt, ToFloatIsSinglePrecision) {
    EXPECT_EQ(R(6144).ToFloat(), 1.5f);
    EXPECT_EQ(R(-1).ToFloat(), -1.0f / 4096.0f);
    EXPECT_EQ(R((1 << 24) + 1).ToFloat(), 4096.0f);  // beyond 24 bits the low bit is lost
}

TEST(FixedInt, FixedOperationsRoundAndWrap) {
    using Op = std::function<FixedInt(FixedInt, FixedInt)>;
    const Op add = [](FixedInt a, FixedInt b) { return a + b; };
    const Op sub = [](FixedInt a, FixedInt b) { return a - b; };
    const Op mul = [](FixedInt a, FixedInt b) { return a * b; };
    const Op div = [](FixedInt a, FixedInt b) { return a / b; };
    struct Case { const char* name; Op op; std::int32_t a; std::int32_t b; std::int32_t raw; };
    // Products are divided by 4096 and rounded down: 6144 * 6144 = 37748736 gives 9216, and -1 *
    // 2048 gives -1, not 0. For a quotient the dividend is first multiplied by 4096: 4096 * 4096 /
    // 12288 = 1365.33 is cut to 1365, and with a minus sign to -1365. Both need 64 bits in
    // between, of which the low 32 are kept: the maximum times 4096 is 2^43 - 4096, which leaves
    // -4096.
    const Case cases[] = {
        {"add", add, 4096, 6144, 10240},
        {"add wraps", add, kMax, 1, kMin},
        {"sub", sub, 4096, 6144, -2048},
        {"sub wraps", sub, kMin, 1, kMax},
        {"1.5 * 1.5", mul, 6144, 6144, 9216},
        {"mul floors negative", mul, -1, 2048, -1},
        {"mul floors positive", mul, 1, 2048, 0},
        {"mul floors raw -1 * raw 1", mul, -1, 1, -1},
        {"mul -1.5 * 1.5", mul, -6144, 6144, -9216},
        {"mul keeps low 32 bits", mul, 1 << 30, 8192, kMin},
        {"mul extremes", mul, kMin, kMin, 0},  // 2^62 >> 12 = 2^50, low bits zero
        {"1 / 3", div, 4096, 12288, 1365},
        {"-1 / 3 truncates", div, -4096, 12288, -1365},
        {"raw -1 / 1.0", div, -1, 4096, -1},
        {"raw -1 / 2.0 truncates", div, -1, 8192, 0},
        {"div keeps low 32 bits", div, kMax, 1, -4096},
        {"div min by -1 raw", div, kMin, -4096, kMin},  // 2^31 wraps back to INT_MIN
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.op(R(c.a), R(c.b)).Raw(), c.raw) << c.name;
    }
}

TEST(FixedInt, IntegerOperandsStayIn32Bits) {
    // An integer that is added or subtracted counts as a whole number: 2 is raw 8192, so raw 1
    // becomes 8193. One that multiplies or divides works on the raw value directly.
    EXPECT_EQ((R(1) + 2).Raw(), 8193);
    EXPECT_EQ((R(1) - 2).Raw(), -8191);
    EXPECT_EQ((R(kMax) + 1).Raw(), kMin + 4095);
    EXPECT_EQ((R(3) * 5).Raw(), 15);  // no shift
    EXPECT_EQ((5 * R(3)).Raw(), 15);
    // Twice the maximum is 2^32 - 2, which wraps to -2.
    EXPECT_EQ((R(kMax) * 2).Raw(), -2);
    EXPECT_EQ((R(7) / 2).Raw(), 3);
    // Truncation toward zero: -3.5 becomes -3, where a right shift would give -4.
    EXPECT_EQ((R(-7) / 2).Raw(), -3);
    EXPECT_EQ((R(-1) / 2).Raw(), 0);
    EXPECT_EQ((1 / FixedInt::Three).Raw(), 1365);
    EXPECT_EQ((524288 / FixedInt::One).Raw(), kMin);  // n is shifted in 32 bits first
    // The minimum has no positive counterpart in 32 bits, so its negation wraps back to itself.
    EXPECT_EQ((-R(kMin)).Raw(), kMin);
    EXPECT_EQ((-R(5)).Raw(), -5);
}

TEST(FixedInt, CompoundAssignmentMatchesTheOperators) {
    // The raw values run 6144, 9216 after the product, 4608 after halving, 8704 after adding 4096
    // and 512 after taking away 8192.
    FixedInt f = FixedInt::OneHalf;
    f *= FixedInt::OneHalf;
    EXPECT_EQ(f.Raw(), 9216);
    f /= 2;
    EXPECT_EQ(f.Raw(), 4608);
    f += 1;
    EXPECT_EQ(f.Raw(), 8704);
    f -= FixedInt::Two;
    EXPECT_EQ(f.Raw(), 512);
}

TEST(FixedInt, DivisionByZeroAndOverflowThrowDomainError) {
    EXPECT_THROW(FixedInt::One / FixedInt::Zero, std::domain_error);
    EXPECT_THROW(FixedInt::One / 0, std::domain_error);
    EXPECT_THROW(1 / FixedInt::Zero, std::domain_error);
    // The quotient would be 2^31, which does not fit. The fixed -1.0 as divisor wraps instead, as
    // the table of fixed operations shows.
    EXPECT_THROW(R(kMin) / -1, std::domain_error);  // traps on x86 as plain int division
    EXPECT_EQ((R(kMin) / 1).Raw(), kMin);
}

TEST(FixedInt, ComparesByRawValue) {
    EXPECT_TRUE(R(-1) < R(0));
    EXPECT_TRUE(R(4096) == FixedInt::One);
    EXPECT_TRUE(R(4097) != FixedInt::One);
    EXPECT_TRUE(R(kMax) > R(kMin));
    EXPECT_TRUE(R(5) <= R(5));
    EXPECT_TRUE(R(5) >= R(5));
    EXPECT_EQ(R(1).CompareTo(R(2)), -1);
    EXPECT_EQ(R(2).CompareTo(R(2)), 0);
    // The result is just the sign. A plain subtraction of the raw values would overflow here and
    // could turn the order round.
    EXPECT_EQ(R(3).CompareTo(R(kMin)), 1);
    EXPECT_EQ(R(-77).GetHashCode(), -77);
    EXPECT_EQ(std::hash<FixedInt>{}(R(12)), std::hash<std::int32_t>{}(12));
}

TEST(FixedInt, ExplicitConversionsGiveTheIntegerPart) {
    // The casts round down like Integer: raw -2048 is -0.5 and gives -1, where casting a double of
    // -0.5 would give 0.
    EXPECT_EQ(static_cast<std::int32_t>(R(-2048)), -1);
    EXPECT_EQ(static_cast<std::int64_t>(R(kMin)), -524288);
    EXPECT_EQ(static_cast<std::string>(FixedInt::OneHalf), "1.500");
}

TEST(FixedInt, ToStringWritesThreeDecimalsRoundingTiesAwayFromZero) {
    struct Case { std::int32_t raw; const char* text; };
    // A negative value that rounds to zero keeps its sign, so raw -1 reads "-0.000". Code that
    // compares or parses the text must expect that.
    const Case cases[] = {
        {6144, "1.500"},
        {-8192, "-2.000"},
        {0, "0.000"},
        {256, "0.063"},    // 0.0625 exactly: a tie, rounded away from zero
        {-256, "-0.063"},
        {2, "0.000"},      // 0.00048828125
        {3, "0.001"},      // 0.000732421875
        {-1, "-0.000"},
        {10 * 4096 + 43, "10.010"},  // 10.010498046875: no double rounding
        {4095, "1.000"},   // 0.999755859375 carries into the integer part
        {kMin, "-524288.000"},
        {kMax, "524288.000"},  // single precision rounds it up
    };
    for (const auto& c : cases) {
        EXPECT_EQ(R(c.raw).ToString(), c.text) << c.raw;
    }
}

TEST(FixedInt, FormattedText) {
    struct Case { std::int32_t raw; const char* format; const char* text; };
    // F without a count writes two decimals, the empty format three. ID writes the raw value, and
    // its count pads with zeros without counting the sign, so -5 with ID3 is "-005". Either case
    // of the letters is accepted.
    const Case cases[] = {
        {6144, "", "1.500"},
        {6144, "F", "1.50"},
        {6144, "f1", "1.5"},
        {6144, "F0", "2"},
        {10240, "F0", "3"},  // 2.5 rounds away from zero
        {-10240, "F0", "-3"},
        {6144, "F5", "1.50000"},
        {1, "F12", "0.000244140625"},
        {6144, "ID", "6144"},
        {6144, "id", "6144"},
        {6144, "iD8", "00006144"},
        {-5, "ID3", "-005"},
        {kMin, "ID", "-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(R(c.raw).ToString(c.format), c.text) << c.raw << " " << c.format;
    }
}

TEST(FixedInt, UnsupportedFormatsThrowFormatError) {
    // Other letters are refused, and so are three-digit counts, as in F100 and ID123, anything but
    // digits after the letters, and a leading space.
    for (const char* format : {"X", "D", "G", "I", "N2", "Fx", "F100", "IDx", "ID123", " F"}) {
        EXPECT_THROW(FixedInt::One.ToString(format), FormatError) << format;
    }
}
