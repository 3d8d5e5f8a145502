/*
 * Checks how Engine.IO frames and the Socket.IO packets inside them are taken apart and put
 * together. A frame loses its leading type digit, and what remains of a message is the packet text
 * with its own type digit, optional namespace, optional acknowledgement id and JSON data.
 * Malformed input has to end in ProtocolError. Most cases are kept as tables of text and expected
 * fields, so a new wire form usually needs just one more row.
 */
#include "platform/socketio/PacketCodec.h"

#include <gtest/gtest.h>

using namespace Platform::SocketIO;

TEST(PacketCodec, EnginePacketsSplitTypeAndData) {
    const struct {
        const char* frame;
        EnginePacketType type;
        const char* data;
    } cases[] = {
        {"0{\"sid\":\"a\"}", EnginePacketType::Open, "{\"sid\":\"a\"}"},
        {"1", EnginePacketType::Close, ""},
        {"2", EnginePacketType::Ping, ""},
        {"3probe", EnginePacketType::Pong, "probe"},
        {"42[\"e\"]", EnginePacketType::Message, "2[\"e\"]"},
        {"6", EnginePacketType::Noop, ""},
    };
    // The frame 42["e"] shows both layers: 4 is the engine type Message, and the data keeps the 2
    // that starts the socket packet inside.
    for (const auto& c : cases) {
        const auto p = ParseEnginePacket(c.frame);
        EXPECT_EQ(p.Type, c.type) << c.frame;
        EXPECT_EQ(p.Data, c.data) << c.frame;
    }
    EXPECT_THROW(ParseEnginePacket(""), ProtocolError);
    EXPECT_THROW(ParseEnginePacket("7"), ProtocolError);
    // In Engine.IO a leading b marks base64 binary on the polling transport; this parser has no
    // such type and refuses it.
    EXPECT_THROW(ParseEnginePacket("b4AQID"), ProtocolError);
    EXPECT_EQ(EncodeEnginePacket(EnginePacketType::Pong), "3");
    EXPECT_EQ(EncodeEnginePacket(EnginePacketType::Message, "0/chat,"), "40/chat,");
}

TEST(PacketCodec, OpenHandshakeReadsSessionAndPingSettings) {
    const auto h = ParseOpenHandshake(
        R"({"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
    EXPECT_EQ(h.Sid, "lv_VI97HAXpY6yYWAAAC");
    EXPECT_EQ(h.PingIntervalMs, 25000);
    EXPECT_EQ(h.PingTimeoutMs, 20000);
    EXPECT_EQ(h.MaxPayload, 1000000);
    // These cover empty text, a value that is not an object, a missing pingTimeout, a sid that is
    // not a string, a negative interval and an interval given as a string.
    for (const char* bad : {"", "[]", R"({"sid":"a","pingInterval":1})", R"({"sid":1,"pingInterval":1,"pingTimeout":1})",
                            R"({"sid":"a","pingInterval":-1,"pingTimeout":1})", R"({"sid":"a","pingInterval":"1","pingTimeout":1})"}) {
        EXPECT_THROW(ParseOpenHandshake(bad), ProtocolError) << bad;
    }
}

TEST(PacketCodec, SocketPacketsParseAndEncodeBack) {
    const struct {
        const char* text;
        PacketType type;
        const char* ns;
        // Zero is a valid id, as in 30[], so a packet without an id needs the empty optional and
        // cannot be shown as 0.
        std::optional<std::uint64_t> ackId;
        const char* data;
    } cases[] = {
        {"0", PacketType::Connect, "/", {}, ""},
        {"0/chat,", PacketType::Connect, "/chat", {}, ""},
        {"0{\"token\":\"t\"}", PacketType::Connect, "/", {}, "{\"token\":\"t\"}"},
        {"0/chat,{\"sid\":\"x\"}", PacketType::Connect, "/chat", {}, "{\"sid\":\"x\"}"},
        {"1", PacketType::Disconnect, "/", {}, ""},
        {"1/chat,", PacketType::Disconnect, "/chat", {}, ""},
        {"2[\"hello\",1]", PacketType::Event, "/", {}, "[\"hello\",1]"},
        {"2/chat,12[\"m\",{\"a\":[1]}]", PacketType::Event, "/chat", 12u, "[\"m\",{\"a\":[1]}]"},
        {"30[]", PacketType::Ack, "/", 0u, "[]"},
        {"3/chat,9007199254740991[{\"ok\":true}]", PacketType::Ack, "/chat", 9007199254740991u, "[{\"ok\":true}]"},
        {"4{\"message\":\"not authorized\"}", PacketType::ConnectError, "/", {}, "{\"message\":\"not authorized\"}"},
        {"4/private,\"nope\"", PacketType::ConnectError, "/private", {}, "\"nope\""},
    };
    for (const auto& c : cases) {
        const auto p = ParsePacket(c.text);
        EXPECT_EQ(p.Type, c.type) << c.text;
        EXPECT_EQ(p.Namespace, c.ns) << c.text;
        EXPECT_EQ(p.AckId, c.ackId) << c.text;
        EXPECT_EQ(p.Data, c.data) << c.text;
        // Encoding the parsed packet must give the input back byte for byte. That works because
        // the table uses one canonical form: the root namespace is left out and any other ends in
        // a comma.
        EXPECT_EQ(EncodePacket(p), c.text);
    }
    // The peer may leave the comma off a namespace-only packet.
    EXPECT_EQ(ParsePacket("1/chat").Namespace, "/chat");
}

TEST(PacketCodec, BinaryPacketsNeedTheirAttachmentCount) {
    const auto p = ParsePacket("51-[\"up\",{\"_placeholder\":true,\"num\":0}]");
    EXPECT_EQ(p.Type, PacketType::BinaryEvent);
    EXPECT_EQ(p.Attachments, 1);
    // Read from the left: type 6, one attachment, the dash, namespace /chat up to the comma, id 4,
    // then the data.
    EXPECT_EQ(ParsePacket("61-/chat,4[{\"_placeholder\":true,\"num\":0}]").AckId, 4u);
    // The count is missing, empty, not a number, too large, and empty again with a second dash
    // later on.
    for (const char* bad : {"5[\"up\"]", "5-[\"up\"]", "5x-[\"up\"]", "699999999999-[\"up\"]", "6-1-[]"}) {
        EXPECT_THROW(ParsePacket(bad), ProtocolError) << bad;
    }
}

TEST(PacketCodec, MalformedPacketsAreRefused) {
    const char* cases[] = {
        "",                           // nothing
        "7[\"e\"]",                   // type digit out of range
        "x[\"e\"]",                   // not a digit
        "2",                          // event without data
        "2[]",                        // event without a name
        "2[1]",                       // name not a string
        "2{\"e\":1}",                 // event data not an array
        "2[\"e\"",                    // JSON cut short
        "2[\"e\"]x",                  // text after the JSON
        "2[\"e\"] [1]",               // two values
        "2/chat[\"e\"]",              // namespace running into the data
        "3[]",                        // ack without id
        "312{}",                      // ack data not an array
        "39007199254740992[]",        // ack id above 2^53 - 1
        "3999999999999999999999[]",   // ack id beyond 64 bits
        "1[]",                        // disconnect with data
        "0[\"x\"]",                   // connect data not an object
        "4",                          // connect error without data
        "4[1]",                       // connect error data neither object nor string
    };
    for (const char* text : cases) EXPECT_THROW(ParsePacket(text), ProtocolError) << text;
}

TEST(PacketCodec, ConnectErrorMessageComesFromObjectOrString) {
    EXPECT_EQ(ConnectErrorMessage(R"({"message":"not authorized","data":{"x":1}})"), "not authorized");
    EXPECT_EQ(ConnectErrorMessage(R"("Invalid namespace")"), "Invalid namespace");
    // An object without a message falls back to its whole JSON text, so the server's reason is not
    // lost.
    EXPECT_EQ(ConnectErrorMessage(R"({"code":3})"), R"({"code":3})");
}

TEST(PacketCodec, PingSettingsAreClampedBeforeAnyArithmetic) {
    // The limit is 86400000 ms, as the third row shows: that value comes back unchanged, and
    // 86400001 comes back lowered to it.
    constexpr auto Max = OpenHandshake::MaxPingMs;
    const struct {
        const char* interval;
        const char* timeout;
        std::int64_t expectedInterval;
        std::int64_t expectedTimeout;
    } cases[] = {
        {"0", "0", 0, 0},
        {"25000", "20000", 25000, 20000},
        {"86400000", "86399999", Max, Max - 1},  // the limit itself stands
        {"86400001", "2147483647", Max, Max},
        {"9223372036854775807", "9223372036854775807", Max, Max},  // the sum would overflow 64 bits
        {"99999999999999999999", "184467440737095516160", Max, Max},  // beyond 64 bits: still a count
    };
    for (const auto& c : cases) {
        // The numbers are pasted in as text because the last row is too large for any 64-bit
        // integer.
        const std::string json = std::string(R"({"sid":"s","pingInterval":)") + c.interval + R"(,"pingTimeout":)" +
                                 c.timeout + "}";
        const auto h = ParseOpenHandshake(json);
        EXPECT_EQ(h.PingIntervalMs, c.expectedInterval) << json;
        EXPECT_EQ(h.PingTimeoutMs, c.expectedTimeout) << json;
    }
    // Not counts at all: still refused.
    for (const char* bad : {R"({"sid":"a","pingInterval":-9223372036854775808,"pingTimeout":1})",
                            R"({"sid":"a","pingInterval":1.5,"pingTimeout":1})",
                            R"({"sid":"a","pingInterval":1,"pingTimeout":1e30})"}) {
        EXPECT_THROW(ParseOpenHandshake(bad), ProtocolError) << bad;
    }
}

TEST(PacketCodec, NestingBeyondTheLimitIsReportedAsSuch) {
    // The event's own array is the first level, so nested(512) adds 511 pairs inside it, and
    // nested(513) is the first to fail.
    const auto nested = [](int levels) {
        // An event whose second value nests `levels` deep in all.
        return "2[\"e\"," + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "]";
    };
    EXPECT_NO_THROW(ParsePacket(nested(512)));
    // The last text is an acknowledgement with id 7 and 600 brackets that are not closed. It is
    // also cut short, yet the depth must be the reason given.
    for (const auto& text : {nested(513), nested(100000), "3" + std::string("7") + std::string(600, '[')}) {
        // EXPECT_THROW would check the type alone; the message matters here, so the exception is
        // caught by hand.
        try {
            ParsePacket(text);
            ADD_FAILURE() << "accepted " << text.size() << " bytes";
        } catch (const ProtocolError& e) {
            EXPECT_STREQ(e.what(), "JSON data nested deeper than 512 levels");
        }
    }
}

TEST(PacketCodec, ConnectErrorDataIsTheDataMembersText) {
    EXPECT_EQ(ConnectErrorData(R"({"message":"banned","data":{"reason":"x","retry":[1,2]}})"), R"({"reason":"x","retry":[1,2]})");
    // A string in the data member keeps its quotes because the result is JSON text. No data
    // member, or a payload that is itself a string, gives empty text.
    EXPECT_EQ(ConnectErrorData(R"({"message":"m","data":"text"})"), R"("text")");
    EXPECT_EQ(ConnectErrorData(R"({"message":"not authorized"})"), "");
    EXPECT_EQ(ConnectErrorData(R"("Invalid namespace")"), "");
}
