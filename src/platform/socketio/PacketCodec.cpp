/*
 * Turns wire text into packets and back, using JsonText for the JSON parts. A received frame goes
 * through ParseEnginePacket, whose type tells what the rest is: handshake JSON for
 * ParseOpenHandshake or, in a message, a Socket.IO packet for ParsePacket. ParsePacket reads its
 * fields strictly left to right and ends with CheckData, so a packet it returns already has the
 * shape its type demands. The encoders do no such checking and write what they are given.
 */
#include "platform/socketio/PacketCodec.h"

#include "platform/socketio/JsonText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace Platform::SocketIO {

EnginePacket ParseEnginePacket(std::string_view frame) {
    if (frame.empty()) throw ProtocolError("empty Engine.IO packet");
    const char type = frame[0];
    if (type < '0' || type > '6') throw ProtocolError("unknown Engine.IO packet type");
    // The enum's values are the wire characters themselves, so the cast needs no subtraction.
    return {static_cast<EnginePacketType>(type), frame.substr(1)};
}

std::string EncodeEnginePacket(EnginePacketType type, std::string_view data) {
    std::string out;
    out.reserve(data.size() + 1);
    out += static_cast<char>(type);
    out += data;
    return out;
}

namespace {

// Tells an oversized count from a malformed one once ParseInteger has refused both:
// 99999999999999999999 is all digits, 1.5 is not.
bool IsDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

OpenHandshake ParseOpenHandshake(std::string_view json) {
    const auto members = JsonText::SplitObject(json);
    if (!members) throw ProtocolError("open packet without a JSON object");
    OpenHandshake h;
    bool hasSid = false, hasInterval = false, hasTimeout = false;
    // Unknown keys are ignored, and when a key is repeated the last one wins.
    for (const auto& [key, value] : *members) {
        if (key == "sid") {
            auto sid = JsonText::DecodeString(value);
            if (!sid) throw ProtocolError("open packet: sid is not a string");
            h.Sid = std::move(*sid);
            hasSid = true;
        } else if (key == "pingInterval" || key == "pingTimeout" || key == "maxPayload") {
            auto n = JsonText::ParseInteger(value);
            // A count too large for 64 bits is still a count: it is clamped like any large one.
            if (!n && IsDigits(value)) n = std::numeric_limits<std::int64_t>::max();
            if (!n || *n < 0) throw ProtocolError("open packet: " + key + " is not a count");
            if (key == "pingInterval") {
                // The limit is 86,400,000 ms, so an interval of 100,000,000 is stored as
                // 86,400,000.
                h.PingIntervalMs = std::min(*n, OpenHandshake::MaxPingMs);
                hasInterval = true;
            } else if (key == "pingTimeout") {
                h.PingTimeoutMs = std::min(*n, OpenHandshake::MaxPingMs);
                hasTimeout = true;
            } else {
                h.MaxPayload = *n;
            }
        }
    }
    if (!hasSid || !hasInterval || !hasTimeout) throw ProtocolError("open packet: missing sid or ping settings");
    return h;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckData(const Packet& p) {
    const std::string_view data = p.Data;
    // Has to come first: the JsonText splitters also fail on nesting that is too deep, and the
    // error would then blame the shape of the data.
    if (JsonText::NestsTooDeep(data))
        throw ProtocolError("JSON data nested deeper than " + std::to_string(JsonText::MaxDepth) + " levels");
    switch (p.Type) {
        case PacketType::Connect:
            if (!data.empty() && !JsonText::SplitObject(data)) throw ProtocolError("CONNECT data is not an object");
            break;
        case PacketType::Disconnect:
            if (!data.empty()) throw ProtocolError("DISCONNECT with data");
            break;
        case PacketType::Event:
        case PacketType::BinaryEvent: {
            const auto items = JsonText::SplitArray(data);
            if (!items || items->empty() || !JsonText::DecodeString(items->front()))
                throw ProtocolError("EVENT data is not an array starting with a name");
            break;
        }
        case PacketType::Ack:
        case PacketType::BinaryAck:
            if (!p.AckId) throw ProtocolError("ACK without an id");
            // An empty array is accepted here, unlike for events, which need a name.
            if (!JsonText::SplitArray(data)) throw ProtocolError("ACK data is not an array");
            break;
        case PacketType::ConnectError:
            // front() looks at the untrimmed data, so leading white space is refused too.
            if (data.empty() || !JsonText::IsValue(data) || (data.front() != '{' && data.front() != '"'))
                throw ProtocolError("CONNECT_ERROR data is neither an object nor a string");
            break;
    }
}

}  // namespace

Packet ParsePacket(std::string_view text) {
    if (text.empty()) throw ProtocolError("empty Socket.IO packet");
    if (!IsDigit(text[0]) || text[0] > '6') throw ProtocolError("unknown Socket.IO packet type");
    Packet p;
    p.Type = static_cast<PacketType>(text[0] - '0');
    std::size_t i = 1;

    if (p.Type == PacketType::BinaryEvent || p.Type == PacketType::BinaryAck) {
        // The dash found may lie inside the data, as in 5["a-b"]. The count parse then fails to
        // reach it, and the packet is refused.
        const auto dash = text.find('-', i);
        if (dash == std::string_view::npos || dash == i) throw ProtocolError("binary packet without attachment count");
        int count = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + dash, count);
        if (ec != std::errc() || end != text.data() + dash || count < 0)
            throw ProtocolError("bad attachment count");
        p.Attachments = count;
        i = dash + 1;
    }

    // Without a comma the namespace takes the rest of the text and the data is empty. CONNECT and
    // DISCONNECT allow that; CheckData refuses it for the other types.
    if (i < text.size() && text[i] == '/') {
        const auto comma = text.find(',', i);
        const auto end = comma == std::string_view::npos ? text.size() : comma;
        p.Namespace.assign(text.substr(i, end - i));
        i = comma == std::string_view::npos ? text.size() : comma + 1;
    }

    // Digits here can only be an ack id, since no data CheckData accepts starts with one: 213["a"]
    // is an event with id 13.
    const auto idStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i > idStart) {
        std::uint64_t id = 0;
        const auto [end, ec] = std::from_chars(text.data() + idStart, text.data() + i, id);
        // ec catches ids beyond 64 bits, the comparison those that fit but exceed MaxAckId.
        if (ec != std::errc() || id > MaxAckId) throw ProtocolError("ack id out of range");
        p.AckId = id;
    }

    p.Data.assign(text.substr(i));
    CheckData(p);
    return p;
}

// Writes the fields in the order ParsePacket reads them: an event in /chat with id 7 and data
// ["hi"] becomes 2/chat,7["hi"].
std::string EncodePacket(const Packet& p) {
    std::string out;
    out.reserve(p.Data.size() + p.Namespace.size() + 24);
    out += static_cast<char>('0' + static_cast<int>(p.Type));
    if (p.Type == PacketType::BinaryEvent || p.Type == PacketType::BinaryAck) {
        out += std::to_string(p.Attachments);
        out += '-';
    }
    // The root namespace is left out because ParsePacket assumes it when none is given.
    if (!p.Namespace.empty() && p.Namespace != "/") {
        out += p.Namespace;
        out += ',';
    }
    if (p.AckId) {
        // A 64-bit number has at most 20 digits, so to_chars cannot run out of room.
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *p.AckId);
        (void)ec;
        out.append(digits, end);
    }
    out += p.Data;
    return out;
}

std::string ConnectErrorMessage(std::string_view data) {
    if (auto text = JsonText::DecodeString(data)) return *text;
    if (const auto members = JsonText::SplitObject(data)) {
        for (const auto& [key, value] : *members) {
            if (key != "message") continue;
            if (auto text = JsonText::DecodeString(value)) return *text;
            // A message that is not a string is returned as its raw JSON, for example 42. Only the
            // first "message" member is looked at.
            return std::string(value);
        }
    }
    return std::string(data);
}

std::string ConnectErrorData(std::string_view data) {
    if (const auto members = JsonText::SplitObject(data)) {
        for (const auto& [key, value] : *members) {
            // Raw JSON, so a string keeps its quotes.
            if (key == "data") return std::string(value);
        }
    }
    return {};
}

}  // namespace Platform::SocketIO
