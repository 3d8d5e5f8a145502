/*
 * Pins the JSON form of the messages exchanged with a battle room. The first two tests write
 * records and compare whole strings, so key names, their order and the defaults are all fixed. The
 * third reads payloads and checks the members they land in, including null, absent and wrongly
 * typed values. The records are plain aggregates converted by JsonMapper, with no state shared
 * between the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/JsonException.h"
#include "json/JsonMapper.h"
#include "schema/BattleRoomMessages.h"
#include "schema/CommonSocketBattleDefinitions.h"
#include "schema/SocketBattleRoom.h"

namespace {

using Zorvane::Json::JsonMapper;
namespace S = Zorvane::JsonSchema;

// Shortens the call so that each row of the table below fits next to its expected text.
template <class T>
std::string Json(const T& v) {
    return JsonMapper::ToJson(v);
}

TEST(BattleRoomRecords, NewRecordsWriteTheirKeysInOrderWithTheirDefaults) {
    // The records have different types, so each is written while the table is built and only the
    // strings are kept. Records whose members are all optional, such as SocketBattleResult, come
    // out as an empty object.
    const struct {
        std::string written;
        const char* expected;
    } cases[] = {
        {Json(S::CommonSocketBattleDefinitionsEmptyRequest{}), R"({"meta":{"player_id":0}})"},
        {Json(S::CommonSocketBattleDefinitionsEmptyResponse{}), R"({"meta":{"result_code":0}})"},
        {Json(S::CommonSocketBattleDefinitionsErrorResponse{}), R"({"meta":{"result_code":0},"message":""})"},
        {Json(S::CommonSocketBattleDefinitionsOnBattleRoomJoinSoon{}),
         R"({"battle_player":{"player":{"id":0,"name":"","rank":0,"rating_point":0,"ranking":null},"deck":[]},"auth_token":""})"},
        {Json(S::SocketBattleRoomJoinRequest{}), R"({"player_id":0,"room_id":""})"},
        {Json(S::SocketBattleRoomAuthRequest{}), R"({"auth_token":""})"},
        {Json(S::SocketBattleRoomAuthResponse{}), R"({"meta":{"result_code":0},"player_ids":[]})"},
        {Json(S::SocketBattleRoomCommandRequest{}), R"({"c":[]})"},
        {Json(S::SocketBattleRoomCommandResponse{}), R"({"c":[]})"},
        {Json(S::SocketBattleRoomMessageRequest{}), R"({"t":0,"c":""})"},
        {Json(S::SocketBattleRoomMessageResponse{}), R"({"t":0,"c":"","f":0})"},
        {Json(S::SocketBattleRoomLogGetRequest{}), R"({})"},
        {Json(S::SocketBattleRoomLogGetResponse{}), R"({"meta":{"result_code":0},"log":{"turn":0,"list":[]}})"},
        {Json(S::BattleJoinReturnCommand{}), R"({"ret":0,"time":0,"players":[]})"},
        {Json(S::SocketBattleResult{}), R"({})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST(BattleRoomRecords, OptionalMembersAreWrittenOnlyWhenSet) {
    // The values are given by position, so changing the order of the members would change their
    // meaning here. An unset third member drops the key p, whereas the next record writes it as a
    // list.
    S::SocketBattleRoomMessageRequest everyone{5, "hello", std::nullopt};
    EXPECT_EQ(Json(everyone), R"({"t":5,"c":"hello"})");
    S::SocketBattleRoomMessageRequest some{5, "hello", std::vector<int32_t>{11, 12}};
    EXPECT_EQ(Json(some), R"({"t":5,"c":"hello","p":[11,12]})");

    S::SocketBattleResult result{1, std::vector<int32_t>{80, 75}, 100};
    EXPECT_EQ(Json(result), R"({"status":1,"battle_points":[80,75],"recommend_point":100})");
    // Clearing the middle member must remove its key together with one comma, leaving its
    // neighbours joined correctly.
    result.BattlePoints.reset();
    EXPECT_EQ(Json(result), R"({"status":1,"recommend_point":100})");

    S::CommonSocketBattleDefinitionsErrorResponse error;
    // An engaged but empty debug object is written as {}, so being present and having content are
    // separate things.
    error.DebugInfo.emplace();
    EXPECT_EQ(Json(error), R"({"meta":{"result_code":0},"message":"","_debugInfo":{}})");
}

TEST(BattleRoomRecords, ServerPayloadsReadIntoTheirMembers) {
    const auto auth = JsonMapper::ToObject<S::SocketBattleRoomAuthResponse>(
        R"({"meta":{"result_code":0,"server_time":1},"player_ids":[1204,88]})");
    EXPECT_EQ(auth.PlayerIds, (std::vector<int32_t>{1204, 88}));

    const auto log = JsonMapper::ToObject<S::SocketBattleRoomLogGetResponse>(
        R"({"meta":{"result_code":0},"log":{"turn":3100,"list":[{"c":[2,1150,0,0,1003,45,20,1150]},{"c":[4,1320,1,0,2]}]}})");
    EXPECT_EQ(log.Log.Turn, 3100);
    // Stops the test before the second entry is indexed if the list is shorter than expected.
    ASSERT_EQ(log.Log.List.size(), 2u);
    EXPECT_EQ(log.Log.List[1].C, (std::vector<int32_t>{4, 1320, 1, 0, 2}));

    const auto message = JsonMapper::ToObject<S::SocketBattleRoomMessageResponse>(R"({"t":13,"c":"","f":7})");
    EXPECT_EQ(message.T, 13);
    EXPECT_EQ(message.F, 7);

    // The debug object holds nested lists and objects of no fixed shape. Reading must step over
    // them and still fill the members before it.
    const auto error = JsonMapper::ToObject<S::CommonSocketBattleDefinitionsErrorResponse>(
        R"({"meta":{"result_code":401},"message":"auth","_debugInfo":{"stack":["a",{"b":1}]}})");
    EXPECT_EQ(error.Meta.ResultCode, 401);
    EXPECT_TRUE(error.DebugInfo.has_value());  // its contents are skipped
    EXPECT_FALSE(JsonMapper::ToObject<S::CommonSocketBattleDefinitionsErrorResponse>(R"({"_debugInfo":null})").DebugInfo);

    const auto join = JsonMapper::ToObject<S::BattleJoinReturnCommand>(R"({"ret":0,"time":12,"players":[1204,0,0,0]})");
    EXPECT_EQ(join.Time, 12);
    // The zeros are kept as entries, so the list always has the length the payload gave it.
    EXPECT_EQ(join.Players, (std::vector<int32_t>{1204, 0, 0, 0}));

    // A null status and an absent recommend_point both read as unset, while the list between them
    // is filled normally.
    const auto result = JsonMapper::ToObject<S::SocketBattleResult>(R"({"status":null,"battle_points":[3,4]})");
    EXPECT_FALSE(result.Status);
    EXPECT_EQ(result.BattlePoints, (std::vector<int32_t>{3, 4}));
    EXPECT_FALSE(result.RecommendPoint);

    // One text entry among the numbers refuses the whole message, so no partly filled command list
    // is returned.
    EXPECT_THROW(JsonMapper::ToObject<S::SocketBattleRoomCommandResponse>(R"({"c":[1,"2"]})"),
                 Zorvane::Json::JsonException);
}

}  // namespace
