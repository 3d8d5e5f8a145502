/*
 * Checks the encoder that turns an event name and ready-made JSON texts into one Socket.IO payload
 * and splits a received payload back into texts. Decoding has two outcomes: a payload with an
 * object gives that object's text, after the name if there is one, and any other payload gives its
 * raw arguments. The last test puts the encoder into a real socket to show that handlers and
 * acknowledgements get the same form.
 */
#include "battle_net/JsonEncoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../platform/socketio/TestServer.h"
#include "json/JsonUtilities.h"
#include "platform/socketio/SocketManager.h"
#include "schema/SocketBattleRoom.h"

namespace {

using Modules::Common::JsonUtilities;
using Zorvane::Common::SocketIO::JsonEncoder;
namespace S = Zorvane::JsonSchema;
using V = std::vector<std::string>;

TEST(JsonEncoder, EncodesTheNameFollowedByTheRecords) {
    JsonEncoder encoder;
    S::SocketBattleRoomCommandRequest command{{2, 1150, 0, 0, 1003, 45, 20, 1150}};
    EXPECT_EQ(encoder.Encode({"q", JsonUtilities::ToJson(command)}), R"(["q",{"c":[2,1150,0,0,1003,45,20,1150]}])");
    // The record is the JSON text of an empty string, two quote characters, which is valid. The
    // empty text further down is not JSON and is refused.
    EXPECT_EQ(encoder.Encode({"socket_battle_ping", JsonUtilities::ToJson(std::string())}), R"(["socket_battle_ping",""])");
    EXPECT_EQ(encoder.Encode({"socket_battle_room_log_get", JsonUtilities::ToJson(S::SocketBattleRoomLogGetRequest{})}),
              R"(["socket_battle_room_log_get",{}])");
    // The name in the writer's own string form.
    EXPECT_EQ(encoder.Encode({"a\"b\xC3\xA9"}), R"(["a\"b\u00E9"])");
    EXPECT_THROW(encoder.Encode({}), std::invalid_argument);
    EXPECT_THROW(encoder.Encode({"m", ""}), std::invalid_argument);
    // One argument must hold exactly one JSON value, and this one holds two.
    EXPECT_THROW(encoder.Encode({"m", "{} {}"}), std::invalid_argument);
}

TEST(JsonEncoder, DecodesEveryPayloadToItsOneObject) {
    JsonEncoder encoder;
    // A name comes back without its quotes. A null in its place is left out, while an empty name
    // is kept as an empty value.
    const struct {
        const char* text;
        V values;
    } cases[] = {
        // An event: (name, object text).
        {R"(["n",{"t":13,"c":"","f":7}])", {"n", R"({"t":13,"c":"","f":7})"}},
        // An acknowledgement: (object text).
        {R"([{"meta":{"result_code":0},"player_ids":[1,2]}])", {R"({"meta":{"result_code":0},"player_ids":[1,2]})"}},
        // Nested objects stay whole; anything beside the object is dropped.
        {R"(["s",{"a":{"b":{}},"c":[{"d":1}]},5,"x"])", {"s", R"({"a":{"b":{}},"c":[{"d":1}]})"}},
        {R"([null,{"meta":{"result_code":3}}])", {R"({"meta":{"result_code":3}})"}},
        {R"(["",{}])", {"", "{}"}},
    };
    for (const auto& c : cases) EXPECT_EQ(encoder.Decode(c.text), c.values) << c.text;
}

TEST(JsonEncoder, APayloadWithoutAnObjectDecodesToItsRawArguments) {
    JsonEncoder encoder;
    // Raw arguments keep their JSON quotes, and braces inside a string do not count as an object.
    // "[]" gives no values, but text that is not a complete array comes back whole as one value,
    // even when it is empty.
    const struct {
        const char* text;
        V values;
    } cases[] = {
        {R"(["n","hello"])", {R"("n")", R"("hello")"}},
        {R"(["ping"])", {R"("ping")"}},
        {"[1,2]", {"1", "2"}},
        {"[]", {}},
        {R"(["x","}{"])", {R"("x")", R"("}{")"}},
        {"", {""}},
        {"not json", {"not json"}},
        {R"(["unterminated {})", {R"(["unterminated {})"}},
    };
    for (const auto& c : cases) EXPECT_EQ(encoder.Decode(c.text), c.values) << c.text;
}

// Through a real Socket.IO peer that echoes events and answers acknowledgements with what it got.
TEST(JsonEncoder, HandlersOfARealSocketGetOneObjectText) {
    SocketIoTest::TestServer server;
    ASSERT_TRUE(server.Running());
    Platform::SocketIO::SocketOptions options;
    options.Encoder = std::make_shared<JsonEncoder>();
    Platform::SocketIO::SocketManager manager(server.Url(), options);
    auto socket = manager.RootSocket();
    std::vector<V> echoes;
    std::optional<Platform::SocketIO::AckResult> ack;
    socket->On("echo", [&](const V& args) { echoes.push_back(args); });
    const S::SocketBattleRoomCommandRequest command{{2, 1150, 0, 0, 1003, 45, 20, 1150}};
    // Emitted before Open, so the events have to be held until the connection is up. The 7 beside
    // the object is dropped when the echo is decoded, which leaves one argument.
    socket->Emit("echo", {JsonUtilities::ToJson(command), "7"});
    socket->Emit("echo", {R"("plain")"});
    S::SocketBattleRoomLogGetResponse log;
    log.Log.Turn = 900;
    log.Log.List.push_back({{4, 880, 1, 0, 2}});
    socket->Emit("ack", {JsonUtilities::ToJson(log)}, [&](const Platform::SocketIO::AckResult& r) { ack = r; });
    manager.Open();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Callbacks run from Poll on this thread, so the results need no lock. The time limit ends the
    // loop if an answer never comes.
    while (!(ack && echoes.size() == 2) && std::chrono::steady_clock::now() < giveUp) {
        manager.Poll();
        manager.WaitForEvents(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(echoes.size(), 2u);
    ASSERT_EQ(echoes[0].size(), 1u);
    EXPECT_EQ(JsonUtilities::FromJson<S::SocketBattleRoomCommandResponse>(echoes[0][0]).C, command.C);
    EXPECT_EQ(echoes[1], V{R"("plain")"});  // left for the handler to refuse
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->Status, Platform::SocketIO::AckStatus::Ok);
    ASSERT_EQ(ack->Args.size(), 1u);
    // The log survives encoding, the peer's answer and decoding with its nested list intact.
    EXPECT_EQ(JsonUtilities::FromJson<S::SocketBattleRoomLogGetResponse>(ack->Args[0]).Log.List[0].C,
              (std::vector<int32_t>{4, 880, 1, 0, 2}));
}

}  // namespace
