/*
 * Measures UTF-8 text in UTF-16 units by decoding one sequence at a time; the decoder consumes at
 * least one byte whatever it meets, so the walk ends on malformed input too.
 */
#include "foundation/TextLength.h"

namespace Modules::Common {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the well-formed sequence at text[at] and its code point; 1 and 0xFFFD for a bad start.
std::size_t Sequence(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const std::size_t left = text.size() - at;
    const unsigned char c = p[0];
    codePoint = 0xFFFD;
    if (c < 0x80) {
        codePoint = c;
        return 1;
    }
    // Lead bytes C0 and C1 could only begin overlong forms, so the range starts at C2. Testing
    // left first keeps p[1] inside the view.
    if (c >= 0xC2 && c <= 0xDF && left >= 2 && IsContinuation(p[1])) {
        codePoint = static_cast<char32_t>(((c & 0x1Fu) << 6) | (p[1] & 0x3Fu));
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF && left >= 3 && IsContinuation(p[1]) && IsContinuation(p[2])) {
        const char32_t cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        // E0 80 80 decodes to 0 and fails here, so its three bytes count one unit each.
        if (cp >= 0x800) {
            codePoint = cp;
            return 3;
        }
        return 1;
    }
    if (c >= 0xF0 && c <= 0xF4 && left >= 4 && IsContinuation(p[1]) && IsContinuation(p[2]) && IsContinuation(p[3])) {
        const char32_t cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        // F4 90 80 80 would give 0x110000, just past the last code point.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            codePoint = cp;
            return 4;
        }
    }
    return 1;
}

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t codePoint = 0;
        at += Sequence(utf8, at, codePoint);
        units += codePoint > 0xFFFF ? 2 : 1;
    }
    return units;
}

}  // namespace Modules::Common
