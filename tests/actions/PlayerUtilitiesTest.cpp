// Profile, card, shop, present, mission, replay and ranking actions: the local rule, the local change,
// the request on the wire, and refusals that change and send nothing.

#include "actions/PlayerUtilities.h"

#include "ActionsFixture.h"
#include "prefs/PlayerPrefs.h"
#include "schema/ReplayRecords.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace ActionsTest;

namespace {

class PlayerUtilitiesTest : public ActionsFixture {
protected:
    // Has to match the day of the fixture's clock, because an offer with a date is on sale just on
    // that local day.
    static constexpr const char* kToday = "2020-01-01";

    // Card 1 owned (record 101, 3 copies, level 1) in both decks; cards 1 and 3 on offer today, card 2
    // yesterday only.
    void Own(int bought1 = 0) {
        JS::PlayerData snapshot;
        snapshot.Player.ActiveDeckNo = 1;
        snapshot.Player.Rank = 1;
        snapshot.Cards = {Card(101, 1, 1, 3)};
        // Card 1 sits first in deck 1 and second in deck 2, so a level-up has to find it by card
        // id and not by position.
        snapshot.Deck = {JS::PlayerDeck{1, {{1, 1}, {2, 1}}}, JS::PlayerDeck{2, {{4, 1}, {1, 1}}}};
        Data().Update(snapshot);
        // A fresh section: the merge would keep a higher count of an earlier case.
        Data().ResetSyncData(false);
        // Three kinds of offer: one dated today, one without a date that is on sale whatever the
        // day, and one of yesterday that must be treated as not on sale.
        SetCardShop("c1", Offer(1, kToday, bought1) + "," + Offer(3, "", 0) + "," + Offer(2, "2019-12-31", 0));
    }
    bool Idle() { return PumpUntilIdle(); }
};

}  // namespace

TEST_F(PlayerUtilitiesTest, UnitBuyCostSumsEachCopysStepInSixtyFourBitsAndRefusesWhatDoesNotFit) {
    const struct {
        const char* name;
        int cardId;
        int bought;
        int count;
        // The n-th copy of the day costs n times the initial gold, so two copies after three
        // bought cost 10 x (4 + 5) = 90. A result of 0 covers nothing to buy, an unknown card and
        // a sum that does not fit, so a caller must not read it as free. The day's limit of 5
        // plays no part here, since 20000 copies still get a price. For the largest count the sum
        // is about 2.3e19, past 64 bits as well, so the calculation has to give up before it gets
        // there.
        int cost;
    } cases[] = {
        {"three of none bought", 1, 0, 3, 10 + 20 + 30},
        {"one after two", 1, 2, 1, 30},
        {"two after three", 1, 3, 2, 40 + 50},
        {"no copies", 1, 0, 0, 0},
        {"a negative count", 1, 0, -2, 0},
        {"rare: two of none bought", 3, 0, 2, 20 + 40},
        {"a card without a shop row", 99, 0, 1, 0},
        // 20000 copies: 10 x (1 + ... + 20000) = 2,000,100,000 still fits.
        {"the largest sum that fits", 1, 0, 20000, 2000100000},
        // 100000 copies: 50,000,500,000 gold; in 32 bits it wrapped to a small positive price.
        {"a sum past int32", 1, 0, 100000, 0},
        {"the largest count", 1, 0, std::numeric_limits<std::int32_t>::max(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Own(c.bought);
        EXPECT_EQ(PlayerUtilities::UnitBuyCost(c.cardId, c.count), c.cost);
    }
}

TEST_F(PlayerUtilitiesTest, TodaysOfferCountAndCapacity) {
    const struct {
        const char* name;
        int cardId;
        int bought;
        int count;     // UnitBuyCount
        // Capacity is the shop row's daily quantity less the copies already bought: 5 - 2 = 3 for
        // card 1, and 20 for card 3 of the rarer kind.
        int capacity;  // UnitBuyCapacity
    } cases[] = {
        {"none bought of five", 1, 0, 0, 5},
        {"two bought", 1, 2, 2, 3},
        {"all five bought", 1, 5, 5, 0},
        {"an offer without a day", 3, 0, 0, 20},
        {"yesterday's offer only", 2, 0, -1, 0},
        {"not on offer at all", 4, 0, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Own(c.bought);
        EXPECT_EQ(PlayerUtilities::UnitBuyCount(c.cardId), c.count);
        EXPECT_EQ(PlayerUtilities::UnitBuyCapacity(c.cardId), c.capacity);
        // A count of -1 means that there is no current offer, which is different from 0 for an
        // offer nobody has used yet. Capacity is 0 both without an offer and when it is sold out,
        // so GetCardShop is what tells those two apart.
        EXPECT_EQ(PlayerUtilities::GetCardShop(c.cardId) != nullptr, c.count >= 0);
    }
}

TEST_F(PlayerUtilitiesTest, UnitBuySpendsAddsTheCopiesAndSendsThePurchaseWithItsDay) {
    Own(1);
    // After Own, whose snapshot brings its own player record. The 100 gold are split into 50 paid
    // and 50 free.
    SetCurrencies(100, 0);
    ASSERT_TRUE(PlayerUtilities::UnitBuy(1, 2, kToday));
    // The second and third copies of the day: 20 + 30.
    EXPECT_EQ(Data().Gold(), 50);
    // The total is still 50, yet the paid bucket that held 50 is empty: after a purchase the
    // remaining gold sits in the free bucket.
    EXPECT_EQ(Data().Player.PaidGoldIosJp, 0);
    EXPECT_EQ(Data().GetCardByCardId(1)->Count(), 5);
    EXPECT_EQ(PlayerUtilities::UnitBuyCount(1), 3);
    // The empty date matches the undated offer of card 3. Its first copy costs 20, which takes the
    // gold from 50 to 30.
    ASSERT_TRUE(PlayerUtilities::UnitBuy(3, 1, ""));  // not owned yet: added at level 1
    EXPECT_EQ(Data().GetCardByCardId(3)->Count(), 1);
    EXPECT_EQ(Data().Gold(), 30);
    // Purchases stay in the queue for a while so that equal offers can be merged; flushing sends
    // them now. These two are for different cards and remain two requests.
    queue->Flush();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(BodiesTo<JS::PlayerCardBuyRequest>("/player_card_buy"),
              (std::vector<std::string>{
                  Json<JS::PlayerCardBuyRequest>(R"({"buy_card_id":1,"buy_count":2,"publish_date":"2020-01-01"})"),
                  Json<JS::PlayerCardBuyRequest>(R"({"buy_card_id":3,"buy_count":1,"publish_date":""})")}));
}

TEST_F(PlayerUtilitiesTest, ARefusedPurchaseChangesAndSendsNothing) {
    const struct {
        const char* name;
        int cardId;
        int count;
        // Three copies cost 10 + 20 + 30 = 60, so 59 is short by one. The last row has as much
        // gold as the type can hold, which leaves the price of 0 for an overflowing sum as the
        // thing to refuse.
        int gold;
    } cases[] = {
        {"not on offer today", 2, 1, 1000},
        {"gold one short", 1, 3, 59},
        {"no copies", 1, 0, 1000},
        {"a price past int32", 1, 100000, std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Own();
        SetCurrencies(c.gold, 0);
        EXPECT_FALSE(PlayerUtilities::UnitBuy(c.cardId, c.count, kToday));
        EXPECT_EQ(Data().Gold(), c.gold);
        EXPECT_EQ(Data().Player.PaidGoldIosJp, c.gold / 2) << "the buckets stay split";
        // Card count, offer count and both gold values are checked together, because an accepted
        // purchase changes all of them before a request goes out; a refusal halfway through would
        // leave them disagreeing.
        EXPECT_EQ(Data().GetCardByCardId(1)->Count(), 3);
        EXPECT_EQ(Data().GetCardByCardId(2), nullptr);
        EXPECT_EQ(PlayerUtilities::UnitBuyCount(1), 0);
    }
    EXPECT_TRUE(queue->QueueForDebug().empty());
}

// The queue merges purchases of one offer only: across midnight the same card is another day's offer,
// and each copy must be booked on the offer of the day it was bought.
TEST_F(PlayerUtilitiesTest, PurchasesOfOneCardAcrossMidnightStayTwoRequestsOfTheirOwnDays) {
    // Two seconds before midnight, with the peer's reply time set to the same second so that the
    // two clocks agree. Advancing by 3 s then lands on 00:00:01 of the next day.
    clock.SetUtcNow(Common::DateTime(2020, 1, 1, 23, 59, 58));
    server.Defaults(R"({"resource_version_client":"client-v1","response_datetime":"2020-01-01 23:59:58"})");
    Own();
    // Picks the day's offers anew after the clock was moved, so that the next section is read
    // against the right day.
    Data().UpdateCurrentCardShop(false);
    SetCardShop("c2", Offer(1, "2020-01-01", 0) + "," + Offer(1, "2020-01-02", 0));
    SetCurrencies(1000, 0);
    ASSERT_TRUE(PlayerUtilities::UnitBuy(1, 1, PlayerUtilities::GetCardShop(1)->PublishDate));
    Advance(3);
    // The shop screen moves to the new day's offers.
    Data().UpdateCurrentCardShop(false);
    ASSERT_EQ(PlayerUtilities::GetCardShop(1)->PublishDate, "2020-01-02");
    // The steps start over with the new day's offer, so two copies cost 10 + 20 = 30. Had
    // yesterday's copy counted, the price would be 20 + 30 = 50.
    ASSERT_TRUE(PlayerUtilities::UnitBuy(1, 2, PlayerUtilities::GetCardShop(1)->PublishDate));
    EXPECT_EQ(queue->QueueForDebug().size(), 2u) << "not merged";
    // Each day's offer counts its own copies: 10 yesterday, 10 + 20 today.
    EXPECT_EQ(Data().Gold(), 1000 - 10 - 30);
    queue->Flush();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(BodiesTo<JS::PlayerCardBuyRequest>("/player_card_buy"),
              (std::vector<std::string>{
                  Json<JS::PlayerCardBuyRequest>(R"({"buy_card_id":1,"buy_count":1,"publish_date":"2020-01-01"})"),
                  Json<JS::PlayerCardBuyRequest>(R"({"buy_card_id":1,"buy_count":2,"publish_date":"2020-01-02"})")}));
}

// The local count is never rolled back, but once the server refused the purchase the next card-shop
// section sets the offer's count as the server has it, in this store and in the stored copy the next
// login starts from.
TEST_F(PlayerUtilitiesTest, ARefusedPurchaseLeavesTheOfferAsTheNextSectionSetsIt) {
    Own();
    SetCurrencies(100, 0);
    // A section arrives while the purchase still waits in the queue: the copy bought here is kept, and
    // the stored copy holds the server's booked count.
    server.Script("/player_name_set", R"([{"hold":true,"meta":)" + CardShopSection("c2", Offer(1, kToday, 0)) + "}]");
    ASSERT_TRUE(PlayerUtilities::PlayerNameSet("ahead"));
    // The name change must already be with the peer when the copy is bought. Its held reply then
    // carries a section that does not know the purchase yet, which is the overlap being tested.
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 1; }));
    ASSERT_TRUE(PlayerUtilities::UnitBuy(1, 1, kToday));
    server.Release("/player_name_set");
    // The stored version changes once the section has been taken in, so it serves as the signal
    // that the checks below may run.
    ASSERT_TRUE(PumpUntil([&] { return Data().DataHash().CardShop == "c2"; }));
    // The section says 0 and the offer still shows 1. Dropping to 0 here would sell the next copy
    // for 10 again while the first is still on its way.
    EXPECT_EQ(PlayerUtilities::UnitBuyCount(1), 1);
    EXPECT_NE(PlayerPrefs::SyncDataCardShop().find(R"("count":0)"), std::string::npos);

    // The server refuses the purchase: the fatal dialog, then the title.
    server.Script("/player_card_buy", R"([{"status":400,"json":{"reason":"400_1","status":400}}])");
    queue->Flush();
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    EXPECT_EQ(host.Opened, std::vector<std::string>{"FatalErrorGoToTop"});
    EXPECT_EQ(PlayerUtilities::UnitBuyCount(1), 1) << "not rolled back";
    // The 10 gold for the copy are not given back either; the local state stays as it was after
    // the purchase.
    EXPECT_EQ(Data().Gold(), 90);
    host.Press(ButtonCode::FirstButton);
    EXPECT_EQ(host.TitleReturns, 1);

    // The next reply's section sets the count, here and in the stored copy.
    server.Script("/mission_list_get", "[{\"meta\":" + CardShopSection("c3", Offer(1, kToday, 0)) + "}]");
    int lists = 0;
    // The mission list itself does not matter here; its reply is just the carrier of the next
    // card-shop section.
    PlayerUtilities::MissionListGet([&](const auto* list) { lists += list != nullptr; });
    ASSERT_TRUE(Idle());
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(Data().DataHash().CardShop, "c3");
    // This section carries the same 0 as the one before, which did not lower the count. What
    // changed in between is that the purchase was refused, so no waiting copy holds the count up
    // any more, and the next copy is priced at the first step again.
    EXPECT_EQ(PlayerUtilities::UnitBuyCount(1), 0);
    EXPECT_EQ(PlayerUtilities::UnitBuyCapacity(1), 5);

    // A new store after the title starts from the stored copy: the refused copy is not in it either.
    PlayerDataManager::Kill();
    PlayerDataManager::Init();
    // The order matters: a new store holds no offers until the stored section is loaded, and the
    // current day's offers are then picked from it.
    Data().LoadSyncData();
    Data().UpdateCurrentCardShop(false);
    EXPECT_EQ(PlayerUtilities::UnitBuyCount(1), 0);
}

TEST_F(PlayerUtilitiesTest, ABookedPurchaseKeepsItsCountThroughLaterSections) {
    Own();
    SetCurrencies(100, 0);
    ASSERT_TRUE(PlayerUtilities::UnitBuy(1, 2, kToday));
    // The purchase's own reply books both copies.
    server.Script("/player_card_buy", "[{\"meta\":" + CardShopSection("c2", Offer(1, kToday, 2)) + "}]");
    queue->Flush();
    ASSERT_TRUE(Idle());
    // The server's 2 are the same copies that were counted locally. They must not be added on top,
    // which would show 4.
    EXPECT_EQ(PlayerUtilities::UnitBuyCount(1), 2);
    EXPECT_NE(PlayerPrefs::SyncDataCardShop().find(R"("count":2)"), std::string::npos);
    // A queue cleared later drops nothing of this offer.
    queue->Clear();
    // Clearing the queue must not take booked copies for dropped ones. The count stays at 2 when
    // another section confirms it.
    SetCardShop("c3", Offer(1, kToday, 2));
    EXPECT_EQ(PlayerUtilities::UnitBuyCount(1), 2);
}

TEST_F(PlayerUtilitiesTest, CardLevelUpAppliesTheRuleAndEveryDeckFollows) {
    Own();
    SetCurrencies(15, 0);
    // Two short of 100, so the 4 experience from the level-up give 102 and carry the player into
    // rank 2.
    Data().Player.Experience = 98;
    int levelUps = 0;
    auto connection = Data().OnCardLevelUp.Connect([&] { ++levelUps; });
    // Level 2 of rarity 1: 2 copies and 5 gold, 4 experience.
    ASSERT_TRUE(PlayerUtilities::CardLevelUp(1));
    const CardInfo* card = Data().GetCardByCardId(1);
    EXPECT_EQ(card->Count(), 1);
    // The owned record and the master row have to move together; if Def stayed at level 1, the
    // next level-up would be judged by the wrong row.
    EXPECT_EQ(card->PlayerData->Level, 2);
    EXPECT_EQ(card->Def->Level, 2);
    EXPECT_EQ(Data().Gold(), 10);
    EXPECT_EQ(Data().Player.FreeGold, 10) << "the whole total moves into free gold";
    EXPECT_EQ(Data().Player.PaidGoldIosJp, 0);
    EXPECT_EQ(Data().Player.Experience, 102);
    EXPECT_EQ(Data().Player.Rank, 2);
    // Decks keep their own copy of a card's level, so both places of card 1 are checked, and card
    // 2 beside it in deck 1 must stay at level 1.
    EXPECT_EQ(Data().Deck[0].Cards[0].Level, 2);
    EXPECT_EQ(Data().Deck[0].Cards[1].Level, 1);
    EXPECT_EQ(Data().Deck[1].Cards[1].Level, 2);
    EXPECT_EQ(levelUps, 1);
    // One copy left: the rule refuses.
    EXPECT_FALSE(PlayerUtilities::CardLevelUp(1));
    EXPECT_FALSE(PlayerUtilities::CardLevelUp(2));  // not owned
    EXPECT_EQ(Data().Gold(), 10);
    // The refused attempts must not raise the signal again, or listeners would celebrate a level
    // that was not gained.
    EXPECT_EQ(levelUps, 1);
    ASSERT_TRUE(Idle());
    // The request names the owned record, 101, and not the card id 1 that the action was called
    // with. The two refused calls sent nothing.
    EXPECT_EQ(BodiesTo<JS::PlayerCardLevelUpRequest>("/player_card_level_up"),
              std::vector<std::string>{Json<JS::PlayerCardLevelUpRequest>(R"({"player_card_id":101})")});
}

TEST_F(PlayerUtilitiesTest, AddExpPassesEveryRankTheTotalReaches) {
    const struct {
        // One gain can pass several ranks: 90 + 250 = 340 goes from rank 1 straight to 3. In the
        // last row the total rises to 1300 and the rank stays at 3, so experience keeps adding up
        // where no further rank is reached.
        int rank, exp, gained, newRank, newExp;
    } cases[] = {{1, 90, 250, 3, 340}, {1, 90, 5, 1, 95}, {3, 300, 1000, 3, 1300}};
    Own();
    for (const auto& c : cases) {
        Data().Player.Rank = c.rank;
        Data().Player.Experience = c.exp;
        EXPECT_TRUE(PlayerUtilities::AddExp(c.gained));
        EXPECT_EQ(Data().Player.Rank, c.newRank);
        EXPECT_EQ(Data().Player.Experience, c.newExp);
    }
}

TEST_F(PlayerUtilitiesTest, GoldForGemsCountsTheGoldAndItsBonusUp) {
    Own();
    SetCurrencies(7, 600);
    ASSERT_TRUE(PlayerUtilities::ShopSoftPurchase(10000));  // 500 gems for 10000 + 500 gold
    EXPECT_EQ(Data().Gem(), 100);
    // 7 + 10000 + 500 bonus = 10507. The sink is told the full gain of 10500, while the request
    // below names the pack by its 10000 without the bonus.
    EXPECT_EQ(Data().Gold(), 10507);
    EXPECT_EQ(countUp.calls, std::vector<std::string>{"gold 10507 10500"});
    EXPECT_FALSE(PlayerUtilities::ShopSoftPurchase(1000 + 1)) << "no such pack";
    // Only 100 gems are left by now, so the larger pack is refused for its price, whereas the 1001
    // above matches no pack at all.
    EXPECT_FALSE(PlayerUtilities::ShopSoftPurchase(100000)) << "4500 gems";
    EXPECT_EQ(Data().Gem(), 100);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(BodiesTo<JS::ShopSoftPurchaseRequest>("/shop_soft_purchase"),
              std::vector<std::string>{Json<JS::ShopSoftPurchaseRequest>(R"({"gold_count":10000})")});
}

TEST_F(PlayerUtilitiesTest, TheSpecialOfferChecksBothPricesItsWindowAndWhetherItWasBought) {
    // Now is 2020-01-01 12:00:00.
    const struct {
        const char* name;
        // A missing price and a price of 0 both mean that this currency is not asked for; with
        // neither set, the offer is free. The window includes both of its end seconds, and a start
        // time that cannot be read counts as closed.
        std::optional<int> gemPrice, goldPrice;
        int purchased;
        const char* start;
        const char* end;
        bool bought;
        int gem, gold;  // after
    } cases[] = {
        {"gold 500 with 400", 0, 500, 0, "2020-01-01 00:00:00", "2020-01-02 00:00:00", false, 50, 400},
        {"gems 51 with 50", 51, std::nullopt, 0, "2020-01-01 00:00:00", "2020-01-02 00:00:00", false, 50, 400},
        {"both prices", 50, 400, 0, "2020-01-01 00:00:00", "2020-01-02 00:00:00", true, 0, 0},
        {"free", std::nullopt, std::nullopt, 0, "2020-01-01 00:00:00", "2020-01-02 00:00:00", true, 50, 400},
        {"bought already", std::nullopt, std::nullopt, 1, "2020-01-01 00:00:00", "2020-01-02 00:00:00", false, 50, 400},
        {"not started", std::nullopt, std::nullopt, 0, "2020-01-01 12:00:01", "2020-01-02 00:00:00", false, 50, 400},
        {"starting now", std::nullopt, std::nullopt, 0, "2020-01-01 12:00:00", "2020-01-02 00:00:00", true, 50, 400},
        {"ending now", std::nullopt, std::nullopt, 0, "2020-01-01 00:00:00", "2020-01-01 12:00:00", true, 50, 400},
        {"ended", std::nullopt, std::nullopt, 0, "2020-01-01 00:00:00", "2020-01-01 11:59:59", false, 50, 400},
        {"an unreadable window", std::nullopt, std::nullopt, 0, "soon", "2020-01-02 00:00:00", false, 50, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Own();
        SetCurrencies(400, 50);
        PlayerData::SpecialCardShopEntry offer;
        offer.ShopSpecialCardId = 8;
        offer.CardId = 4;
        offer.CardCount = 3;
        offer.GemPrice = c.gemPrice;
        offer.GoldPrice = c.goldPrice;
        offer.IsPurchased = c.purchased;
        offer.StartDatetime = c.start;
        offer.EndDatetime = c.end;
        Data().SpecialCardShop = offer;
        // The store's own entry is passed in, so the purchased flag checked below is the one a
        // second purchase would meet.
        EXPECT_EQ(PlayerUtilities::ShopSpecialCardBuy(*Data().SpecialCardShop), c.bought);
        EXPECT_EQ(Data().Gem(), c.gem);
        EXPECT_EQ(Data().Gold(), c.gold);
        EXPECT_EQ(Data().SpecialCardShop->IsPurchased, c.bought ? 1 : c.purchased);
        const CardInfo* card = Data().GetCardByCardId(4);
        EXPECT_EQ(card != nullptr ? card->Count() : 0, c.bought ? 3 : 0);
        // Card 4 must not carry over, because the next row counts its copies from none.
        Data().ReplaceCards({});
    }
    ASSERT_TRUE(Idle());
    // The rows that buy are both prices, free, starting now and ending now; the other six sent
    // nothing.
    EXPECT_EQ(RequestsTo("/shop_special_card").size(), 4u);
    EXPECT_EQ(BodiesTo<JS::ShopSpecialCardRequest>("/shop_special_card").at(0),
              Json<JS::ShopSpecialCardRequest>(R"({"shop_special_card_id":8})"));
}

TEST_F(PlayerUtilitiesTest, APresentIsReceivableUpToItsEndSecondAndAlwaysWritesBothTotals) {
    Own();
    SetCurrencies(100, 10);
    // In each row the fourth value is the status, 1 for waiting and 2 for received, followed by
    // gold, gems, card id and card count, with the end time last.
    Data().Present = {
        {1, "", "", 1, 0, 5, 4, 2, "2020-01-01 12:00:00"},   // ends now
        {2, "", "", 1, 50, 0, 0, 0, "2020-01-01 11:59:59"},  // ended a second ago
        {3, "", "", 2, 50, 0, 0, 0, "2020-01-02 00:00:00"},  // received
        {4, "", "", 1, 0, 0, 99, 1, "2020-01-02 00:00:00"},  // a card the card list does not know
    };
    int statusChanges = 0;
    auto connection = Data().OnPlayerStatusChanged.Connect([&] { ++statusChanges; });
    // Null stands alike for a present that has ended, was received already or does not exist, so
    // PresentGet needs a single check for the three.
    EXPECT_EQ(PlayerUtilities::PresentGetInfo(2), nullptr);
    EXPECT_EQ(PlayerUtilities::PresentGetInfo(3), nullptr);
    EXPECT_EQ(PlayerUtilities::PresentGetInfo(7), nullptr);
    EXPECT_FALSE(PlayerUtilities::PresentGet(2));
    EXPECT_EQ(statusChanges, 0);

    ASSERT_TRUE(PlayerUtilities::PresentGet(1));
    // Gold 0 still moves the whole gold total into free gold.
    EXPECT_EQ(Data().Gold(), 100);
    EXPECT_EQ(Data().Player.FreeGold, 100);
    EXPECT_EQ(Data().Player.PaidGoldIosJp, 0);
    EXPECT_EQ(Data().Gem(), 15);
    EXPECT_EQ(Data().GetCardByCardId(4)->Count(), 2);
    EXPECT_EQ(Data().Present[0].Status, 2);
    // One change for the gold total and one for the gem total. Gold is written although the
    // present holds none, which is also why the sink hears "gold 100 0".
    EXPECT_EQ(statusChanges, 2);
    EXPECT_EQ(countUp.calls, (std::vector<std::string>{"gold 100 0", "gem 15 5"}));
    EXPECT_FALSE(PlayerUtilities::PresentGet(1)) << "received";
    // A present whose card is unknown can still be received: it is marked and sent, and just the
    // card is left out. Refusing it would leave it in the list until it ends.
    ASSERT_TRUE(PlayerUtilities::PresentGet(4));
    EXPECT_EQ(Data().GetCardByCardId(99), nullptr);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(BodiesTo<JS::PresentGetRequest>("/present_get"),
              (std::vector<std::string>{Json<JS::PresentGetRequest>(R"({"id":1})"), Json<JS::PresentGetRequest>(R"({"id":4})")}));
}

TEST_F(PlayerUtilitiesTest, AMissionRewardGivesWhatItsStageHolds) {
    Own();
    SetCurrencies(10, 10);
    EXPECT_FALSE(PlayerUtilities::MissionRewardGet(nullptr));
    JS::MissionStages stage;
    stage.MissionId = 6;
    stage.Gem = 25;
    stage.Gold = 0;
    stage.CardId = 2;
    // Card 2 is not owned at this point, so the reward has to create the record with 3 copies and
    // not just raise a count.
    stage.CardCount = 3;
    ASSERT_TRUE(PlayerUtilities::MissionRewardGet(&stage));
    EXPECT_EQ(Data().Gem(), 35);
    EXPECT_EQ(Data().Gold(), 10);
    EXPECT_EQ(Data().Player.PaidGoldIosJp, 5) << "no gold, no gold write";
    EXPECT_EQ(Data().GetCardByCardId(2)->Count(), 3);
    // Unlike a present, a mission stage skips a currency it does not hold: there is no "gold 10 0"
    // entry, and the paid half of the gold stays where it was.
    EXPECT_EQ(countUp.calls, std::vector<std::string>{"gem 35 25"});
    ASSERT_TRUE(Idle());
    EXPECT_EQ(BodiesTo<JS::MissionRewardGetRequest>("/mission_reward_get"),
              std::vector<std::string>{Json<JS::MissionRewardGetRequest>(R"({"mission_id":6})")});
}

TEST_F(PlayerUtilitiesTest, TheNameChangeRefusesAnEmptyName) {
    Own();
    int statusChanges = 0;
    auto connection = Data().OnPlayerStatusChanged.Connect([&] { ++statusChanges; });
    EXPECT_FALSE(PlayerUtilities::PlayerNameSet(""));
    EXPECT_TRUE(queue->QueueForDebug().empty());
    ASSERT_TRUE(PlayerUtilities::PlayerNameSet("Mika"));
    // Checked before pumping: the new name shows at once and does not wait for the server's reply.
    EXPECT_EQ(Data().Player.Name, "Mika");
    EXPECT_EQ(statusChanges, 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(BodiesTo<JS::PlayerNameSetRequest>("/player_name_set"),
              std::vector<std::string>{Json<JS::PlayerNameSetRequest>(R"({"name":"Mika"})")});
}

TEST_F(PlayerUtilitiesTest, FetchesOutsideTheirRangeCallBackWithNullAndSendNothing) {
    int nulls = 0;
    // Ranking types run from 1 to 4; 0 and 5 are the neighbours just outside, and 4 is accepted in
    // the next test.
    PlayerUtilities::RankingGet(0, [&](const auto* r) { nulls += r == nullptr; });
    PlayerUtilities::RankingGet(5, [&](const auto* r) { nulls += r == nullptr; });
    // FreeSingle needs a league of 0 or more, so a missing one is refused here. Single takes a
    // missing league, as the next test shows.
    PlayerUtilities::RecommendBattleReplayGet(JS::BattleType::FreeSingle, std::nullopt, [&](const auto* r) { nulls += r == nullptr; });
    PlayerUtilities::RecommendBattleReplayGet(JS::BattleType::FreeSingle, -1, [&](const auto* r) { nulls += r == nullptr; });
    PlayerUtilities::PlayerInfoGet(0, [&](const auto* p, const auto* g, const auto* m) {
        nulls += p == nullptr && g == nullptr && m == nullptr;
    });
    EXPECT_FALSE(PlayerUtilities::BattleReplayView(-1));
    // Two rankings, two replay lists and one player, heard without pumping because these refusals
    // call back from inside the call. The player fetch counts once, and just when its three
    // pointers are all null.
    EXPECT_EQ(nulls, 5);
    EXPECT_TRUE(queue->QueueForDebug().empty());
}

TEST_F(PlayerUtilitiesTest, FetchesHandTheReplyToTheirCallback) {
    server.Script("/player_info_get",
                  R"([{"extra":{"player_data":{"player":{"name":"Rin"}},"guild":{"name":"Owls"},"guild_members":[]}}])");
    // One reply is scripted for two fetches, so the second fetch gets the peer's default reply.
    server.Script("/recommend_battle_replay_get", R"([{"extra":{"data":[{"battle_replay_id":4},{"battle_replay_id":5}]}}])");
    server.Script("/ranking_get", R"([{"extra":{"ranking":{"ranking_schedule_id":3}}}])");
    std::vector<std::string> heard;
    PlayerUtilities::PlayerInfoGet(5, [&](const auto* p, const auto* g, const auto* m) {
        heard.push_back(p->Player.Name + " " + g->Name + " " + std::to_string(m->size()));
    });
    PlayerUtilities::RecommendBattleReplayGet(JS::BattleType::FreeSingle, 2,
                                              [&](const auto* r) { heard.push_back(std::to_string(r->size())); });
    PlayerUtilities::RecommendBattleReplayGet(JS::BattleType::Single, std::nullopt, [&](const auto* r) {
        // The 99 marks a null pointer. The expected "0" therefore says that a reply without data
        // still hands over a list, an empty one, and null is kept for failures.
        heard.push_back(std::to_string(r != nullptr ? r->size() : 99));
    });
    PlayerUtilities::RankingGet(4, [&](const auto* r) { heard.push_back(std::to_string(*r->Ranking.RankingScheduleId)); });
    EXPECT_TRUE(PlayerUtilities::BattleReplayView(0));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(heard, (std::vector<std::string>{"Rin Owls 0", "2", "0", "3"}));
    EXPECT_EQ(BodiesTo<JS::RecommendBattleReplayGetRequest>("/recommend_battle_replay_get"),
              (std::vector<std::string>{
                  Json<JS::RecommendBattleReplayGetRequest>(R"({"battle_type":3,"league":2})"),
                  Json<JS::RecommendBattleReplayGetRequest>(R"({"battle_type":1,"league":null})")}));
    // Looks at the raw text because the comparison above sends the body through the request record
    // and back, where a missing league and an explicit null come out the same.
    EXPECT_NE(RequestsTo("/recommend_battle_replay_get").at(1).body.find(R"("league":null)"), std::string::npos);
    EXPECT_EQ(BodiesTo<JS::RankingGetRequest>("/ranking_get"),
              std::vector<std::string>{Json<JS::RankingGetRequest>(R"({"type":4})")});
    // Replay id 0 is valid, the lowest one accepted; -1 was refused in the test before.
    EXPECT_EQ(BodiesTo<JS::BattleReplayViewRequest>("/battle_replay_view"),
              std::vector<std::string>{Json<JS::BattleReplayViewRequest>(R"({"battle_replay_id":0})")});
}

// A reply may carry any zone; the store keeps the nearest real one, so the local day stays on the
// calendar, the shop's actions answer, and later replies with a card-shop section still pass.
TEST_F(PlayerUtilitiesTest, AnAbsurdZoneFromAReplyLeavesTheShopWorking) {
    Own();
    // A chest in stock lets the opening pass its local rule, so that its reply can deliver the
    // zone. The 100 free gold in that reply pay for the purchase further down.
    Data().Player.StockBonusChest = 1;
    Script("/treasure_open", R"([{"extra":{"player":{"time_zone":-2147483648,"free_gold":100}}}])");
    int opened = 0;
    PlayerUtilities::OpenLoginBonusChest(
        [&](std::int32_t, std::int32_t, std::int32_t, const std::map<std::int32_t, std::int32_t>* cards) {
            opened += cards != nullptr;
        });
    ASSERT_TRUE(Idle());
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(Data().Player.TimeZone, std::numeric_limits<std::int32_t>::min()) << "the record keeps what was sent";
    // The stored preference is limited to 14 hours west, -840 minutes, while the player record
    // keeps the raw number. Date arithmetic has to use the preference, as adding the raw value to
    // a time would leave the calendar.
    EXPECT_EQ(PlayerPrefs::TimeZone(), -14 * 60);

    // 12:00 UTC is 22:00 of the day before, 14 hours west: today's dated offer is not on yet.
    EXPECT_NO_THROW(EXPECT_EQ(PlayerPrefs::LocalDateString(), "2019-12-31"));
    EXPECT_NO_THROW(EXPECT_EQ(PlayerUtilities::GetCardShop(1), nullptr));
    EXPECT_NO_THROW(EXPECT_EQ(Data().GetCurrentPackShop(), nullptr));
    bool bought = false;
    // Card 3 has no date, so it is on sale even though the local day moved back; the copy costs 20
    // of the 100 gold.
    EXPECT_NO_THROW(bought = PlayerUtilities::UnitBuy(3, 1, ""));
    EXPECT_TRUE(bought);

    // The section's offer is dated by the shifted local day, so it becomes current as soon as the
    // reply is taken in.
    server.Script("/player_name_set", "[{\"meta\":" + CardShopSection("c2", Offer(1, "2019-12-31", 0)) + "}]");
    ASSERT_TRUE(PlayerUtilities::PlayerNameSet("later"));
    queue->Flush();
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(host.Opened.empty());
    EXPECT_EQ(Data().DataHash().CardShop, "c2");
    EXPECT_NE(PlayerUtilities::GetCardShop(1), nullptr);
}

TEST_F(PlayerUtilitiesTest, LoggedOutTheLocalChangeStillHappensAndNothingIsSent) {
    Own();
    SetCurrencies(100, 0);
    Utilities::Session().UpdatePlayerID(-1);
    // A purchase succeeds without a login, while a chest opening is refused: the purchase is
    // worked out locally, 100 - 10 = 90, but a chest's contents can come from a reply alone.
    EXPECT_TRUE(PlayerUtilities::UnitBuy(1, 1, kToday));
    EXPECT_TRUE(PlayerUtilities::PlayerNameSet("x"));
    EXPECT_EQ(Data().Gold(), 90);
    EXPECT_TRUE(queue->QueueForDebug().empty());
}
