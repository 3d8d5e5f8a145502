/*
 * Checks the deck-saving and card-purchase records in both directions. Default text, a purchase
 * reply fixture and requests filled in by hand are compared with exact JSON, which fixes defaults,
 * optional keys and array order. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebApiRecordTesting.h"
#include "schema/PlayerDeckAndCard.h"

namespace {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonMapper;
using WebApiRecordTesting::ExpectByteExactRoundTrip;

TEST(PlayerDeckAndCard, ConstructedRecordsWriteTheirTables) {
    WebApiRecordTesting::ExpectConstructed({
        ZV_CONSTRUCTED(PlayerDeckSetRequest, R"({"meta":$REQ,"active_deck_no":0,"deck":[]})"),
        ZV_CONSTRUCTED(PlayerDeckSetRequestDeckItems, R"({"deck_no":0,"cards":[]})"),
        ZV_CONSTRUCTED(PlayerDeckSetRequestDeckItemsCardsItems, R"({"id":0})"),
        ZV_CONSTRUCTED(PlayerCardBuyRequest, R"({"meta":$REQ,"buy_card_id":-1,"buy_count":1})"),
        ZV_CONSTRUCTED(PlayerCardBuyResponse, R"({"meta":$RESP})"),
        ZV_CONSTRUCTED(PlayerCardLevelUpRequest, R"({"meta":$REQ,"player_card_id":0})"),
    });
}

TEST(PlayerDeckAndCard, PurchaseReplyRoundTripsByteForByte) {
    const auto reply = ExpectByteExactRoundTrip<S::PlayerCardBuyResponse>("player_card_buy_reply.json");
    ASSERT_TRUE(reply.PlayerCard.has_value());
    EXPECT_EQ(reply.PlayerCard->CardId, 1030);
    EXPECT_EQ(reply.PlayerCard->Count, 12);
}

// An unset purchase has a card id of -1, not 0, and a count of 1. publish_date has no default
// text: it takes its place between the two only when assigned.
TEST(PlayerDeckAndCard, PurchaseNamesNoCardAndOneCopyUntilSetAndPublishDateOnlyWhenSet) {
    const std::string meta = JsonMapper::ToJson(S::RequestMeta{});
    S::PlayerCardBuyRequest buy;
    EXPECT_EQ(JsonMapper::ToJson(buy), R"({"meta":)" + meta + R"(,"buy_card_id":-1,"buy_count":1})");
    buy.BuyCardId = 1030;
    buy.PublishDate = "2024-05-02";
    buy.BuyCount = 3;
    EXPECT_EQ(JsonMapper::ToJson(buy),
              R"({"meta":)" + meta + R"(,"buy_card_id":1030,"publish_date":"2024-05-02","buy_count":3})");
}

TEST(PlayerDeckAndCard, PurchaseReplyWithoutCardHasNone) {
    // A missing key and an explicit null must both leave the optional empty.
    for (const char* text : {R"({})", R"({"player_card":null})"}) {
        EXPECT_FALSE(JsonMapper::ToObject<S::PlayerCardBuyResponse>(text).PlayerCard.has_value()) << text;
    }
}

TEST(PlayerDeckAndCard, DecksTravelInOrderWithTheirCards) {
    S::PlayerDeckSetRequest set;
    set.ActiveDeckNo = 2;
    for (int32_t no = 1; no <= 2; ++no) {
        S::PlayerDeckSetRequestDeckItems deck;
        deck.DeckNo = no;
        // An owned card travels as its owned-card id, one not owned keeps its card id.
        deck.Cards = {{600112 + no}, {1042}};
        set.Deck.push_back(deck);
    }
    const std::string text = JsonMapper::ToJson(set);
    // With no running from 1 to 2, 600112 + no gives 600113 and 600114, so the decks differ and a
    // swapped order would show. The text ahead of the tail is the meta envelope, which this
    // comparison skips.
    const std::string tail =
        R"(,"active_deck_no":2,"deck":[{"deck_no":1,"cards":[{"id":600113},{"id":1042}]},)"
        R"({"deck_no":2,"cards":[{"id":600114},{"id":1042}]}]})";
    // Without this check a text shorter than the tail would make the unsigned subtraction wrap,
    // and substr would throw instead of reporting a failed comparison.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(JsonMapper::ToJson(JsonMapper::ToObject<S::PlayerDeckSetRequest>(text)), text);
}

}  // namespace
