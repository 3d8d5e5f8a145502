/*
 * Scans JSON in place over string views: the string, number, literal and value scanners take a
 * start and return the position just past what they read, or npos when it is malformed. Skip ties
 * them together by recursing into arrays and objects. The splitters validate the whole trimmed
 * text with IsValue first and then walk it again member by member, relying on that check. Raw
 * member values are views into the caller's text, which must outlive them, while decoded keys and
 * strings are copies.
 */
#include "platform/socketio/JsonText.h"

#include <charconv>

namespace Platform::SocketIO::JsonText {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::size_t SkipSpace(std::string_view t, std::size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    return i;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A result of -1 marks a character that is no hex digit. SkipString tests for it, which lets Hex4
// convert without checking.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t SkipString(std::string_view t, std::size_t i) {
    // t[i] is the opening quote.
    for (++i; i < t.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get refused as
        // control characters below.
        const auto c = static_cast<unsigned char>(t[i]);
        if (c == '"') return i + 1;
        if (c < 0x20) return npos;
        if (c == '\\') {
            if (++i >= t.size()) return npos;
            switch (t[i]) {
                case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
                case 'u':
                    for (int k = 0; k < 4; ++k) {
                        if (++i >= t.size() || HexValue(t[i]) < 0) return npos;
                    }
                    break;
                default: return npos;
            }
        }
    }
    return npos;
}

std::size_t SkipNumber(std::string_view t, std::size_t i) {
    if (i < t.size() && t[i] == '-') ++i;
    if (i >= t.size()) return npos;
    // A leading zero ends the integer part: 012 scans as just 0, and the caller then refuses the
    // leftover 12.
    if (t[i] == '0') {
        ++i;
    } else if (IsDigit(t[i])) {
        while (i < t.size() && IsDigit(t[i])) ++i;
    } else {
        return npos;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (i >= t.size() || !IsDigit(t[i])) return npos;
        while (i < t.size() && IsDigit(t[i])) ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (i >= t.size() || !IsDigit(t[i])) return npos;
        while (i < t.size() && IsDigit(t[i])) ++i;
    }
    return i;
}

// substr shortens at the end of the text, so a cut-off word such as "tru" compares unequal. What
// follows the word is left to the caller, which refuses the x in "truex".
std::size_t SkipLiteral(std::string_view t, std::size_t i, std::string_view word) {
    return t.substr(i, word.size()) == word ? i + word.size() : npos;
}

std::size_t Skip(std::string_view t, std::size_t i, int depth) {
    i = SkipSpace(t, i);
    if (i >= t.size()) return npos;
    switch (t[i]) {
        case '"': return SkipString(t, i);
        case 't': return SkipLiteral(t, i, "true");
        case 'f': return SkipLiteral(t, i, "false");
        case 'n': return SkipLiteral(t, i, "null");
        case '[':
        case '{': {
            // depth counts the containers already open around this one. The outermost enters with
            // 0, so 512 nested containers pass and the 513th is refused, which bounds the
            // recursion.
            if (depth >= MaxDepth) return npos;
            const bool isObject = t[i] == '{';
            const char close = isObject ? '}' : ']';
            i = SkipSpace(t, i + 1);
            // Only here may a container close without a member. After a comma the loop demands
            // another one, so [1,] fails when the bracket is read as a number.
            if (i < t.size() && t[i] == close) return i + 1;
            for (;;) {
                if (isObject) {
                    i = SkipSpace(t, i);
                    if (i >= t.size() || t[i] != '"') return npos;
                    i = SkipString(t, i);
                    if (i == npos) return npos;
                    i = SkipSpace(t, i);
                    if (i >= t.size() || t[i] != ':') return npos;
                    ++i;
                }
                i = Skip(t, i, depth + 1);
                if (i == npos) return npos;
                i = SkipSpace(t, i);
                if (i >= t.size()) return npos;
                if (t[i] == close) return i + 1;
                if (t[i] != ',') return npos;
                ++i;
            }
        }
        default: return SkipNumber(t, i);
    }
}

std::string_view Trim(std::string_view t) {
    const auto b = SkipSpace(t, 0);
    auto e = t.size();
    while (e > b && (t[e - 1] == ' ' || t[e - 1] == '\t' || t[e - 1] == '\n' || t[e - 1] == '\r')) --e;
    return t.substr(b, e - b);
}

// Members of the container opening at t[0] (already checked to be one value).
template <typename OnMember>
void ForEachMember(std::string_view t, bool isObject, OnMember&& onMember) {
    // Nothing from here on tests for npos or the end of the text, so t must be trimmed and have
    // passed IsValue.
    std::size_t i = SkipSpace(t, 1);
    const char close = isObject ? '}' : ']';
    if (t[i] == close) return;
    for (;;) {
        std::string_view key;
        if (isObject) {
            i = SkipSpace(t, i);
            const auto keyEnd = SkipString(t, i);
            // The key keeps its quotes and escapes, because DecodeString expects the whole
            // literal.
            key = t.substr(i, keyEnd - i);
            i = SkipSpace(t, keyEnd) + 1;  // past ':'
        }
        const auto start = SkipSpace(t, i);
        // Starts at depth 1 because the member lies inside the container at t[0]. Validation used
        // the same depth, so a member accepted there also ends properly here.
        const auto end = Skip(t, start, 1);
        onMember(key, t.substr(start, end - start));
        i = SkipSpace(t, end);
        if (t[i] == close) return;
        ++i;
    }
}

// The lead byte carries the top bits and each following byte six more. U+20AC takes the three-byte
// branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::uint32_t Hex4(std::string_view t, std::size_t i) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v * 16 + static_cast<std::uint32_t>(HexValue(t[i + k]));
    return v;
}

}  // namespace

// Text after the value is not examined, unlike in IsValue.
std::size_t SkipValue(std::string_view text, std::size_t pos) { return Skip(text, pos, 0); }

bool NestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Jumps over the escaped character, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Same limit as in Skip: 512 open brackets pass, the 513th does not.
            if (++depth > MaxDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket must not push the depth below zero, or it would hide a level
            // opened later. Bracket kinds are not matched here; that is left to IsValue.
            --depth;
        }
    }
    return false;
}

bool IsValue(std::string_view text) {
    const auto end = Skip(text, 0, 0);
    return end != npos && SkipSpace(text, end) == text.size();
}

std::optional<std::vector<std::string_view>> SplitArray(std::string_view text) {
    const auto t = Trim(text);
    if (t.empty() || t[0] != '[' || !IsValue(t)) return std::nullopt;
    std::vector<std::string_view> out;
    ForEachMember(t, false, [&](std::string_view, std::string_view value) { out.push_back(value); });
    return out;
}

// Members come in text order and duplicate keys are all kept, so {"a":1,"a":2} gives two pairs and
// the caller decides which one counts.
std::optional<std::vector<std::pair<std::string, std::string_view>>> SplitObject(std::string_view text) {
    const auto t = Trim(text);
    if (t.empty() || t[0] != '{' || !IsValue(t)) return std::nullopt;
    std::vector<std::pair<std::string, std::string_view>> out;
    bool ok = true;
    ForEachMember(t, true, [&](std::string_view key, std::string_view value) {
        auto decoded = DecodeString(key);
        if (!decoded) ok = false;
        else out.emplace_back(std::move(*decoded), value);
    });
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::string> DecodeString(std::string_view text) {
    const auto t = Trim(text);
    // SkipString checks every escape and that the closing quote is the last character, so the loop
    // below can read escapes and hex digits without bounds checks.
    if (t.empty() || t[0] != '"' || SkipString(t, 0) != t.size()) return std::nullopt;
    std::string out;
    out.reserve(t.size() - 2);
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i] != '\\') {
            out += t[i];
            continue;
        }
        const char e = t[++i];
        switch (e) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t cp = Hex4(t, i + 1);
                i += 4;
                if (cp >= 0xD800 && cp < 0xDC00 && i + 6 < t.size() && t[i + 1] == '\\' && t[i + 2] == 'u') {
                    const auto low = Hex4(t, i + 3);
                    if (low >= 0xDC00 && low < 0xE000) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    }
                }
                // A lone surrogate cannot be written as UTF-8: keep a replacement character instead.
                if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
                AppendUtf8(out, cp);
                break;
            }
            default: out += e; break;  // '"', '\\', '/'
        }
    }
    return out;
}

std::string EncodeString(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out += '"';
    for (const char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    const auto t = Trim(text);
    // SkipNumber enforces the JSON form first, since from_chars alone would take 007.
    if (t.empty() || SkipNumber(t, 0) != t.size()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars stops at a point or exponent, so 1.5 and 1e3 leave end short of the text, while
    // 9223372036854775808 sets ec because it is one above the 64-bit maximum.
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

}  // namespace Platform::SocketIO::JsonText
