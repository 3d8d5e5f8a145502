#pragma once
// Digests in the text forms the client sends: MD5 of a text's UTF-8 bytes (battle records) and keyed
// BLAKE2b-512 of request bodies, both as lower-case hexadecimal.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Common {

class HashUtilities {
public:
    HashUtilities() = delete;

    // 32 lower-case hexadecimal characters of the MD5 of the text's bytes (the text is UTF-8).
    static std::string CalcMD5(std::string_view srcStr);

    // The BLAKE2b key text (64 lower-case hex digits in practice); its ASCII bytes are the key itself.
    static const std::optional<std::string>& Blake2Key();
    static void SetBlake2Key(std::optional<std::string> key);

    // 128 lower-case hexadecimal characters of the keyed BLAKE2b-512 of data.
    // Throws NullReferenceError while no key is set.
    static std::string CalcBlake2(std::span<const std::uint8_t> data);
    static std::string CalcBlake2(std::string_view data);

    static std::string ByteArrayToHexString(std::span<const std::uint8_t> bytes);
    // Throws std::out_of_range on an odd length or a character outside 0-9, the seven characters
    // between 9 and A (read as 0), and A-F in either case.
    static std::vector<std::uint8_t> HexStringToByteArray(std::string_view hex);
};

}  // namespace Modules::Common
