#include "localization/CompositeFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Errors.h"

namespace Zorvane::Common {
namespace {

struct Case {
    const char* Format;
    std::vector<FormatArg> Args;
    const char* Expected;
};

TEST(CompositeFormat, FillsItemsByIndexAlignmentAndFormat) {
    const std::vector<Case> cases = {
        {"plain text", {}, "plain text"},
        {"{0} of {1}", {3, 8}, "3 of 8"},
        {"{1} before {0}, {1} again", {"a", "b"}, "b before a, b again"},
        {"{{0}} is literal, {0} is not", {7}, "{0} is literal, 7 is not"},
        {"}}{{", {}, "}{"},
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0,2}]", {"long"}, "[long]"},
        {"[{0,4}]", {"日本"}, "[  日本]"},  // width counts characters, not bytes
        {"[{0 , -4 :D2}]", {7}, "[07  ]"},
        {"{0:D5}", {42}, "00042"},
        {"{0:D5}", {18000}, "18000"},
        {"{0:D3}", {-5}, "-005"},
        {"{0:X8}", {26}, "0000001A"},
        {"{0:X8}", {-1}, "FFFFFFFF"},
        {"{0:x}", {std::int16_t{-1}}, "ffff"},
        {"{0:X}", {std::uint64_t{0xDEADBEEFULL}}, "DEADBEEF"},
        {"{0:N0}", {1234567}, "1,234,567"},
        {"{0:N}", {-1234}, "-1,234.00"},
        {"{0:F1}", {5}, "5.0"},
        {"{0:F2}", {2.345}, "2.35"},
        {"{0:N1}", {12345.67}, "12,345.7"},
        {"{0}", {0.1}, "0.1"},
        {"{0}", {0.1F}, "0.1"},
        {"{0}", {100000.0}, "100000"},
        {"{0}", {1e20}, "1E+20"},
        {"{0}", {0.0000123}, "1.23E-05"},
        {"{0}", {-2.5}, "-2.5"},
        {"{0}", {0.0001}, "0.0001"},
        {"{0} {1}", {true, false}, "True False"},
        {"{0:D9}", {"text ignores formats"}, "text ignores formats"},
        {"{0}", {std::string("copied")}, "copied"},
        {"{0}", {INT64_MIN}, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompositeFormat(c.Format, c.Args), c.Expected) << c.Format;
    }
}

TEST(CompositeFormat, MalformedTextsAndMissingValuesAreFormatErrors) {
    const std::vector<const char*> formats = {
        "{1}",        // no value at index 1
        "{0} {5}",    // likewise further on
        "{",          // unfinished item
        "{0",         // unfinished item
        "}",          // lone closing brace
        "a } b",      // lone closing brace inside text
        "{a}",        // index is not a number
        "{-1}",       // negative index
        "{}",         // no index
        "{0,}",       // alignment without width
        "{0:D{1}}",   // brace inside a format
        "{0:Q}",      // unknown format letter
        "{0:D}",      // D takes integers only, and the value is 1.5
        "{99999999}", // index beyond any bound
    };
    const std::vector<FormatArg> args = {1.5};
    for (const char* format : formats) {
        EXPECT_THROW(CompositeFormat(format, args), Modules::Common::FormatError) << format;
    }
}

}  // namespace
}  // namespace Zorvane::Common
