// Chest-unlock and replay wrappers on the wire: their bodies, no input lock, the unlock's slots taking
// over the store's, and one callback on every path of the recommended-replay fetch.

#include "webapi/ChestAndReplayWrappers.h"

#include "WrapperFixture.h"
#include "schema/ShopChestReceipt.h"

#include <gtest/gtest.h>

using namespace WebApiTest;

namespace {

// Adds nothing to the base; it gives the tests below a suite name of their own.
class ChestAndReplayWrappersTest : public WrapperFixture {};

}  // namespace

TEST_F(ChestAndReplayWrappersTest, EachSendsItsMembersWithoutAnInputLock) {
    server.Script("/battle_chest_unlock_start",
                  R"([{"extra":{"chest_slots":[{"slot_no":2,"player_chest_slot_id":7,"chest_id":3,"release_datetime":"2020-01-01 13:00:00"}]}}])");
    server.Script("/recommend_battle_replay_get", R"([{"extra":{"data":[{"battle_replay_id":4}]}}])");
    int slotChanges = 0;
    // Counts the store's change signal. Three requests are sent below, and just the chest unlock
    // may raise it, once.
    auto connection = Data().OnChestSlotStatusChanged.Connect([&] { ++slotChanges; });
    BattleChestUnlockStart::Send(7, 3);
    BattleReplayView::Send(11);
    std::vector<int> heard;
    // A null list is noted as -1, which keeps a failed fetch apart from an empty list. The
    // scripted reply holds one replay, so a 1 is expected.
    RecommendBattleReplayGet::Send(JS::BattleType::Tag, 2, [&](const auto* list) {
        heard.push_back(list != nullptr ? static_cast<int>(list->size()) : -1);
    });
    // Read before anything is pumped, while the requests are still unfinished, so a lock taken
    // when they were queued would show here.
    EXPECT_EQ(host.LockCount(), 0);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_EQ(slotChanges, 1);
    ASSERT_EQ(Data().ChestSlots.size(), 1u);
    EXPECT_EQ(Data().ChestSlots[0].ReleaseDatetime, "2020-01-01 13:00:00");
    const auto unlock = BodyOf<JS::BattleChestUnlockStartRequest>(RequestsTo("/battle_chest_unlock_start").at(0));
    EXPECT_EQ(unlock.SlotId, 7);
    EXPECT_EQ(unlock.ChestId, 3);
    EXPECT_EQ(BodyOf<JS::BattleReplayViewRequest>(RequestsTo("/battle_replay_view").at(0)).BattleReplayId, 11);
    const auto recommend = BodyOf<JS::RecommendBattleReplayGetRequest>(RequestsTo("/recommend_battle_replay_get").at(0));
    EXPECT_EQ(recommend.BattleType, JS::BattleType::Tag);
    EXPECT_EQ(recommend.League, 2);
}

TEST_F(ChestAndReplayWrappersTest, LoggedOutNothingIsSentAndTheFetchHearsNullOnce) {
    Utilities::Session().UpdatePlayerID(-1);
    int nulls = 0;
    BattleChestUnlockStart::Send(7, 3);
    BattleReplayView::Send(11);
    // The comparison adds 1 for a null list and 0 for a real one. The check that follows runs
    // without pumping a frame, so the null has to arrive during Send itself.
    RecommendBattleReplayGet::Send(JS::BattleType::Single, std::nullopt, [&](const auto* list) { nulls += list == nullptr; });
    EXPECT_EQ(nulls, 1);
    // The other two wrappers have no callback to tell of the refusal, so the empty queue is the
    // evidence that they did nothing.
    EXPECT_TRUE(queue->QueueForDebug().empty());
}

TEST_F(ChestAndReplayWrappersTest, AFailedFetchEndsAtTheQueuesDialogWithoutACallback) {
    server.Script("/recommend_battle_replay_get", R"([{"status":500,"json":{"reason":"500_1"}}])");
    int calls = 0;
    RecommendBattleReplayGet::Send(JS::BattleType::Single, 1, [&](const auto*) { ++calls; });
    // Waits for the dialog instead of an idle queue, because the dialog needs the button press
    // below before the request comes to its end.
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    EXPECT_EQ(host.Opened, std::vector<std::string>{"FatalErrorGoToTop"});
    // The press takes the player to the title, and the caller's callback stays silent even then.
    host.Press(ButtonCode::FirstButton);
    EXPECT_EQ(host.TitleReturns, 1);
    EXPECT_EQ(calls, 0);
}
