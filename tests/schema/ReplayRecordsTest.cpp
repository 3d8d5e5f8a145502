/*
 * Checks the replay listing, viewing and sharing records. Default-built text is fixed in two
 * tables, and a recommended-replay reply is read, written back and then opened one level deeper,
 * since its battle_log string is itself a battle record in JSON. The other tests cover an absent
 * list, players without values and requests filled in by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebApiRecordTesting.h"
#include "schema/BattleRecord.h"
#include "schema/CommonBattleReplayDefinitionsBattleReplay.h"
#include "schema/ReplayRecords.h"

namespace {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonMapper;
using WebApiRecordTesting::ExpectByteExactRoundTrip;
using WebApiRecordTesting::Fixture;

TEST(ReplayRecords, ConstructedRecordsWriteTheirTables) {
    // The listing request writes battle_type and league as null while they are unset, rather than
    // leaving them out or writing 0.
    WebApiRecordTesting::ExpectConstructed({
        ZV_CONSTRUCTED(RecommendBattleReplayGetRequest, R"({"meta":$REQ,"battle_type":null,"league":null})"),
        ZV_CONSTRUCTED(RecommendBattleReplayGetResponse, R"({"meta":$RESP,"data":[]})"),
        ZV_CONSTRUCTED(BattleReplayViewRequest, R"({"meta":$REQ,"battle_replay_id":0})"),
        ZV_CONSTRUCTED(BattleReplayLocalShareRequest,
                       R"({"meta":$REQ,"player_battle_id":0,"share_message":""})"),
        ZV_CONSTRUCTED(BattleReplayLocalShareResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(BattleReplayRecommendShareRequest,
                       R"({"meta":$REQ,"battle_replay_id":0,"share_message":""})"),
        ZV_CONSTRUCTED(BattleReplayRecommendShareResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(BattleReplayLocalViewRequest, R"({"meta":$REQ,"chat_item_id":0})"),
        ZV_CONSTRUCTED(BattleReplayLocalViewResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(BattleReplayRecommendViewRequest, R"({"meta":$REQ,"chat_item_id":0})"),
        ZV_CONSTRUCTED(BattleReplayRecommendViewResponse, R"({"meta":$RESP})"),
    });
}

TEST(ReplayRecords, ConstructedReplayListRecordsWriteTheirTables) {
    // A replay player is an empty object until something is set, and a new replay has no players
    // key.
    WebApiRecordTesting::ExpectConstructed({
        ZV_CONSTRUCTED(CommonBattleReplayDefinitionsBattleReplay,
                       R"({"battle_replay_id":0,"views_count":0,"battle_log":"","battle_room_id":""})"),
        ZV_CONSTRUCTED(CommonBattleReplayDefinitionsPlayersItems, R"({})"),
    });
}

TEST(ReplayRecords, ReplyRoundTripsByteForByteWithTheBattleRecordAsText) {
    const auto reply = ExpectByteExactRoundTrip<S::RecommendBattleReplayGetResponse>("recommend_battle_replay_get_reply.json");
    ASSERT_EQ(reply.Data.size(), 2u);
    const auto& first = reply.Data[0];
    EXPECT_EQ(first.BattleReplayId, 901);
    ASSERT_TRUE(first.Players.has_value());
    ASSERT_EQ(first.Players->size(), 2u);
    EXPECT_EQ((*first.Players)[0].Ranking, 3);
    EXPECT_EQ((*first.Players)[1].Ranking, std::nullopt);
    // The second entry has no players at all, which is not the same as an empty list; the optional
    // keeps the two apart.
    EXPECT_FALSE(reply.Data[1].Players.has_value());

    // The escaped text unescapes to the whole record, which reads and writes back unchanged.
    const std::string record = Fixture("../json/battle_record.json");
    EXPECT_EQ(first.BattleLog, record);
    const auto battle = JsonMapper::ToObject<S::BattleRecord>(first.BattleLog);
    EXPECT_EQ(battle.PlayerBattleId, 5531087);
    EXPECT_EQ(JsonMapper::ToJson(battle), record);
}

TEST(ReplayRecords, ListWithoutEntriesOrWithoutDataIsEmpty) {
    // An empty array, a missing key and a null give the same result, so Data can be looped over
    // without a presence check.
    for (const char* text : {R"({"data":[]})", R"({})", R"({"data":null})"}) {
        const auto reply = JsonMapper::ToObject<S::RecommendBattleReplayGetResponse>(text);
        EXPECT_TRUE(reply.Data.empty()) << text;
    }
}

TEST(ReplayRecords, ReplayPlayerWithoutValuesWritesNothing) {
    // Three shapes share one array: a player_id alone, an explicit null and an empty object. The
    // null is read as no value and is not kept, so the second player is written as {} like the
    // third.
    const auto players = JsonMapper::ToObject<std::vector<S::CommonBattleReplayDefinitionsPlayersItems>>(
        R"([{"player_id":7},{"ranking":null},{}])");
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0].PlayerId, 7);
    EXPECT_EQ(players[0].Ranking, std::nullopt);
    EXPECT_EQ(JsonMapper::ToJson(players), R"([{"player_id":7},{},{}])");
}

TEST(ReplayRecords, ShareRequestsCarryTheirMembers) {
    S::BattleReplayLocalShareRequest local;
    local.PlayerBattleId = 5531087;
    // The quotes inside the message force escaping: the raw literal below expects a backslash
    // ahead of both.
    local.ShareMessage = "Comeback \"at\" 0:05";
    const std::string meta = JsonMapper::ToJson(S::RequestMeta{});
    EXPECT_EQ(JsonMapper::ToJson(local),
              R"({"meta":)" + meta + R"(,"player_battle_id":5531087,"share_message":"Comeback \"at\" 0:05"})");

    S::RecommendBattleReplayGetRequest list;
    list.BattleType = S::BattleType::Single;
    list.League = 4;
    // The enum is written as its number, Single as 1, in place of the null of an unset request.
    EXPECT_EQ(JsonMapper::ToJson(list), R"({"meta":)" + meta + R"(,"battle_type":1,"league":4})");
}

}  // namespace
