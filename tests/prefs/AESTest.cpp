#include "prefs/AES.h"

#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Modules::AES;
namespace Crypto = Platform::Crypto;

TEST(AES, RoundTripUsesAFreshIvEachTime) {
    EXPECT_EQ(AES::EncryptAES(""), "");
    EXPECT_EQ(AES::DecryptAES(""), "");
    for (std::string_view plain : {"a", "exactly sixteen!", "トークン with spaces, commas and 32+ bytes"}) {
        SCOPED_TRACE(plain);
        const std::string first = AES::EncryptAES(plain);
        const std::string second = AES::EncryptAES(plain);
        EXPECT_NE(first, second);
        EXPECT_EQ(AES::DecryptAES(first), plain);
        EXPECT_EQ(AES::DecryptAES(second), plain);
        // IV block plus whole cipher blocks (PKCS#7 always adds padding).
        const auto raw = Crypto::Base64Decode(first);
        EXPECT_EQ(raw.size(), 16 + (plain.size() / 16 + 1) * 16);
    }
}

TEST(AES, TextsNotInTheStoredFormComeBackUnchanged) {
    const Crypto::Bytes twentyBytes(20, 7);
    const Crypto::Bytes badPadding(32, 0x5a);
    const std::string cases[] = {
        "not base64!",                          // outside the alphabet
        Crypto::Base64Encode(Crypto::Bytes(15, 1)),  // shorter than the IV
        Crypto::Base64Encode(Crypto::Bytes(16, 1)),  // IV only, no cipher block
        Crypto::Base64Encode(twentyBytes),      // cipher text not a block multiple
        Crypto::Base64Encode(badPadding),       // deciphers to invalid padding
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(AES::DecryptAES(text), text);
        EXPECT_EQ(AES::TryDecryptAES(text), std::nullopt);
    }
    std::vector<std::uint8_t> iv, cipher;
    ASSERT_TRUE(AES::DivideIVData(Crypto::Base64Encode(twentyBytes), iv, cipher));
    EXPECT_EQ(iv.size(), 16u);
    EXPECT_EQ(cipher.size(), 4u);
}

TEST(AES, TheKeyIsASettingAndReadingNeedsTheWritersKey) {
    // Built by hand with a fixed IV so the wrong-key outcome does not depend on a random IV.
    const Crypto::Bytes iv(16, 3);
    Crypto::Bytes raw = iv;
    const Crypto::Bytes cipher = Crypto::Aes128CbcEncrypt(Crypto::AsBytes(AES::DefaultKeyText()), iv, Crypto::AsBytes("token"));
    raw.insert(raw.end(), cipher.begin(), cipher.end());
    const std::string sealed = Crypto::Base64Encode(raw);
    EXPECT_EQ(AES::DecryptAES(sealed), "token");
    AES::SetKeyText("another key 16ch");
    EXPECT_EQ(AES::TryDecryptAES(sealed), std::nullopt);
    AES::ResetKeyText();
    EXPECT_EQ(AES::DecryptAES(sealed), "token");
    EXPECT_THROW(AES::SetKeyText("short"), std::invalid_argument);
    EXPECT_THROW(AES::SetKeyText("seventeen chars!!"), std::invalid_argument);
    EXPECT_THROW(AES::SetKeyText(std::string("sixteen\0chars!!!", 16)), std::invalid_argument);
}
