// Chest and store-receipt actions: the gem price of waiting, the opening rules, the contents computed
// by difference from the reply, and receipts whose refusals the wrappers turn into false or null.

#include "actions/PlayerUtilities.h"

#include "ActionsFixture.h"
#include "prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <map>

using namespace ActionsTest;

namespace {

using Cards = std::map<std::int32_t, std::int32_t>;

// What one opening called back with; cards absent for a null map.
struct Heard {
    // Counts the calls themselves, because the fields below keep just the latest values; a
    // callback that fired twice would otherwise look the same as one that fired once.
    int calls = 0;
    int gem = 0, gold = 0, exp = 0;
    std::optional<Cards> cards;
    // The returned function captures this object by pointer, so a Heard must stay alive until the
    // reply has been pumped through. The map is copied during the call, so the checks afterwards
    // do not depend on how long the caller's map lives.
    PlayerUtilities::ChestCallback Callback() {
        return [this](std::int32_t g, std::int32_t go, std::int32_t e, const Cards* c) {
            ++calls;
            gem = g;
            gold = go;
            exp = e;
            cards = c != nullptr ? std::optional<Cards>(*c) : std::nullopt;
        };
    }
    // The shape of a refusal is exactly one call with three zeros and a null map. An opening still
    // waiting for its reply (calls is 0) does not match, and neither does an accepted one that
    // gained nothing but passed an empty map.
    bool Refused() const { return calls == 1 && gem == 0 && gold == 0 && exp == 0 && !cards; }
};

class PlayerUtilitiesChestsTest : public ActionsFixture {
protected:
    // Leaving release empty describes a chest whose unlock has not started. Without an id the slot
    // number falls back to 0 while PlayerChestSlotId stays unset, and that unset id is what the
    // refusal cases need.
    static JS::ChestSlot Slot(std::optional<int> id, std::optional<int> chestId, std::string release = "") {
        JS::ChestSlot slot;
        slot.SlotNo = id.value_or(0);
        slot.PlayerChestSlotId = id;
        slot.ChestId = chestId;
        slot.ReleaseDatetime = std::move(release);
        return slot;
    }
    // Times are taken from the clock the actions read, not from the machine's. The string is fixed
    // when In is called, so a table row such as "1 s left" holds just as long as that clock does
    // not move; negative seconds give a time in the past.
    static std::string In(double seconds) {
        return (PlayerPrefs::UtcDateTime() + Common::TimeSpan::FromSeconds(seconds)).ToString();
    }
    // The count runs over the whole test and is not reset between table rows, so the loops compare
    // it with its value before the row.
    int Treasures() { return static_cast<int>(RequestsTo("/treasure_open").size()); }
};

}  // namespace

TEST_F(PlayerUtilitiesChestsTest, OpeningEarlyCostsOneGemPerStartedTenMinutes) {
    const struct {
        const char* name;
        JS::ChestSlot slot;
        // The price is the remaining time divided by 600 s, rounded up: 601 s gives 2, 600 s gives
        // 1, 1 s gives 1. A chest that was not started is priced by its full duration, so chest
        // 102 with 10800 s costs 18. Released slots, empty slots and unknown chests cost 0, so a 0
        // does not by itself say that the slot can be opened.
        int gems;
    } cases[] = {
        {"601 s left", Slot(5, 102, In(601)), 2},
        {"600 s left", Slot(5, 102, In(600)), 1},
        {"1 s left", Slot(5, 102, In(1)), 1},
        {"released now", Slot(5, 102, In(0)), 0},
        {"released before", Slot(5, 102, In(-30)), 0},
        {"10800 s chest not started", Slot(5, 102), 18},
        {"5 s chest not started", Slot(5, 101), 1},
        {"a chest without a row", Slot(5, 999), 0},
        {"an empty slot", Slot(5, std::nullopt), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlayerUtilities::ChestOpenCost(c.slot), c.gems);
    }
}

TEST_F(PlayerUtilitiesChestsTest, StartingAnUnlockGuessesTheReleaseUntilTheReplysSlotsArrive) {
    Data().UpdateChestSlots({Slot(5, 102), Slot(6, 101)});
    int changes = 0;
    // Connected after the slots are filled in, so the seeding is not counted and the first change
    // seen comes from the unlock.
    auto connection = Data().OnChestSlotStatusChanged.Connect([&] { ++changes; });
    EXPECT_FALSE(PlayerUtilities::BattleChestUnlockStart(9, 102)) << "no slot carries id 9";
    EXPECT_FALSE(PlayerUtilities::BattleChestUnlockStart(5, 999)) << "no such chest";
    // A refusal must leave no guessed release time behind; the slot would otherwise look like a
    // running unlock that the server knows nothing about.
    EXPECT_EQ(Data().ChestSlots[0].ReleaseDatetime, "");
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(queue->QueueForDebug().empty());

    // The reply is held back so that the local guess can be looked at first. Its release time is
    // one second earlier than the guess, which makes it visible which of the two the store holds.
    Script("/battle_chest_unlock_start", R"([{"hold":true,"extra":{"chest_slots":[
        {"slot_no":5,"player_chest_slot_id":5,"chest_id":102,"release_datetime":"2020-01-01 14:59:59"}]}}])");
    ASSERT_TRUE(PlayerUtilities::BattleChestUnlockStart(5, 102));
    // The guess is the current time of 12:00:00 plus the chest's 10800 s. The whole wait is still
    // ahead, so skipping it still costs 18 gems.
    EXPECT_EQ(Data().ChestSlots[0].ReleaseDatetime, "2020-01-01 15:00:00");
    EXPECT_EQ(PlayerUtilities::ChestOpenCost(Data().ChestSlots[0]), 18);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(host.LockCount(), 0);
    // Waits until the request has arrived, so that the release below acts on a reply that is
    // really being held.
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/battle_chest_unlock_start") == 1; }));
    server.Release("/battle_chest_unlock_start");
    ASSERT_TRUE(PumpUntilIdle());
    // The store had two slots and the reply names one: the reply's list replaces the stored one
    // instead of being merged into it, so slot 6 is gone.
    ASSERT_EQ(Data().ChestSlots.size(), 1u);
    EXPECT_EQ(Data().ChestSlots[0].ReleaseDatetime, "2020-01-01 14:59:59");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(BodiesTo<JS::BattleChestUnlockStartRequest>("/battle_chest_unlock_start"),
              std::vector<std::string>{Json<JS::BattleChestUnlockStartRequest>(R"({"slot_id":5,"chest_id":102})")});
}

TEST_F(PlayerUtilitiesChestsTest, TheLoginBonusChestOpensFourHoursAfterTheLastOrFromStock) {
    const struct {
        const char* name;
        int stock;
        // An empty string stands for a chest that was never opened and passes the time rule. Four
        // hours are 14400 s and the limit is inclusive: 14399 s after the last opening is refused,
        // 14400 s is accepted. Stock skips the time rule altogether, as the row opened at this
        // very moment shows.
        std::string last;
        bool opens;
    } cases[] = {
        {"3 h 59 min after", 0, In(-(4 * 3600 - 60)), false},
        {"1 s short of 4 h", 0, In(-(4 * 3600 - 1)), false},
        {"4 h after", 0, In(-4 * 3600), true},
        {"stocked, just opened", 2, In(0), true},
        {"never opened", 0, "", true},
        // A reply's time at the calendar's end: four hours later lies past it, and is still not now.
        {"last opened at the calendar's end", 0, "9999-12-31 23:59:59", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Data().Player.StockBonusChest = c.stock;
        Data().Player.LastTimeOpenBonusChest = c.last;
        const int before = Treasures();
        Heard heard;
        // The last row is the reason for the no-throw check: adding four hours to the calendar's
        // final second cannot be represented, and the action has to answer with a refusal instead
        // of letting an exception out.
        ASSERT_NO_THROW(PlayerUtilities::OpenLoginBonusChest(heard.Callback()));
        if (!c.opens) {
            EXPECT_TRUE(heard.Refused()) << "at once";
            EXPECT_TRUE(queue->QueueForDebug().empty());
            continue;
        }
        // An accepted opening stays silent until its reply, since what was gained is not known
        // before; a refusal has already called back by the time the function returns.
        EXPECT_EQ(heard.calls, 0);
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(heard.calls, 1);
        ASSERT_EQ(Treasures(), before + 1);
        // The body is the last one of a growing list, because earlier accepted rows have sent
        // theirs too.
        EXPECT_EQ(BodiesTo<JS::TreasureOpenRequest>("/treasure_open").back(), Json<JS::TreasureOpenRequest>(R"({"type":4})"));
    }
}

TEST_F(PlayerUtilitiesChestsTest, TheBattlePointChestNeedsTwoThousandPointsAndItsTime) {
    const struct {
        const char* name;
        int points;
        std::string opens;
        bool opened;
    } cases[] = {
        {"1999 points", 1999, In(-60), false},
        {"2000 points, time passed", 2000, In(-60), true},
        {"2000 points, time now", 2000, In(0), true},
        {"2000 points, 1 s to go", 2000, In(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Data().Player.BattlePoint = c.points;
        Data().Player.BattleChestOpenDatetime = c.opens;
        const int before = Treasures();
        Heard heard;
        PlayerUtilities::OpenBattlePointChest(heard.Callback());
        // Pumped for refused rows as well, so the unchanged request count afterwards shows that
        // nothing was sent late.
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(heard.calls, 1);
        // Both conditions have to hold: 2000 points are enough and 1999 are not, and the opening
        // time itself already counts as reached while one second before it does not.
        EXPECT_EQ(heard.Refused(), !c.opened);
        EXPECT_EQ(Treasures(), before + (c.opened ? 1 : 0));
    }
    EXPECT_EQ(BodiesTo<JS::TreasureOpenRequest>("/treasure_open").back(), Json<JS::TreasureOpenRequest>(R"({"type":3})"));
}

TEST_F(PlayerUtilitiesChestsTest, AShopChestSpendsItsGemsAtOnceAndReportsWhatTheReplyAdds) {
    JS::PlayerData snapshot;
    snapshot.Player.Experience = 10;
    snapshot.Cards = {Card(101, 1, 1, 3), Card(104, 4, 1, 2)};
    Data().Update(snapshot);
    // Set after the snapshot, because Update brings in the snapshot's player record with its own
    // currency fields.
    SetCurrencies(50, 400);
    // Chest 102 for 400 gems, the exact balance, so the purchase also covers the limit where the
    // price equals what the player has.
    const JS::ShopChests row{102, 400, 0};
    Script("/treasure_open", R"([{"hold":true,"extra":{
        "player":{"free_gem":5,"free_gold":60,"paid_gold_android_jp":20,"experience":14},
        "chest_slots":[{"slot_no":1,"player_chest_slot_id":3}],
        "cards":[{"id":101,"card_id":1,"level":1,"count":5},{"id":102,"card_id":2,"level":1,"count":2},
                 {"id":104,"card_id":4,"level":1,"count":2}]}}])");
    Heard heard;
    PlayerUtilities::ShopChestPurchase(&row, heard.Callback());
    EXPECT_EQ(Data().Gem(), 0) << "exactly the price, spent before the reply";
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/treasure_open") == 1; }));
    EXPECT_EQ(heard.calls, 0);
    server.Release("/treasure_open");
    ASSERT_TRUE(PumpUntilIdle());

    ASSERT_EQ(heard.calls, 1);
    // The gain is measured against the balance after the price was taken: 5 - 0 = 5. Measured
    // against the 400 gems from before the purchase it would come out as -395.
    EXPECT_EQ(heard.gem, 5);
    // Gold is summed over its buckets before the difference is taken: 60 free + 20 paid = 80,
    // minus the 50 held before, gives 30. The paid iOS bucket that SetCurrencies filled is missing
    // from the reply and counts as 0 afterwards.
    EXPECT_EQ(heard.gold, 30);
    EXPECT_EQ(heard.exp, 4);
    // Card 2 was not owned: its whole count; card 4 did not change.
    EXPECT_EQ(heard.cards, (Cards{{1, 2}, {2, 2}}));
    // The reply's records are taken over, and the new card is marked new.
    EXPECT_EQ(Data().Gem(), 5);
    EXPECT_EQ(Data().Gold(), 80);
    EXPECT_EQ(Data().Player.Experience, 14);
    EXPECT_EQ(Data().GetCardByCardId(2)->Count(), 2);
    EXPECT_EQ(Data().ChestSlots.at(0).PlayerChestSlotId, 3);
    // Cards 1 and 4 were owned before, so neither is marked, although card 1 gained two copies.
    EXPECT_EQ(PlayerPrefs::NewCardIdList(), std::vector<std::int32_t>{2});
    EXPECT_EQ(BodiesTo<JS::TreasureOpenRequest>("/treasure_open"),
              std::vector<std::string>{Json<JS::TreasureOpenRequest>(R"({"type":2,"chest_id":102})")});
}

TEST_F(PlayerUtilitiesChestsTest, ARefusedOpeningCallsBackEmptyAtOnceAndChangesNothing) {
    // 20 gems split into 10 paid and 10 free; the prices of 21 below therefore miss by exactly
    // one.
    SetCurrencies(0, 20);
    const JS::ShopChests pricey{102, 21, 0};
    const JS::ShopChests unknown{999, 1, 0};
    const JS::ChestSlot noId = Slot(std::nullopt, 101);
    const JS::ChestSlot empty = Slot(5, std::nullopt);
    const JS::ChestSlot unknownChest = Slot(5, 999);
    // This slot passes the id and chest checks, so in its case the gem amount is the sole cause of
    // the refusal.
    const JS::ChestSlot fine = Slot(5, 102);
    const struct {
        const char* name;
        std::function<void(PlayerUtilities::ChestCallback)> open;
    } cases[] = {
        {"shop chest without a row", [](auto cb) { PlayerUtilities::ShopChestPurchase(nullptr, std::move(cb)); }},
        {"shop chest of no chest", [&](auto cb) { PlayerUtilities::ShopChestPurchase(&unknown, std::move(cb)); }},
        {"shop chest one gem short", [&](auto cb) { PlayerUtilities::ShopChestPurchase(&pricey, std::move(cb)); }},
        {"no slot", [](auto cb) { PlayerUtilities::OpenChestSlot(nullptr, false, std::move(cb)); }},
        {"a slot without an id", [&](auto cb) { PlayerUtilities::OpenChestSlot(&noId, false, std::move(cb)); }},
        {"an empty slot", [&](auto cb) { PlayerUtilities::OpenChestSlot(&empty, true, std::move(cb)); }},
        {"a slot of no chest", [&](auto cb) { PlayerUtilities::OpenChestSlotGem(&unknownChest, 1, std::move(cb)); }},
        {"gems one short", [&](auto cb) { PlayerUtilities::OpenChestSlotGem(&fine, 21, std::move(cb)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard;
        c.open(heard.Callback());
        // Checked without pumping: the callback has to come from inside the call, or a screen
        // waiting for it would hang with no reply on the way.
        EXPECT_TRUE(heard.Refused());
        EXPECT_EQ(Data().Gem(), 20);
        // The paid half is checked besides the total, because taking gems and putting them back
        // could restore the sum of 20 and still lose the split between paid and free.
        EXPECT_EQ(Data().Player.PaidGemAndroidJp, 10);
    }
    EXPECT_TRUE(queue->QueueForDebug().empty());
}

TEST_F(PlayerUtilitiesChestsTest, SlotOpeningsSendTheirSlotAndChestWithTheVideoFlagOrTheGemsPaid) {
    SetCurrencies(0, 20);
    const JS::ChestSlot slot = Slot(5, 102);  // 10800 s, not started: 18 gems
    int calls = 0;
    // Counts just the callbacks that bring a map, so a refusal would leave the sum short of 3.
    auto count = [&](std::int32_t, std::int32_t, std::int32_t, const Cards* cards) { calls += cards != nullptr; };
    PlayerUtilities::OpenChestSlot(&slot, true, count);
    PlayerUtilities::OpenChestSlot(&slot, false, count);
    // The caller passes the gem amount, here the price of the full 10800 s. The two openings
    // before it spend no gems, so 20 - 18 leaves 2.
    PlayerUtilities::OpenChestSlotGem(&slot, PlayerUtilities::ChestOpenCost(slot), count);
    EXPECT_EQ(Data().Gem(), 2) << "the gems are spent before the reply";
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(calls, 3);
    // The first two differ in the video flag alone and still go out as separate requests in call
    // order. The gem opening has its own type and carries use_gem in place of the flag.
    EXPECT_EQ(BodiesTo<JS::TreasureOpenRequest>("/treasure_open"),
              (std::vector<std::string>{
                  Json<JS::TreasureOpenRequest>(R"({"type":1,"slot_id":5,"chest_id":102,"is_view_video":1})"),
                  Json<JS::TreasureOpenRequest>(R"({"type":1,"slot_id":5,"chest_id":102,"is_view_video":0})"),
                  Json<JS::TreasureOpenRequest>(R"({"type":5,"slot_id":5,"chest_id":102,"use_gem":18})")}));
}

TEST_F(PlayerUtilitiesChestsTest, LoggedOutAnOpeningStillCallsBackOnce) {
    // One chest in stock satisfies the local rule, so the refusal below can come from the missing
    // login alone. The callback still has to fire, since no reply will arrive to do it.
    Data().Player.StockBonusChest = 1;
    Utilities::Session().UpdatePlayerID(-1);
    Heard heard;
    PlayerUtilities::OpenLoginBonusChest(heard.Callback());
    EXPECT_TRUE(heard.Refused());
    EXPECT_TRUE(queue->QueueForDebug().empty());
}

TEST_F(PlayerUtilitiesChestsTest, AGemReceiptAddsItsGemsOnlyWhenAccepted) {
    const JS::ShopGems* product = MasterData::Instance()->ShopGemsList()->GetByGemCount(500);  // bonus 20
    ASSERT_NE(product, nullptr);
    const struct {
        const char* name;
        std::string reply;
        bool accepted;
        std::vector<std::string> dialogs;
    } cases[] = {
        {"accepted", "{}", true, {}},
        {"422_4", R"({"status":422,"json":{"reason":"422_4"}})", false, {}},
        {"422_2", R"({"status":422,"json":{"reason":"422_2"}})", false, {"ShopReceiptValidationFailed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetCurrencies(0, 10);
        countUp.calls.clear();
        // Dialogs from the previous row are not closed by a button here, so both the history and
        // the list of open ones are emptied by hand.
        host.Opened.clear();
        host.Open.clear();
        Script("/gem_receipt_verify", "[" + c.reply + "]");
        std::vector<bool> heard;
        // Copied inside the callback to pin the order: when a refusal shows a dialog, it is
        // already open by the time the caller hears false. Reason 422_4 is reported as false
        // without a dialog.
        std::vector<std::string> dialogsAtCallback;
        PlayerUtilities::GemReceiptVerify(product, "R", [&](bool ok) {
            heard.push_back(ok);
            dialogsAtCallback = host.Opened;
        });
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(heard, std::vector<bool>{c.accepted});
        EXPECT_EQ(dialogsAtCallback, c.dialogs);
        // The pack's 500 gems and its bonus of 20 are added to the 10 held, which makes 530. The
        // count-up sink hears the new total and the 520 gained; a refused receipt leaves both
        // untouched.
        EXPECT_EQ(Data().Gem(), c.accepted ? 530 : 10);
        EXPECT_EQ(countUp.calls, c.accepted ? std::vector<std::string>{"gem 530 520"} : std::vector<std::string>{});
    }
    std::vector<bool> heard;
    PlayerUtilities::GemReceiptVerify(nullptr, "R", [&](bool ok) { heard.push_back(ok); });
    // A missing product is refused before the function returns, so no pumping is needed here.
    EXPECT_EQ(heard, std::vector<bool>{false});
    PlayerUtilities::SetRuntimePlatform(Platform::Device::RuntimePlatform::IPhone);
    // Passing no callback is allowed, and the receipt is still sent. The platform set just above
    // decides both the os field and which of the product's two item codes goes out.
    PlayerUtilities::GemReceiptVerify(product, "S", nullptr);
    ASSERT_TRUE(PumpUntilIdle());
    const auto bodies = BodiesTo<JS::GemReceiptVerifyRequest>("/gem_receipt_verify");
    // Three table rows plus the iPhone receipt; the call without a product sent nothing.
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies[0], Json<JS::GemReceiptVerifyRequest>(R"({"os":"android","item_code":"gem_500","data":"R"})"));
    EXPECT_EQ(bodies[3], Json<JS::GemReceiptVerifyRequest>(R"({"os":"ios","item_code":"jp.zorvane.gem500","data":"S"})"));
}

TEST_F(PlayerUtilitiesChestsTest, APackReceiptReportsWhatThePlayerDataAddsAndTakesItAllOver) {
    const JS::ShopPacks* pack = MasterData::Instance()->ShopPacksList()->GetByItemCode("pack_1");
    ASSERT_NE(pack, nullptr);
    JS::PlayerData snapshot;
    snapshot.Player.Experience = 10;
    // The deck starts with card 1 so that the later check can tell the reply's deck, which holds
    // card 3, from the one stored here.
    snapshot.Deck = {JS::PlayerDeck{1, {{1, 1}}}};
    Data().Update(snapshot);

    Heard refused[3];
    PlayerUtilities::ShopPackReceiptVerify(nullptr, "R", refused[0].Callback());
    PlayerUtilities::ShopPackReceiptVerify(pack, "", refused[1].Callback());
    // A missing pack and an empty receipt are both turned down locally, so the first scripted
    // reply below is left for the third call.
    EXPECT_TRUE(queue->QueueForDebug().empty());
    Script("/pack_receipt_verify", R"([{"status":422,"json":{"reason":"422_1"}},{"extra":{"player_data":{
        "player":{"free_gem":300,"free_gold":5000,"experience":20},
        "cards":[{"id":103,"card_id":3,"level":1,"count":4}],
        "deck":[{"deck_no":1,"cards":[{"card_id":3,"level":1}]}]}}}])");
    PlayerUtilities::ShopPackReceiptVerify(pack, "R", refused[2].Callback());
    // The refused receipt is finished before the next one is sent, which ties the first scripted
    // reply to it and the second to the accepted one.
    ASSERT_TRUE(PumpUntilIdle());
    for (const auto& r : refused) EXPECT_TRUE(r.Refused());
    EXPECT_EQ(host.Opened, std::vector<std::string>{"ShopReceiptValidationFailed"});

    Heard heard;
    PlayerUtilities::ShopPackReceiptVerify(pack, "R", heard.Callback());
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_EQ(heard.calls, 1);
    // Differences against the snapshot: gems 300 - 0, gold 5000 - 0, experience 20 - 10 = 10. Card
    // 3 was not owned, so its full count of 4 is reported.
    EXPECT_EQ((std::vector<int>{heard.gem, heard.gold, heard.exp}), (std::vector<int>{300, 5000, 10}));
    EXPECT_EQ(heard.cards, (Cards{{3, 4}}));
    EXPECT_EQ(Data().Gem(), 300);
    EXPECT_EQ(Data().GetCardByCardId(3)->Count(), 4);
    EXPECT_EQ(Data().Deck.at(0).Cards.at(0).CardId, 3);
    EXPECT_EQ(BodiesTo<JS::PackReceiptVerifyRequest>("/pack_receipt_verify").at(0),
              Json<JS::PackReceiptVerifyRequest>(R"({"os":"android","item_code":"pack_1","data":"R"})"));
}
