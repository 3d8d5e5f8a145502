#pragma once
// Streaming JSON writer with one fixed text form, because record digests and request signatures are
// taken over these bytes:
//   - compact: no whitespace at all (unless PrettyPrint is set, which nothing in the client does);
//   - strings: \" and \\ escaped, \b \t \n \f \r as short escapes, bytes 32..126 as they are, every
//     other character as \uXXXX (upper-case hex) of its UTF-16 code units; input is UTF-8, an invalid
//     byte is written as \uFFFD; "/" is not escaped;
//   - doubles: at most 15 significant digits, exponent form "1E+15" / "1E-05" for very large or small
//     values, and ".0" appended when the text has neither "." nor "E" (3 -> 3.0); non-finite values
//     cannot be written (they have no JSON form) and fail;
//   - integers in decimal, booleans as true / false.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zorvane::Json {

class JsonWriter {
public:
    // Writes into a buffer of its own (see Text()).
    JsonWriter();
    // Appends to the caller's buffer, which must outlive the writer.
    explicit JsonWriter(std::string& buffer);

    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    bool PrettyPrint() const { return _prettyPrint; }
    void SetPrettyPrint(bool value) { _prettyPrint = value; }

    // Empties the buffer and forgets any open containers.
    void Reset();
    const std::string& Text() const { return *_out; }

    void WriteObjectStart();
    void WriteObjectEnd();
    void WriteArrayStart();
    void WriteArrayEnd();
    void WritePropertyName(std::string_view name);
    // The same for a name known to need no escape (bytes 32..126 but '"' and '\\').
    void WritePlainPropertyName(std::string_view name);
    static constexpr bool IsPlainName(std::string_view name) {
        for (char c : name) {
            if (c < 32 || c > 126 || c == '"' || c == '\\') return false;
        }
        return true;
    }

    void WriteNull();
    void Write(std::string_view value);
    void Write(const char* value) { Write(std::string_view(value)); }
    void Write(int32_t value);
    void Write(int64_t value);
    void Write(uint64_t value);
    void Write(double value);
    void Write(bool value);

    // The text form of one double as Write(double) produces it; fails on NaN and infinities.
    static void AppendDouble(std::string& out, double value);
    // The quoted, escaped form of one string.
    static void AppendString(std::string& out, std::string_view value);

private:
    void BeginValue();
    void NewLine();
    void CloseContainer(char close);

    std::string _own;
    std::string* _out;
    std::vector<bool> _hasItems;  // pretty printing: one entry per open container, whether it has items
    bool _first = true;
    bool _afterName = false;
    bool _prettyPrint = false;
};

}  // namespace Zorvane::Json
