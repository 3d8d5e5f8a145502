#pragma once
// Composite formatting of texts: "{index[,alignment][:format]}" items filled from a list of values.
//
// Rules (those of the data files' texts):
//  - "{{" and "}}" are a literal brace; any other lone "}" or an unfinished item is a format error.
//  - index: decimal digits, 0-based; an index with no value is a format error.
//  - alignment: optional signed width; positive pads on the left (right-aligned), negative pads on
//    the right. Width counts code points of the UTF-8 text.
//  - format: integers take D[n] (at least n digits), X/x[n] (hexadecimal, two's complement for
//    negative values, at least n digits), N[n] (thousands separators, n decimals, 2 by default),
//    F[n] (n decimals, 2 by default) and G or nothing (plain decimal); decimals take F, N and G;
//    texts and booleans ignore the format. Any other format is a format error.
//  - values print as: integers in decimal, decimals in their shortest round-trip form, booleans as
//    "True" / "False", texts as they are.
// Errors are Modules::Common::FormatError.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Zorvane::Common {

// One value to format. Holds a copy, so a value never refers to a caller's temporary.
class FormatArg {
public:
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    FormatArg(T value) : _bits(static_cast<int>(sizeof(T) * 8)) {  // NOLINT(google-explicit-constructor)
        if constexpr (std::is_signed_v<T>) {
            _value = static_cast<std::int64_t>(value);
        } else {
            _value = static_cast<std::uint64_t>(value);
        }
    }
    FormatArg(bool value) : _value(value) {}                          // NOLINT(google-explicit-constructor)
    FormatArg(double value) : _value(value) {}                        // NOLINT(google-explicit-constructor)
    FormatArg(float value) : _value(value) {}                         // NOLINT(google-explicit-constructor)
    FormatArg(char value) : _value(std::string(1, value)) {}          // NOLINT(google-explicit-constructor)
    FormatArg(std::string_view value) : _value(std::string(value)) {} // NOLINT(google-explicit-constructor)
    FormatArg(const std::string& value) : _value(value) {}            // NOLINT(google-explicit-constructor)
    FormatArg(const char* value) : _value(std::string(value)) {}      // NOLINT(google-explicit-constructor)

    // The value as text under one format ("" for none); throws FormatError for a format the
    // value's kind does not take.
    std::string ToText(std::string_view format) const;

private:
    std::variant<std::int64_t, std::uint64_t, double, float, bool, std::string> _value;
    int _bits = 0;  // width of the integer type, for the two's complement of hexadecimal forms
};

// The format with its items replaced by the values; throws Modules::Common::FormatError on a
// malformed format or an item whose index has no value.
std::string CompositeFormat(std::string_view format, std::span<const FormatArg> args);
std::string CompositeFormat(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace Zorvane::Common
