// Player profile wrappers on the wire: another player's info, the currency refresh, the name change.

#include "webapi/PlayerInfoGet.h"

#include "WrapperFixture.h"

#include <gtest/gtest.h>

using namespace WebApiTest;

namespace {

class PlayerInfoGetTest : public WrapperFixture {};

}  // namespace

TEST_F(PlayerInfoGetTest, SendHandsTheAnswerToTheCallerOnceUnderAnInputLock) {
    // The answer is held so that the lock can be seen between the send and the reply.
    server.Script("/player_info_get", R"([{"hold":true,"extra":{"player_data":{"player":{"name":"other"}}}}])");
    int calls = 0;
    std::string name;
    PlayerInfoGet::Send(77, [&](const JS::PlayerInfoGetResponse* r) {
        ++calls;
        if (r) name = r->PlayerData.Player.Name;
    });
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_info_get") == 1; }));
    EXPECT_EQ(host.LockCount(), 1);
    // Release returns how many held answers it let go, which confirms that the request was really
    // waiting.
    ASSERT_EQ(server.Release("/player_info_get"), 1);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(name, "other");
    EXPECT_EQ(host.LockCount(), 0);
    EXPECT_EQ(BodyOf<JS::PlayerInfoGetRequest>(RequestsTo("/player_info_get").at(0)).PlayerId, 77);
}

TEST_F(PlayerInfoGetTest, LoggedOutTheCallersHearNullAtOnceAndNothingIsSent) {
    Utilities::Session().UpdatePlayerID(-1);
    int nulls = 0;
    // Null is reported before Send returns, which is why the count is checked without running a
    // frame.
    PlayerInfoGet::Send(77, [&](const JS::PlayerInfoGetResponse* r) { nulls += r == nullptr; });
    EXPECT_EQ(nulls, 1);
    PlayerInfoGet::UpdateCurrency();
    PlayerNameSet::Send("x");
    // Gives anything queued by mistake the chance to reach the server before both places are
    // checked.
    Frames();
    EXPECT_TRUE(queue->QueueForDebug().empty());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(PlayerInfoGetTest, WithoutAQueueTheCallerStillHearsNull) {
    // With the queue destroyed the wrapper has nothing to hand the request to, and must still
    // answer its caller.
    queue.reset();
    int nulls = 0;
    PlayerInfoGet::Send(77, [&](const JS::PlayerInfoGetResponse* r) { nulls += r == nullptr; });
    EXPECT_EQ(nulls, 1);
}

TEST_F(PlayerInfoGetTest, UpdateCurrencyCopiesTheTenBucketsAndAnnouncesTheTotals) {
    // A starting value that the refresh has to replace: the free gold ends at 10, not at 11.
    Data().Player.FreeGold = 1;
    Data().Player.Name = "mine";
    // Setting a total says nothing about the buckets behind it, so the detail is marked as out of
    // date until a refresh brings a matching split.
    Data().SetGold(500);  // a local change: the split is not current
    ASSERT_FALSE(Data().GoldDetailIsValid());
        // One control line: the peer reads its commands line by line.
    server.Script("/player_info_get",
                  R"([{"extra":{"player_data":{"player":{"name":"server",)"
                  R"("free_gem":1,"paid_gem_android_jp":2,"paid_gem_android_other":3,"paid_gem_ios_jp":4,)"
                  R"("paid_gem_ios_other":5,"free_gold":10,"paid_gold_android_jp":20,"paid_gold_android_other":30,)"
                  R"("paid_gold_ios_jp":40,"paid_gold_ios_other":50}}}}])");
    // Connected after SetGold, so the local change above is not counted.
    int statusEvents = 0;
    auto connection = Data().OnPlayerStatusChanged.Connect([&] { ++statusEvents; });
    PlayerInfoGet::UpdateCurrency();
    EXPECT_EQ(host.LockCount(), 0) << "no input lock";
    ASSERT_TRUE(PumpUntilIdle());

    const auto& p = Data().Player;
    EXPECT_EQ((std::vector<int>{p.FreeGem, p.PaidGemAndroidJp, p.PaidGemAndroidOther, p.PaidGemIosJp, p.PaidGemIosOther}),
              (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ((std::vector<int>{p.FreeGold, p.PaidGoldAndroidJp, p.PaidGoldAndroidOther, p.PaidGoldIosJp, p.PaidGoldIosOther}),
              (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(p.Name, "mine") << "only the buckets are taken over";
    // The totals are the sums of the buckets: 10 + 20 + 30 + 40 + 50 replaces the local 500, and
    // the gems add up to 1 + 2 + 3 + 4 + 5.
    EXPECT_EQ(Data().Gold(), 150);
    EXPECT_EQ(Data().Gem(), 15);
    EXPECT_TRUE(Data().GoldDetailIsValid());
    EXPECT_TRUE(Data().GemDetailIsValid());
    // Ten buckets change, but listeners are told once, after one refresh.
    EXPECT_EQ(statusEvents, 1);
    EXPECT_EQ(BodyOf<JS::PlayerInfoGetRequest>(RequestsTo("/player_info_get").at(0)).PlayerId, 42)
        << "the stored player id";
}

TEST_F(PlayerInfoGetTest, TwoCurrencyRefreshesAreNeverMerged) {
    server.Script("/player_name_set", R"([{"hold":true}])");
    PlayerNameSet::Send("first");  // holds the queue so both refreshes wait at its tail
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 1; }));
    PlayerInfoGet::UpdateCurrency();
    PlayerInfoGet::UpdateCurrency();
    // The held rename has already left for the server, so the two entries are the refreshes, side
    // by side and still separate.
    EXPECT_EQ(queue->QueueForDebug().size(), 2u);
    server.Release("/player_name_set");
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(server.Count("/player_info_get"), 2);
}

TEST_F(PlayerInfoGetTest, NameSetSendsTheNameWithoutALock) {
    PlayerNameSet::Send("new name");
    // Without a lock the player can go on while the new name travels.
    EXPECT_EQ(host.LockCount(), 0);
    ASSERT_TRUE(PumpUntilIdle());
    const auto sent = RequestsTo("/player_name_set");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(BodyOf<JS::PlayerNameSetRequest>(sent[0]).Name, "new name");
    EXPECT_TRUE(host.Opened.empty());
}

TEST_F(PlayerInfoGetTest, ARepliesCheckThatFailsTellsTheCallerNullOnceAndEndsAtTheTitle) {
    // The status is fine but "soon" is no readable start time, so the failure comes from the
    // envelope check and not from the HTTP status.
    server.Script("/player_info_get", R"([{"meta":{"maintenance":{"start_datetime":"soon","end_datetime":""}}}])");
    std::vector<bool> heard;
    PlayerInfoGet::Send(77, [&](const JS::PlayerInfoGetResponse* r) { heard.push_back(r != nullptr); });
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    // The caller has heard null by the time the dialog is open, before any button is pressed. This
    // differs from the failed mission list, whose callback is not called.
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(host.Opened, std::vector<std::string>{"FatalErrorGoToTop"});
    host.Press(ButtonCode::FirstButton);
    EXPECT_EQ(host.TitleReturns, 1);
    // Leaving through the dialog must not report the same failure a second time.
    EXPECT_EQ(heard.size(), 1u);
}
