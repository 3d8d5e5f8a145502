// Progress wrappers on the wire: the mission list, mission rewards, presents (whose answer updates the
// store's card) and the rankings.

#include "webapi/MissionListGet.h"

#include "WrapperFixture.h"

#include <gtest/gtest.h>

using namespace WebApiTest;

namespace {

class MissionListGetTest : public WrapperFixture {};

}  // namespace

TEST_F(MissionListGetTest, TheMissionListAndTheRankingReachTheirCallersOnceUnderAnInputLock) {
    // "hold" keeps the answer back until Release, so the locks can be counted while a request is
    // still out.
    server.Script("/mission_list_get", R"([{"hold":true,"extra":{"mission":[{},{},{}]}}])");
    server.Script("/ranking_get", R"([{"extra":{"ranking":{"ranking_schedule_id":9,"global":[{"name":"a"}],"local":[]}}}])");
    std::vector<std::size_t> missions;
    std::vector<int> schedules;
    // A null list is recorded as 99, and a missing ranking below as -1, so neither can pass for a
    // scripted value.
    MissionListGet::Send([&](const std::vector<JS::PlayerMission>* list) { missions.push_back(list ? list->size() : 99); });
    RankingGet::Send(3, [&](const JS::RankingGetResponse* r) {
        schedules.push_back(r && r->Ranking.RankingScheduleId ? *r->Ranking.RankingScheduleId : -1);
    });
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/mission_list_get") == 1; }));
    // Both sends already hold a lock of their own while the first answer is still outstanding.
    EXPECT_EQ(host.LockCount(), 2);
    server.Release("/mission_list_get");
    ASSERT_TRUE(PumpUntilIdle());
    // Comparing whole vectors checks the value and also that each callback ran exactly once.
    EXPECT_EQ(missions, std::vector<std::size_t>{3});
    EXPECT_EQ(schedules, std::vector<int>{9});
    EXPECT_EQ(host.LockCount(), 0);
    EXPECT_EQ(BodyOf<JS::RankingGetRequest>(RequestsTo("/ranking_get").at(0)).Type, 3);
}

TEST_F(MissionListGetTest, LoggedOutTheCallersHearNullAtOnceAndNothingIsSent) {
    // A player id of -1 counts as logged out for these wrappers.
    Utilities::Session().UpdatePlayerID(-1);
    int nulls = 0;
    MissionListGet::Send([&](const std::vector<JS::PlayerMission>* list) { nulls += list == nullptr; });
    RankingGet::Send(1, [&](const JS::RankingGetResponse* r) { nulls += r == nullptr; });
    // These two take no callback, so the empty queue is the evidence that they did nothing.
    MissionRewardGet::Send(5);
    PresentGet::Send(6);
    EXPECT_EQ(nulls, 2);
    EXPECT_TRUE(queue->QueueForDebug().empty());
}

TEST_F(MissionListGetTest, ARewardSendsItsMissionAndAPresentsCardUpdatesTheStoreOnce) {
    JS::PlayerData snapshot;
    snapshot.Cards = {Card(101, 1, 1, 1), Card(102, 2, 1, 1)};
    Data().Update(snapshot);
    // Answers are used in order: present 6 gets the card, present 8 the empty entry.
    server.Script("/present_get", R"([{"extra":{"player_card":{"id":102,"card_id":2,"level":2,"count":7}}},{}])");
    MissionRewardGet::Send(5);
    PresentGet::Send(6);
    PresentGet::Send(8);  // never merged; its answer carries no card
    EXPECT_EQ(host.LockCount(), 0);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(BodyOf<JS::MissionRewardGetRequest>(RequestsTo("/mission_reward_get").at(0)).MissionId, 5);
    const auto presents = RequestsTo("/present_get");
    ASSERT_EQ(presents.size(), 2u);
    EXPECT_EQ(BodyOf<JS::PresentGetRequest>(presents[0]).Id, 6);
    EXPECT_EQ(BodyOf<JS::PresentGetRequest>(presents[1]).Id, 8);
    // The answer's values replace the stored ones: the count goes from 1 to 7, not to 8, and the
    // level from 1 to 2. Card 1 must stay as it was.
    EXPECT_EQ(Data().GetCardByCardId(2)->Count(), 7);
    EXPECT_EQ(Data().GetCardByCardId(2)->Def->Level, 2);
    EXPECT_EQ(Data().GetCardByCardId(1)->Count(), 1);
    EXPECT_EQ(Data().Cards().size(), 2u);
}

TEST_F(MissionListGetTest, AFailedAnswerEndsAtTheTitleWithoutTheCallback) {
    server.Script("/mission_list_get", R"([{"status":500,"json":{"reason":"500_1"}}])");
    int calls = 0;
    MissionListGet::Send([&](const std::vector<JS::PlayerMission>*) { ++calls; });
    // The failure leaves a dialog open that waits for a button, so the pump watches for the dialog
    // and not for an idle queue.
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    EXPECT_EQ(host.Opened, std::vector<std::string>{"FatalErrorGoToTop"});
    host.Press(ButtonCode::FirstButton);
    EXPECT_EQ(host.TitleReturns, 1);
    // A refused answer does not reach the callback even as null, unlike the logged-out case above.
    EXPECT_EQ(calls, 0);
}
