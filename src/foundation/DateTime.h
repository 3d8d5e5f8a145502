#pragma once
// Calendar date-time and time span in 100-ns ticks since 0001-01-01 00:00:00 (proleptic Gregorian),
// with no time zone attached: callers keep values in UTC or in an explicitly shifted zone.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Modules::Common {

class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : _ticks(ticks) {}

    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
    // Rounded to the nearest tick, halves away from zero.
    static TimeSpan FromMilliseconds(double ms);
    static TimeSpan FromSeconds(double seconds);

    constexpr std::int64_t Ticks() const { return _ticks; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(_ticks) / TicksPerMillisecond; }
    constexpr double TotalSeconds() const { return static_cast<double>(_ticks) / TicksPerSecond; }

    constexpr TimeSpan operator-() const { return TimeSpan(-_ticks); }
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(_ticks + o._ticks); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(_ticks - o._ticks); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    std::int64_t _ticks = 0;
};

class DateTime {
public:
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

    constexpr DateTime() = default;
    // Throws std::out_of_range for a date or time that does not exist.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
    // Throws std::out_of_range outside 0..MaxTicks.
    static DateTime FromTicks(std::int64_t ticks);

    constexpr std::int64_t Ticks() const { return _ticks; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(_ticks / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(_ticks / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(_ticks / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(_ticks / TimeSpan::TicksPerMillisecond % 1000); }
    DateTime Date() const { return DateTime(_ticks - _ticks % TimeSpan::TicksPerDay, 0); }

    // Each throws std::out_of_range when the result leaves the calendar.
    DateTime Add(TimeSpan span) const { return FromTicks(_ticks + span.Ticks()); }
    DateTime AddMilliseconds(double ms) const { return Add(TimeSpan::FromMilliseconds(ms)); }
    DateTime AddSeconds(double seconds) const { return Add(TimeSpan::FromSeconds(seconds)); }
    DateTime AddMinutes(double minutes) const { return AddSeconds(minutes * 60.0); }
    DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
    DateTime AddDays(double days) const { return AddSeconds(days * 86400.0); }
    DateTime AddYears(int years) const;

    TimeSpan operator-(DateTime other) const { return TimeSpan(_ticks - other._ticks); }
    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    constexpr auto operator<=>(const DateTime&) const = default;

    // Custom format with the tokens yyyy, MM, M, dd, d, HH, H, mm, ss, fff and literal characters.
    std::string ToString(std::string_view format) const;
    // The default text form "yyyy-MM-dd HH:mm:ss", which Parse reads back.
    std::string ToString() const { return ToString("yyyy-MM-dd HH:mm:ss"); }

    // General reader: "yyyy-MM-dd", optionally followed by " " or "T" and "HH:mm", "HH:mm:ss" or
    // "HH:mm:ss.fffffff", optionally "Z"; "/" may stand for "-"; one-digit month, day and hour allowed;
    // surrounding white space ignored. No time-zone conversion is made.
    static std::optional<DateTime> TryParse(std::string_view text);
    // Throws FormatError where TryParse answers nothing.
    static DateTime Parse(std::string_view text);

private:
    constexpr DateTime(std::int64_t ticks, int) : _ticks(ticks) {}
    std::int64_t _ticks = 0;
};

}  // namespace Modules::Common
