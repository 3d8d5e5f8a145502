#pragma once
// Pull reader over one JSON text: one token per Read(), with its kind and value. Never reads past the
// given text and never recurses, so no input can exhaust the stack.
//
// Accepted beyond RFC 8259 (peers and stored files may rely on it): // and /* */ comments wherever
// whitespace may stand, single-quoted strings, \' inside strings, and raw bytes (control characters
// included) inside strings. Rejected: anything but whitespace and comments after the root value,
// trailing commas, bare words, numbers outside the JSON grammar, nesting deeper than MaxDepth.
//
// Numbers: a number with ".", "e" or "E" is a Double; an integer that fits 32 bits is an Int, one
// that fits 64 bits a Long, a larger non-negative one that fits 64 unsigned bits a ULong, anything
// larger a Double. \uXXXX escapes become UTF-8; a paired surrogate becomes one code point, a lone
// surrogate is kept as its three-byte form so that writing the string back gives the same escape.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zorvane::Json {

enum class JsonToken : uint8_t {
    None = 0,  // end of the text, after the root value
    ObjectStart,
    PropertyName,
    ObjectEnd,
    ArrayStart,
    ArrayEnd,
    Int,
    Long,
    ULong,
    Double,
    String,
    Boolean,
    Null,
};

class JsonReader {
public:
    // Containers nested deeper than this fail: far beyond anything the client writes (100), and it
    // bounds the mapper's recursion over recursive record types.
    static constexpr int MaxDepth = 512;

    // The text must outlive the reader.
    explicit JsonReader(std::string_view text);

    // The next token; fails with JsonException on malformed or truncated text.
    JsonToken Read();
    JsonToken Token() const { return _token; }

    // Valid for the last token of the matching kind, until the next Read().
    std::string_view StringValue() const { return _string; }  // String and PropertyName
    int64_t IntegerValue() const { return _integer; }         // Int and Long
    uint64_t ULongValue() const { return _ulong; }             // ULong
    double DoubleValue() const { return _double; }            // Double
    bool BoolValue() const { return _bool; }                  // Boolean
    // The source text of the last number token.
    std::string_view NumberText() const { return _numberText; }

    // Skips the rest of the value whose first token has just been read (a whole object or array).
    void SkipValue(JsonToken first);

    size_t Offset() const { return _pos; }

private:
    enum class State : uint8_t { RootValue, Value, ValueOrArrayEnd, NameOrObjectEnd, Name, CommaOrEnd, End };

    [[noreturn]] void Fail(const char* what) const;
    void SkipWhitespace();
    JsonToken ReadValueToken();
    JsonToken ReadName();
    void ReadString();
    JsonToken ReadNumber();
    void ReadLiteral(std::string_view word);
    void Push(bool isObject);
    JsonToken Pop(bool isObject);
    void AfterValue();

    std::string_view _text;
    size_t _pos = 0;
    State _state = State::RootValue;
    std::vector<bool> _stack;  // true: object
    JsonToken _token = JsonToken::None;
    std::string_view _string;
    std::string _buffer;
    std::string_view _numberText;
    int64_t _integer = 0;
    uint64_t _ulong = 0;
    double _double = 0;
    bool _bool = false;
};

}  // namespace Zorvane::Json
