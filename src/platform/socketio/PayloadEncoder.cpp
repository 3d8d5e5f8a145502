/*
 * Builds the JSON array text of outgoing events and acknowledgements by joining texts that are
 * already JSON, quoting only the event name, and splits incoming array text back into its members.
 */
#include "platform/socketio/PayloadEncoder.h"

#include "platform/socketio/JsonText.h"
#include "platform/socketio/PacketCodec.h"

#include <stdexcept>

namespace Platform::SocketIO {

std::string IPayloadEncoder::EncodeAck(const std::vector<std::string>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!JsonText::IsValue(values[i])) throw std::invalid_argument("acknowledgement value is not one JSON value");
        if (i > 0) out += ',';
        out += values[i];
    }
    out += ']';
    return out;
}

std::string DefaultPayloadEncoder::Encode(const std::vector<std::string>& values) {
    if (values.empty()) throw std::invalid_argument("an event needs a name");
    // Two brackets and the name's two quotes, then one comma per value: "chat" and "1" reserve 4 +
    // 5 + 2 = 11 for the 10 characters of ["chat",1]. Escapes in the name may need more, and the
    // string then grows.
    std::size_t size = 4;
    for (const auto& v : values) size += v.size() + 1;
    std::string out;
    out.reserve(size);
    out += '[';
    out += JsonText::EncodeString(values.front());
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (!JsonText::IsValue(values[i])) throw std::invalid_argument("event argument is not one JSON value");
        out += ',';
        out += values[i];
    }
    out += ']';
    return out;
}

std::vector<std::string> DefaultPayloadEncoder::Decode(std::string_view text) {
    const auto items = JsonText::SplitArray(text);
    if (!items) throw ProtocolError("payload is not a JSON array");
    return std::vector<std::string>(items->begin(), items->end());
}

}  // namespace Platform::SocketIO
