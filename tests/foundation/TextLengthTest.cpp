#include "foundation/TextLength.h"

#include <gtest/gtest.h>

#include <string>

using Modules::Common::Utf16Length;

TEST(TextLength, CountsUtf16CodeUnitsOfUtf8Text) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"Guild 7", 7},
        {"\xC3\xA9t\xC3\xA9", 3},                // two-byte letters count one each
        {"\xE3\x81\x93\xE3\x82\x93", 2},         // kana, three bytes each
        {"\xF0\x9F\x98\x80", 2},                 // an emoji is a surrogate pair
        {"a\xF0\x9F\x98\x80" "b", 4},
        {"\xED\xA0\x80", 1},                     // a lone surrogate as read back from JSON
        {std::string(128, 'x'), 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;
    }
}

TEST(TextLength, EachByteOfAMalformedSequenceCountsAsOneUnit) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    const Case cases[] = {
        {"\x80", 1},                  // a stray continuation byte
        {"\xE3\x81", 2},              // a cut sequence: each byte one replacement
        {"\xC0\xAF", 2},              // overlong form of '/'
        {"\xF0\x9F\x98", 3},          // an emoji cut short
        {"\xF5\x80\x80\x80", 4},      // beyond U+10FFFF
        {"ok\xFF", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16Length(c.text), c.units);
    }
}
