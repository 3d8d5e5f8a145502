/*
 * Checks the guild timeline records at three levels: the text that default-built items write, the
 * values that the guild info reply puts into the timeline lists, and the battle record nested
 * inside replay items. Both timeline tests that use a fixture read the same reply,
 * guild_info_get_reply.json, and assert that the lists they use are present before indexing them.
 * Optional members are compared with std::nullopt, which separates an absent value from a zero or
 * an empty string. A last test reads a card present reply, where the request, the player's card
 * and the presents sit together in one result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebApiRecordTesting.h"
#include "schema/BattleRecord.h"
#include "schema/GlobalGuild.h"
#include "schema/GuildActivity.h"
#include "schema/GuildOrganisation.h"
#include "schema/GuildTimeline.h"

namespace {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonMapper;
using WebApiRecordTesting::Fixture;

TEST(GuildTimeline, ConstructedRecordsWriteTheirTables) {
    // Members that default to absent do not show in these rows: the announce row has no
    // operate_player_id, operate_player_name or position, and the battle request row has no
    // match_make_token. Adding a plain member to a record, or giving an optional one a default,
    // means changing its row here.
    WebApiRecordTesting::ExpectConstructed({
        ZV_CONSTRUCTED(GlobalGuild,
                       R"({"id":0,"shard_no":0,"name":"","description":"","joiners_count":0,"tag":"","locale":"","icon":0,)"
                       R"("accept_type":0,"player_id":0,"activity_time_type":0,"guild_rating_point":0,)"
                       R"("guild_battle_point":0,"battle_chest_open_datetime":"","battle_chest_last_achieved_datetime":"",)"
                       R"("required_player_rating_point":0,"weekly_donation_count":0,"total_donation_count":0,)"
                       R"("last_weekly_card_present_count_reset_datetime":"","created":""})"),
        ZV_CONSTRUCTED(CommonGlobalGuildMembersDefinitionsGlobalGuildMember,
                       R"({"id":0,"guild_id":0,"player_id":0,"position":0,"weekly_card_present_count":0,"rank":0,)"
                       R"("rating_point":0,"name":"","created":""})"),
        ZV_CONSTRUCTED(CommonGuildChatItemMessagesDefinitionsGuildChatItemMessage,
                       R"({"id":0,"guild_id":0,"player_id":0,"player_name":"","position":0,"message":"","created":""})"),
        ZV_CONSTRUCTED(CommonGuildChatItemAnnouncesDefinitionsGuildChatItemAnnounce,
                       R"({"id":0,"guild_id":0,"player_id":0,"player_name":"","announce_type":0,"created":""})"),
        ZV_CONSTRUCTED(CommonGuildChatItemReplayLocalsDefinitionsGuildChatItemReplayLocal,
                       R"({"id":0,"guild_id":0,"player_id":0,"player_name":"","share_message":"",)"
                       R"("player_battle_shard_no":0,"player_battle_id":0,"views_count":0,"battle_log":"","created":""})"),
        ZV_CONSTRUCTED(CommonGuildChatItemReplayRecommendsDefinitionsGuildChatItemReplayRecommend,
                       R"({"id":0,"guild_id":0,"player_id":0,"player_name":"","share_message":"","battle_replay_id":0,)"
                       R"("views_count":0,"battle_log":"","created":""})"),
        ZV_CONSTRUCTED(CommonGuildCardRequestsDefinitionsGuildCardRequest,
                       R"({"id":0,"guild_id":0,"player_id":0,"player_name":"","card_id":0,"current_present_count":0,)"
                       R"("max_present_count":0,"received_present_count":0,"modified":"","created":""})"),
        ZV_CONSTRUCTED(CommonGuildJoinRequestsDefinitionsGuildJoinRequest,
                       R"({"id":0,"guild_id":0,"player_id":0,"player_name":"","message":"","created":""})"),
        ZV_CONSTRUCTED(CommonGuildBattleRequestsDefinitionsGuildBattleRequest,
                       R"({"id":0,"player_id":0,"player_name":"","battle_type":0,"created":""})"),
        ZV_CONSTRUCTED(CommonGuildBattleChestSlotsDefinitionsGuildBattleChestSlot,
                       R"({"id":0,"achieved_datetime":""})"),
        ZV_CONSTRUCTED(CommonGuildCardPresentsDefinitionsCardPresentResult,
                       R"({"guild_card_request":{"id":0,"guild_id":0,"player_id":0,"player_name":"","card_id":0,)"
                       R"("current_present_count":0,"max_present_count":0,"received_present_count":0,"modified":"",)"
                       R"("created":""},"player_card":$CARD,"card_presents":[]})"),
        ZV_CONSTRUCTED(CommonGuildCardPresentsDefinitionsGuildCardPresent,
                       R"({"id":0,"guild_id":0,"player_id":0,"presenter_player_id":0,"presenter_player_name":"","count":0,)"
                       R"("created":""})"),
    });
}

// The timeline of the guild info reply, item by item.
TEST(GuildTimeline, ItemsReadIntoTheirMembers) {
    const auto reply = JsonMapper::ToObject<S::GuildInfoGetResponse>(Fixture("guild_info_get_reply.json"));
    ASSERT_TRUE(reply.GuildTimeline.has_value());
    const auto& t = *reply.GuildTimeline;
    // The lists are optional, so the test stops here if one is absent; the lines below dereference
    // them without asking again.
    ASSERT_TRUE(t.Messages && t.Announces && t.ReplayLocals && t.ReplayRecommends && t.CardRequests && t.JoinRequests &&
                t.BattleRequests && t.ChestSlots);
    // In memory the message holds a lone backslash, bare quotes and a real tab, so the reader has
    // undone the JSON escapes and not just copied them.
    EXPECT_EQ((*t.Messages)[0].Message, "gg! \\o/ \"nice\" push\tleft");
    ASSERT_EQ(t.Announces->size(), 2u);
    // An optional compared with a plain value is equal only if it is set, so this covers presence
    // and value in one step.
    EXPECT_EQ((*t.Announces)[0].OperatePlayerId, 104233);
    EXPECT_EQ((*t.Announces)[0].OperatePlayerName, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE5\xA4\xAA\xE9\x83\x8E \xC3\xA9");
    EXPECT_EQ((*t.Announces)[1].OperatePlayerId, std::nullopt);
    EXPECT_EQ((*t.Announces)[1].OperatePlayerName, std::nullopt);
    EXPECT_EQ((*t.Announces)[1].Position, std::nullopt);
    ASSERT_EQ(t.CardRequests->size(), 2u);
    EXPECT_EQ((*t.CardRequests)[0].LastReceivedDatetime, "2024-06-11 19:00:00");
    EXPECT_EQ((*t.CardRequests)[1].LastReceivedDatetime, std::nullopt);
    ASSERT_EQ(t.BattleRequests->size(), 2u);
    // The constructed row above writes battle_type as the number 0, while the member is compared
    // as an enum, so the value is converted on reading.
    EXPECT_EQ((*t.BattleRequests)[0].BattleType, S::GuildBattleType::Tag);
    EXPECT_EQ((*t.BattleRequests)[0].MatchMakeToken, "gb-7009-1f");
    EXPECT_EQ((*t.BattleRequests)[1].BattleType, S::GuildBattleType::FreeTag);
    EXPECT_EQ((*t.BattleRequests)[1].MatchMakeToken, std::nullopt);
    // AchievedDatetime starts out as an empty string and may stay one, unlike LastReceivedDatetime
    // above, which is absent when there is no value.
    EXPECT_EQ((*t.ChestSlots)[1].AchievedDatetime, "");
    EXPECT_EQ((*t.JoinRequests)[0].Message, "Hi! May I join?");
}

// A shared replay item carries a whole battle record as one escaped string: the string is the record's
// exact text, and the item writes it back escaped the same way.
TEST(GuildTimeline, ReplayItemsCarryTheBattleRecordAsEscapedText) {
    const auto reply = JsonMapper::ToObject<S::GuildInfoGetResponse>(Fixture("guild_info_get_reply.json"));
    ASSERT_TRUE(reply.GuildTimeline && reply.GuildTimeline->ReplayLocals && reply.GuildTimeline->ReplayRecommends);
    const std::string record = Fixture("../json/battle_record.json");
    const auto& local = (*reply.GuildTimeline->ReplayLocals)[0];
    const auto& recommend = (*reply.GuildTimeline->ReplayRecommends)[0];
    // Equality to the byte ties the reply fixture to battle_record.json: a change to the record's
    // spacing or key order has to be made in both replay items too.
    EXPECT_EQ(local.BattleLog, record);
    EXPECT_EQ(recommend.BattleLog, record);
    // Two readings are at work: the first turned the reply's string into plain text, and this one
    // parses that text as a document of its own.
    EXPECT_EQ(JsonMapper::ToJson(JsonMapper::ToObject<S::BattleRecord>(local.BattleLog)), record);

    const std::string item = JsonMapper::ToJson(local);
    EXPECT_EQ(JsonMapper::ToObject<S::CommonGuildChatItemReplayLocalsDefinitionsGuildChatItemReplayLocal>(item).BattleLog,
              record);
    // The raw literal shows one level of escaping: the record begins {"version":"1.4.2", and each
    // of those quotes gains one backslash inside the item. Bare quotes would end the string early,
    // and a second round of escaping would no longer read back as the record.
    EXPECT_NE(item.find(R"("battle_log":"{\"version\":\"1.4.2\",)"), std::string::npos) << item;
}

TEST(GuildTimeline, CardPresentResultReadsWhole) {
    const auto reply = JsonMapper::ToObject<S::GuildCardPresentReceiveResponse>(Fixture("guild_card_present_receive_reply.json"));
    const auto& result = reply.CardPresentResult;
    EXPECT_EQ(result.GuildCardRequest.CardId, 1042);
    // This 7 is the count of the player's card, while the 1 checked below is the count of a single
    // present; the two members live in different records.
    EXPECT_EQ(result.PlayerCard.Count, 7);
    ASSERT_EQ(result.CardPresents.size(), 2u);
    EXPECT_EQ(result.CardPresents[0].PresenterPlayerName, "Ana");
    EXPECT_EQ(result.CardPresents[1].Count, 1);
}

}  // namespace
