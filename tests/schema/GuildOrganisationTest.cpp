/*
 * Pins the JSON form of the guild create, info, search, invite, join, kick, leave and position
 * records, going through JsonMapper in both directions. One table fixes what a default-built
 * record writes; the other tests start from reply fixtures, short hand-written JSON or records
 * filled member by member. Many comparisons are made on whole strings, so key order, null handling
 * and left-out members are checked together with the values. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebApiRecordTesting.h"
#include "schema/GuildOrganisation.h"

namespace {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonMapper;
using WebApiRecordTesting::ExpectByteExactRoundTrip;

TEST(GuildOrganisation, ConstructedRecordsWriteTheirTables) {
    // Every row pairs a record type with the text it writes straight after construction, so a
    // changed default, a renamed key or a reordered member fails its row. Tokens such as $REQ or
    // $GUILD are not JSON; they hold the place of a nested record. A member missing from a row,
    // such as keyword in GuildSearchRequest, is one that is left out until it is set.
    WebApiRecordTesting::ExpectConstructed({
        ZV_CONSTRUCTED(GuildCreateRequest,
                       R"({"meta":$REQ,"guild":{"name":"","icon":0,"description":"","accept_type":0,"locale":"",)"
                       R"("activity_time_type":0,"required_player_rating_point":0}})"),
        ZV_CONSTRUCTED(GuildCreateRequestGuild,
                       R"({"name":"","icon":0,"description":"","accept_type":0,"locale":"","activity_time_type":0,)"
                       R"("required_player_rating_point":0})"),
        ZV_CONSTRUCTED(GuildCreateResponse,
                       R"({"meta":$RESP,"result":"","guild":$GUILD,"player":$PLAYER,"chat_engine":$CHAT})"),
        ZV_CONSTRUCTED(GuildInfoGetRequest, R"({"meta":$REQ,"guild_id":0,"required_timeline":false})"),
        ZV_CONSTRUCTED(GuildInfoGetResponse,
                       R"({"meta":$RESP,"guild":$GUILD,"guild_members":[],"is_kick":false})"),
        ZV_CONSTRUCTED(GuildInfoGetResponseGuildTimeline, R"({})"),
        ZV_CONSTRUCTED(GuildInfoSetRequest,
                       R"({"meta":$REQ,"guild":{"id":0,"name":"","icon":0,"description":"","accept_type":0,)"
                       R"("activity_time_type":0,"required_player_rating_point":0}})"),
        ZV_CONSTRUCTED(GuildInfoSetRequestGuild,
                       R"({"id":0,"name":"","icon":0,"description":"","accept_type":0,"activity_time_type":0,)"
                       R"("required_player_rating_point":0})"),
        ZV_CONSTRUCTED(GuildInfoSetResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildSearchRequest,
                       R"({"meta":$REQ,"is_only_can_join":false,"min_joiners_count":0,"max_joiners_count":0,)"
                       R"("min_guild_rating_point":0})"),
        ZV_CONSTRUCTED(GuildSearchResponse, R"({"meta":$RESP,"global_guilds":[]})"),
        ZV_CONSTRUCTED(GuildRecommendGetRequest, R"({"meta":$REQ})"),
        ZV_CONSTRUCTED(GuildRecommendGetResponse, R"({"meta":$RESP,"guilds":[]})"),
        ZV_CONSTRUCTED(GuildMemberInviteRequest, R"({"meta":$REQ,"player_id":0})"),
        ZV_CONSTRUCTED(GuildMemberInviteResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildMemberInviteRefuseRequest, R"({"meta":$REQ})"),
        ZV_CONSTRUCTED(GuildMemberInviteRefuseResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildMemberJoinRequest, R"({"meta":$REQ,"guild_id":0})"),
        ZV_CONSTRUCTED(GuildMemberJoinResponse, R"({"meta":$RESP,"guild":$GUILD,"chat_engine":$CHAT})"),
        ZV_CONSTRUCTED(GuildMemberJoinRequestRequest, R"({"meta":$REQ,"guild_id":0,"message":""})"),
        ZV_CONSTRUCTED(GuildMemberJoinRequestResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildMemberJoinApproveRequest, R"({"meta":$REQ,"guild_join_request_id":0})"),
        ZV_CONSTRUCTED(GuildMemberJoinApproveResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildMemberJoinDenyRequest, R"({"meta":$REQ,"guild_join_request_id":0})"),
        ZV_CONSTRUCTED(GuildMemberJoinDenyResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildMemberKickRequest, R"({"meta":$REQ,"player_id":0})"),
        ZV_CONSTRUCTED(GuildMemberKickResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildMemberLeaveRequest, R"({"meta":$REQ,"guild_id":0})"),
        ZV_CONSTRUCTED(GuildMemberLeaveResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildMemberPositionChangeRequest, R"({"meta":$REQ,"player_id":0,"position":0})"),
        ZV_CONSTRUCTED(GuildMemberPositionChangeResponse, R"({"meta":$RESP})"),
    });
}

TEST(GuildOrganisation, RepliesRoundTripByteForByte) {
    const auto info = ExpectByteExactRoundTrip<S::GuildInfoGetResponse>("guild_info_get_reply.json");
    // The four bytes after the space are one UTF-8 character, U+1F98A, so the name has to arrive
    // in memory as whole UTF-8 and not as an escape sequence.
    EXPECT_EQ(info.Guild.Name, "Fox Den \xF0\x9F\xA6\x8A");
    EXPECT_EQ(info.Guild.Description, "Daily battles.\nBe kind, donate \"often\".");
    ASSERT_EQ(info.GuildMembers.size(), 3u);
    EXPECT_EQ(info.GuildMembers[2].Name, "m\xC3\xBCller");
    EXPECT_TRUE(info.GuildTimeline.has_value());
    // Meta and ChatEngine can both be absent. The && tests Meta before looking inside it, and the
    // ASSERT ends the test before the next line dereferences either.
    ASSERT_TRUE(info.Meta && info.Meta->SyncData.ChatEngine);
    EXPECT_EQ(info.Meta->SyncData.ChatEngine->Data[0].GuildId, 881);

    const auto search = ExpectByteExactRoundTrip<S::GuildSearchResponse>("guild_search_reply.json");
    ASSERT_EQ(search.GlobalGuilds.size(), 2u);
    EXPECT_EQ(search.GlobalGuilds[1].JoinersCount, 48);

    const auto create = ExpectByteExactRoundTrip<S::GuildCreateResponse>("guild_create_reply.json");
    EXPECT_EQ(create.Result, "ok");
    EXPECT_EQ(create.Player.GuildId, 881);
    EXPECT_EQ(create.ChatEngine.Url, "wss://chat.zorvane.invalid/");
}

// A search writes two kinds of member: plain ones such as is_only_can_join appear even at false or
// 0, while Keyword and ActivityTimeType appear only once they hold a value.
TEST(GuildOrganisation, SearchLeavesOutKeywordAndActivityUntilSet) {
    const std::string meta = JsonMapper::ToJson(S::RequestMeta{});
    S::GuildSearchRequest search;
    search.MinJoinersCount = 5;
    search.MaxJoinersCount = 50;
    EXPECT_EQ(JsonMapper::ToJson(search),
              R"({"meta":)" + meta +
                  R"(,"is_only_can_join":false,"min_joiners_count":5,"max_joiners_count":50,"min_guild_rating_point":0})");

    search.Keyword = "fox";
    search.IsOnlyCanJoin = true;
    search.ActivityTimeType = 0;  // a set zero is a criterion, not "any"
    // Keys follow the record's own order, not the order of assignment: keyword comes ahead of the
    // counts although it was set after them.
    const std::string full = R"({"meta":)" + meta +
                             R"(,"keyword":"fox","is_only_can_join":true,"min_joiners_count":5,"max_joiners_count":50,)"
                             R"("min_guild_rating_point":0,"activity_time_type":0})";
    EXPECT_EQ(JsonMapper::ToJson(search), full);
    // Reading the text back shows that both optional members are also recognised on input, the
    // zero included; a reader that dropped either would give a shorter string.
    EXPECT_EQ(JsonMapper::ToJson(JsonMapper::ToObject<S::GuildSearchRequest>(full)), full);
}

TEST(GuildOrganisation, InfoWithoutTimelineLeavesItAbsentAndTheRestConstructed) {
    // The first text lacks the keys and the second gives them as null. Both must leave guild and
    // guild_members as constructed, so a null neither clears nor fails a plain member here.
    for (const char* text : {R"({"is_kick":true})", R"({"guild_timeline":null,"guild":null,"guild_members":null,"is_kick":true})"}) {
        const auto info = JsonMapper::ToObject<S::GuildInfoGetResponse>(text);
        EXPECT_FALSE(info.GuildTimeline.has_value()) << text;
        EXPECT_EQ(JsonMapper::ToJson(info.Guild), JsonMapper::ToJson(S::GlobalGuild{})) << text;
        EXPECT_TRUE(info.GuildMembers.empty()) << text;
        EXPECT_TRUE(info.IsKick);
        // An absent timeline is left out of the output, not written as null.
        EXPECT_EQ(JsonMapper::ToJson(info).find("guild_timeline"), std::string::npos);
    }
}

TEST(GuildOrganisation, EachTimelineListIsOptionalOnItsOwn) {
    const auto info = JsonMapper::ToObject<S::GuildInfoGetResponse>(
        R"({"guild_timeline":{"messages":[{"id":1,"message":"hi"}],"card_requests":[]}})");
    ASSERT_TRUE(info.GuildTimeline.has_value());
    const auto& t = *info.GuildTimeline;
    ASSERT_TRUE(t.Messages.has_value());
    EXPECT_EQ((*t.Messages)[0].Message, "hi");
    ASSERT_TRUE(t.CardRequests.has_value());
    EXPECT_TRUE(t.CardRequests->empty());
    EXPECT_FALSE(t.Announces || t.ReplayLocals || t.ReplayRecommends || t.JoinRequests || t.BattleRequests || t.ChestSlots);
    // The input item had just id and message, yet it is written with its remaining members at
    // their defaults. The empty card_requests stays as [], while the six lists without a value
    // leave no key.
    EXPECT_EQ(JsonMapper::ToJson(t),
              R"({"messages":[{"id":1,"guild_id":0,"player_id":0,"player_name":"","position":0,"message":"hi","created":""}],)"
              R"("card_requests":[]})");
}

TEST(GuildOrganisation, SettingsTravelInsideGuild) {
    S::GuildInfoSetRequest set;
    set.Guild.Id = 881;
    set.Guild.Name = "Fox Den";
    set.Guild.Icon = 14;
    set.Guild.AcceptType = 2;
    const std::string text = JsonMapper::ToJson(set);
    // The leading comma shows that guild follows another member, and the closing }} ends guild and
    // then the request, so the settings are nested and not spread over the top level. Unset
    // members still travel at their defaults, such as an empty description.
    EXPECT_NE(text.find(R"(,"guild":{"id":881,"name":"Fox Den","icon":14,"description":"","accept_type":2,)"
                        R"("activity_time_type":0,"required_player_rating_point":0}})"),
              std::string::npos)
        << text;
}

}  // namespace
