#pragma once
// The payload encoder of the battle-room and guild chat-room sockets.
//
// Every payload of these rooms carries one JSON object, so decoding does not parse the packet: it
// cuts out the text from the first "{" through the last "}" and hands it on whole (nested objects
// included; other arguments and plain values are dropped). An event (an array whose second
// character is a double quote) decodes to (name, object text), an acknowledgement to (object text).
// The handlers read that text into the record they expect.
//
// A payload that holds no object decodes to its raw arguments instead (the array's members as JSON
// texts, or the whole text when it is no array), so the handler's own error path reports it rather
// than the socket's receive path failing.
//
// Encoding writes the event name as a JSON string followed by the arguments, each already one
// JSON value (a record's JsonUtilities::ToJson text, or "\"\"" for an empty string).

#include <string>
#include <string_view>
#include <vector>

#include "platform/socketio/PayloadEncoder.h"

namespace Zorvane::Common::SocketIO {

class JsonEncoder final : public Platform::SocketIO::IPayloadEncoder {
public:
    // [name, argument JSON texts...] -> ["name",arg,...]; fails with std::invalid_argument without a
    // name or on an argument that is not exactly one JSON value.
    std::string Encode(const std::vector<std::string>& values) override;
    // Never fails.
    std::vector<std::string> Decode(std::string_view text) override;
};

}  // namespace Zorvane::Common::SocketIO
