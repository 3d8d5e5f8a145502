/*
 * Checks the default encoder that stands between event arguments and the JSON array on the wire.
 * Encode takes a plain event name followed by arguments that are already JSON text, and Decode
 * gives the array elements back as JSON text.
 */
#include "platform/socketio/PayloadEncoder.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Platform::SocketIO;

TEST(PayloadEncoder, DefaultEncoderPassesJsonTextThrough) {
    DefaultPayloadEncoder encoder;
    EXPECT_EQ(encoder.Encode({"q", R"({"c":[2,1150,0]})"}), R"(["q",{"c":[2,1150,0]}])");
    EXPECT_EQ(encoder.Encode({"socket_battle_ping", R"("")"}), R"(["socket_battle_ping",""])");
    // The name is plain text, so its quote is escaped here; arguments are checked as JSON and
    // inserted as they are.
    EXPECT_EQ(encoder.Encode({"a\"b"}), R"(["a\"b"])");
    EXPECT_THROW(encoder.Encode({}), std::invalid_argument);
    EXPECT_THROW(encoder.Encode({"m", "not json"}), std::invalid_argument);
    EXPECT_THROW(encoder.Encode({"m", "1,2"}), std::invalid_argument);  // one argument must stay one value
}

TEST(PayloadEncoder, DefaultEncoderDecodesEventsAndAcknowledgements) {
    DefaultPayloadEncoder encoder;
    using V = std::vector<std::string>;
    // The name keeps its quotes after decoding, unlike the plain name given to Encode.
    EXPECT_EQ(encoder.Decode(R"(["n",{"t":13,"c":"","f":7}])"), (V{R"("n")", R"({"t":13,"c":"","f":7})"}));
    EXPECT_EQ(encoder.Decode(R"([{"meta":{"result_code":0}},2])"), (V{R"({"meta":{"result_code":0}})", "2"}));
    EXPECT_EQ(encoder.Decode("[]"), V{});
    EXPECT_EQ(encoder.Decode(R"(["a\"b", "x"])"), (V{R"("a\"b")", R"("x")"}));
    EXPECT_ANY_THROW(encoder.Decode(R"({"a":1})"));
}
