/*
 * Expands a text with numbered items such as "{0,8:N2}" by replacing each item with the formatted
 * argument it names. CompositeFormat scans the text from left to right and hands each argument's
 * format to FormatArg::ToText, which picks the integer or the decimal formatter by the type held;
 * the result comes back to be padded to the item's width. Syntax errors, unsupported formats and
 * indexes without an argument throw FormatError, and since the output is built in a local string,
 * the caller gets no partial text.
 */
#include "localization/CompositeFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "foundation/Errors.h"

namespace Zorvane::Common {

namespace {

using Modules::Common::FormatError;

// Bounds on indexes, widths and precisions: texts come from data files, and a huge number must
// not turn into a huge allocation.
constexpr int MaxIndex = 999999;
constexpr int MaxWidth = 999999;
constexpr int MaxPrecision = 999;

[[noreturn]] void Malformed() { throw FormatError("Input string was not in a correct format."); }

// One parsed number format: "x4" gives Letter 'X', Lower true and Precision 4. Only the
// hexadecimal branch reads Lower.
struct NumberFormat {
    char Letter = 0;     // upper-cased format letter, 0 for none
    bool Lower = false;  // hexadecimal digits in lower case
    int Precision = -1;  // -1 when the format gives none
};

// An empty format gives the defaults. Only a single letter with an optional number is understood,
// so picture formats such as "0.00" fail on their first character.
NumberFormat ParseNumberFormat(std::string_view format) {
    NumberFormat number;
    if (format.empty()) {
        return number;
    }
    char letter = format[0];
    if (letter >= 'a' && letter <= 'z') {
        number.Lower = true;
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    if (letter != 'D' && letter != 'X' && letter != 'N' && letter != 'F' && letter != 'G') {
        throw FormatError("Format specifier was invalid: " + std::string(format));
    }
    number.Letter = letter;
    std::string_view digits = format.substr(1);
    if (!digits.empty()) {
        int precision = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), precision);
        // The number must reach the end of the format, so "F2x" fails, and so does "F1000" because
        // it exceeds MaxPrecision.
        if (ec != std::errc() || end != digits.data() + digits.size() || precision > MaxPrecision) {
            throw FormatError("Format specifier was invalid: " + std::string(format));
        }
        number.Precision = precision;
    }
    return number;
}

// The largest 64-bit value has 20 digits, so the buffer always suffices and the error code can be
// ignored.
std::string Decimal(std::uint64_t magnitude) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    (void)ec;
    return std::string(buffer, end);
}

std::string Grouped(std::string_view integerDigits) {
    std::string out;
    out.reserve(integerDigits.size() + integerDigits.size() / 3);
    for (std::size_t i = 0; i < integerDigits.size(); ++i) {
        // A comma goes where the digits still to come are a multiple of three: "1234567" gets one
        // before the 2 and one before the 5. The test on i keeps "123456" from starting with a
        // comma.
        if (i > 0 && (integerDigits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += integerDigits[i];
    }
    return out;
}

// Takes the value in two forms: the sign and magnitude serve the decimal formats, the two's
// complement bits serve hexadecimal, which shows no sign.
std::string FormatInteger(bool negative, std::uint64_t magnitude, std::uint64_t twosComplement,
                          const NumberFormat& number) {
    const std::string sign = negative ? "-" : "";
    switch (number.Letter) {
    case 0:
        return sign + Decimal(magnitude);
    case 'G':
        if (number.Precision > 0) {
            throw FormatError("Format specifier was invalid: G with a precision on an integer");
        }
        return sign + Decimal(magnitude);
    case 'D': {
        std::string digits = Decimal(magnitude);
        // Precision is the least number of digits and the sign is added outside it, so -42 with D5
        // gives "-00042". Longer numbers are not cut.
        if (number.Precision > static_cast<int>(digits.size())) {
            digits.insert(0, static_cast<std::size_t>(number.Precision) - digits.size(), '0');
        }
        return sign + digits;
    }
    case 'X': {
        const char* alphabet = number.Lower ? "0123456789abcdef" : "0123456789ABCDEF";
        std::string digits;
        std::uint64_t v = twosComplement;
        // The body runs once even for zero, which gives "0" and not an empty text.
        do {
            digits.insert(digits.begin(), alphabet[v & 0xF]);
            v >>= 4;
        } while (v != 0);
        if (number.Precision > static_cast<int>(digits.size())) {
            digits.insert(0, static_cast<std::size_t>(number.Precision) - digits.size(), '0');
        }
        return digits;
    }
    case 'N':
    case 'F': {
        const int decimals = number.Precision < 0 ? 2 : number.Precision;
        std::string digits = Decimal(magnitude);
        // Works on the digits and never goes through a double, so large integers keep every digit;
        // the decimals can only be zeros. -1234567 with N gives "-1,234,567.00".
        std::string out = sign + (number.Letter == 'N' ? Grouped(digits) : digits);
        if (decimals > 0) {
            out += '.';
            out.append(static_cast<std::size_t>(decimals), '0');
        }
        return out;
    }
    default:
        Malformed();
    }
}

// Shortest round-trip digits of a decimal, written plainly for moderate exponents and in
// scientific form ("1E+20", "1E-05") outside them.
template <class Real>
std::string ShortestText(Real value, int scientificFrom) {
    // NaN, infinities and zero are answered first because the code below expects a mantissa and an
    // exponent to take apart. Negative zero keeps its sign.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    if (value == 0) {
        return std::signbit(value) ? "-0" : "0";
    }
    char buffer[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same value of
    // type Real. 1234.5 arrives as "1.2345e+03" and is split into the digits "12345" and the
    // exponent 3.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)ec;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    std::string sign;
    if (text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a minus sign but not a plus sign, so the plus has to go first.
    if (exponentText.front() == '+') {
        exponentText.remove_prefix(1);
    }
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // FormatReal passes 15 for a double and 7 for a float. As doubles, 1e14 is written out in full
    // and 1e15 becomes "1E+15"; at the small end 0.0001 stays plain and 0.00001 becomes "1E-05".
    if (exponent >= scientificFrom || exponent < -4) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += exponent < 0 ? "E-" : "E+";
        std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
        if (magnitude.size() < 2) {
            magnitude.insert(0, 1, '0');
        }
        return out + magnitude;
    }
    // 0.0025 has the digits "25" and the exponent -3, so two zeros go between the point and the
    // digits.
    if (exponent < 0) {
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    // Zeros fill the places the shortest digits leave out: 1200 has the digits "12" and four
    // integer places. With 1234.5 the five digits exceed the four places, so the point goes after
    // the fourth.
    if (digits.size() <= integerDigits) {
        return sign + digits + std::string(integerDigits - digits.size(), '0');
    }
    return sign + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

std::string FormatReal(double value, bool single, const NumberFormat& number) {
    switch (number.Letter) {
    case 0:
    case 'G':
        if (number.Precision > 0) {
            throw FormatError("Format specifier was invalid: G with a precision");
        }
        // A float prints its own shortest digits, not those of the widened double.
        return single ? ShortestText(static_cast<float>(value), 7) : ShortestText(value, 15);
    case 'F':
    case 'N': {
        // These have no digits to round or group, so they read the same as without a format.
        if (std::isnan(value) || std::isinf(value)) {
            return ShortestText(value, 15);
        }
        const int decimals = number.Precision < 0 ? 2 : number.Precision;
        // The first call only measures, because a large value can have hundreds of digits. The
        // second is given one more byte for the terminator, which lands on the string's own
        // closing null.
        const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
        std::string fixed(static_cast<std::size_t>(size), '\0');
        std::snprintf(fixed.data(), fixed.size() + 1, "%.*f", decimals, value);
        if (number.Letter == 'F') {
            return fixed;
        }
        std::string sign;
        std::string_view body = fixed;
        // The sign is set aside so that Grouped counts digits only: "-1234.50" becomes
        // "-1,234.50". With N0 there is no point, and the whole body is grouped.
        if (body.front() == '-') {
            sign = "-";
            body.remove_prefix(1);
        }
        const std::size_t dot = body.find('.');
        std::string out = sign + Grouped(body.substr(0, dot));
        if (dot != std::string_view::npos) {
            out += body.substr(dot);
        }
        return out;
    }
    default:
        // D and X pass ParseNumberFormat but apply to integers only, so they end here.
        throw FormatError("Format specifier was invalid for a decimal value");
    }
}

// Counts the bytes that are not UTF-8 continuation bytes, so that a width means characters and an
// accented letter stored in two bytes counts once.
std::size_t CodePoints(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// Reads a bounded decimal number at text[pos]; returns false when there is no digit.
bool ReadNumber(std::string_view text, std::size_t& pos, int limit, int& value) {
    const std::size_t start = pos;
    long long v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + (text[pos] - '0');
        // Testing after each digit keeps v small however long the digit run is, so it cannot
        // overflow. A number over the limit throws; false means only that no digit was found.
        if (v > limit) {
            Malformed();
        }
        ++pos;
    }
    value = static_cast<int>(v);
    return pos > start;
}

void SkipSpaces(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
}

}  // namespace

// Strings and booleans ignore the format without even parsing it, so "{0:N2}" on a string gives
// the string and raises no error.
std::string FormatArg::ToText(std::string_view format) const {
    if (const auto* text = std::get_if<std::string>(&_value)) {
        return *text;
    }
    if (const auto* flag = std::get_if<bool>(&_value)) {
        return *flag ? "True" : "False";
    }
    const NumberFormat number = ParseNumberFormat(format);
    if (const auto* s = std::get_if<std::int64_t>(&_value)) {
        const bool negative = *s < 0;
        // Negation is done on the unsigned value because the smallest 64-bit integer has no
        // positive counterpart, and negating it as signed would overflow.
        const std::uint64_t magnitude =
            negative ? std::uint64_t{0} - static_cast<std::uint64_t>(*s) : static_cast<std::uint64_t>(*s);
        std::uint64_t bits = static_cast<std::uint64_t>(*s);
        // Cuts the sign extension down to the argument's own width: -1 with _bits at 8 gives FF in
        // hexadecimal, not sixteen F's. A width of 64 skips this, since shifting by the full width
        // is undefined.
        if (_bits < 64) {
            bits &= (std::uint64_t{1} << _bits) - 1;
        }
        return FormatInteger(negative, magnitude, bits, number);
    }
    if (const auto* u = std::get_if<std::uint64_t>(&_value)) {
        return FormatInteger(false, *u, *u, number);
    }
    if (const auto* f = std::get_if<float>(&_value)) {
        return FormatReal(*f, true, number);
    }
    return FormatReal(std::get<double>(_value), false, number);
}

std::string CompositeFormat(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos];
        // Items consume their own closing brace below, so a brace met here is literal text and
        // must be doubled.
        if (c == '}') {
            if (pos + 1 < format.size() && format[pos + 1] == '}') {
                out += '}';
                pos += 2;
                continue;
            }
            Malformed();
        }
        if (c != '{') {
            out += c;
            ++pos;
            continue;
        }
        // Doubled braces are taken before items, from the left: "{{{0}}}" with the argument 5
        // gives "{5}".
        if (pos + 1 < format.size() && format[pos + 1] == '{') {
            out += '{';
            pos += 2;
            continue;
        }
        // An item: {index[,alignment][:format]}
        ++pos;
        int index = 0;
        if (!ReadNumber(format, pos, MaxIndex, index)) {
            Malformed();
        }
        SkipSpaces(format, pos);
        int width = 0;
        bool leftAlign = false;
        if (pos < format.size() && format[pos] == ',') {
            ++pos;
            SkipSpaces(format, pos);
            if (pos < format.size() && format[pos] == '-') {
                leftAlign = true;
                ++pos;
            }
            if (!ReadNumber(format, pos, MaxWidth, width)) {
                Malformed();
            }
            SkipSpaces(format, pos);
        }
        std::string_view itemFormat;
        if (pos < format.size() && format[pos] == ':') {
            const std::size_t start = ++pos;
            // The first closing brace ends the format, and braces cannot be escaped inside it. An
            // empty format, as in "{0:}", acts like none.
            while (pos < format.size() && format[pos] != '}') {
                if (format[pos] == '{') {
                    Malformed();
                }
                ++pos;
            }
            itemFormat = format.substr(start, pos - start);
        }
        if (pos >= format.size() || format[pos] != '}') {
            Malformed();
        }
        ++pos;
        // Only indexes that are used get checked, so surplus arguments are ignored and one
        // argument may appear several times.
        if (static_cast<std::size_t>(index) >= args.size()) {
            throw FormatError(
                "Index (zero based) must be greater than or equal to zero and less than the size of the "
                "argument list.");
        }
        std::string text = args[static_cast<std::size_t>(index)].ToText(itemFormat);
        const std::size_t length = CodePoints(text);
        // The width is a minimum, and a longer text is kept whole. 3.14159 in "{0,6:N1}" becomes
        // "3.1" with three spaces before it; a width of -6 puts them after it.
        const auto pad = static_cast<std::size_t>(width) > length ? static_cast<std::size_t>(width) - length : 0;
        if (!leftAlign) {
            out.append(pad, ' ');
        }
        out += text;
        if (leftAlign) {
            out.append(pad, ' ');
        }
    }
    return out;
}

std::string CompositeFormat(std::string_view format, std::initializer_list<FormatArg> args) {
    // The span refers to the list's own array, which lives until the call returns.
    return CompositeFormat(format, std::span<const FormatArg>(args.begin(), args.size()));
}

}  // namespace Zorvane::Common
