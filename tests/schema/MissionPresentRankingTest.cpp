/*
 * Checks the mission, present and ranking records: what they write when newly built, that three
 * reply fixtures survive reading and writing unchanged, and how missing or null input is treated.
 * Ranking is the subtle part, because its records mix two kinds of optional member. Some, such as
 * guild_id and icon, are written as null when empty, while player_id and prev_ranking are left out
 * altogether.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebApiRecordTesting.h"
#include "schema/MissionPresentRanking.h"

namespace {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonMapper;
using WebApiRecordTesting::ExpectByteExactRoundTrip;

TEST(MissionPresentRanking, ConstructedRecordsWriteTheirTables) {
    WebApiRecordTesting::ExpectConstructed({
        ZV_CONSTRUCTED(MissionListGetRequest, R"({"meta":$REQ})"),
        ZV_CONSTRUCTED(MissionListGetResponse, R"({"meta":$RESP,"mission":[]})"),
        ZV_CONSTRUCTED(MissionRewardGetRequest, R"({"meta":$REQ})"),
        ZV_CONSTRUCTED(PresentGetRequest, R"({"meta":$REQ,"id":0})"),
        ZV_CONSTRUCTED(PresentGetResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(RankingGetRequest, R"({"meta":$REQ,"type":0})"),
        ZV_CONSTRUCTED(RankingGetResponse,
                       R"({"meta":$RESP,"ranking":{"ranking_schedule_id":null,"global":[],"local":[]}})"),
        ZV_CONSTRUCTED(RankingGetResponseRanking, R"({"ranking_schedule_id":null,"global":[],"local":[]})"),
        ZV_CONSTRUCTED(RankingGetResponsePrevRanking,
                       R"({"ranking_schedule_id":null,"global":[],"local":[]})"),
        ZV_CONSTRUCTED(RankingList,
                       R"({"ranking":null,"name":"","locale":"","rating_point":0,"guild_id":null,"guild_name":"",)"
                       R"("icon":null,"joiners_count":null})"),
    });
}

TEST(MissionPresentRanking, RepliesRoundTripByteForByte) {
    const auto missions = ExpectByteExactRoundTrip<S::MissionListGetResponse>("mission_list_get_reply.json");
    ASSERT_EQ(missions.Mission.size(), 2u);
    EXPECT_EQ(missions.Mission[1].ReceivedStage, 2);

    const auto present = ExpectByteExactRoundTrip<S::PresentGetResponse>("present_get_reply.json");
    ASSERT_TRUE(present.PlayerCard.has_value());
    EXPECT_EQ(present.PlayerCard->Count, 15);

    const auto ranking = ExpectByteExactRoundTrip<S::RankingGetResponse>("ranking_get_reply.json");
    EXPECT_EQ(ranking.Ranking.RankingScheduleId, 24);
    ASSERT_EQ(ranking.Ranking.Global.size(), 3u);
    // In this row the ranking, guild and icon are absent and must not turn into 0, which would
    // read as a real value.
    EXPECT_EQ(ranking.Ranking.Global[2].Ranking, std::nullopt);
    EXPECT_EQ(ranking.Ranking.Global[2].GuildId, std::nullopt);
    EXPECT_EQ(ranking.Ranking.Global[2].Icon, std::nullopt);
    ASSERT_TRUE(ranking.PrevRanking.has_value());
    ASSERT_EQ(ranking.PrevRanking->Global.size(), 1u);
    EXPECT_EQ(ranking.PrevRanking->Global[0].PlayerId, std::nullopt) << "a guild row has no player";
    EXPECT_TRUE(ranking.PrevRanking->Local.empty());
}

TEST(MissionPresentRanking, RewardRequestWithoutMissionWritesTheEnvelopeAlone) {
    const std::string meta = JsonMapper::ToJson(S::RequestMeta{});
    S::MissionRewardGetRequest reward;
    EXPECT_EQ(JsonMapper::ToJson(reward), R"({"meta":)" + meta + "}");
    // Setting the id adds one key after meta: with 9 the text gains ,"mission_id":9 before the
    // closing brace.
    reward.MissionId = 9;
    EXPECT_EQ(JsonMapper::ToJson(reward), R"({"meta":)" + meta + R"(,"mission_id":9})");
}

TEST(MissionPresentRanking, RankingWithoutPreviousSeasonOrRankingKeepsItsConstruction) {
    // An empty object, a null previous ranking, and null in both places must all give the same
    // constructed reply. In the first two texts ranking is simply missing; in the third an
    // explicit null leaves the plain member as built.
    for (const char* text : {R"({})", R"({"prev_ranking":null})", R"({"ranking":null,"prev_ranking":null})"}) {
        const auto reply = JsonMapper::ToObject<S::RankingGetResponse>(text);
        EXPECT_FALSE(reply.PrevRanking.has_value()) << text;
        EXPECT_EQ(reply.Ranking.RankingScheduleId, std::nullopt) << text;
        EXPECT_TRUE(reply.Ranking.Global.empty() && reply.Ranking.Local.empty()) << text;
    }
}

TEST(MissionPresentRanking, RankingRowWithoutPlayerReadsNoPlayer) {
    const auto row = JsonMapper::ToObject<S::RankingList>(R"({"ranking":4,"name":"Night Owls","rating_point":51020})");
    EXPECT_EQ(row.PlayerId, std::nullopt);
    EXPECT_EQ(row.Ranking, 4);
    // The absences differ on output: PlayerId has no value and no key, while GuildId, Icon and
    // JoinersCount have no value but are written as null. The locale and guild name, not in the
    // input, come out as empty strings.
    EXPECT_EQ(JsonMapper::ToJson(row),
              R"({"ranking":4,"name":"Night Owls","locale":"","rating_point":51020,"guild_id":null,"guild_name":"",)"
              R"("icon":null,"joiners_count":null})");
}

TEST(MissionPresentRanking, PresentWithoutCardHasNone) {
    EXPECT_FALSE(JsonMapper::ToObject<S::PresentGetResponse>(R"({"meta":{"status":200}})").PlayerCard.has_value());
}

}  // namespace
