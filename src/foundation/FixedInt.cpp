#include "foundation/FixedInt.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/Errors.h"

namespace Modules::Common {

namespace {

// Reads an optional decimal count (at most two digits) after a format letter; -1 when malformed.
int ParseCount(std::string_view digits, int absent) {
    if (digits.empty()) {
        return absent;
    }
    if (digits.size() > 2) {
        return -1;
    }
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return -1;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string FormatInteger(std::int32_t v, int minDigits) {
    // Through int64 so that INT_MIN negates safely.
    std::int64_t magnitude = v;
    bool negative = magnitude < 0;
    if (negative) {
        magnitude = -magnitude;
    }
    std::string digits = std::to_string(magnitude);
    if (static_cast<int>(digits.size()) < minDigits) {
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
}

}  // namespace

namespace detail {

bool IsIdFormat(std::string_view format) {
    return format.size() >= 2 && std::toupper(static_cast<unsigned char>(format[0])) == 'I' &&
           std::toupper(static_cast<unsigned char>(format[1])) == 'D';
}

std::string FormatFixed(double v, int precision) {
    if (std::isnan(v)) {
        return "NaN";
    }
    if (std::isinf(v)) {
        return v < 0 ? "-Infinity" : "Infinity";
    }
    // printf rounds exact ties to even; the text form rounds them away from zero. A double's exact
    // decimal expansion has at most 1074 fraction digits, so print it whole and round by hand.
    constexpr int exactDigits = 1100;
    // Sign, 309 integer digits, the point, the fraction digits and the terminator.
    std::vector<char> buffer(1 + 309 + 1 + exactDigits + 1 + 16);
    int size = std::snprintf(buffer.data(), buffer.size(), "%.*f", exactDigits, v);
    std::string_view text(buffer.data(), static_cast<std::size_t>(size));

    bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    std::size_t dot = text.find('.');
    std::string digits(text.substr(0, dot));
    std::size_t integerDigits = digits.size();
    digits.append(text.substr(dot + 1, static_cast<std::size_t>(precision)));
    char next = text[dot + 1 + static_cast<std::size_t>(precision)];
    if (next >= '5') {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            if (i == 0) {
                digits.insert(0, 1, '1');
                ++integerDigits;
            }
        }
    }
    std::string result = negative ? "-" : "";
    result.append(digits, 0, integerDigits);
    if (precision > 0) {
        result.push_back('.');
        result.append(digits, integerDigits, std::string::npos);
    }
    return result;
}

}  // namespace detail

FixedInt::FixedInt(double d) {
    double rounded = std::round(d * 4096.0);
    if (!std::isfinite(rounded)) {
        _value = 0;
        return;
    }
    // fmod is exact, so out-of-range values wrap like every other 32-bit result.
    double wrapped = std::fmod(rounded, 4294967296.0);
    _value = Wrapping::Low32(static_cast<std::int64_t>(wrapped));
}

std::string FixedInt::ToString() const {
    return detail::FormatFixed(ToFloat(), 3);
}

std::string FixedInt::ToString(std::string_view format) const {
    if (format.empty()) {
        return ToString();
    }
    if (format[0] == 'F' || format[0] == 'f') {
        int precision = ParseCount(format.substr(1), 2);
        if (precision >= 0) {
            return detail::FormatFixed(ToFloat(), precision);
        }
    } else if (detail::IsIdFormat(format)) {
        int minDigits = ParseCount(format.substr(2), 1);
        if (minDigits >= 0) {
            return FormatInteger(_value, minDigits);
        }
    }
    throw FormatError("unsupported fixed-point format: " + std::string(format));
}

}  // namespace Modules::Common
