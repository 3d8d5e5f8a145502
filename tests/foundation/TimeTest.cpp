/*
 * Pins down tick and Unix conversions, calendar arithmetic, date parsing and the clocks.
 * Everything rests on ticks of 100 nanoseconds, 10,000 to a millisecond, counted from the first
 * day of year 1. Expected values sit at the edges, such as leap days, negative times and both ends
 * of the range, where a rounding or carry error would show.
 */
#include "foundation/Clock.h"
#include "foundation/DateTime.h"
#include "foundation/Errors.h"
#include "foundation/TimeUtilities.h"

#include <gtest/gtest.h>

using namespace Modules::Common;

TEST(TimeUtilities, TickAndUnixConversions) {
    // 25,000 ticks are 2.5 ms and give 2. The negative counterpart gives -2, not -3, because the
    // division truncates towards zero.
    EXPECT_EQ(TimeUtilities::TicksToMilliSec(25'000), 2);
    EXPECT_EQ(TimeUtilities::TicksToMilliSec(-25'000), -2);
    EXPECT_EQ(TimeUtilities::TicksToMilliSec(9'999), 0);
    EXPECT_EQ(TimeUtilities::TicksToMilliSec(-9'999), 0);
    EXPECT_EQ(TimeUtilities::MilliSecToTicks(2), 20'000);

    const DateTime oneSecond(1970, 1, 1, 0, 0, 1);
    EXPECT_EQ(TimeUtilities::UtcToUnixMilliSec(oneSecond), 1000);
    EXPECT_EQ(TimeUtilities::UnixToUtcTime(1000), oneSecond);
    EXPECT_EQ(TimeUtilities::UtcToUnixMilliSec(DateTime(1969, 12, 31, 23, 59, 59, 500)), -500);
    const DateTime later(2024, 2, 29, 12, 34, 56, 789);
    // UnixToUtcTime is fed a double here, which holds whole numbers of this size exactly, so the
    // round trip loses no millisecond.
    EXPECT_EQ(TimeUtilities::UnixToUtcTime(static_cast<double>(TimeUtilities::UtcToUnixMilliSec(later))), later);
    EXPECT_EQ(TimeUtilities::UtcToUnixMilliSec(later), 1709210096789);
}

TEST(DateTime, CalendarFieldsAndArithmetic) {
    const DateTime t(2024, 3, 1, 0, 30, 0);
    EXPECT_EQ(t.AddSeconds(-86400).ToString(), "2024-02-29 00:30:00");
    EXPECT_EQ(DateTime(2023, 3, 1).AddDays(-1).ToString("yyyy-MM-dd"), "2023-02-28");
    // 2025 has no 29 February, so the day is pulled back to the 28th instead of running into
    // March.
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1).ToString("yyyy-MM-dd"), "2025-02-28");
    EXPECT_EQ(DateTime().Ticks(), 0);
    EXPECT_EQ(DateTime(1, 1, 2).Ticks(), TimeSpan::TicksPerDay);
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), 621355968000000000);
    // The last millisecond of year 9999 still has 9,999 ticks after its first one.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks() + 9999, DateTime::MaxTicks);
    const DateTime u(2000, 12, 31, 23, 5, 7, 42);
    EXPECT_EQ(u.Year(), 2000);
    EXPECT_EQ(u.Month(), 12);
    EXPECT_EQ(u.Day(), 31);
    EXPECT_EQ(u.Hour(), 23);
    EXPECT_EQ(u.Minute(), 5);
    EXPECT_EQ(u.Second(), 7);
    EXPECT_EQ(u.Millisecond(), 42);
    EXPECT_EQ(u.ToString("yyyy/M/d H:mm:ss.fff"), "2000/12/31 23:05:07.042");
    EXPECT_EQ((u - DateTime(2000, 12, 31)).TotalSeconds(), 23 * 3600 + 5 * 60 + 7.042);
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime().AddSeconds(-1), std::out_of_range);
}

TEST(DateTime, ParsesTheSystemFormsAndRejectsOthers) {
    const DateTime expected(2024, 3, 1, 9, 5, 0);
    for (std::string_view text : {"2024-03-01 09:05:00", "2024/03/01 09:05:00", "2024-3-1 9:05:00",
                                  "2024-03-01T09:05:00Z", " 2024-03-01 09:05 ", "2024-03-01 09:05:00.0000000"}) {
        SCOPED_TRACE(text);
        auto parsed = DateTime::TryParse(text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, expected);
    }
    EXPECT_EQ(DateTime::Parse("2024-03-01"), DateTime(2024, 3, 1));
    // The digits after the point are a fraction of a second, so .25 means 250 ms, not 25.
    EXPECT_EQ(DateTime::Parse("2024-03-01 09:05:00.25").Millisecond(), 250);
    EXPECT_EQ(DateTime::Parse(expected.ToString()), expected);
    // Among the rejected forms are hour 24, mixed separators, a two-digit year and a one-digit
    // minute, although a one-digit hour is accepted above.
    for (std::string_view bad : {"", "2024", "2024-13-01", "2023-02-29", "2024-03-01 24:00:00", "2024-03-01x",
                                 "24-03-01", "2024-03/01", "2024-03-01 09:5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DateTime::TryParse(bad));
    }
    EXPECT_THROW(DateTime::Parse("nope"), FormatError);
}

TEST(Clock, ManualClockMovesBothReadingsTogether) {
    ManualClock clock(DateTime(2024, 1, 1));
    clock.Advance(TimeSpan::FromMilliseconds(1500));
    EXPECT_EQ(clock.UtcNow(), DateTime(2024, 1, 1, 0, 0, 1, 500));
    EXPECT_EQ(clock.SteadyTicks(), 15'000'000);
    // Real time differs on each run, so only a lower bound can be checked.
    EXPECT_GT(SystemClock::Instance().UtcNow(), DateTime(2020, 1, 1));
}
