/*
 * Splits JSON text into tokens, one per call of Read, and checks the grammar as it goes. _state
 * says what may come next, and _stack holds one flag per open container, true for an object, so
 * that commas and closing brackets are judged by the innermost one. A value token leaves its
 * content in a member such as _string, _integer or _double, to be fetched before a later token of
 * that kind replaces it. Errors are thrown as JsonException, and the reader makes no attempt to
 * resume after one.
 */
#include "json/JsonReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "json/JsonException.h"

namespace Zorvane::Json {

namespace {

// The largest double, as the writer's 15 significant digits round it.
constexpr long double kLargestWritten = 1.79769313486232e308L;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes one code point in one to four bytes. U+20AC takes the three-byte branch and becomes E2
// 82 AC. An unpaired surrogate half is not filtered out and takes that branch as well.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Only a view is kept, so the caller's text must stay alive and unchanged while the reader or the
// strings it returns are in use.
JsonReader::JsonReader(std::string_view text) : _text(text) {}

// The message reports _pos, which is why several callers move it to the offending character, or to
// the end of the text, before they call this.
void JsonReader::Fail(const char* what) const {
    std::string msg = "Invalid JSON text at offset ";
    msg += std::to_string(_pos);
    msg += ": ";
    msg += what;
    throw JsonException(msg);
}

void JsonReader::SkipWhitespace() {
    const size_t n = _text.size();
    while (_pos < n) {
        const char c = _text[_pos];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++_pos;
        } else if (c == '/') {
            if (_pos + 1 >= n) Fail("unexpected end of text in a comment");
            if (_text[_pos + 1] == '/') {
                _pos += 2;
                while (_pos < n && _text[_pos] != '\n') ++_pos;
            } else if (_text[_pos + 1] == '*') {
                const size_t end = _text.find("*/", _pos + 2);
                if (end == std::string_view::npos) {
                    _pos = n;
                    Fail("unterminated comment");
                }
                _pos = end + 2;
            } else {
                Fail("invalid character '/'");
            }
        } else {
            return;
        }
    }
}

// The limit is tested before the container is added, so exactly MaxDepth levels may be open at
// once and the next one throws.
void JsonReader::Push(bool isObject) {
    if (_stack.size() >= static_cast<size_t>(MaxDepth)) {
        throw JsonException("Max allowed object depth reached while reading JSON text");
    }
    _stack.push_back(isObject);
}

// The flag has to be removed before AfterValue runs, because the closed container now counts as a
// finished value of its parent. For the outermost container the stack is then empty and the state
// becomes End.
JsonToken JsonReader::Pop(bool isObject) {
    _stack.pop_back();
    ++_pos;
    AfterValue();
    return isObject ? JsonToken::ObjectEnd : JsonToken::ArrayEnd;
}

void JsonReader::AfterValue() { _state = _stack.empty() ? State::End : State::CommaOrEnd; }

// Commas and colons yield no token of their own: a comma is consumed together with the element or
// name after it, a colon together with its name.
JsonToken JsonReader::Read() {
    SkipWhitespace();
    const bool atEnd = _pos >= _text.size();
    if (_state == State::End) {
        if (!atEnd) Fail("unexpected text after the root value");
        // Further calls after the root value keep returning None. JsonMapper::ToObject relies on
        // this last Read to reject trailing text.
        return _token = JsonToken::None;
    }
    if (atEnd) Fail("unexpected end of text");
    const char c = _text[_pos];
    switch (_state) {
        case State::RootValue:
        case State::Value:
            return _token = ReadValueToken();
        case State::ValueOrArrayEnd:
            if (c == ']') return _token = Pop(false);
            return _token = ReadValueToken();
        case State::NameOrObjectEnd:
            if (c == '}') return _token = Pop(true);
            return _token = ReadName();
        case State::Name:
            return _token = ReadName();
        case State::CommaOrEnd: {
            // The stack can't be empty here, since AfterValue picks CommaOrEnd only while a
            // container is open.
            const bool inObject = _stack.back();
            if (c == ',') {
                ++_pos;
                SkipWhitespace();
                if (_pos >= _text.size()) Fail("unexpected end of text");
                // After a comma another element is required and a closing bracket is not
                // considered, so [1,] and {"a":1,} both fail.
                return _token = inObject ? ReadName() : ReadValueToken();
            }
            if (inObject && c == '}') return _token = Pop(true);
            if (!inObject && c == ']') return _token = Pop(false);
            Fail(inObject ? "expected ',' or '}'" : "expected ',' or ']'");
        }
        case State::End:
            break;
    }
    Fail("invalid reader state");
}

// Expects _pos on the first character of the name. The colon is consumed here, so the following
// Read starts directly at the value, and the Value state makes that value mandatory.
JsonToken JsonReader::ReadName() {
    const char c = _text[_pos];
    if (c != '"' && c != '\'') Fail("expected a property name");
    ReadString();
    SkipWhitespace();
    if (_pos >= _text.size()) Fail("unexpected end of text");
    if (_text[_pos] != ':') Fail("expected ':'");
    ++_pos;
    _state = State::Value;
    return JsonToken::PropertyName;
}

// Scalars finish at once and call AfterValue. An opening bracket sets its own state instead, one
// that also admits the closing bracket, so that {} and [] are accepted; AfterValue then follows
// from Pop.
JsonToken JsonReader::ReadValueToken() {
    const char c = _text[_pos];
    switch (c) {
        case '{':
            Push(true);
            ++_pos;
            _state = State::NameOrObjectEnd;
            return JsonToken::ObjectStart;
        case '[':
            Push(false);
            ++_pos;
            _state = State::ValueOrArrayEnd;
            return JsonToken::ArrayStart;
        case '"':
        case '\'':
            ReadString();
            AfterValue();
            return JsonToken::String;
        case 't':
            ReadLiteral("true");
            _bool = true;
            AfterValue();
            return JsonToken::Boolean;
        case 'f':
            ReadLiteral("false");
            _bool = false;
            AfterValue();
            return JsonToken::Boolean;
        case 'n':
            ReadLiteral("null");
            AfterValue();
            return JsonToken::Null;
        default:
            if (c == '-' || IsDigit(c)) {
                const JsonToken t = ReadNumber();
                AfterValue();
                return t;
            }
            Fail("invalid character where a value was expected");
    }
}

void JsonReader::ReadLiteral(std::string_view word) {
    // substr shortens itself at the end of the text, so a cut-off word such as "tru" simply fails
    // to match. A longer word such as "nullx" passes here, and the next Read fails on the x.
    if (_text.substr(_pos, word.size()) != word) Fail("invalid literal");
    _pos += word.size();
}

// Leaves the result in _string, as a view either of the source text or of _buffer. The next string
// with an escape overwrites _buffer, and property names come through here too, so a caller that
// needs the text longer must copy it. The closing quote must match the opening one; the other kind
// is ordinary content.
void JsonReader::ReadString() {
    const char quote = _text[_pos];
    const size_t start = ++_pos;
    const size_t n = _text.size();
    // Fast path: no escapes, the value is a view of the text.
    size_t i = start;
    while (i < n && _text[i] != quote && _text[i] != '\\') ++i;
    if (i >= n) {
        _pos = n;
        Fail("unterminated string");
    }
    if (_text[i] == quote) {
        _string = _text.substr(start, i - start);
        _pos = i + 1;
        return;
    }
    // The first backslash ends the fast path: what was scanned so far is copied, and decoding goes
    // on from the backslash.
    _buffer.assign(_text.data() + start, i - start);
    _pos = i;
    while (true) {
        if (_pos >= n) Fail("unterminated string");
        const char c = _text[_pos];
        if (c == quote) {
            ++_pos;
            break;
        }
        if (c != '\\') {
            _buffer.push_back(c);
            ++_pos;
            continue;
        }
        if (_pos + 1 >= n) {
            _pos = n;
            Fail("unterminated string");
        }
        const char e = _text[_pos + 1];
        _pos += 2;
        switch (e) {
            case '"': _buffer.push_back('"'); break;
            case '\'': _buffer.push_back('\''); break;
            case '\\': _buffer.push_back('\\'); break;
            case '/': _buffer.push_back('/'); break;
            case 'b': _buffer.push_back('\b'); break;
            case 'f': _buffer.push_back('\f'); break;
            case 'n': _buffer.push_back('\n'); break;
            case 'r': _buffer.push_back('\r'); break;
            case 't': _buffer.push_back('\t'); break;
            case 'u': {
                auto readUnit = [this, n]() -> uint32_t {
                    if (_pos + 4 > n) {
                        _pos = n;
                        Fail("truncated \\u escape");
                    }
                    uint32_t v = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int h = HexValue(_text[_pos + k]);
                        if (h < 0) Fail("invalid \\u escape");
                        v = (v << 4) | static_cast<uint32_t>(h);
                    }
                    _pos += 4;
                    return v;
                };
                uint32_t unit = readUnit();
                if (unit >= 0xD800 && unit <= 0xDBFF && _pos + 1 < n && _text[_pos] == '\\' &&
                    _text[_pos + 1] == 'u') {
                    const size_t save = _pos;
                    _pos += 2;
                    const uint32_t low = readUnit();
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        _pos = save;  // not a pair: the high half stands alone
                    }
                }
                AppendUtf8(_buffer, unit);
                break;
            }
            default:
                // _pos is already past the escape, so one step back makes the reported offset that
                // of the character after the backslash.
                _pos -= 1;
                Fail("invalid escape");
        }
    }
    _string = _buffer;
}

// Checks the number's form first, then converts it to the narrowest token: 5 is Int, 3000000000 is
// Long, 9223372036854775808 is ULong, and 18446744073709551616 no longer fits an integer and
// becomes Double. A fraction or an exponent forces Double even for 1.0, which integer members
// therefore refuse.
JsonToken JsonReader::ReadNumber() {
    const size_t start = _pos;
    const size_t n = _text.size();
    size_t i = _pos;
    if (_text[i] == '-') ++i;
    if (i >= n || !IsDigit(_text[i])) {
        _pos = i;
        Fail("invalid number");
    }
    const size_t intStart = i;
    // A leading zero stands alone: of 012 just the 0 is taken, and the next Read fails on the 1.
    if (_text[i] == '0') {
        ++i;
    } else {
        while (i < n && IsDigit(_text[i])) ++i;
    }
    const size_t intDigits = i - intStart;
    bool isDouble = false;
    size_t leadingFractionZeros = 0;
    if (i < n && _text[i] == '.') {
        isDouble = true;
        ++i;
        if (i >= n || !IsDigit(_text[i])) {
            _pos = i;
            Fail("invalid number");
        }
        const size_t f = i;
        while (i < n && IsDigit(_text[i])) ++i;
        while (f + leadingFractionZeros < i && _text[f + leadingFractionZeros] == '0') ++leadingFractionZeros;
    }
    int64_t exponent = 0;
    if (i < n && (_text[i] == 'e' || _text[i] == 'E')) {
        isDouble = true;
        ++i;
        bool negative = false;
        if (i < n && (_text[i] == '+' || _text[i] == '-')) {
            negative = _text[i] == '-';
            ++i;
        }
        if (i >= n || !IsDigit(_text[i])) {
            _pos = i;
            Fail("invalid number");
        }
        while (i < n && IsDigit(_text[i])) {
            // Digits beyond this bound are read but not added, so the exponent stays at or below
            // 999999 and a very long one can't overflow.
            if (exponent < 100000) exponent = exponent * 10 + (_text[i] - '0');
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    // The literal as written is kept for NumberText, which the mapper quotes in its error
    // messages.
    _numberText = _text.substr(start, i - start);
    _pos = i;
    const char* first = _numberText.data();
    const char* last = first + _numberText.size();
    if (!isDouble) {
        int64_t v = 0;
        auto res = std::from_chars(first, last, v);
        if (res.ec == std::errc()) {
            _integer = v;
            return (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                       ? JsonToken::Int
                       : JsonToken::Long;
        }
        // Integers below the int64_t range have no unsigned form and go straight on to the double
        // conversion.
        if (*first != '-') {
            uint64_t u = 0;
            res = std::from_chars(first, last, u);
            if (res.ec == std::errc()) {
                _ulong = u;
                return JsonToken::ULong;
            }
        }
    }
    double d = 0;
    auto res = std::from_chars(first, last, d);
    // from_chars reports this same error for too large and too small values and leaves d unset, so
    // the digits must show which of the two it was.
    if (res.ec == std::errc::result_out_of_range) {
        // Too small a magnitude reads as zero; too large a one has no double.
        const bool zeroInt = intDigits == 1 && _text[intStart] == '0';
        // Estimates the decimal position of the first significant digit. 1e-400 gives 1 - 400 =
        // -399 and counts as tiny; 0.001e400 gives -2 + 400 = 398 and counts as too large.
        const int64_t magnitude =
            (zeroInt ? -static_cast<int64_t>(leadingFractionZeros) : static_cast<int64_t>(intDigits)) + exponent;
        const bool tiny = magnitude < 0;
        if (tiny) {
            // The sign survives, so a tiny negative number reads as -0.0.
            d = *first == '-' ? -0.0 : 0.0;
        } else {
            // The largest doubles written with 15 digits round up past the largest double; they
            // still mean it.
            long double wide = 0;
            const auto wres = std::from_chars(first, last, wide);
            // Where long double has the wider range, 1.79769313486232e308 equals the limit and
            // becomes the largest double, while 1.8e308 is refused.
            if (wres.ec != std::errc() || std::fabs(wide) > kLargestWritten) {
                // The scan has already moved _pos behind the number; the error should name its
                // first character.
                _pos = start;
                Fail("number out of range");
            }
            d = wide < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
        }
    } else if (res.ec != std::errc() || res.ptr != last) {
        _pos = start;
        Fail("invalid number");
    }
    _double = d;
    return JsonToken::Double;
}

// Takes the token that Read has just returned. A scalar is already consumed, so there is nothing
// left to do; for a container it reads on through the matching end token. The skipped part goes
// through Read like everything else, so malformed text or too deep nesting inside it still throws.
void JsonReader::SkipValue(JsonToken first) {
    if (first != JsonToken::ObjectStart && first != JsonToken::ArrayStart) return;
    size_t depth = 1;
    // Counting both bracket kinds together is enough, because Read itself rejects a closing
    // bracket of the wrong kind.
    while (depth > 0) {
        const JsonToken t = Read();
        if (t == JsonToken::ObjectStart || t == JsonToken::ArrayStart) {
            ++depth;
        } else if (t == JsonToken::ObjectEnd || t == JsonToken::ArrayEnd) {
            --depth;
        }
    }
}

}  // namespace Zorvane::Json
