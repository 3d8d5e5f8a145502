/*
 * Checks the three rows of the damage rate table and the lookup that picks a row for a count.
 */
#include "battle_interface/GameDesignConstants.h"

#include <gtest/gtest.h>

#include <limits>

using Modules::Common::FixedInt;
using Zorvane::GameDesignConstants;

TEST(GameDesignConstants, IncreasingDamageRateTable) {
    const auto& rates = GameDesignConstants::IncreasingDamageRate();
    ASSERT_EQ(rates.size(), 3u);
    EXPECT_EQ(rates.at(4).Raw(), 4096);
    EXPECT_EQ(rates.at(9).Raw(), 28672);
    EXPECT_EQ(rates.at(std::numeric_limits<int>::max()).Raw(), 81920);
}

TEST(GameDesignConstants, IncreasingDamageRateTakesTheFirstKeyNotBelowTheCount) {
    // A count of 5 is past key 4, so key 9 answers with 28672. The last key is the int maximum, so
    // no count runs off the end.
    struct Case { int count; std::int32_t raw; };
    const Case cases[] = {
        {std::numeric_limits<int>::min(), 4096}, {0, 4096}, {4, 4096}, {5, 28672}, {9, 28672},
        {10, 81920}, {std::numeric_limits<int>::max(), 81920},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameDesignConstants::GetIncreasingDamageRate(c.count).Raw(), c.raw) << c.count;
    }
}
