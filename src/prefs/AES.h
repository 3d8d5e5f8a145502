#pragma once
// The cipher of enciphered preference texts: AES-128-CBC with PKCS#7 padding, a fresh random IV per
// encryption, stored as Base64 of IV followed by cipher text.
//
// The key text is a setting: its default comes from the build (ZV_LOGIN_TOKEN_AES_KEY) and a deployment
// may replace it at start-up. Reading needs the key that writing used, so a changed key makes every
// stored value unreadable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {

class AES {
public:
    AES() = delete;

    static constexpr int BlockSize = 128;
    static constexpr int EncryptIVSize = 16;

    // The build's default key text (16 ASCII characters).
    static std::string_view DefaultKeyText();
    // Replaces the key text; throws std::invalid_argument unless it is 16 ASCII characters.
    static void SetKeyText(std::string_view keyText);
    static void ResetKeyText() { SetKeyText(DefaultKeyText()); }

    // "" for an empty text, else Base64(IV || cipher text).
    static std::string EncryptAES(std::string_view plain);
    // "" for an empty text; the plain text; or, when the text is not in the stored form (not Base64,
    // shorter than the IV, bad length or padding), the text itself unchanged.
    static std::string DecryptAES(std::string_view stored);
    // Like DecryptAES, but answers nothing where DecryptAES would hand the input back.
    static std::optional<std::string> TryDecryptAES(std::string_view stored);
    // Splits a stored text into IV and cipher text; false when it is not Base64 or is shorter than the IV.
    static bool DivideIVData(std::string_view stored, std::vector<std::uint8_t>& iv, std::vector<std::uint8_t>& cipher);
};

}  // namespace Modules
