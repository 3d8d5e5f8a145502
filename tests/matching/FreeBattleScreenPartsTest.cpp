/*
 * Checks the five-place number pad and the start countdown by feeding them input and reading back
 * their state. The pad is driven by a table of key sequences, the countdown by a manual clock
 * followed by Update, so no test waits for real time. The countdown's callback only counts its
 * calls, which shows that the start is requested at most once.
 */
#include "foundation/Clock.h"
#include "matching/FreeBattleCountdown.h"
#include "matching/FreeBattleNumberPad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Modules::Common::ManualClock;
using Modules::Common::TimeSpan;
using Modules::Matching::FreeBattleCountdown;
using Modules::Matching::FreeBattleNumberPad;

TEST(FreeBattleNumberPad, DigitsFillFivePlacesASixthReplacesTheFifthAndDeleteClearsTheLast) {
    // Each step: 0..9 a digit, -1 a delete; then the display.
    const struct {
        std::vector<int> keys;
        std::string text;
    } cases[] = {
        {{}, "-----"},
        {{-1}, "-----"},
        {{1, 2}, "12---"},
        {{1, 2, 3, 4, 5}, "12345"},
        {{1, 2, 3, 4, 5, 6}, "12346"},
        {{1, 2, 3, 4, 5, 6, -1}, "1234-"},
        {{7, -1, -1, 0}, "0----"},
        {{1, 10, -5, 2}, "12---"},
    };
    for (const auto& c : cases) {
        FreeBattleNumberPad pad;
        for (const int key : c.keys) {
            // Values other than -1 go to Digit even when they are no digit: {1, 10, -5, 2} must
            // ignore the middle two and show "12---".
            if (key == -1) pad.Delete(); else pad.Digit(key);
        }
        EXPECT_EQ(pad.Text(), c.text) << ::testing::PrintToString(c.keys);
        // A pad is complete exactly when no dash is left, so "12345" is and "1234-" is not.
        EXPECT_EQ(pad.IsComplete(), c.text.find('-') == std::string::npos);
    }
    FreeBattleNumberPad pad;
    for (int d : {9, 8, 7, 6, 5}) pad.Digit(d);
    pad.Clear();
    EXPECT_EQ(pad.Text(), "-----");
    EXPECT_EQ(pad.InputCount(), 0);
}

TEST(FreeBattleCountdown, CountsWholeSecondsDownAndAsksForTheStartOnceAtZero) {
    ManualClock clock;
    int starts = 0;
    FreeBattleCountdown countdown(clock, [&] { ++starts; });
    countdown.Setup(37);
    EXPECT_EQ(countdown.LeftSec(), 37);
    // Frames of 0.25 s up to just before 37 s.
    for (int frame = 0; frame < 147; ++frame) {
        clock.Advance(TimeSpan::FromSeconds(0.25));
        countdown.Update();
    }
    // 147 frames of 0.25 s make 36.75 s; the remaining 0.25 s still shows as 1, because a part of
    // a second is rounded up.
    EXPECT_EQ(countdown.LeftSec(), 1);
    EXPECT_EQ(starts, 0);
    clock.Advance(TimeSpan::FromSeconds(0.25));
    countdown.Update();
    EXPECT_EQ(countdown.LeftSec(), 0);
    EXPECT_EQ(starts, 1);
    // Twenty more seconds past zero must neither go negative nor request a second start.
    for (int frame = 0; frame < 20; ++frame) {
        clock.Advance(TimeSpan::FromSeconds(1));
        countdown.Update();
    }
    EXPECT_EQ(countdown.LeftSec(), 0);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(countdown.IsRunning());
}

TEST(FreeBattleCountdown, ACountArrivingAtZeroOrBelowStartsAtOnceAndStaysAtZero) {
    for (const int seconds : {0, -3}) {
        ManualClock clock;
        int starts = 0;
        FreeBattleCountdown countdown(clock, [&] { ++starts; });
        countdown.Setup(seconds);
        // Setup itself requests the start here, before any Update has run.
        EXPECT_EQ(starts, 1) << seconds;
        clock.Advance(TimeSpan::FromSeconds(5));
        countdown.Update();
        EXPECT_EQ(countdown.LeftSec(), 0) << seconds;
        EXPECT_EQ(starts, 1) << seconds;
    }
}

TEST(FreeBattleCountdown, AStoppedCountdownNeitherCountsNorStarts) {
    ManualClock clock;
    int starts = 0;
    FreeBattleCountdown countdown(clock, [&] { ++starts; });
    countdown.Setup(3);
    clock.Advance(TimeSpan::FromSeconds(1));
    countdown.Update();
    countdown.Stop();
    clock.Advance(TimeSpan::FromSeconds(10));
    countdown.Update();
    // 3 s less the one counted second; the ten seconds after Stop change nothing.
    EXPECT_EQ(countdown.LeftSec(), 2);
    EXPECT_EQ(starts, 0);
}

}  // namespace
