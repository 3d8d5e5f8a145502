/*
 * Checks how a gain is split over count-up tokens: a table of gains on both sides of the
 * thresholds is run through PlanCountUp, and the parts are compared and added up again.
 */
#include "frame/menu/CountUpTokens.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using Modules::Menu::CountUpKind;
using Modules::Menu::PlanCountUp;

struct SplitCase {
    CountUpKind kind;
    int gain;
    int count;
    int step;
    int first;
    int share;
};

TEST(CountUpTokens, GainsSplitByTheThresholdsOfTheirCurrency) {
    const SplitCase cases[] = {
        {CountUpKind::Gold, 5, 5, 3, 1, 1},         {CountUpKind::Gold, 6, 6, 3, 1, 1},
        {CountUpKind::Gold, 25, 7, 3, 7, 3},        {CountUpKind::Gold, 1999, 7, 3, 285 + 4, 285},
        {CountUpKind::Gold, 2000, 14, 2, 142 + 12, 142}, {CountUpKind::Gold, 19999, 14, 2, 1428 + 7, 1428},
        {CountUpKind::Gold, 20000, 21, 1, 952 + 8, 952}, {CountUpKind::Gem, 999, 7, 3, 142 + 5, 142},
        {CountUpKind::Gem, 1000, 14, 2, 71 + 6, 71},  {CountUpKind::Gem, 4999, 14, 2, 357 + 1, 357},
        {CountUpKind::Gem, 5000, 21, 1, 238 + 2, 238}, {CountUpKind::Experience, 7, 7, 3, 1, 1},
        {CountUpKind::Experience, 99, 7, 3, 14 + 1, 14}, {CountUpKind::Experience, 100, 14, 2, 7 + 2, 7},
        {CountUpKind::Experience, 199, 14, 2, 14 + 3, 14}, {CountUpKind::Experience, 200, 21, 1, 9 + 11, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        const auto plan = PlanCountUp(c.kind, c.gain);
        EXPECT_EQ(plan.Count, c.count);
        EXPECT_EQ(plan.Step, c.step);
        EXPECT_EQ(plan.FirstShare, c.first);
        EXPECT_EQ(plan.Share, c.share);
        // Nothing may be lost to rounding: the first token carries the remainder on top of its
        // share. For 1999 gold, 1999 / 7 is 285 with 4 left, so the first brings 289 and the other
        // six 285 each.
        EXPECT_EQ(plan.FirstShare + plan.Share * (plan.Count - 1), c.gain);
    }
}

}  // namespace
