// Deck and card wrappers on the wire: deck saves and purchases wait and merge, card ids become
// owned-card ids just before the send, and a purchase's answer updates the store's card.

#include "webapi/PlayerDeckSet.h"
#include "webapi/PlayerInfoGet.h"

#include "WrapperFixture.h"

#include <gtest/gtest.h>

using namespace WebApiTest;

namespace {

class PlayerDeckSetTest : public WrapperFixture {
protected:
    // Owned: card 1 as record 101, card 2 as record 102. Deck 1 holds cards 1 and 3 (not owned).
    void Own() {
        JS::PlayerData snapshot;
        snapshot.Player.ActiveDeckNo = 1;
        snapshot.Cards = {Card(101, 1, 1, 1), Card(102, 2, 1, 1)};
        snapshot.Deck = {JS::PlayerDeck{1, {{1, 1}, {3, 1}}}, JS::PlayerDeck{2, {{2, 1}}}};
        Data().Update(snapshot);
    }
    // Flattens a request for comparison: each row starts with the deck number, followed by the ids
    // of its cards in order, as in {1, 101, 103}.
    static std::vector<std::vector<int>> Ids(const JS::PlayerDeckSetRequest& r) {
        std::vector<std::vector<int>> out;
        for (const auto& d : r.Deck) {
            std::vector<int> ids{d.DeckNo};
            for (const auto& c : d.Cards) ids.push_back(c.Id);
            out.push_back(ids);
        }
        return out;
    }
};

}  // namespace

TEST_F(PlayerDeckSetTest, FourEditsWithinThirtySecondsSendOneSaveOfTheLastDecksWithOwnedCardIds) {
    Own();
    // Saves are queued at about 0, 5, 10 and 15 seconds. The last edit is number 3, which puts
    // card 1 into deck 2 and makes deck 2 the active one.
    for (int edit = 0; edit < 4; ++edit) {
        Data().Deck[1].Cards[0].CardId = edit % 2 == 0 ? 2 : 1;
        Data().Player.ActiveDeckNo = edit % 2 + 1;
        PlayerDeckSet::Send();
        Advance(5);
        Frames(3);
    }
    // Four saves have left a single waiting entry.
    EXPECT_EQ(queue->QueueForDebug().size(), 1u);
    EXPECT_EQ(host.LockCount(), 0);
    // Due 30 s after the last save was queued.
    Advance(24.9);
    Frames();
    EXPECT_EQ(server.Count("/player_deck_set"), 0);
    // The owned card of the last edit becomes a new owned record before the send.
    Data().AddCardCount(3, 1, 103);
    // About 5 seconds had passed since the last save when the loop ended, so 24.9 more gives 29.9
    // and this step 30.1, just past the wait.
    Advance(0.2);
    ASSERT_TRUE(PumpUntilIdle());

    const auto sent = RequestsTo("/player_deck_set");
    ASSERT_EQ(sent.size(), 1u);
    const auto body = BodyOf<JS::PlayerDeckSetRequest>(sent[0]);
    EXPECT_EQ(body.ActiveDeckNo, 2);
    // Card 1 has become record 101 in both decks. Card 3 has become 103, a record that did not
    // exist when the save was queued, so the ids are looked up at the send.
    EXPECT_EQ(Ids(body), (std::vector<std::vector<int>>{{1, 101, 103}, {2, 101}}));
}

TEST_F(PlayerDeckSetTest, IdsOfCardsNotOwnedTravelUnchanged) {
    Own();
    PlayerDeckSet::Send();
    // Flush sends the waiting save without letting the 30 seconds pass.
    queue->Flush();
    ASSERT_TRUE(PumpUntilIdle());
    const auto body = BodyOf<JS::PlayerDeckSetRequest>(RequestsTo("/player_deck_set").at(0));
    EXPECT_EQ(body.ActiveDeckNo, 1);
    // Card 3 has no owned record here, so its card id 3 stands in the place of a record id.
    EXPECT_EQ(Ids(body), (std::vector<std::vector<int>>{{1, 101, 3}, {2, 102}}));
}

TEST_F(PlayerDeckSetTest, PurchasesOfOneOfferMergeAndTheAnswersCardUpdatesTheStore) {
    Own();
    struct Buy {
        int cardId;
        int count;
        std::optional<std::string> date;
    };
    // A purchase joins the one queued just before it if card and date agree, two missing dates
    // included, and the counts are added: 1 and 2 go out as 3. Buying card 1, card 2 and card 1
    // again stays three requests, which keeps the order of purchases.
    const struct {
        const char* name;
        std::vector<Buy> buys;
        std::vector<std::pair<int, int>> sent;  // card id, count, in order
    } cases[] = {
        {"same card twice", {{1, 1, "2020-01-01"}, {1, 2, "2020-01-01"}}, {{1, 3}}},
        {"same card without dates", {{1, 1, std::nullopt}, {1, 1, std::nullopt}}, {{1, 2}}},
        {"another card between", {{1, 1, "2020-01-01"}, {2, 1, "2020-01-01"}, {1, 1, "2020-01-01"}},
         {{1, 1}, {2, 1}, {1, 1}}},
        {"same card of another day", {{1, 1, "2020-01-01"}, {1, 1, "2020-01-02"}}, {{1, 1}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below expect to start at 0, so the requests of the round before must be gone.
        server.Control("reset");
        // The envelope check refuses a reply whose client resource version differs from the
        // session's, so the defaults follow the reset before anything is sent.
        server.Defaults(R"({"resource_version_client":"client-v1","response_datetime":")" + kStart.ToString() + R"("})");
        server.Script("/player_card_buy", R"([{"extra":{"player_card":{"id":101,"card_id":1,"level":1,"count":40}}}])");
        // Puts card 1 back to a count of 1; otherwise the 40 left by the last round would satisfy
        // the check at the end of this one.
        Data().ReplaceCards({Card(101, 1, 1, 1), Card(102, 2, 1, 1)});
        for (const auto& b : c.buys) PlayerCardBuy::Send(b.cardId, b.count, b.date);
        EXPECT_EQ(host.LockCount(), 0);
        // Due 5 s after queueing, less the queue's allowance for the requests ahead of each.
        Advance(3.9);
        Frames();
        EXPECT_EQ(server.Count("/player_card_buy"), 0);
        // Brings the total to 5.1 seconds, past the 5 second wait.
        Advance(1.2);
        ASSERT_TRUE(PumpUntilIdle());
        std::vector<std::pair<int, int>> sent;
        for (const auto& r : RequestsTo("/player_card_buy")) {
            const auto body = BodyOf<JS::PlayerCardBuyRequest>(r);
            sent.emplace_back(body.BuyCardId, body.BuyCount);
        }
        EXPECT_EQ(sent, c.sent);
        // Only the first answer carries a card.
        EXPECT_EQ(Data().GetCardByCardId(1)->Count(), 40);
        // Card 2 stays at 1 even in the round that buys it: a purchase does not raise the count
        // locally, the answer does.
        EXPECT_EQ(Data().GetCardByCardId(2)->Count(), 1);
    }
    // The server still holds the requests of the last round, where the second purchase was the one
    // of the other day.
    const auto body = BodyOf<JS::PlayerCardBuyRequest>(RequestsTo("/player_card_buy").at(1));
    EXPECT_EQ(body.PublishDate, "2020-01-02");
}

TEST_F(PlayerDeckSetTest, ALevelUpSendsTheOwnedCardIdOfTheMomentItLeaves) {
    Own();
    // While this answer is held, the level-ups behind it stay queued and the store can change
    // before they leave.
    server.Script("/player_name_set", R"([{"hold":true}])");
    PlayerNameSet::Send("ahead");
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 1; }));
    PlayerCardLevelUp::Send(1);
    PlayerCardLevelUp::Send(3);  // not owned when queued
    Data().AddCardCount(3, 1, 103);
    PlayerCardLevelUp::Send(9);  // never owned
    server.Release("/player_name_set");
    ASSERT_TRUE(PumpUntilIdle());
    std::vector<int> ids;
    for (const auto& r : RequestsTo("/player_card_level_up")) ids.push_back(BodyOf<JS::PlayerCardLevelUpRequest>(r).PlayerCardId);
    // Card 1 goes out as 101, and card 3 as 103 although its record was added after queueing. Card
    // 9 has no record and keeps its own id.
    EXPECT_EQ(ids, (std::vector<int>{101, 103, 9}));
}

TEST_F(PlayerDeckSetTest, LoggedOutNothingIsQueued) {
    Own();
    // Here the logout is a missing authorization instead of a player id of -1. The decks and cards
    // are in place, so an empty queue cannot be put down to missing data.
    Utilities::Session().UpdateAuthorization(std::nullopt);
    PlayerDeckSet::Send();
    PlayerCardBuy::Send(1, 1, std::nullopt);
    PlayerCardLevelUp::Send(1);
    EXPECT_TRUE(queue->QueueForDebug().empty());
}
