/*
 * Checks the JSON text helpers, which take text and hand back flags, member texts or numbers.
 * Literals go in, and the tests compare a yes or no or the exact text that comes out, so spelling
 * and quoting are part of what is fixed here. Input of the wrong kind gives a result that tests
 * false rather than an exception.
 */
#include "platform/socketio/JsonText.h"

#include <gtest/gtest.h>

using namespace Platform::SocketIO;

TEST(JsonText, IsValueAcceptsOneValueAndRefusesBrokenOrTrailingText) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0", true}, {"-12.5e+3", true}, {" \"a\\u00e9\\n\" ", true}, {"[1,[2,{\"k\":null}],true]", true},
        {"{}", true}, {"[]", true}, {"", false}, {"01", false}, {"1.", false}, {"-", false},
        {"\"open", false}, {"\"bad\\x\"", false}, {"\"ctl\x01\"", false}, {"[1,]", false}, {"{\"a\"}", false},
        {"{\"a\":1,}", false}, {"[1] 2", false}, {"tru", false}, {"{1:2}", false}, {"[1}", false},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonText::IsValue(c.text), c.valid) << c.text;
}

TEST(JsonText, NestingDeeperThanTheLimitIsRefused) {
    // Balanced brackets put the first text exactly at the limit, 512 deep, which still passes. The
    // second, 100000 deep, could exhaust the stack of a scanner that recursed without a bound.
    const std::string ok = std::string(JsonText::MaxDepth, '[') + std::string(JsonText::MaxDepth, ']');
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_TRUE(JsonText::IsValue(ok));
    EXPECT_FALSE(JsonText::IsValue(deep));
    // The same limit as the JSON reader the payloads go to next; the scan tells this reason apart.
    EXPECT_EQ(JsonText::MaxDepth, 512);
    EXPECT_FALSE(JsonText::NestsTooDeep(ok));
    EXPECT_TRUE(JsonText::NestsTooDeep(deep));
    // One bracket plus 512 makes 513, the smallest depth refused. Nothing is closed, so the depth
    // scan has to answer on unbalanced text as well.
    EXPECT_TRUE(JsonText::NestsTooDeep("[" + std::string(512, '[')));
    // Brackets inside strings, escaped quotes included, do not count.
    EXPECT_FALSE(JsonText::NestsTooDeep("[\"\\\"" + std::string(600, '[') + "\"]"));
}

TEST(JsonText, SplitKeepsMemberTextsWhole) {
    const auto items = JsonText::SplitArray(R"( ["n", {"a":{"b":[1,2]}}, "x,y", 3 ] )");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 4u);
    EXPECT_EQ((*items)[1], R"({"a":{"b":[1,2]}})");
    EXPECT_EQ((*items)[2], R"("x,y")");
    EXPECT_EQ((*items)[3], "3");
    EXPECT_FALSE(JsonText::SplitArray("{}"));
    EXPECT_FALSE(JsonText::SplitArray("[1,"));

    const auto members = JsonText::SplitObject(R"({"s\"id":"x","n":[{}]})");
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 2u);
    // The key comes back decoded, while the value stays raw JSON text.
    EXPECT_EQ((*members)[0].first, "s\"id");
    EXPECT_EQ((*members)[1].second, "[{}]");
}

TEST(JsonText, StringsRoundTripThroughEscapes) {
    EXPECT_EQ(JsonText::DecodeString(R"("a\"b\\c\/\n\u00e9\ud83d\ude00")"), "a\"b\\c/\n\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(JsonText::DecodeString(R"("\ud800")"), "\xEF\xBF\xBD");  // lone surrogate
    EXPECT_FALSE(JsonText::DecodeString("1"));
    const std::string raw = std::string("q\"\\\n\t\x01") + "\xC3\xA9";
    EXPECT_EQ(JsonText::EncodeString(raw), "\"q\\\"\\\\\\n\\t\\u0001\xC3\xA9\"");
    EXPECT_EQ(JsonText::DecodeString(JsonText::EncodeString(raw)), raw);
}

TEST(JsonText, IntegersMustBeWholeAndFit) {
    EXPECT_EQ(JsonText::ParseInteger("25000"), 25000);
    EXPECT_EQ(JsonText::ParseInteger("-7"), -7);
    EXPECT_FALSE(JsonText::ParseInteger("1.5"));
    EXPECT_FALSE(JsonText::ParseInteger("1e3"));
    EXPECT_FALSE(JsonText::ParseInteger("99999999999999999999"));
    EXPECT_FALSE(JsonText::ParseInteger("\"3\""));
}
