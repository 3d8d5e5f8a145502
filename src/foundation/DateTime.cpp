/*
 * Converts between calendar fields, text and a single tick count. DaysFromCivil and CivilFromDays
 * are inverses, and the constructor, the field readers, AddYears and ToString rest on them. Fields
 * are checked before they become ticks, because the private tick constructor checks nothing.
 * TryParse reads text through a cursor, tests the ranges itself and answers nothing on failure,
 * while Parse turns that into an exception.
 */
#include "foundation/DateTime.h"

#include "foundation/Errors.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Modules::Common {
namespace {

// Days from 0001-01-01 to the given civil date (proleptic Gregorian), after H. Hinnant's algorithm.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March so that a leap day comes last; January and February belong to
    // the year before. 0001-01-01 becomes year 0, day 306, and the final subtraction makes it 0.
    y -= m <= 2;
    const std::int64_t era = y / 400;
    const std::int64_t yoe = y - era * 400;
    // The 153/5 term gives the days before each month counted from March: 0 for March, 31 for
    // April, 61 for May.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;  // 0000-03-01 based; 0001-01-01 is day 306
}

struct Civil {
    int year, month, day;
};

Civil CivilFromDays(std::int64_t days) {
    days += 306;
    const std::int64_t era = days / 146097;
    const std::int64_t doe = days - era * 146097;
    // Takes out the leap days so that dividing by 365 gives the year. Day 1460, the leap day
    // closing the first four years, becomes 1459 and gives year 3; undivided by this correction it
    // would give 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Months 0 to 9 are March to December; 10 and 11 are January and February, which move to the
    // next calendar year below.
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return {y, m, d};
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be in 1..12, as it indexes the table.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

std::int64_t RoundTicks(double value) {
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    double rounded = value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
    // Written as a negated "less than" so that NaN fails too; the limit lies just under the
    // largest 64-bit value, which keeps the cast defined.
    if (!(std::fabs(rounded) < 9.2e18)) throw std::out_of_range("time span out of range");
    return static_cast<std::int64_t>(rounded);
}

void AppendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    // The width is a minimum: 7 at width 2 gives "07", but 2024 at width 2 stays "2024".
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

// A small cursor over the text being parsed.
struct Cursor {
    // A view only; the text must outlive the cursor.
    std::string_view text;
    std::size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    bool Take(char c) {
        if (!AtEnd() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Reads minDigits..maxDigits decimal digits.
    std::optional<int> Number(int minDigits, int maxDigits) {
        int value = 0;
        int count = 0;
        while (!AtEnd() && count < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++count;
        }
        // The digits read stay consumed on failure, so a caller has to give up rather than try
        // another form.
        if (count < minDigits) return std::nullopt;
        return value;
    }
};

}  // namespace

TimeSpan TimeSpan::FromMilliseconds(double ms) { return TimeSpan(RoundTicks(ms * TicksPerMillisecond)); }
TimeSpan TimeSpan::FromSeconds(double seconds) { return TimeSpan(RoundTicks(seconds * TicksPerSecond)); }

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // The month is tested before DaysInMonth runs, and the short circuit keeps a bad month out of
    // its table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        throw std::out_of_range("date or time out of range");
    }
    _ticks = DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
             minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
             millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::FromTicks(std::int64_t ticks) {
    if (ticks < 0 || ticks > MaxTicks) throw std::out_of_range("date-time ticks out of range");
    return DateTime(ticks, 0);
}

int DateTime::Year() const { return CivilFromDays(_ticks / TimeSpan::TicksPerDay).year; }
int DateTime::Month() const { return CivilFromDays(_ticks / TimeSpan::TicksPerDay).month; }
int DateTime::Day() const { return CivilFromDays(_ticks / TimeSpan::TicksPerDay).day; }

DateTime DateTime::AddYears(int years) const {
    Civil c = CivilFromDays(_ticks / TimeSpan::TicksPerDay);
    int year = c.year + years;
    if (year < 1 || year > 9999) throw std::out_of_range("date-time year out of range");
    // The day is cut to the length of the target month: 2024-02-29 plus one year gives 2025-02-28.
    // The time of day is carried over by the remainder below.
    int day = std::min(c.day, DaysInMonth(year, c.month));
    return DateTime(DaysFromCivil(year, c.month, day) * TimeSpan::TicksPerDay + _ticks % TimeSpan::TicksPerDay, 0);
}

std::string DateTime::ToString(std::string_view format) const {
    const Civil c = CivilFromDays(_ticks / TimeSpan::TicksPerDay);
    std::string out;
    out.reserve(format.size() + 4);
    for (std::size_t i = 0; i < format.size();) {
        auto run = [&](char ch) {
            std::size_t n = 0;
            while (i + n < format.size() && format[i + n] == ch) ++n;
            return n;
        };
        const char ch = format[i];
        // A run of one token letter is one field and its length the width; other characters are
        // copied singly.
        std::size_t n = (ch == 'y' || ch == 'M' || ch == 'd' || ch == 'H' || ch == 'm' || ch == 's' || ch == 'f')
                            ? run(ch)
                            : 0;
        switch (ch) {
            case 'y': AppendNumber(out, c.year, static_cast<int>(n)); break;
            case 'M': AppendNumber(out, c.month, static_cast<int>(n)); break;
            case 'd': AppendNumber(out, c.day, static_cast<int>(n)); break;
            case 'H': AppendNumber(out, Hour(), static_cast<int>(n)); break;
            case 'm': AppendNumber(out, Minute(), static_cast<int>(n)); break;
            case 's': AppendNumber(out, Second(), static_cast<int>(n)); break;
            case 'f': {
                if (n > 7) throw FormatError("too many fraction digits in date-time format");
                std::string fraction(7, '0');
                std::int64_t sub = _ticks % TimeSpan::TicksPerSecond;
                // Filled from the last digit backwards. For 123456 ticks the text is "0123456",
                // and "fff" takes "012", cut and not rounded.
                for (int k = 6; k >= 0; --k, sub /= 10) fraction[static_cast<std::size_t>(k)] = static_cast<char>('0' + sub % 10);
                out.append(fraction, 0, n);
                break;
            }
            default:
                out += ch;
                n = 1;
                break;
        }
        i += n;
    }
    return out;
}

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    Cursor in{text};
    auto year = in.Number(4, 4);
    if (!year) return std::nullopt;
    // The first separator found must also be the second: "2024-01/05" is refused.
    char separator = in.AtEnd() ? '\0' : text[in.pos];
    if (separator != '-' && separator != '/') return std::nullopt;
    in.Take(separator);
    auto month = in.Number(1, 2);
    if (!month || !in.Take(separator)) return std::nullopt;
    auto day = in.Number(1, 2);
    if (!day) return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    if (in.Take(' ') || in.Take('T')) {
        while (in.Take(' ')) {
        }
        auto h = in.Number(1, 2);
        if (!h || !in.Take(':')) return std::nullopt;
        auto mi = in.Number(2, 2);
        if (!mi) return std::nullopt;
        hour = *h;
        minute = *mi;
        if (in.Take(':')) {
            auto s = in.Number(2, 2);
            if (!s) return std::nullopt;
            second = *s;
            if (in.Take('.')) {
                int digits = 0;
                while (!in.AtEnd() && text[in.pos] >= '0' && text[in.pos] <= '9') {
                    // Digits after the seventh are below one tick; they are read past without
                    // rounding.
                    if (digits < 7) {
                        fraction = fraction * 10 + (text[in.pos] - '0');
                        ++digits;
                    }
                    ++in.pos;
                }
                if (digits == 0) return std::nullopt;
                // Scales to ticks: ".5" is 5 with one digit, and six more factors of ten make
                // 5000000.
                for (; digits < 7; ++digits) fraction *= 10;
            }
        }
        in.Take('Z');
    }
    // Leftover text makes the whole input invalid.
    if (!in.AtEnd()) return std::nullopt;
    // Tested here because the constructor below would throw, and this method reports bad input by
    // an empty result.
    if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *year < 1 || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    DateTime value(*year, *month, *day, hour, minute, second);
    // The fraction is at most 9999999, so even the last second of 9999 stays within MaxTicks.
    return DateTime(value._ticks + fraction, 0);
}

DateTime DateTime::Parse(std::string_view text) {
    auto value = TryParse(text);
    if (!value) throw FormatError("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
    return *value;
}

}  // namespace Modules::Common
