#pragma once
// The replaceable payload encoder: turns the values of an outgoing event into the packet's JSON
// text and an incoming packet's JSON text back into values. Values are strings: outgoing, the
// event name as plain text, then each argument as its own JSON text; incoming, whatever the
// encoder makes of the array (for an event the first value is the name, as plain text or as a
// JSON string). Both calls run on the main thread.

#include <string>
#include <string_view>
#include <vector>

namespace Platform::SocketIO {

class IPayloadEncoder {
public:
    virtual ~IPayloadEncoder() = default;
    // [event name, argument JSON texts...] -> the packet's JSON array text.
    virtual std::string Encode(const std::vector<std::string>& values) = 0;
    // The JSON array text of an event (["name", ...]) or of an acknowledgement ([...]) -> its values.
    // May throw; the event or acknowledgement is then dropped.
    virtual std::vector<std::string> Decode(std::string_view text) = 0;
    // The values of an answer to the server's acknowledgement request (JSON texts, each one value)
    // -> the ACK packet's JSON array text. An answer has no event name, so by default the values
    // stand as they are.
    virtual std::string EncodeAck(const std::vector<std::string>& values);
};

// Passes JSON text through: Encode writes the name as a JSON string followed by the arguments as
// they stand (each must be one JSON value, else std::invalid_argument); Decode returns the array's
// members as JSON texts.
class DefaultPayloadEncoder final : public IPayloadEncoder {
public:
    std::string Encode(const std::vector<std::string>& values) override;
    std::vector<std::string> Decode(std::string_view text) override;
};

}  // namespace Platform::SocketIO
