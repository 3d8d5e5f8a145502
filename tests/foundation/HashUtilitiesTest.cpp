/*
 * Checks the MD5 and BLAKE2 digests of text and the conversion between bytes and hex. MD5 needs no
 * setup, but BLAKE2 throws until a key has been set. That key is shared static state, so the test
 * that sets it clears it at the end.
 */
#include "foundation/HashUtilities.h"

#include "foundation/Errors.h"

#include <gtest/gtest.h>

using Modules::Common::HashUtilities;

TEST(HashUtilities, Md5IsLowerHexOfUtf8Bytes) {
    EXPECT_EQ(HashUtilities::CalcMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(HashUtilities::CalcMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // "é" is hashed as its two UTF-8 bytes C3 A9, not as one Latin-1 byte.
    EXPECT_EQ(HashUtilities::CalcMD5("\xC3\xA9"), HashUtilities::CalcMD5(std::string("\xC3\xA9")));
    EXPECT_NE(HashUtilities::CalcMD5("\xC3\xA9"), HashUtilities::CalcMD5("\xE9"));
}

TEST(HashUtilities, Blake2IsKeyedByTheKeyTextAsciiBytes) {
    // Cleared first, because a key set earlier in the process would keep the call from throwing.
    HashUtilities::SetBlake2Key(std::nullopt);
    EXPECT_THROW(HashUtilities::CalcBlake2("body"), Modules::Common::NullReferenceError);

    const std::string key(64, 'a');
    HashUtilities::SetBlake2Key(key);
    std::string first = HashUtilities::CalcBlake2("body");
    // 64 bytes, the full length of BLAKE2b, written as two hex digits each.
    ASSERT_EQ(first.size(), 128u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(HashUtilities::CalcBlake2("body"), first);

    // Only the key changes, so a different digest shows that the key takes part.
    HashUtilities::SetBlake2Key(std::string(64, 'b'));
    EXPECT_NE(HashUtilities::CalcBlake2("body"), first);
    HashUtilities::SetBlake2Key(std::nullopt);
}

TEST(HashUtilities, HexTextConversions) {
    const std::vector<std::uint8_t> bytes{0x00, 0xAB, 0xFF};
    // Writing gives lower case, while reading takes both cases.
    EXPECT_EQ(HashUtilities::ByteArrayToHexString(bytes), "00abff");
    EXPECT_EQ(HashUtilities::HexStringToByteArray("00abFF"), bytes);
    EXPECT_TRUE(HashUtilities::HexStringToByteArray("").empty());
    // The seven characters between '9' and 'A' read as 0.
    EXPECT_EQ(HashUtilities::HexStringToByteArray(":@"), std::vector<std::uint8_t>{0x00});
    // Refused are an odd length, a letter beyond F, and characters before '0', such as '/'
    // directly below it and the space.
    for (std::string_view bad : {"abc", "0g", "/0", "0 "}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(HashUtilities::HexStringToByteArray(bad), std::out_of_range);
    }
}
