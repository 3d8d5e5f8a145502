#pragma once
// Our layer over the platform's cryptographic primitives (OpenSSL 3 EVP underneath).
// Each algorithm is fetched once per process and shared; every call uses its own context,
// so these functions may be called from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// Raised when the crypto library refuses an operation (bad key length, bad padding, ...).
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline ByteSpan AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

enum class HashAlgorithm { Md5, Sha1, Blake2b512 };

// Incremental digest, for data that arrives in pieces (files, streams).
class Hasher {
public:
    explicit Hasher(HashAlgorithm algorithm);
    ~Hasher();
    Hasher(Hasher&&) noexcept;
    Hasher& operator=(Hasher&&) noexcept;
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void Update(ByteSpan data);
    void Update(std::string_view text) { Update(AsBytes(text)); }
    // Returns the digest and starts over for the next message.
    Bytes Final();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

std::array<std::uint8_t, 16> Md5(ByteSpan data);
std::array<std::uint8_t, 20> Sha1(ByteSpan data);
std::array<std::uint8_t, 64> Blake2b512(ByteSpan data);
// Keyed BLAKE2b-512 (RFC 7693 keyed mode); the key is 1..64 bytes, used as given.
std::array<std::uint8_t, 64> Blake2b512Keyed(ByteSpan key, ByteSpan data);

// AES-128-CBC with PKCS#7 padding. Key and IV are 16 bytes each.
Bytes Aes128CbcEncrypt(ByteSpan key, ByteSpan iv, ByteSpan plain);
// Throws CryptoError on a wrong key or IV size, a length that is not a block multiple, or bad padding.
Bytes Aes128CbcDecrypt(ByteSpan key, ByteSpan iv, ByteSpan cipher);

// Base64 with the standard alphabet and "=" padding, no line breaks.
std::string Base64Encode(ByteSpan data);
// Throws CryptoError on characters outside the alphabet or a malformed length.
Bytes Base64Decode(std::string_view text);

// n bytes from the platform's cryptographically secure generator (IVs, nonces).
// Throws CryptoError when the generator cannot deliver.
Bytes RandomBytes(std::size_t n);

// Lower-case hexadecimal, two digits per byte, high digit first.
std::string ToHex(ByteSpan data);

}  // namespace Platform::Crypto
