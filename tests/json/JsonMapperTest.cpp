/*
 * Checks how the JSON mapper writes C++ records and reads them back, mostly as one table of text
 * comparisons. Read parses text into a record and writes it out again, Write alters a default
 * Sample and writes it, and Outcome turns a JsonException into text, so successes and failures
 * compare the same way. Expected texts mostly come from DefaultWith, which edits the mapper's own
 * output for a default Sample; a separate test pins that output literally. The remaining tests
 * cover records without fields, reading over an existing value, and the compact and indented forms
 * of JsonUtilities.
 */
#include "json/JsonMapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonUtilities.h"

namespace {

using Zorvane::Json::JsonException;
using Zorvane::Json::JsonMapper;

// The values differ from the positions, so the tests can tell them apart: Blue must travel as 7,
// not as 1.
enum class Colour : int32_t { Red = 1, Blue = 7 };
ZV_JSON_ENUM_NAME(Colour)

struct Inner {
    // The defaults are deliberately distinguishable from zero and empty. When a null list element
    // reads back as card_id -1 and label "x", the record was constructed and not just zeroed.
    int32_t CardId = -1;
    std::string Label = "x";
    ZV_JSON_RECORD(Inner,
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(Label, "label"))
};

// Carries the kinds of member the table exercises. The initial values are part of the tests,
// because DefaultWith searches for fragments such as "tint":1 or "ratio":0.0 in the text they
// produce; changing one means changing the matching rows.
struct Sample {
    int32_t CardId = 0;
    int64_t Big = 0;
    uint32_t Unsigned = 0;
    uint8_t Small = 0;
    float Ratio = 0;
    double Precise = 0;
    bool Flag = false;
    std::string Text;
    Colour Tint = Colour::Red;
    // Mapped with ZV_JSON_FIELD, so without a value it is still written, as null. The three
    // optional members that follow use ZV_JSON_OPTIONAL and are left out of the text while they
    // have no value.
    std::optional<int32_t> Nullable;
    std::optional<int32_t> OptionalNumber;
    std::optional<std::vector<int32_t>> OptionalList;
    std::vector<int32_t> Numbers;
    std::vector<Inner> Items;
    Inner Nested;
    std::optional<Inner> OptionalNested;
    std::map<std::string, int32_t> Counts;
    // Mapped without a separate JSON key, so it appears in the text under its member name,
    // "Plain".
    int32_t Plain = 0;

    // Members are written in the order of this list. Rows that replace a fragment spanning two
    // neighbours, such as "big":0,"unsigned":0, depend on that order.
    ZV_JSON_RECORD(Sample,
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(Big, "big"),
        ZV_JSON_FIELD(Unsigned, "unsigned"),
        ZV_JSON_FIELD(Small, "small"),
        ZV_JSON_FIELD(Ratio, "ratio"),
        ZV_JSON_FIELD(Precise, "precise"),
        ZV_JSON_FIELD(Flag, "flag"),
        ZV_JSON_FIELD(Text, "text"),
        ZV_JSON_FIELD(Tint, "tint"),
        ZV_JSON_FIELD(Nullable, "nullable"),
        ZV_JSON_OPTIONAL(OptionalNumber, "optional_number"),
        ZV_JSON_OPTIONAL(OptionalList, "optional_list"),
        ZV_JSON_FIELD(Numbers, "numbers"),
        ZV_JSON_FIELD(Items, "items"),
        ZV_JSON_FIELD(Nested, "nested"),
        ZV_JSON_OPTIONAL(OptionalNested, "optional_nested"),
        ZV_JSON_FIELD(Counts, "counts"),
        ZV_JSON_MEMBER(Plain))
};

// A member name that is another member's JSON key: the own name wins.
struct Clash {
    // The key "Beta" in a text could mean Alpha by its JSON key or Beta by its name. Reading
    // {"Beta":3} must set Beta, which then shows up as {"Beta":0,"beta":3}, since Alpha is the one
    // written under "Beta".
    int32_t Alpha = 0;
    int32_t Beta = 0;
    ZV_JSON_RECORD(Clash,
        ZV_JSON_FIELD(Alpha, "Beta"),
        ZV_JSON_FIELD(Beta, "beta"))
};

// A recursive record, the only way to nest past the depth limit.
struct Node {
    // Node is still incomplete here; std::vector allows such an element type as a member since
    // C++17.
    std::vector<Node> Children;
    ZV_JSON_RECORD(Node, ZV_JSON_FIELD(Children, "children"))
};

// Builds a single line of nested nodes with the root counted in: Chain(50) is the root plus 49
// descendants. A length of 1 or less gives just the root.
Node Chain(int length) {
    Node root;
    Node* at = &root;
    // The pointer stays valid because each vector receives only one element: the next emplace_back
    // grows the new child's own list, not the one that holds the child.
    for (int i = 1; i < length; ++i) at = &at->Children.emplace_back();
    return root;
}

// Catches JsonException only; another exception type escapes and ends the test. The "error: "
// prefix keeps a message from passing for JSON text.
template <class F>
std::string Outcome(F f) {
    try {
        return f();
    } catch (const JsonException& e) {
        return std::string("error: ") + e.what();
    }
}

// What was read is judged by how it is written again, so an expected text is in output form: the
// integer 3 read into a double is expected as 3.0.
template <class T = Sample>
std::string Read(const std::string& json) {
    return Outcome([&] { return JsonMapper::ToJson(JsonMapper::ToObject<T>(json)); });
}

template <class F>
std::string Write(F mutate) {
    return Outcome([&] {
        // A fresh Sample per call keeps one row's change from leaking into another.
        Sample s;
        mutate(s);
        return JsonMapper::ToJson(s);
    });
}

// The compact text of a default Sample with one fragment replaced.
std::string DefaultWith(const std::string& from, const std::string& to) {
    std::string text = JsonMapper::ToJson(Sample{});
    // Only the first match is replaced, so a fragment must occur first at the intended place.
    // "card_id":0 finds the top-level member, because the nested record writes -1.
    const size_t at = text.find(from);
    // A mistyped fragment gives a text that no JSON output equals, so the row fails and names the
    // fragment instead of comparing against the unchanged default.
    if (at == std::string::npos) return "fragment not found: " + from;
    return text.replace(at, from.size(), to);
}

TEST(JsonMapper, MappingRules) {
    struct Case {
        const char* what;
        // Usually JSON text or an "error: " message. The first row instead holds a search position
        // as text: find returns npos when no key starting with "optional_" was written.
        std::string actual;
        // Where the input should have no effect, as with keys in the wrong letter case, this is
        // simply the default Sample's text.
        std::string expected;
    };
    // Rows are evaluated while the array is built, before the first comparison. An integer is
    // typed by its size before it is assigned, so 4294967296, which is 2^32, is reported as Int64,
    // while 256 for a byte is reported as Int32. The float 0.1 is widened to a double, about
    // 0.10000000149011612, and written with 15 significant digits as 0.100000001490116. With the
    // duplicate "nested" key, the second object starts from a new Inner, so card_id 4 from the
    // first is lost and -1 comes back.
    const Case cases[] = {
        // Optional members: null left out, empty list written.
        {"optional null list and record are left out",
         std::to_string(Write([](Sample&) {}).find("optional_")), std::to_string(std::string::npos)},
        {"optional empty list is written",
         Write([](Sample& s) { s.OptionalList.emplace(); }),
         DefaultWith("\"numbers\":[]", "\"optional_list\":[],\"numbers\":[]")},
        {"non-optional nullable without value is null", Write([](Sample&) {}), DefaultWith("\"nullable\":null", "\"nullable\":null")},
        {"optional nullable without value is left out", Write([](Sample& s) { s.OptionalNumber = 4; }),
         DefaultWith("\"numbers\"", "\"optional_number\":4,\"numbers\"")},
        // Key resolution.
        {"JSON key matches", Read(R"({"card_id":5})"), DefaultWith("\"card_id\":0", "\"card_id\":5")},
        {"member name matches", Read(R"({"CardId":5})"), DefaultWith("\"card_id\":0", "\"card_id\":5")},
        {"other letter case matches nothing", Read(R"({"cardid":5,"Card_Id":6,"CARD_ID":7})"), JsonMapper::ToJson(Sample{})},
        {"own name wins over another member's JSON key", Read<Clash>(R"({"Beta":3})"), R"({"Beta":0,"beta":3})"},
        {"JSON key when no member has that name", Read<Clash>(R"({"beta":3})"), R"({"Beta":0,"beta":3})"},
        {"last duplicate key wins, nested record rebuilt",
         Read(R"({"nested":{"card_id":4},"nested":{"label":"y"}})"),
         DefaultWith("\"label\":\"x\"", "\"label\":\"y\"")},
        {"unknown key with a deeply nested value is skipped",
         Read(R"({"zzz":{"a":[[[{"b":{"c":[1,{"d":null}]}}]]],"e":"}"},"card_id":9})"),
         DefaultWith("\"card_id\":0", "\"card_id\":9")},
        // JSON null.
        {"null into a plain number fails", Read(R"({"card_id":null})"), "error: Can't assign null to an instance of type Int32"},
        {"null into a plain enum fails", Read(R"({"tint":null})"), "error: Can't assign null to an instance of type Colour"},
        {"null into a nullable stores null", Read(R"({"nullable":3,"nullable":null})"), JsonMapper::ToJson(Sample{})},
        {"null into an optional record stores null", Read(R"({"optional_nested":{"card_id":1},"optional_nested":null})"),
         JsonMapper::ToJson(Sample{})},
        {"null into string, list, record and map keeps the constructed values",
         Read(R"({"text":null,"numbers":null,"nested":null,"counts":null,"items":[null]})"),
         DefaultWith("\"items\":[]", "\"items\":[{\"card_id\":-1,\"label\":\"x\"}]")},
        {"null element of a number list fails", Read(R"({"numbers":[1,null]})"),
         "error: Can't assign null to an instance of type Int32"},
        // Enumerations travel as numbers.
        {"enum written as its number", Write([](Sample& s) { s.Tint = Colour::Blue; }), DefaultWith("\"tint\":1", "\"tint\":7")},
        {"enum read from a number", Read(R"({"tint":7})"), DefaultWith("\"tint\":1", "\"tint\":7")},
        {"enum read from a string fails", Read(R"({"tint":"Blue"})"),
         "error: Can't assign value 'Blue' (type String) to type Colour"},
        // Numbers.
        {"float 0.5", Write([](Sample& s) { s.Ratio = 0.5f; }), DefaultWith("\"ratio\":0.0", "\"ratio\":0.5")},
        {"float 2", Write([](Sample& s) { s.Ratio = 2.0f; }), DefaultWith("\"ratio\":0.0", "\"ratio\":2.0")},
        {"float 0.1 widened", Write([](Sample& s) { s.Ratio = 0.1f; }), DefaultWith("\"ratio\":0.0", "\"ratio\":0.100000001490116")},
        {"large double in exponent form", Write([](Sample& s) { s.Precise = 1e15; }), DefaultWith("\"precise\":0.0", "\"precise\":1E+15")},
        {"small double in exponent form", Write([](Sample& s) { s.Precise = -0.00001; }), DefaultWith("\"precise\":0.0", "\"precise\":-1E-05")},
        {"15 digits stay fixed", Write([](Sample& s) { s.Precise = 123456789012345.0; }),
         DefaultWith("\"precise\":0.0", "\"precise\":123456789012345.0")},
        {"non-finite double fails", Write([](Sample& s) { s.Precise = 1.0 / 0.0; }), "error: Can't write an infinite number as JSON"},
        {"integer into a double", Read(R"({"precise":3})"), DefaultWith("\"precise\":0.0", "\"precise\":3.0")},
        {"64-bit integer into a 32-bit member fails", Read(R"({"card_id":4294967296})"),
         "error: Can't assign value '4294967296' (type Int64) to type Int32"},
        {"32-bit integer into a 64-bit member", Read(R"({"big":5})"), DefaultWith("\"big\":0", "\"big\":5")},
        {"64-bit integers round trip", Read(R"({"big":-9223372036854775808,"unsigned":4294967295})"),
         DefaultWith("\"big\":0,\"unsigned\":0", "\"big\":-9223372036854775808,\"unsigned\":4294967295")},
        {"negative into unsigned fails", Read(R"({"unsigned":-1})"), "error: Can't assign value '-1' (type Int32) to type UInt32"},
        {"byte out of range fails", Read(R"({"small":256})"), "error: Can't assign value '256' (type Int32) to type Byte"},
        {"double into an integer fails", Read(R"({"card_id":1.0})"), "error: Can't assign value '1.0' (type Double) to type Int32"},
        {"double beyond float range fails", Read(R"({"ratio":1e39})"), "error: Can't assign value '1e39' (type Double) to type Single"},
        // Other kinds.
        {"string into a number fails", Read(R"({"card_id":"5"})"), "error: Can't assign value '5' (type String) to type Int32"},
        {"boolean into a string fails", Read(R"({"text":true})"), "error: Can't assign value 'true' (type Boolean) to type String"},
        {"number into a list fails", Read(R"({"numbers":5})"), "error: Can't assign value '5' (type Int32) to type List<Int32>"},
        {"array into a number fails", Read(R"({"card_id":[]})"), "error: Type Int32 can't act as an array"},
        {"array into a record fails", Read(R"({"nested":[1]})"), "error: Type Inner can't act as an array"},
        {"object into a number fails", Read(R"({"card_id":{}})"), "error: Type Int32 can't act as an object"},
        {"object into a list fails", Read(R"({"numbers":{}})"), "error: Type List<Int32> can't act as an object"},
        {"map keeps its keys", Read(R"({"counts":{"b":2,"a":1,"b":3}})"), DefaultWith("\"counts\":{}", "\"counts\":{\"a\":1,\"b\":3}")},
        // Strings.
        {"escapes", Write([](Sample& s) { s.Text = "\xC3\xA9\t\"\\/\x7F\x01\xF0\x9F\x98\x80\b\f\n\r"; }),
         DefaultWith("\"text\":\"\"", R"("text":"\u00E9\t\"\\/\u007F\u0001\uD83D\uDE00\b\f\n\r")")},
        {"invalid UTF-8 byte written as U+FFFD", Write([](Sample& s) { s.Text = "a\xFF" "b\xC3"; }),
         DefaultWith("\"text\":\"\"", R"("text":"a\uFFFDb\uFFFD")")},
        {"escapes read back", Read(R"({"text":"\u00e9\uD83D\uDE00\ud800x\/\'"})"),
         DefaultWith("\"text\":\"\"", R"("text":"\u00E9\uD83D\uDE00\uD800x/'")")},
        // Depth.
        {"51 nested records fail to write", Outcome([] { return JsonMapper::ToJson(Chain(51)); }),
         "error: Max allowed object depth reached while trying to export from type List<Node>"},
        {"50 nested records write and read back",
         Outcome([] { return std::to_string(JsonMapper::ToJson(JsonMapper::ToObject<Node>(JsonMapper::ToJson(Chain(50)))).size()); }),
         std::to_string(JsonMapper::ToJson(Chain(50)).size())},
        // Roots.
        {"root list", Outcome([] { return JsonMapper::ToJson(JsonMapper::ToObject<std::vector<int32_t>>(" [1, 2] ")); }), "[1,2]"},
        {"root null keeps the constructed record", Read("null"), JsonMapper::ToJson(Sample{})},
    };
    // EXPECT lets the loop go on after a mismatch, and the label is what identifies the failing
    // row.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(JsonMapper, WritesEveryMemberInDeclarationOrder) {
    Sample s;
    // Spelled out by hand because most rows of the table compare against text the mapper produced
    // itself; a change in member order or number format would shift both sides there and go
    // unnoticed. The three optional members are absent, the nullable one is null.
    EXPECT_EQ(JsonMapper::ToJson(s),
              "{\"card_id\":0,\"big\":0,\"unsigned\":0,\"small\":0,\"ratio\":0.0,\"precise\":0.0,\"flag\":false,"
              "\"text\":\"\",\"tint\":1,\"nullable\":null,\"numbers\":[],\"items\":[],"
              "\"nested\":{\"card_id\":-1,\"label\":\"x\"},\"counts\":{},\"Plain\":0}");
}

// Requests that carry nothing are records too: written as {}, reading skips whatever comes.
struct NoFields {
    ZV_JSON_RECORD(NoFields)
};
// Sets the two mappings side by side for an empty record: Always is written as {} even when
// untouched, Info only once it has a value.
struct HoldsNoFields {
    std::optional<NoFields> Info;
    NoFields Always;
    ZV_JSON_RECORD(HoldsNoFields,
        ZV_JSON_OPTIONAL(Info, "info"),
        ZV_JSON_FIELD(Always, "always"))
};

TEST(JsonMapper, RecordWithoutFieldsIsAnEmptyObject) {
    EXPECT_EQ(JsonMapper::ToJson(NoFields{}), "{}");
    EXPECT_EQ(JsonMapper::ToJson(JsonMapper::ToObject<NoFields>(R"({"a":[1,{"b":2}],"c":null})")), "{}");
    EXPECT_EQ(JsonMapper::ToJson(HoldsNoFields{}), R"({"always":{}})");
    // The object for "info" names no member of NoFields, yet its presence is enough to give Info a
    // value, which is then written as {}.
    const auto read = JsonMapper::ToObject<HoldsNoFields>(R"({"info":{"x":1},"always":{}})");
    EXPECT_TRUE(read.Info.has_value());
    EXPECT_EQ(JsonMapper::ToJson(read), R"({"info":{},"always":{}})");
    // Skipping unknown content does not extend to the root's kind: an array is still refused.
    EXPECT_THROW(JsonMapper::ToObject<NoFields>("[]"), JsonException);
}

TEST(JsonMapper, AMemberReadOverAValueChangesOnlyWhatTheTextNames) {
    // Both values differ from Inner's defaults of -1 and "x", so a member rebuilt from scratch
    // instead of read over would be caught.
    Inner kept{5, "kept"};
    const struct {
        const char* text;
        // The expected return value. It is false for a null, for a member that sits deeper than
        // the root object, and for a root that is an array; in those rows the target keeps 5 and
        // "kept".
        bool read;
        Inner expected;
    } cases[] = {
        {R"({"other":{"card_id":9},"inner":{"card_id":7}})", true, {7, "kept"}},
        {R"({"inner":{"label":"new","unknown":[1]}})", true, {5, "new"}},
        {R"({"inner":{}})", true, {5, "kept"}},
        {R"({"inner":null})", false, {5, "kept"}},
        {R"({"other":{"inner":{"card_id":7}}})", false, {5, "kept"}},
        {R"([{"inner":{"card_id":7}}])", false, {5, "kept"}},
    };
    for (const auto& c : cases) {
        // A new copy for each row, since a successful read changes the target.
        Inner into = kept;
        EXPECT_EQ(JsonMapper::ReadMemberOver(c.text, "inner", into), c.read) << c.text;
        EXPECT_EQ(into.CardId, c.expected.CardId) << c.text;
        EXPECT_EQ(into.Label, c.expected.Label) << c.text;
    }
    // A list is replaced whole; a value of the wrong kind throws and leaves the value as it was.
    std::vector<int32_t> list{1, 2, 3};
    EXPECT_TRUE(JsonMapper::ReadMemberOver(R"({"list":[4]})", "list", list));
    EXPECT_EQ(list, (std::vector<int32_t>{4}));
    Inner into = kept;
    // The valid card_id comes before the bad label, so a reader that assigned members as it went
    // would already have stored 7. Finding 5 afterwards shows that a failed read leaves no partial
    // result.
    EXPECT_THROW(JsonMapper::ReadMemberOver(R"({"inner":{"card_id":7,"label":3}})", "inner", into), JsonException);
    EXPECT_EQ(into.CardId, 5);
}

}  // namespace

namespace {

TEST(JsonUtilities, CompactByDefaultIndentedOnRequestSameContent) {
    using Modules::Common::JsonUtilities;
    Sample s;
    // Two default records and one map entry give the indented form nested content to lay out;
    // empty containers alone would test little.
    s.Items.resize(2);
    s.Counts["k"] = 3;
    const std::string compact = JsonUtilities::ToJson(s, false);
    EXPECT_EQ(compact, JsonMapper::ToJson(s));
    const std::string pretty = JsonUtilities::ToJson(s, true);
    EXPECT_NE(pretty, compact);
    // Reading the indented text and writing it compactly removes the layout, so any remaining
    // difference would be in the content.
    EXPECT_EQ(JsonMapper::ToJson(JsonUtilities::FromJson<Sample>(pretty)), compact);
    // The text stops right after the colon; input cut short must surface as a JsonException
    // through this wrapper too.
    EXPECT_THROW(JsonUtilities::FromJson<Sample>("{\"card_id\":"), JsonException);
}

}  // namespace
