/*
 * Turns preference texts into their enciphered stored form and back, with one key shared by the
 * whole process. Encryption puts the IV in front of the cipher text; reading splits the two again
 * and reports a text that does not fit as no value.
 */
#include "prefs/AES.h"

#include "platform/crypto/Crypto.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#ifndef ZV_LOGIN_TOKEN_AES_KEY
#error "ZV_LOGIN_TOKEN_AES_KEY must be defined by the build"
#endif

namespace Modules {
namespace {

namespace Crypto = Platform::Crypto;

constexpr std::string_view kDefaultKey = ZV_LOGIN_TOKEN_AES_KEY;
// AES-128 takes a 16-byte key, so a build with a key text of another length stops here.
static_assert(kDefaultKey.size() == 16, "the login token key text must have 16 characters");

std::array<std::uint8_t, 16>& Key() {
    static std::array<std::uint8_t, 16> key = [] {
        std::array<std::uint8_t, 16> k{};
        std::copy(kDefaultKey.begin(), kDefaultKey.end(), k.begin());
        return k;
    }();
    return key;
}

}  // namespace

std::string_view AES::DefaultKeyText() { return kDefaultKey; }

void AES::SetKeyText(std::string_view keyText) {
    // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7e).
    if (keyText.size() != 16 ||
        !std::all_of(keyText.begin(), keyText.end(), [](char c) { return c > 0x1f && c < 0x7f; })) {
        throw std::invalid_argument("AES key text must be 16 printable ASCII characters");
    }
    // Reached only after the check, so a refused text leaves the old key in place.
    std::copy(keyText.begin(), keyText.end(), Key().begin());
}

std::string AES::EncryptAES(std::string_view plain) {
    if (plain.empty()) return "";
    Crypto::Bytes iv = Crypto::RandomBytes(EncryptIVSize);
    Crypto::Bytes cipher = Crypto::Aes128CbcEncrypt(Key(), iv, Crypto::AsBytes(plain));
    // Padding fills up to a whole block: 5 characters give 16 cipher bytes, 32 with the IV, and 44
    // Base64 characters.
    iv.insert(iv.end(), cipher.begin(), cipher.end());
    return Crypto::Base64Encode(iv);
}

bool AES::DivideIVData(std::string_view stored, std::vector<std::uint8_t>& iv, std::vector<std::uint8_t>& cipher) {
    Crypto::Bytes all;
    try {
        all = Crypto::Base64Decode(stored);
    } catch (const Crypto::CryptoError&) {
        return false;
    }
    // Exactly 16 bytes pass with an empty cipher text; judging that is left to the decryption.
    if (all.size() < static_cast<std::size_t>(EncryptIVSize)) return false;
    iv.assign(all.begin(), all.begin() + EncryptIVSize);
    cipher.assign(all.begin() + EncryptIVSize, all.end());
    return true;
}

std::optional<std::string> AES::TryDecryptAES(std::string_view stored) {
    // Mirrors EncryptAES, which stores an empty text as it is.
    if (stored.empty()) return std::string();
    std::vector<std::uint8_t> iv;
    std::vector<std::uint8_t> cipher;
    if (!DivideIVData(stored, iv, cipher)) return std::nullopt;
    Crypto::Bytes plain;
    try {
        plain = Crypto::Aes128CbcDecrypt(Key(), iv, cipher);
    } catch (const Crypto::CryptoError&) {
        return std::nullopt;
    }
    std::string text(plain.begin(), plain.end());
    // Writers never stored trailing NULs; readers of the stored form drop them.
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

std::string AES::DecryptAES(std::string_view stored) {
    auto plain = TryDecryptAES(stored);
    return plain ? std::move(*plain) : std::string(stored);
}

}  // namespace Modules
