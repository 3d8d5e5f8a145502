#pragma once
// The wire formats, as pure functions: Engine.IO protocol 4 packets (one per WebSocket text
// frame) and the Socket.IO protocol 5 packets carried inside Engine.IO "message" packets.
// A Socket.IO packet reads <type>[<attachments>-][<namespace>,][<ack id>][<JSON data>].
// Every parse checks its input completely and throws ProtocolError on anything malformed,
// so the connection can be closed with a reason instead of acting on half-read data.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform::SocketIO {

class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class EnginePacketType : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6',
};

struct EnginePacket {
    EnginePacketType Type = EnginePacketType::Noop;
    std::string_view Data;  // points into the parsed frame
};

// The server's handshake, the JSON data of the open packet. The ping settings are clamped to
// 0..MaxPingMs as they are read, so the ping window (their sum) and its timer cannot overflow.
struct OpenHandshake {
    // A day: far beyond any real server's setting, small enough for any clock arithmetic.
    static constexpr std::int64_t MaxPingMs = 24LL * 60 * 60 * 1000;

    std::string Sid;
    std::int64_t PingIntervalMs = 0;
    std::int64_t PingTimeoutMs = 0;
    std::int64_t MaxPayload = 0;  // 0 when the server sent none
};

EnginePacket ParseEnginePacket(std::string_view frame);
std::string EncodeEnginePacket(EnginePacketType type, std::string_view data = {});
OpenHandshake ParseOpenHandshake(std::string_view json);

enum class PacketType : int {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6,
};

struct Packet {
    PacketType Type = PacketType::Event;
    std::string Namespace = "/";
    std::optional<std::uint64_t> AckId;
    int Attachments = 0;  // binary packets only
    std::string Data;     // raw JSON text; empty when the packet has none
};

// Ack ids above this are refused: the peer's numbers are JavaScript numbers, exact only up to 2^53 - 1.
static constexpr std::uint64_t MaxAckId = (std::uint64_t{1} << 53) - 1;

// Parses one Socket.IO packet and checks that its data has the shape its type requires.
Packet ParsePacket(std::string_view text);
std::string EncodePacket(const Packet& packet);

// The message of a CONNECT_ERROR packet's data: {"message": ...} or a bare string.
std::string ConnectErrorMessage(std::string_view data);
// The JSON text of a CONNECT_ERROR object's "data" member; empty when it has none.
std::string ConnectErrorData(std::string_view data);

}  // namespace Platform::SocketIO
