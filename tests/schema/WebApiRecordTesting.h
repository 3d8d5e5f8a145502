#pragma once
// Shared checks of the web API record tests: a record built without arguments writes the text its
// table gives, and a hand-written reply reads into records and writes back byte for byte.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"
#include "schema/CommonResponseDefinitionsChatEngine.h"
#include "schema/GlobalGuild.h"
#include "schema/Player.h"
#include "schema/PlayerCard.h"
#include "schema/PlayerData.h"
#include "schema/WebApiEnvelope.h"

namespace WebApiRecordTesting {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonMapper;

inline std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/webapi/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Expected texts name the records owned elsewhere by a placeholder ($REQ for a new RequestMeta...),
// replaced by that record's own constructed text.
inline std::string Expand(std::string text) {
    const std::pair<const char*, std::string> nested[] = {
        {"$REQ", JsonMapper::ToJson(S::RequestMeta{})},
        {"$RESP", JsonMapper::ToJson(S::ResponseMeta{})},
        {"$PLAYERDATA", JsonMapper::ToJson(S::PlayerData{})},
        {"$PLAYER", JsonMapper::ToJson(S::Player{})},
        {"$CARD", JsonMapper::ToJson(S::PlayerCard{})},
        {"$GUILD", JsonMapper::ToJson(S::GlobalGuild{})},
        {"$CHAT", JsonMapper::ToJson(S::CommonResponseDefinitionsChatEngine{})},
        {"$BPP", JsonMapper::ToJson(S::CommonPlayerBattlesDefinitionsBattlePlayerPlayer{})},
    };
    for (const auto& [name, value] : nested) {
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
            text.replace(at, std::string(name).size(), value);
        }
    }
    return text;
}

struct ConstructedCase {
    const char* Name;
    std::string Written;     // the constructed record's text
    std::string ReadEmpty;   // the record read from {} and written again
    std::string ReadBack;    // the expected text read and written again
    std::string Expected;
};

template <class T>
ConstructedCase MakeCase(const char* name, const std::string& expected) {
    const std::string text = Expand(expected);
    return {name, JsonMapper::ToJson(T{}), JsonMapper::ToJson(JsonMapper::ToObject<T>("{}")),
            JsonMapper::ToJson(JsonMapper::ToObject<T>(text)), text};
}

#define ZV_CONSTRUCTED(T, expected) ::WebApiRecordTesting::MakeCase<S::T>(#T, expected)

inline void ExpectConstructed(const std::vector<ConstructedCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(c.Written, c.Expected) << c.Name;
        EXPECT_EQ(c.ReadEmpty, c.Expected) << c.Name << " read from {}";
        EXPECT_EQ(c.ReadBack, c.Expected) << c.Name << " read from its own text";
    }
}

// Reads the fixture into T and writes it back: the same bytes, and the same again from an indented
// copy (layout does not matter to the reader). Answers the record for further checks.
template <class T>
T ExpectByteExactRoundTrip(const std::string& name) {
    const std::string text = Fixture(name);
    EXPECT_FALSE(text.empty()) << name;
    T record = JsonMapper::ToObject<T>(text);
    EXPECT_EQ(JsonMapper::ToJson(record), text) << name;
    EXPECT_EQ(JsonMapper::ToJson(JsonMapper::ToObject<T>(nlohmann::json::parse(text).dump(2))), text) << name;
    return record;
}

}  // namespace WebApiRecordTesting
