/*
 * Turns a counter into display text and steps it by timer. StartCount arms the timer, each tick
 * enters Count, which moves the value by one, redraws through UpdateText and BuildText, and at the
 * limit stops before raising the event. The formatters depend only on their arguments, while the
 * gem colour and day text come from the shared services, which have to be bound before the first
 * redraw that needs them.
 */
#include "frame/CountingTimeText.h"

#include <algorithm>
#include <cstdlib>

namespace Modules::Common {

namespace eng = Platform::Engine;

std::string FormatCustomInteger(std::int64_t value, std::string_view format) {
    const bool negative = value < 0;
    // Negating as unsigned keeps the smallest 64-bit value from overflowing.
    std::string digits = std::to_string(negative ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
    if (format.empty()) {
        return (negative ? "-" : "") + digits;
    }
    // Digit places from the first '0' on set the minimum width ("#0" pads to one, "00" to two).
    std::size_t places = 0;
    std::size_t firstZero = std::string_view::npos;
    bool grouping = false;
    for (char c : format) {
        if (c == '0' || c == '#') {
            if (c == '0' && firstZero == std::string_view::npos) {
                firstZero = places;
            }
            ++places;
        } else if (c == ',' && places > 0) {
            grouping = true;
        }
    }
    // With "#0" the first zero is at place 1 of 2, so the width is 1; without a '0' the width is
    // 0.
    const std::size_t minWidth = places - std::min(firstZero, places);
    // Zero prints no digits when the format has only '#' places.
    if (digits == "0" && minWidth == 0) {
        digits.clear();
    }
    if (digits.size() < minWidth) {
        digits.insert(0, minWidth - digits.size(), '0');
    }
    if (grouping) {
        std::string grouped;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            // A comma goes in wherever a multiple of three digits remains. Padding came first, so
            // zeros are grouped too: 12 in "0,000" becomes "0012", then "0,012".
            if (i > 0 && (digits.size() - i) % 3 == 0) {
                grouped += ',';
            }
            grouped += digits[i];
        }
        digits = grouped;
    }
    // Literals before the first place and after the last one stay where they are.
    std::string prefix;
    std::string suffix;
    std::size_t first = format.find_first_of("0#");
    std::size_t last = format.find_last_of("0#");
    for (std::size_t i = 0; i < first; ++i) {
        prefix += format[i];
    }
    for (std::size_t i = last + 1; i < format.size(); ++i) {
        suffix += format[i];
    }
    return (negative ? "-" : "") + prefix + digits + suffix;
}

std::string FormatCustomTimeSpan(std::int64_t totalSeconds, std::string_view format) {
    const bool negative = totalSeconds < 0;
    const std::uint64_t t = negative ? -static_cast<std::uint64_t>(totalSeconds) : static_cast<std::uint64_t>(totalSeconds);
    // Days are not capped; the others wrap at the next unit: 93784 seconds give 1, 2, 3 and 4.
    const std::uint64_t parts[] = {t / 86400, t / 3600 % 24, t / 60 % 60, t % 60};
    std::string out = negative ? "-" : "";
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == '\\' && i + 1 < format.size()) {
            out += format[i + 1];
            i += 2;
            continue;
        }
        if (c == '\'' || c == '"') {
            const std::size_t end = format.find(c, i + 1);
            // An unclosed quote takes the rest of the format as literal text.
            const std::size_t stop = end == std::string_view::npos ? format.size() : end;
            out.append(format.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        // The letter's position in "dhms" is also its index in parts, so the two orders must
        // match.
        const std::size_t unit = std::string_view("dhms").find(c);
        if (unit == std::string_view::npos) {
            out += c;  // separators such as ':' or '.'
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) {
            ++run;
        }
        std::string n = std::to_string(parts[unit]);
        // Only days pad to any run length; the other units stop at two digits. Padding never cuts,
        // so "d" shows 12 days as "12".
        const std::size_t width = unit == 0 ? run : std::min<std::size_t>(run, 2);
        if (n.size() < width) {
            n.insert(0, width - n.size(), '0');
        }
        out += n;
        i += run;
    }
    return out;
}

std::int64_t GemsForSeconds(std::int64_t seconds) {
    // Ceiling of seconds / 600 for either sign.
    const std::int64_t q = seconds / 600;
    // Division truncates toward zero, which is already the ceiling for negatives, so only a
    // positive remainder adds one: 601 gives 2, -601 gives -1.
    return (seconds % 600 > 0) ? q + 1 : q;
}

CountingTimeTextServices& CountingTimeTextServices::Current() {
    static CountingTimeTextServices services;
    return services;
}

void CountingTimeText::SetValue(std::int32_t v) {
    value = mode == Mode::Increment ? std::min(v, valueToStop) : std::max(v, valueToStop);
    UpdateText();
    if (counting && ShouldStop()) {
        StopCount();
    }
}

void CountingTimeText::SetInterval(float seconds) {
    StopCount();
    intervalSeconds = seconds;
    StartCount(seconds);
}

void CountingTimeText::StartCount(float timeToStart) {
    // Drops any earlier timer first, so two never count at once, even when the limit check below
    // returns early.
    StopCount();
    if (ShouldStop()) {
        return;
    }
    counting = true;
    UpdateText();
    _timer = GetEngine().Every(timeToStart, intervalSeconds, this, [this] { Count(); });
}

void CountingTimeText::StopCount() {
    counting = false;
    _timer.Dispose();
}

bool CountingTimeText::ShouldStop() const {
    // Compares by range, not equality, so a value already past a limit that was moved still stops.
    return mode == Mode::Increment ? value >= valueToStop : value <= valueToStop;
}

void CountingTimeText::ForceSetText(std::string s, eng::Color color) {
    // Ignores the pause flag and leaves the value alone; the next UpdateText overwrites this text
    // unless updates are paused.
    if (auto* t = text.Get()) {
        t->SetText(std::move(s));
        t->SetColor(color);
    }
}

void CountingTimeText::ResumeUpdateText() {
    // Counting goes on during a pause, so the redraw shows the value reached meanwhile.
    _PausedUpdateText = false;
    UpdateText();
}

void CountingTimeText::Start() {
    if (countOnStart) {
        StartCount(intervalSeconds);
    }
}

void CountingTimeText::Count() {
    if (!counting) {
        return;
    }
    value += mode == Mode::Increment ? 1 : -1;
    UpdateText();
    if (ShouldStop()) {
        // Stopped before the event, so a listener may start a new count without it being cancelled
        // here.
        StopCount();
        _onCountLimit.Invoke();
    }
}

std::string CountingTimeText::BuildText() const {
    std::string s;
    switch (type) {
    case Type::Integer:
        s = FormatCustomInteger(value, format);
        break;
    case Type::TimeSpan:
        s = FormatCustomTimeSpan(value, format);
        break;
    case Type::Gem:
        s = std::to_string(GemsForSeconds(value));  // already text: the format leaves it alone
        break;
    default:
        return {};
    }
    const std::int64_t t = value;
    if (isErace0) {
        // The offsets fit an eight-character "hh:mm:ss" text and drop leading zeros with their
        // separators: 75 seconds, "00:01:15", is cut at 4 to "1:15". The clamp keeps substr from
        // throwing on shorter text.
        std::size_t from = 0;
        if (t < 10) {
            from = 7;
        } else if (t < 60) {
            from = 6;
        } else if (t < 600) {
            from = 4;
        } else if (t < 3600) {
            from = 3;
        } else if (t < 36000) {
            from = 1;
        }
        return s.substr(std::min(from, s.size()));
    }
    if (isEraceHourIf0) {
        return t < 3600 ? s.substr(std::min<std::size_t>(3, s.size())) : s;
    }
    if (isDay) {
        // Rounds down for either sign, so the remainder stays within 0 to 86399: 90061 gives 1 day
        // and 3661 seconds, shown as 01:01:01 with "hh:mm:ss".
        const std::int64_t days = value >= 0 ? value / 86400 : -((-static_cast<std::int64_t>(value) + 86399) / 86400);
        s = FormatCustomTimeSpan(value - days * 86400, format);
        if (days >= 1) {
            const auto& dayText = CountingTimeTextServices::Current().DayText;
            s = (dayText ? dayText(days) : std::string()) + ", " + s;
        }
    }
    return s;
}

void CountingTimeText::UpdateText() {
    if (_PausedUpdateText) {
        return;
    }
    auto* t = text.Get();
    if (type == Type::Gem && t != nullptr) {
        const auto& gems = CountingTimeTextServices::Current().PlayerGems;
        const std::int64_t have = gems ? gems() : 0;
        // Having exactly the price counts as enough: 1500 seconds cost 3 gems, so 2 show the lack
        // colour and 3 the normal one.
        t->SetColor(have < GemsForSeconds(value) ? _lackColor : _normalColor);
    }
    // An unknown type keeps the text already shown, where BuildText would blank it.
    if (type != Type::Integer && type != Type::TimeSpan && type != Type::Gem) {
        return;
    }
    if (t != nullptr) {
        t->SetText(BuildText());
    }
}

}  // namespace Modules::Common
