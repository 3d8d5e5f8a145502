/*
 * Turns a sequence of calls into JSON text appended to one string, working out commas, colons and
 * indentation along the way. Values, names and container starts go through BeginValue, which uses
 * the shared flags _first and _afterName to decide whether a separator is due; names, starts and
 * ends then set these flags for the call that follows. Escaping and number text live in static
 * helpers that touch no writer state. The caller must pair starts with ends, and must choose
 * pretty printing before opening the first container, because depth is recorded only while it is
 * on.
 */
#include "json/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>

#include "json/JsonException.h"

namespace Zorvane::Json {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Bytes written as they stand: 32..126 but the quotation mark and the backslash.
constexpr auto kPlain = [] {
    std::array<bool, 256> table{};
    for (int c = 32; c <= 126; ++c) table[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return table;
}();

void AppendUnit(std::string& out, uint32_t unit) {
    char buf[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                   kHex[unit & 0xF]};
    out.append(buf, 6);
}

void CheckFinite(double value) {
    if (!std::isfinite(value)) {
        throw JsonException(std::isnan(value) ? "Can't write the number NaN as JSON"
                                              : "Can't write an infinite number as JSON");
    }
}

bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at s[i]; answers the code point and its length, or 0xFFFD and 1 for a
// byte that starts no valid sequence. Surrogate code points encoded in three bytes are accepted, so a
// lone \uD800 read from JSON writes back unchanged.
uint32_t DecodeUtf8(std::string_view s, size_t i, size_t& len) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    const size_t left = s.size() - i;
    const unsigned char c = p[0];
    len = 1;
    // Lead bytes 0xC0 and 0xC1 are left out because they could only start an overlong form of an
    // ASCII character. The length is tested before p[1] is read, so a sequence cut off by the end
    // of the text is not read past it.
    if (c >= 0xC2 && c <= 0xDF && left >= 2 && IsCont(p[1])) {
        len = 2;
        return ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    }
    if (c >= 0xE0 && c <= 0xEF && left >= 3 && IsCont(p[1]) && IsCont(p[2])) {
        const uint32_t cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        if (cp >= 0x800) {
            len = 3;
            return cp;
        }
    }
    if (c >= 0xF0 && c <= 0xF4 && left >= 4 && IsCont(p[1]) && IsCont(p[2]) && IsCont(p[3])) {
        const uint32_t cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            len = 4;
            return cp;
        }
    }
    return 0xFFFD;
}

}  // namespace

JsonWriter::JsonWriter() : _out(&_own) {}

JsonWriter::JsonWriter(std::string& buffer) : _out(&buffer) {}

// This also drops whatever the caller's buffer held before the writer was attached. The
// pretty-print setting stays as it was.
void JsonWriter::Reset() {
    _out->clear();
    _hasItems.clear();
    _first = true;
    _afterName = false;
}

void JsonWriter::NewLine() {
    _out->push_back('\n');
    _out->append(_hasItems.size() * 4, ' ');
}

// A value right after its name takes no comma and no new line, since the name already took them.
// One _first flag serves all depths: a start sets it for the new container, and an end clears it
// because the parent then holds at least the container just closed.
void JsonWriter::BeginValue() {
    if (_afterName) {
        _afterName = false;
        return;
    }
    if (!_first) _out->push_back(',');
    _first = false;
    if (_prettyPrint && !_hasItems.empty()) {
        _hasItems.back() = true;
        NewLine();
    }
}

void JsonWriter::WriteObjectStart() {
    BeginValue();
    _out->push_back('{');
    if (_prettyPrint) _hasItems.push_back(false);
    _first = true;
}

void JsonWriter::WriteObjectEnd() {
    CloseContainer('}');
}

void JsonWriter::WriteArrayStart() {
    BeginValue();
    _out->push_back('[');
    if (_prettyPrint) _hasItems.push_back(false);
    _first = true;
}

void JsonWriter::WriteArrayEnd() {
    CloseContainer(']');
}

void JsonWriter::CloseContainer(char close) {
    if (_prettyPrint && !_hasItems.empty()) {
        const bool had = _hasItems.back();
        _hasItems.pop_back();
        // The entry is popped first, so the closing bracket is indented like the line that opened
        // the container. An empty container stays on one line as {} or [].
        if (had) NewLine();
    }
    _out->push_back(close);
    _first = false;
    _afterName = false;
}

void JsonWriter::WritePropertyName(std::string_view name) {
    BeginValue();
    AppendString(*_out, name);
    if (_prettyPrint) {
        _out->append(": ");
    } else {
        _out->push_back(':');
    }
    _afterName = true;
}

// The name is copied without a check, so a caller that has not tested it with IsPlainName could
// produce broken JSON.
void JsonWriter::WritePlainPropertyName(std::string_view name) {
    if (_prettyPrint) {
        WritePropertyName(name);
        return;
    }
    BeginValue();
    _out->push_back('"');
    _out->append(name);
    _out->append("\":", 2);
    _afterName = true;
}

void JsonWriter::WriteNull() {
    BeginValue();
    _out->append("null");
}

void JsonWriter::Write(std::string_view value) {
    BeginValue();
    AppendString(*_out, value);
}

void JsonWriter::Write(int32_t value) {
    BeginValue();
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    _out->append(buf, res.ptr);
}

void JsonWriter::Write(int64_t value) {
    BeginValue();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    _out->append(buf, res.ptr);
}

void JsonWriter::Write(uint64_t value) {
    BeginValue();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    _out->append(buf, res.ptr);
}

void JsonWriter::Write(double value) {
    // A non-finite value must fail before a separator of it reaches the buffer.
    CheckFinite(value);
    BeginValue();
    AppendDouble(*_out, value);
}

void JsonWriter::Write(bool value) {
    BeginValue();
    _out->append(value ? "true" : "false");
}

// Checks for itself because it can be called without Write(double). Fifteen digits do not always
// restore the same double: 0.1 + 0.2 is written as 0.3. 100000 becomes "100000" and then gets
// ".0", while 1e15 becomes "1E+15" and stays as it is.
void JsonWriter::AppendDouble(std::string& out, double value) {
    CheckFinite(value);
    char buf[40];
    // %G-style with 15 significant digits: fixed notation for exponents -5 < e < 15, else "d.ddE+xx".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    bool hasPointOrExp = false;
    for (char* p = buf; p != res.ptr; ++p) {
        if (*p == 'e') *p = 'E';
        if (*p == '.' || *p == 'E') hasPointOrExp = true;
    }
    out.append(buf, res.ptr);
    if (!hasPointOrExp) out.append(".0");
}

// Plain bytes are only counted as a run and copied in one append when a byte that needs escaping,
// or the end, is reached. runStart is therefore moved past each escaped character.
void JsonWriter::AppendString(std::string& out, std::string_view s) {
    out.push_back('"');
    size_t runStart = 0;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (kPlain[c]) {
            ++i;
            continue;
        }
        out.append(s.data() + runStart, i - runStart);
        size_t len = 1;
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\f': out.append("\\f"); break;
            case '\r': out.append("\\r"); break;
            default:
                if (c < 0x80) {
                    AppendUnit(out, c);
                } else {
                    const uint32_t cp = DecodeUtf8(s, i, len);
                    if (cp >= 0x10000) {
                        AppendUnit(out, 0xD800 + ((cp - 0x10000) >> 10));
                        AppendUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
                    } else {
                        AppendUnit(out, cp);
                    }
                }
        }
        i += len;
        runStart = i;
    }
    out.append(s.data() + runStart, n - runStart);
    out.push_back('"');
}

}  // namespace Zorvane::Json
