/*
 * Checks a fixed-point vector, whose raw components count 4096 to the unit, and a plain 32-bit
 * integer vector. Both work component by component, wrap on overflow and throw on division by
 * zero. They differ in rounding: the fixed-point length goes to the nearest raw value while the
 * integer length is cut off. Most fixed-point results are compared as raw integers, so an error of
 * a single unit is caught.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "foundation/Errors.h"
#include "foundation/FixedIntVector2.h"
#include "foundation/IntVector2.h"

using Modules::Common::FixedInt;
using Modules::Common::FixedIntVector2;
using Modules::Common::FormatError;
using Modules::Common::IntVector2;

namespace {

// The ends of the 32-bit range, used to push sums, differences and products into wrapping.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Compares raw units instead of printed text, which shows only three decimals; the label tells
// which call failed.
void ExpectRaw(FixedIntVector2 v, std::int32_t x, std::int32_t y, const char* what) {
    EXPECT_EQ(v.X.Raw(), x) << what;
    EXPECT_EQ(v.Y.Raw(), y) << what;
}

}  // namespace

TEST(FixedIntVector2, ConstructionAndConstants) {
    ExpectRaw(FixedIntVector2(1, -2), 4096, -8192, "from integers");
    // OneHalf is one and a half, not a half: 1.5 * 4096 = 6144.
    ExpectRaw(FixedIntVector2(FixedInt::OneHalf, FixedInt::Two), 6144, 8192, "from fixed");
    ExpectRaw(FixedIntVector2::FromRaw(3, -4), 3, -4, "from raw");
    ExpectRaw(FixedIntVector2::Zero, 0, 0, "zero");
    ExpectRaw(FixedIntVector2::One, 4096, 4096, "one");
}

TEST(FixedIntVector2, ComponentwiseArithmeticRoundsLikeFixedInt) {
    const auto v = FixedIntVector2::FromRaw(-1, 1);
    ExpectRaw(v + FixedIntVector2::FromRaw(kMax, 2), kMax - 1, 3, "add");
    ExpectRaw(FixedIntVector2::FromRaw(kMin, 0) - FixedIntVector2::FromRaw(1, 5), kMax, -5, "sub wraps");
    // Raw 2048 is 0.5. The product -1 * 2048 / 4096 = -0.5 floors to -1, while +0.5 floors to 0.
    ExpectRaw(v * FixedInt::FromRaw(2048), -1, 0, "fixed product floors each component");
    ExpectRaw(FixedIntVector2::FromRaw(-7, 7) * 3, -21, 21, "integer product has no shift");
    // -7 / 2 = -3.5 becomes -3 here, so the integer quotient rounds towards zero, unlike the
    // fixed-point product above.
    ExpectRaw(FixedIntVector2::FromRaw(-7, 7) / 2, -3, 3, "integer quotient truncates");
    EXPECT_THROW(v / 0, std::domain_error);
    EXPECT_TRUE(FixedIntVector2(1, 2) == FixedIntVector2::FromRaw(4096, 8192));
    EXPECT_TRUE(FixedIntVector2(1, 2) != FixedIntVector2(1, 3));
}

TEST(FixedIntVector2, LengthTakesTheNearestRawValueOfTheRoot) {
    struct Case { std::int32_t x; std::int32_t y; std::int32_t sqr; std::int32_t length; };
    // Columns are raw x, raw y, squared length and length. For (64, 64) each square is 64 * 64 /
    // 4096 = 1, so the sum is 2; for (4096, 4096) the root of 8192 * 4096 is 5792.6, which rounds
    // to 5793.
    const Case cases[] = {
        {3 * 4096, 4 * 4096, 102400, 20480},
        {4096, 4096, 8192, 5793},
        {0, 0, 0, 0},
        {1, 1, 0, 0},          // each square floors to zero separately
        {64, 64, 2, 91},       // sqrt(2 / 4096) * 4096 = 90.5..., rounded
        {-3 * 4096, 0, 36864, 12288},
    };
    for (const auto& c : cases) {
        const auto v = FixedIntVector2::FromRaw(c.x, c.y);
        EXPECT_EQ(v.LengthSqr().Raw(), c.sqr) << c.x << "," << c.y;
        EXPECT_EQ(v.Length().Raw(), c.length) << c.x << "," << c.y;
    }
}

TEST(FixedIntVector2, NormalizeDividesByTheLengthWithTruncation) {
    FixedIntVector2 v(3, 4);
    v.Normalize();
    // The length of (3, 4) is 5, raw 20480. 12288 * 4096 / 20480 = 2457.6 loses its fraction, and
    // the negative case below gives -2457, not -2458.
    ExpectRaw(v, 2457, 3276, "(3,4)");  // 0.6 and 0.8 truncated
    FixedIntVector2 n(-3, 4);
    n.Normalize();
    ExpectRaw(n, -2457, 3276, "(-3,4)");
}

TEST(FixedIntVector2, NormalizingAZeroVectorThrowsAndLeavesItUnchanged) {
    FixedIntVector2 v = FixedIntVector2::FromRaw(1, 1);  // LengthSqr rounds to zero
    EXPECT_THROW(v.Normalize(), std::domain_error);
    // The zero length has to be detected before either component is written, or the vector would
    // be left half changed.
    ExpectRaw(v, 1, 1, "unchanged");
    FixedIntVector2 zero = FixedIntVector2::Zero;
    EXPECT_THROW(zero.Normalize(), std::domain_error);
}

TEST(FixedIntVector2, TextFormsAndHash) {
    EXPECT_EQ(FixedIntVector2(FixedInt::OneHalf, FixedInt(-2)).ToString(), "(1.500,-2.000)");
    EXPECT_EQ(FixedIntVector2(1, 2).ToString(), "(1.000,2.000)");
    // An empty format and one starting with "id" give the default text; the formats in the loop
    // below are refused.
    EXPECT_EQ(FixedIntVector2(1, 2).ToString(""), "(1.000,2.000)");
    EXPECT_EQ(FixedIntVector2(1, 2).ToString("id7"), "(1.000,2.000)");
    EXPECT_EQ(static_cast<std::string>(FixedIntVector2(1, 2)), "(1.000,2.000)");
    for (const char* format : {"F3", "I", "X"}) {
        EXPECT_THROW(FixedIntVector2::Zero.ToString(format), FormatError) << format;
    }
    EXPECT_EQ(FixedIntVector2::FromRaw(6, 3).GetHashCode(), 5);
}

TEST(IntVector2, ComponentwiseArithmeticIn32Bits) {
    EXPECT_EQ(IntVector2(1, 2) + IntVector2(3, -4), IntVector2(4, -2));
    EXPECT_EQ(IntVector2(kMax, 0) + IntVector2(1, 0), IntVector2(kMin, 0));
    EXPECT_EQ(IntVector2(1, 2) - IntVector2(3, -4), IntVector2(-2, 6));
    EXPECT_EQ(IntVector2(3, -4) * 3, IntVector2(9, -12));
    // 2147483647 * 2 = 4294967294, which reads as -2 in 32 bits.
    EXPECT_EQ(IntVector2(kMax, 1) * 2, IntVector2(-2, 2));
    EXPECT_EQ(IntVector2(-7, 7) / 2, IntVector2(-3, 3));
    EXPECT_THROW(IntVector2(1, 1) / 0, std::domain_error);
    // The quotient would be 2147483648, one more than the type can hold, so it throws where the
    // other operators wrap.
    EXPECT_THROW(IntVector2(kMin, 1) / -1, std::domain_error);
    EXPECT_EQ(IntVector2::Zero, IntVector2(0, 0));
    EXPECT_EQ(IntVector2::One, IntVector2(1, 1));
    EXPECT_NE(IntVector2(1, 2), IntVector2(2, 1));
}

TEST(IntVector2, LengthTruncatesTheRoot) {
    struct Case { IntVector2 v; std::int32_t sqr; std::int32_t length; };
    // In the last row 46340 squared is 2147395600; twice that is 4294791200, and taking off 2^32
    // leaves -176096. A negative square gives length 0.
    const Case cases[] = {
        {{3, 4}, 25, 5},
        {{1, 1}, 2, 1},
        {{5, 5}, 50, 7},
        {{0, 0}, 0, 0},
        {{-6, 8}, 100, 10},
        {{46340, 46340}, -176096, 0},  // the square wraps negative
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.LengthSqr(), c.sqr) << c.v.ToString();
        EXPECT_EQ(c.v.Length(), c.length) << c.v.ToString();
    }
}

TEST(IntVector2, CrossTextAndHash) {
    EXPECT_EQ(IntVector2::Cross(IntVector2(1, 0), IntVector2(0, 1)), 1);
    EXPECT_EQ(IntVector2::Cross(IntVector2(0, 1), IntVector2(1, 0)), -1);
    // Parallel vectors give zero: 2 * 6 - 3 * 4. Swapping the operands, as in the two lines above,
    // flips the sign.
    EXPECT_EQ(IntVector2::Cross(IntVector2(2, 3), IntVector2(4, 6)), 0);
    EXPECT_EQ(IntVector2(3, -4).ToString(), "(3,-4)");
    EXPECT_EQ(IntVector2(3, -4).ToString("ID"), "(3,-4)");
    EXPECT_THROW(IntVector2(3, -4).ToString("D"), FormatError);
    EXPECT_EQ(IntVector2(6, 3).GetHashCode(), 5);
}
