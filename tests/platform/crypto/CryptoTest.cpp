/*
 * Compares digests, AES-128 in CBC mode and Base64 with known answers, and checks that malformed
 * input raises CryptoError. FromHex and Sequence build the byte inputs, and most results are
 * compared as hex text through ToHex, which keeps a mismatch readable. The tests share no state,
 * so they can run in any order.
 */
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

using namespace Platform::Crypto;

namespace {

// Reads two digits per byte, so "2b7e" gives 0x2b and 0x7e. The bound on i + 1 drops an odd last
// digit without an error, so vectors pasted in here need an even length.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// Counts up from 0 and wraps after 255, because the counter is a single byte. Sequence(3) gives 0,
// 1, 2, and Sequence(256) holds each byte value once.
Bytes Sequence(std::size_t n) {
    Bytes out(n);
    std::iota(out.begin(), out.end(), std::uint8_t{0});
    return out;
}

// The views own nothing; they may point at string literals because those live as long as the
// program.
struct DigestCase {
    HashAlgorithm algorithm;
    std::string_view input;
    std::string_view hex;
};

}  // namespace

TEST(Crypto, DigestsMatchPublishedVectors) {
    const DigestCase cases[] = {
        // RFC 1321
        {HashAlgorithm::Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {HashAlgorithm::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {HashAlgorithm::Md5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        // FIPS 180
        {HashAlgorithm::Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {HashAlgorithm::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {HashAlgorithm::Sha1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // RFC 7693
        {HashAlgorithm::Blake2b512, "abc",
         "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
         "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::string oneShot;
        // Each algorithm has its own one-shot function, so the enum value is mapped to a call
        // here. An algorithm added to the table without a case would leave oneShot empty and fail
        // the comparison.
        switch (c.algorithm) {
            case HashAlgorithm::Md5: oneShot = ToHex(Md5(AsBytes(c.input))); break;
            case HashAlgorithm::Sha1: oneShot = ToHex(Sha1(AsBytes(c.input))); break;
            case HashAlgorithm::Blake2b512: oneShot = ToHex(Blake2b512(AsBytes(c.input))); break;
        }
        EXPECT_EQ(oneShot, c.hex);

        // The incremental hasher gives the same digest fed byte by byte, and resets after Final.
        Hasher hasher(c.algorithm);
        // For the empty input this loop does not run, so that case also covers Final without any
        // Update before it.
        for (char ch : c.input) hasher.Update(std::string_view(&ch, 1));
        EXPECT_EQ(ToHex(hasher.Final()), c.hex);
        hasher.Update(c.input);
        EXPECT_EQ(ToHex(hasher.Final()), c.hex);
    }
}

TEST(Crypto, KeyedBlake2bMatchesReferenceVectors) {
    // The BLAKE2 reference known-answer vectors: key 00..3f, input 00..(n-1).
    const Bytes key = Sequence(64);
    EXPECT_EQ(ToHex(Blake2b512Keyed(key, Sequence(0))),
              "10ebb67700b1868efb4417987acf4690ae9d972fb7a590c2f02871799aaa4786"
              "b5e996e8f0f4eb981fc214b005f42d2ff4233499391653df7aefcbc13fc51568");
    EXPECT_EQ(ToHex(Blake2b512Keyed(key, Sequence(1))),
              "961f6dd1e4dd30f63901690c512e78e4b45e4742ed197c3c5e45c549fd25f2e4"
              "187b0bc9fe30492b16b0d0bc4ef9b0f34c7003fac09a5ef1532e69430234cebd");
    // BLAKE2b takes keys of at most 64 bytes, so 65 is the first length over the limit. An empty
    // key is refused as well instead of falling back to the unkeyed hash.
    EXPECT_THROW(Blake2b512Keyed(Sequence(65), Sequence(1)), CryptoError);
    EXPECT_THROW(Blake2b512Keyed(Sequence(0), Sequence(1)), CryptoError);
}

TEST(Crypto, AesCbcMatchesNistVectorsAndRoundTrips) {
    // NIST SP 800-38A F.2.1 (CBC-AES128.Encrypt); PKCS#7 adds one full block after the four.
    const Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string expected =
        "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
    Bytes cipher = Aes128CbcEncrypt(key, iv, plain);
    ASSERT_EQ(cipher.size(), 80u);
    // The published vector has no padding block, so the first 64 of the 80 bytes are compared with
    // it. The fifth block is covered by the decryption on the next line, which has to strip it to
    // get the plaintext back.
    EXPECT_EQ(ToHex(ByteSpan(cipher).first(64)), expected);
    EXPECT_EQ(Aes128CbcDecrypt(key, iv, cipher), plain);

    // The lengths sit on both sides of a block boundary. Padding adds at least one byte, so 0, 1
    // and 15 bytes become 16, while 16 and 17 become 32.
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u}) {
        Bytes data = Sequence(n);
        Bytes sealed = Aes128CbcEncrypt(key, iv, data);
        EXPECT_EQ(sealed.size(), (n / 16 + 1) * 16);
        EXPECT_EQ(Aes128CbcDecrypt(key, iv, sealed), data);
    }
}

TEST(Crypto, AesRejectsBadInput) {
    // The same 16 bytes serve as key and IV, which have equal length in AES-128. Each of the next
    // three calls then has one argument of the wrong size.
    const Bytes key = Sequence(16);
    EXPECT_THROW(Aes128CbcEncrypt(Sequence(15), key, Sequence(3)), CryptoError);
    EXPECT_THROW(Aes128CbcEncrypt(key, Sequence(8), Sequence(3)), CryptoError);
    EXPECT_THROW(Aes128CbcDecrypt(key, key, Sequence(15)), CryptoError);
    // A wrong key almost always leaves invalid padding; this one does.
    Bytes sealed = Aes128CbcEncrypt(key, key, Bytes{1, 2, 3});
    Bytes otherKey = Sequence(16);
    // The inputs are all fixed, so the outcome is the same on every run. A different key, IV or
    // plaintext could happen to decrypt to valid padding, and then nothing would be thrown.
    otherKey[0] ^= 0x80;
    EXPECT_THROW(Aes128CbcDecrypt(otherKey, key, sealed), CryptoError);
}

TEST(Crypto, Base64MatchesRfc4648) {
    // The inputs run from 0 to 6 bytes to cover each padding length: one leftover byte ends in two
    // padding signs, two leftover bytes end in one, and a full group of three has none.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(AsBytes(plain)), encoded);
        Bytes decoded = Base64Decode(encoded);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), plain);
    }
    // Covers each byte value, including zero and those above 127, which the text cases do not
    // reach.
    Bytes all = Sequence(256);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
    // In order: a length that is not a multiple of four, a lone character that carries 6 bits and
    // so no whole byte, a character outside the alphabet, data after the padding, and padding
    // before the data.
    for (std::string_view bad : {"Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zg="}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Base64Decode(bad), CryptoError);
    }
}

TEST(Crypto, RandomBytesGivesTheAskedLengthAndFreshValues) {
    EXPECT_TRUE(RandomBytes(0).empty());
    Bytes a = RandomBytes(16);
    Bytes b = RandomBytes(16);
    ASSERT_EQ(a.size(), 16u);
    ASSERT_EQ(b.size(), 16u);
    // 2^-128 odds of a false failure.
    EXPECT_NE(a, b);
    // Not stuck on one byte value: 4 KiB of output uses most of the byte range.
    Bytes big = RandomBytes(4096);
    std::array<bool, 256> seen{};
    for (auto v : big) seen[v] = true;
    // 4096 draws over 256 values average 16 hits each, so nearly all values should turn up and 200
    // leaves a wide margin.
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 200);
}
