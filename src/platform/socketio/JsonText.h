#pragma once
// Just enough JSON for the wire protocol: checking that a text is one JSON value, splitting an
// array or object into the raw texts of its members, and reading or writing a string or an integer.
// Payload values stay raw JSON text; mapping them onto records is left to the layers above.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::SocketIO::JsonText {

// Deeper nesting is refused rather than risking the stack on hostile input; the same limit as
// the JSON reader the payloads go to next.
static constexpr int MaxDepth = 512;

// True when arrays and objects in `text` nest deeper than MaxDepth (brackets inside strings do
// not count); a quick scan that tells this reason apart from other malformed input.
bool NestsTooDeep(std::string_view text);

// End of the value that starts at `pos` (after optional white space), or npos when there is none.
std::size_t SkipValue(std::string_view text, std::size_t pos);
// True when `text` is exactly one JSON value, white space around it allowed.
bool IsValue(std::string_view text);
// The raw member texts of a JSON array; nullopt when `text` is not one array.
std::optional<std::vector<std::string_view>> SplitArray(std::string_view text);
// The members of a JSON object (decoded key, raw value text); nullopt when `text` is not one object.
std::optional<std::vector<std::pair<std::string, std::string_view>>> SplitObject(std::string_view text);
// The content of a JSON string literal; nullopt when `text` is not exactly one string.
std::optional<std::string> DecodeString(std::string_view text);
// A JSON string literal holding `value` (quotes and control characters escaped).
std::string EncodeString(std::string_view value);
// A JSON number without fraction or exponent that fits in 64 bits; nullopt otherwise.
std::optional<std::int64_t> ParseInteger(std::string_view text);

}  // namespace Platform::SocketIO::JsonText
