/*
 * Turns event values into payload text and back by working on the characters, without building a
 * JSON tree. Encoding checks each argument before writing it, while decoding goes by the positions
 * of braces and quotes and falls back to RawArguments when those do not fit.
 */
#include "battle_net/JsonEncoder.h"

#include <stdexcept>

#include "json/JsonWriter.h"
#include "platform/socketio/JsonText.h"

namespace Zorvane::Common::SocketIO {

namespace {

std::vector<std::string> RawArguments(std::string_view text) {
    const auto members = Platform::SocketIO::JsonText::SplitArray(text);
    if (!members) return {std::string(text)};
    return std::vector<std::string>(members->begin(), members->end());
}

}  // namespace

std::string JsonEncoder::Encode(const std::vector<std::string>& values) {
    if (values.empty()) throw std::invalid_argument("an event needs a name");
    // Four covers the two brackets and the name's quotes, the extra one per value its comma.
    size_t size = 4;
    for (const auto& v : values) size += v.size() + 1;
    std::string out;
    out.reserve(size);
    out += '[';
    Json::JsonWriter::AppendString(out, values.front());
    for (size_t i = 1; i < values.size(); ++i) {
        if (!Platform::SocketIO::JsonText::IsValue(values[i]))
            throw std::invalid_argument("event argument is not one JSON value");
        out += ',';
        out += values[i];
    }
    out += ']';
    return out;
}

std::vector<std::string> JsonEncoder::Decode(std::string_view text) {
    const size_t open = text.find('{');
    const size_t close = text.rfind('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return RawArguments(text);
    std::string object(text.substr(open, close - open + 1));
    // In ["chat",{"a":1}] the second character is a quote, so "chat" is cut out as the name;
    // [{"a":1}] has a brace there and yields the object alone.
    if (text.size() < 2 || text[1] != '"') return {std::move(object)};
    const size_t nameEnd = text.find('"', 2);
    if (nameEnd == std::string_view::npos) return RawArguments(text);
    return {std::string(text.substr(2, nameEnd - 2)), std::move(object)};
}

}  // namespace Zorvane::Common::SocketIO
