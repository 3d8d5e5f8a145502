/*
 * Tests the JSON reader on tokens, malformed text, depth and numbers, and the writer on strings
 * and indentation. Tokens drains a JsonReader into one readable line, while JsonMapper is used
 * where the parsed value itself matters. nlohmann::json serves as an independent oracle, so an
 * error shared by our reader and writer cannot cancel out. The random inputs use fixed seeds,
 * which makes a failure repeatable.
 */
#include "json/JsonReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "json/JsonException.h"
#include "json/JsonMapper.h"
#include "json/JsonWriter.h"

namespace {

using Zorvane::Json::JsonException;
using Zorvane::Json::JsonMapper;
using Zorvane::Json::JsonReader;
using Zorvane::Json::JsonToken;
using Zorvane::Json::JsonWriter;

std::string Tokens(std::string_view text) {
    JsonReader r(text);
    std::string out;
    // Reads on until None rather than stopping when the root closes, so trailing text as in "[1]
    // x" is noticed. Exceptions pass through to the caller, which the malformed cases rely on.
    for (JsonToken t = r.Read(); t != JsonToken::None; t = r.Read()) {
        switch (t) {
            case JsonToken::ObjectStart: out += "{ "; break;
            case JsonToken::ObjectEnd: out += "} "; break;
            case JsonToken::ArrayStart: out += "[ "; break;
            case JsonToken::ArrayEnd: out += "] "; break;
            case JsonToken::PropertyName: out += "name:" + std::string(r.StringValue()) + " "; break;
            case JsonToken::String: out += "str:" + std::string(r.StringValue()) + " "; break;
            case JsonToken::Int: out += "int:" + std::to_string(r.IntegerValue()) + " "; break;
            case JsonToken::Long: out += "long:" + std::to_string(r.IntegerValue()) + " "; break;
            case JsonToken::ULong: out += "ulong:" + std::to_string(r.ULongValue()) + " "; break;
            // Prints the source text, not the value, so the comparison is free of rounding and
            // formatting.
            case JsonToken::Double: out += "double:" + std::string(r.NumberText()) + " "; break;
            case JsonToken::Boolean: out += r.BoolValue() ? "true " : "false "; break;
            case JsonToken::Null: out += "null "; break;
            case JsonToken::None: break;
        }
    }
    return out;
}

TEST(JsonReader, AcceptsCommentsSingleQuotesAndClassifiesNumbers) {
    // The numbers sit on the type borders: 2147483647 is the last Int and 2147483648 a Long;
    // 18446744073709551615, or 2^64 - 1, is still a ULong, and one more becomes a Double.
    EXPECT_EQ(Tokens(" // lead\n{ /* a */ 'k' : 'it\\'s', \"n\":[2147483647, -2147483648, 2147483648,"
                     " 18446744073709551615, 18446744073709551616, 1.5e3, -0, true, false, null]} // tail"),
              "{ name:k str:it's name:n [ int:2147483647 int:-2147483648 long:2147483648 "
              "ulong:18446744073709551615 double:18446744073709551616 double:1.5e3 int:0 true false null ] } ");
    // A raw tab inside a string is accepted, although standard JSON wants it escaped.
    EXPECT_EQ(Tokens("\"raw\ttab\""), "str:raw\ttab ");
    // Too small for a double, yet accepted; the opposite case, 1e400, is among the rejected texts
    // below.
    EXPECT_EQ(Tokens("1e-400"), "double:1e-400 ");
    // The largest double, written with 15 digits, reads back as itself.
    const double largest = std::numeric_limits<double>::max();
    // Rounded to 15 digits the value becomes 1.79769313486232E+308, slightly above the largest
    // double, so the reader must return the limit here instead of reporting an overflow.
    EXPECT_EQ(JsonMapper::ToObject<double>(JsonMapper::ToJson(-largest)), -largest);
}

TEST(JsonReader, RejectsMalformedText) {
    const std::string bad[] = {
        "", " ", "{", "[", "{\"a\"", "{\"a\":", "{\"a\":1", "{\"a\":1,", "[1,]", "{\"a\":1,}", "[1 2]", "{\"a\" 1}",
        "{a:1}", "{1:1}", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[1e+]", "[+1]", "[tru]", "[nul]", "[True]",
        "[\"\\x\"]", "[\"\\u12\"]", "[\"\\u12G4\"]", "\"abc", "'abc", "[\"a\\", "[1]]", "[1] x", "{} {}", "[/]",
        "[/* never closed", "}", "]", ",", ":", "[1e400]", "[-1e400]", "[NaN]", "[Infinity]", std::string(600, '['),
    };
    for (const std::string& text : bad) {
        EXPECT_THROW(Tokens(text), JsonException) << text;
    }
    // Within the depth limit the same nesting is fine.
    EXPECT_NO_THROW(Tokens(std::string(512, '[') + std::string(512, ']')));
    // One level more than the 512 that pass, with brackets balanced, so depth is the only reason
    // to fail.
    EXPECT_THROW(Tokens(std::string(513, '[') + std::string(513, ']')), JsonException);
}

TEST(JsonReader, ReadsNumbersExactlyAsTheOracleWritesThem) {
    std::mt19937_64 gen(7);
    std::vector<double> values = {0.1, 1.0 / 3, 5e-324, 1.7976931348623e308, -2.5e-8, 123456789.125};
    std::uniform_int_distribution<uint64_t> bits;
    while (values.size() < 2000) {
        uint64_t b = bits(gen);
        double d;
        // Random bits spread the values over the whole exponent range, which a uniform range of
        // doubles would not. memcpy is the well-defined way to reinterpret them.
        std::memcpy(&d, &b, sizeof d);
        // NaN and the infinities have no JSON form, so they are drawn again.
        if (std::isfinite(d)) values.push_back(d);
    }
    const std::string text = nlohmann::json(values).dump();
    const auto read = JsonMapper::ToObject<std::vector<double>>(text);
    ASSERT_EQ(read.size(), values.size());
    // Exact equality is fair because the oracle writes enough digits to restore the same double.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(read[i], values[i]) << i;

    // Our 15-digit form parses, through the oracle, to within 15 significant digits.
    const auto back = nlohmann::json::parse(JsonMapper::ToJson(values)).get<std::vector<double>>();
    for (size_t i = 0; i < values.size(); ++i) {
        // Rounding to 15 significant digits shifts a value by at most 5e-15 of its size, which
        // leaves a margin below 1e-14.
        EXPECT_LE(std::fabs(back[i] - values[i]), std::fabs(values[i]) * 1e-14) << i;
    }
}

TEST(JsonWriter, WritesValidJsonForAnyString) {
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 500; ++round) {
        // Lengths run from 0 to 39, so the empty string is covered as well.
        std::string s(static_cast<size_t>(round % 40), '\0');
        for (char& c : s) c = static_cast<char>(byte(gen));
        std::string out;
        JsonWriter::AppendString(out, s);
        for (char c : out) ASSERT_TRUE(c >= 32 && c <= 126) << "non-ASCII output";
        EXPECT_TRUE(nlohmann::json::accept(out)) << out;
        // What we read back writes the same text again.
        std::string again;
        JsonWriter::AppendString(again, JsonMapper::ToObject<std::string>(out));
        // Compares the written texts, not the strings: invalid UTF-8 bytes are written as U+FFFD,
        // so the original bytes cannot come back, but a second pass must change nothing more.
        EXPECT_EQ(again, out);
    }
}

TEST(JsonWriter, PrettyPrintKeepsTheContent) {
    JsonWriter w;
    w.SetPrettyPrint(true);
    w.WriteObjectStart();
    w.WritePropertyName("a");
    w.WriteArrayStart();
    w.Write(int32_t{1});
    // An empty object inside the array shows that empty containers stay on one line as {}, while
    // filled ones break and indent by four spaces a level.
    w.WriteObjectStart();
    w.WriteObjectEnd();
    w.WriteArrayEnd();
    w.WritePropertyName("b");
    w.Write("x");
    w.WriteObjectEnd();
    EXPECT_EQ(w.Text(), "{\n    \"a\": [\n        1,\n        {}\n    ],\n    \"b\": \"x\"\n}");
}

}  // namespace
