/*
 * Pins the JSON text of the guild records for card requests, card presents, chat, battle partners
 * and the guild chest. Fresh records are compared with literal tables, and stored replies are read
 * and written back byte for byte before single members are checked. The last two tests cover what
 * an absent value means, both for card ids and for the chat body.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebApiRecordTesting.h"
#include "schema/GuildActivity.h"
#include "schema/GuildCardPresent.h"

namespace {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonMapper;
using WebApiRecordTesting::ExpectByteExactRoundTrip;

TEST(GuildActivity, ConstructedRecordsWriteTheirTables) {
    // The card id defaults are not uniform. A card request and a chest card start at -1, but the
    // guild_card_request inside the present result starts at 0. Code that looks for a missing card
    // cannot use one value for both.
    WebApiRecordTesting::ExpectConstructed({
        ZV_CONSTRUCTED(GuildCardRequestRequest, R"({"meta":$REQ,"card_id":-1})"),
        ZV_CONSTRUCTED(GuildCardRequestResponse, R"({"meta":$RESP,"player":$PLAYER})"),
        ZV_CONSTRUCTED(GuildCardPresentRequest, R"({"meta":$REQ,"chat_item_id":0,"count":0})"),
        ZV_CONSTRUCTED(GuildCardPresentResponse, R"({"meta":$RESP,"player":$PLAYER,"player_card":$CARD})"),
        ZV_CONSTRUCTED(GuildCardPresentReceiveRequest, R"({"meta":$REQ,"chat_item_id":0})"),
        ZV_CONSTRUCTED(GuildCardPresentReceiveResponse,
                       R"({"meta":$RESP,"card_present_result":{"guild_card_request":{"id":0,"guild_id":0,"player_id":0,)"
                       R"("player_name":"","card_id":0,"current_present_count":0,"max_present_count":0,)"
                       R"("received_present_count":0,"modified":"","created":""},"player_card":$CARD,"card_presents":[]}})"),
        ZV_CONSTRUCTED(GuildChatSayRequest, R"({"meta":$REQ})"),
        ZV_CONSTRUCTED(GuildChatSayResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildBattlePartnerRequestRequest, R"({"meta":$REQ})"),
        ZV_CONSTRUCTED(GuildBattlePartnerRequestResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildBattlePartnerCancelRequest, R"({"meta":$REQ})"),
        ZV_CONSTRUCTED(GuildBattlePartnerCancelResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(GuildBattleChestOpenRequest, R"({"meta":$REQ,"achieved_datetime":""})"),
        ZV_CONSTRUCTED(GuildBattleChestOpenResponse,
                       R"({"meta":$RESP,"chest":{"gold":0,"gem":0,"experience":0,"cards":[]},"player":$PLAYER,"cards":[],)"
                       R"("chest_slots":[]})"),
        ZV_CONSTRUCTED(GuildBattleChestOpenResponseChest, R"({"gold":0,"gem":0,"experience":0,"cards":[]})"),
        ZV_CONSTRUCTED(GuildBattleChestOpenResponseChestCardsItems, R"({"card_id":-1,"card_count":0})"),
    });
}

TEST(GuildActivity, RepliesRoundTripByteForByte) {
    const auto receive = ExpectByteExactRoundTrip<S::GuildCardPresentReceiveResponse>("guild_card_present_receive_reply.json");
    EXPECT_EQ(receive.CardPresentResult.CardPresents.size(), 2u);

    const auto present = ExpectByteExactRoundTrip<S::GuildCardPresentResponse>("guild_card_present_reply.json");
    EXPECT_EQ(present.PlayerCard.CardId, 1003);
    EXPECT_EQ(present.Player.Id, 104233);

    const auto chest = ExpectByteExactRoundTrip<S::GuildBattleChestOpenResponse>("guild_battle_chest_open_reply.json");
    EXPECT_EQ(chest.Chest.Gold, 1200);
    // The reply has two separate card lists, one inside the chest and one beside it. Both hold two
    // entries in this fixture, so the card id below is what identifies the chest's own list.
    ASSERT_EQ(chest.Chest.Cards.size(), 2u);
    EXPECT_EQ(chest.Chest.Cards[1].CardId, 1066);
    EXPECT_EQ(chest.Cards.size(), 2u);
    ASSERT_EQ(chest.ChestSlots.size(), 1u);
    EXPECT_EQ(chest.ChestSlots[0].Id, 2);
}

TEST(GuildActivity, CardEntriesWithoutValuesNameNoCard) {
    EXPECT_EQ(S::GuildCardRequestRequest{}.CardId, -1);
    // The entry gives a count but no card_id, so the id keeps its construction value of -1. Using
    // at() makes an empty list throw instead of reading past its end.
    EXPECT_EQ(JsonMapper::ToObject<S::GuildBattleChestOpenResponseChest>(R"({"cards":[{"card_count":2}]})").Cards.at(0).CardId,
              -1);
}

TEST(GuildActivity, ChatMessageWithoutBodyWritesNoBody) {
    // Written once and spliced into the expected strings, so the test depends only on how the body
    // is treated.
    const std::string meta = JsonMapper::ToJson(S::RequestMeta{});
    S::GuildChatSayRequest say;
    EXPECT_EQ(JsonMapper::ToJson(say), R"({"meta":)" + meta + "}");
    // An empty body is still a set one, so its key is written. Only an unset body is left out.
    say.Body = "";
    EXPECT_EQ(JsonMapper::ToJson(say), R"({"meta":)" + meta + R"(,"body":""})");
    say.Body = "ready? \xF0\x9F\xA6\x8A";
    EXPECT_EQ(JsonMapper::ToJson(say), R"({"meta":)" + meta + R"(,"body":"ready? \uD83E\uDD8A"})");
    EXPECT_EQ(JsonMapper::ToObject<S::GuildChatSayRequest>(R"({"body":null})").Body, std::nullopt);
}

}  // namespace
