/*
 * Converts between bytes and hexadecimal text and produces MD5 and keyed BLAKE2b digests, leaving
 * the hashing to Platform::Crypto. The keyed digest depends on one process-wide key, which has to
 * be set before the first call; the other conversions share no state.
 */
#include "foundation/HashUtilities.h"

#include "foundation/Errors.h"
#include "platform/crypto/Crypto.h"

#include <stdexcept>

namespace Modules::Common {
namespace {

// Shared on the main thread only, like the rest of the client's static state.
std::optional<std::string>& KeySlot() {
    // Starts without a value. Blake2Key returns a reference to this very object, so a later
    // SetBlake2Key changes what a holder of that reference sees.
    static std::optional<std::string> key;
    return key;
}

int HexDigitValue(char c) {
    // 23 entries from '0' to 'F': digits, then the seven characters between '9' and 'A' read as 0.
    static constexpr int table[23] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 10, 11, 12, 13, 14, 15};
    char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // 'a' becomes 'A' (65), index 65 - 48 = 17, entry 10. Characters below '0' give a negative
    // index and 'G' gives 23, so both ends need the check.
    int index = static_cast<unsigned char>(upper) - '0';
    if (index < 0 || index >= 23) throw std::out_of_range("hex digit out of range");
    return table[index];
}

}  // namespace

std::string HashUtilities::CalcMD5(std::string_view srcStr) {
    return Platform::Crypto::ToHex(Platform::Crypto::Md5(Platform::Crypto::AsBytes(srcStr)));
}

const std::optional<std::string>& HashUtilities::Blake2Key() { return KeySlot(); }

void HashUtilities::SetBlake2Key(std::optional<std::string> key) { KeySlot() = std::move(key); }

std::string HashUtilities::CalcBlake2(std::span<const std::uint8_t> data) {
    const auto& key = KeySlot();
    if (!key) throw NullReferenceError("Blake2Key is not set");
    return Platform::Crypto::ToHex(Platform::Crypto::Blake2b512Keyed(Platform::Crypto::AsBytes(*key), data));
}

std::string HashUtilities::CalcBlake2(std::string_view data) { return CalcBlake2(Platform::Crypto::AsBytes(data)); }

std::string HashUtilities::ByteArrayToHexString(std::span<const std::uint8_t> bytes) {
    return Platform::Crypto::ToHex(bytes);
}

std::vector<std::uint8_t> HashUtilities::HexStringToByteArray(std::string_view hex) {
    // Checked first so that hex[2 * i + 1] stays in range below.
    if (hex.size() % 2 != 0) throw std::out_of_range("hex text has an odd length");
    std::vector<std::uint8_t> out(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The first digit is the high half: "7f" gives (7 << 4) + 15 = 127.
        out[i] = static_cast<std::uint8_t>((HexDigitValue(hex[2 * i]) << 4) + HexDigitValue(hex[2 * i + 1]));
    }
    return out;
}

}  // namespace Modules::Common
