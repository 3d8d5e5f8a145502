/*
 * Wraps OpenSSL digests, keyed BLAKE2b, AES-128-CBC and the random generator, and adds
 * hand-written Base64 and hex codecs. The OpenSSL algorithms come from one table built on first
 * use, and failures surface as CryptoError carrying the library's own error text. One-shot digests
 * share a single template and both AES directions share one function, while Hasher keeps its
 * context between calls so that a message can arrive in pieces. The codecs at the end use no
 * OpenSSL state.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>

namespace Platform::Crypto {
namespace {

// Takes the oldest queued OpenSSL error as the detail, then empties this thread's queue so that
// leftovers cannot be attached to a later, unrelated failure. With an empty queue the message is
// just the given text.
[[noreturn]] void Fail(const char* what) {
    unsigned long code = ERR_get_error();
    std::string message = what;
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        message += ": ";
        message += buffer;
    }
    ERR_clear_error();
    throw CryptoError(message);
}

// Fetched algorithms live for the whole process: fetching is the expensive step.
struct Algorithms {
    // A failed fetch leaves a null handle here instead of throwing. The users of the table test
    // their handle first, so a missing algorithm breaks only the calls that need it.
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    EVP_MD* blake2b = EVP_MD_fetch(nullptr, "BLAKE2B-512", nullptr);
    EVP_MAC* blake2bMac = EVP_MAC_fetch(nullptr, "BLAKE2BMAC", nullptr);
    EVP_CIPHER* aes128Cbc = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);

    ~Algorithms() {
        // OpenSSL's free functions ignore null, so handles whose fetch failed need no check.
        EVP_MD_free(md5);
        EVP_MD_free(sha1);
        EVP_MD_free(blake2b);
        EVP_MAC_free(blake2bMac);
        EVP_CIPHER_free(aes128Cbc);
    }
};

const Algorithms& Algos() {
    // The language runs this initialisation once even when several threads make the first call
    // together.
    static const Algorithms algorithms;
    return algorithms;
}

const EVP_MD* Md(HashAlgorithm algorithm) {
    const EVP_MD* md = nullptr;
    switch (algorithm) {
        case HashAlgorithm::Md5: md = Algos().md5; break;
        case HashAlgorithm::Sha1: md = Algos().sha1; break;
        case HashAlgorithm::Blake2b512: md = Algos().blake2b; break;
    }
    if (md == nullptr) Fail("digest algorithm unavailable");
    return md;
}

// These deleters let unique_ptr release a context when Fail throws halfway through an operation.
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct MacCtxDeleter {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// N must equal the algorithm's digest length, because EVP_Digest writes the whole digest into the
// array before the size is compared.
template <std::size_t N>
std::array<std::uint8_t, N> Digest(HashAlgorithm algorithm, ByteSpan data) {
    std::array<std::uint8_t, N> out{};
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &size, Md(algorithm), nullptr) != 1 || size != N) {
        Fail("digest failed");
    }
    return out;
}

int CheckedInt(std::size_t size) {
    // The cipher call takes an int length. Stopping 32 short of the maximum also keeps written +
    // tail, at most 16 more than the input, within int.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max() - 32)) Fail("input too large");
    return static_cast<int>(size);
}

Bytes Aes128Cbc(ByteSpan key, ByteSpan iv, ByteSpan input, bool encrypt) {
    if (key.size() != 16) throw CryptoError("AES-128 key must be 16 bytes");
    if (iv.size() != 16) throw CryptoError("AES-CBC IV must be 16 bytes");
    // Only decryption needs whole blocks, since encryption pads. Empty cipher text passes this
    // test but fails at the final step, because even an empty message encrypts to one block.
    if (!encrypt && input.size() % 16 != 0) throw CryptoError("cipher text is not a whole number of blocks");
    if (Algos().aes128Cbc == nullptr) Fail("AES-128-CBC unavailable");
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex2(ctx.get(), Algos().aes128Cbc, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1) {
        Fail("AES init failed");
    }
    // Padding adds 1 to 16 bytes: 5 bytes of input become 16, and 16 become 32. The extra block
    // covers the worst case, and the resize below trims the rest.
    Bytes out(input.size() + 16);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), CheckedInt(input.size())) != 1) {
        Fail("AES update failed");
    }
    int tail = 0;
    // Must write directly after the output of the update call. When encrypting it emits the padded
    // last block; when decrypting it checks and strips the padding of the block that the update
    // held back.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) {
        Fail(encrypt ? "AES final failed" : "bad padding");
    }
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

}  // namespace

struct Hasher::Impl {
    HashAlgorithm algorithm;
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx{EVP_MD_CTX_new()};

    // Also reports a failed context allocation, which the member initialiser cannot do. The
    // algorithm must be set before the first call.
    void Reset() {
        if (!ctx || EVP_DigestInit_ex2(ctx.get(), Md(algorithm), nullptr) != 1) Fail("digest init failed");
    }
};

Hasher::Hasher(HashAlgorithm algorithm) : _impl(std::make_unique<Impl>()) {
    _impl->algorithm = algorithm;
    _impl->Reset();
}
// Defaulted here because destroying or replacing the unique_ptr needs the complete Impl, which the
// header only declares.
Hasher::~Hasher() = default;
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;

void Hasher::Update(ByteSpan data) {
    if (EVP_DigestUpdate(_impl->ctx.get(), data.data(), data.size()) != 1) Fail("digest update failed");
}

Bytes Hasher::Final() {
    // Sized for the longest digest OpenSSL can produce, then cut to the real length, for example
    // 16 bytes for MD5.
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(_impl->ctx.get(), out.data(), &size) != 1) Fail("digest final failed");
    out.resize(size);
    // A finalised context accepts no more data until it is initialised again, so this is what
    // allows the next Update.
    _impl->Reset();
    return out;
}

std::array<std::uint8_t, 16> Md5(ByteSpan data) { return Digest<16>(HashAlgorithm::Md5, data); }
std::array<std::uint8_t, 20> Sha1(ByteSpan data) { return Digest<20>(HashAlgorithm::Sha1, data); }
std::array<std::uint8_t, 64> Blake2b512(ByteSpan data) { return Digest<64>(HashAlgorithm::Blake2b512, data); }

std::array<std::uint8_t, 64> Blake2b512Keyed(ByteSpan key, ByteSpan data) {
    if (key.empty() || key.size() > 64) throw CryptoError("BLAKE2b key must be 1..64 bytes");
    if (Algos().blake2bMac == nullptr) Fail("BLAKE2BMAC unavailable");
    std::unique_ptr<EVP_MAC_CTX, MacCtxDeleter> ctx(EVP_MAC_CTX_new(Algos().blake2bMac));
    // The parameter array stores a pointer to this variable, so it must stay alive until
    // EVP_MAC_init has read it.
    std::size_t digestSize = 64;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &digestSize),
        OSSL_PARAM_construct_end(),
    };
    if (!ctx || EVP_MAC_init(ctx.get(), key.data(), key.size(), params) != 1) Fail("BLAKE2b MAC init failed");
    if (EVP_MAC_update(ctx.get(), data.data(), data.size()) != 1) Fail("BLAKE2b MAC update failed");
    std::array<std::uint8_t, 64> out{};
    std::size_t size = 0;
    if (EVP_MAC_final(ctx.get(), out.data(), &size, out.size()) != 1 || size != 64) Fail("BLAKE2b MAC final failed");
    return out;
}

Bytes Aes128CbcEncrypt(ByteSpan key, ByteSpan iv, ByteSpan plain) { return Aes128Cbc(key, iv, plain, true); }
Bytes Aes128CbcDecrypt(ByteSpan key, ByteSpan iv, ByteSpan cipher) { return Aes128Cbc(key, iv, cipher, false); }

Bytes RandomBytes(std::size_t n) {
    Bytes out(n);
    // RAND_bytes takes an int length; draw in chunks so any size works.
    constexpr std::size_t kChunk = 1u << 20;
    // For n = 2500000 the draws are 1048576, 1048576 and 402848 bytes; for n = 0 nothing is drawn.
    for (std::size_t done = 0; done < n;) {
        std::size_t part = std::min(kChunk, n - done);
        if (RAND_bytes(out.data() + done, static_cast<int>(part)) != 1) Fail("random generator failed");
        done += part;
    }
    return out;
}

namespace {
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, including '=', which is how the decoder rejects
// misplaced padding.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

// Base64 is written by hand: OpenSSL's EVP_Encode* inserts line breaks and its decoder is lenient.
std::string Base64Encode(ByteSpan data) {
    // Written through a pointer into a sized string: appending char by char costs a capacity check per
    // character, which made this the slowest step of storing the sync sections.
    std::string out((data.size() + 2) / 3 * 4, '\0');
    // The string already has its exact final length, with each started group of three bytes taking
    // four characters: 4 bytes give (4 + 2) / 3 * 4 = 8. The writes below must fill exactly that
    // many.
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        *o++ = kBase64Alphabet[(v >> 18) & 63];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = kBase64Alphabet[(v >> 6) & 63];
        *o++ = kBase64Alphabet[v & 63];
    }
    // One or two bytes may remain. The single byte 0x4D gives the indices 19 and 16 and then two
    // pads, "TQ==".
    std::size_t rest = data.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{data[i]} << 16;
        if (rest == 2) v |= std::uint32_t{data[i + 1]} << 8;
        *o++ = kBase64Alphabet[(v >> 18) & 63];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

Bytes Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw CryptoError("Base64 text length is not a multiple of 4");
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        // Padding counts only at the end of the last group. An '=' anywhere else keeps its place
        // as a character and fails the lookup below.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            // Padded places contribute zero bits so that the shifts stay aligned: "TQ==" builds
            // 0x4D0000, of which only the top byte is stored.
            int value = k >= 4 - pad ? 0 : Base64Value(text[i + k]);
            if (value < 0) throw CryptoError("invalid Base64 character");
            v = (v << 6) | static_cast<std::uint32_t>(value);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

std::string ToHex(ByteSpan data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(data.size() * 2, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The high half of the byte goes first, so 0x4D becomes "4d".
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

}  // namespace Platform::Crypto
