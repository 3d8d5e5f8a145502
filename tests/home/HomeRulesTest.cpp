/*
 * Checks home's rules as plain calls, with no engine and no scene. The time is passed in as an
 * argument, so each limit is tested at the exact second on both sides. The store review rule is
 * the exception to plain input and output: it keeps its status, book count and last request date
 * in the preferences, so calls within one test build on each other. The fixture therefore gives
 * each test a fresh in-memory store.
 */
#include "home/HomeRules.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/menu/MenuServices.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "prefs/PlayerPrefs.h"
#include "webapi/Utilities.h"

#include <gtest/gtest.h>

namespace {

using namespace Modules;
using namespace Modules::Home;
using Modules::BattleView::BattleReward;
using Status = PlayerPrefs::StoreReviewStatus;

const Common::DateTime kNow(2026, 12, 15, 12, 0, 0);

// The store, the clock and the log list are members, so a new set is made for each test and no
// count carries over.
class HomeRules : public ::testing::Test {
protected:
    void SetUp() override {
        MenuServices::Reset();
        // Puts the value in brackets after the key, so expected texts read like Common_Minute(30)
        // and need no localized data.
        MenuServices::Current().Text = [](std::string_view key) { return std::string(key) + "({0})"; };
        PlayerPrefs::Attach(store, clock, host);
        PlayerPrefs::SetupSystem();
        Common::Log::SetSink([this](Common::LogLevel, std::string_view m) { logs.emplace_back(m); });
    }
    // The sink captures this and the preferences use the member store, so both are released before
    // the members are destroyed.
    void TearDown() override {
        Common::Log::SetSink(nullptr);
        PlayerPrefs::Detach();
        MenuServices::Reset();
    }
    // With std::nullopt the reward stands for a battle that placed no chest in a slot.
    static BattleReward Reward(std::optional<std::int32_t> slot) {
        BattleReward reward;
        reward.ChestSlotNo = slot;
        return reward;
    }

    Common::ManualClock clock{kNow};
    Platform::PrefStore::MemoryPrefStore store;
    WebApiPrefsHost host;
    std::vector<std::string> logs;
};

// Smaller units are cut, not rounded: 3,659 s is 1 h 0 min 59 s and shows the hour alone, while
// 3,599 s shows 59 minutes. Seconds appear below one minute.
TEST_F(HomeRules, WaitTextShowsHoursWithMinutesOnlyWhenAMinuteIsLeft) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {10'800, "Common_Hour(3)"},
        {5'400, "Common_Hour(1)Common_Minute(30)"},
        {3'659, "Common_Hour(1)"},
        {3'599, "Common_Minute(59)"},
        {60, "Common_Minute(1)"},
        {59, "Common_Seconds(59)"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(ChestWaitTimeText(seconds), text) << seconds;
}

// The cases fit stock plus whole periods of 14,400 s, capped at two: 28,799 s from stock 0 gives
// 1, and 14,400 s from stock 1 gives 2.
TEST_F(HomeRules, BonusChestsAccrueEveryFourHoursUpToTwo) {
    struct Case {
        std::int32_t stock;
        double secondsSinceLast;
        std::int32_t available;
    };
    const Case cases[] = {
        {0, 14'399, 0}, {0, 14'400, 1}, {0, 28'799, 1}, {0, 28'800, 2}, {1, 0, 1}, {1, 14'399, 1}, {1, 14'400, 2}, {2, 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BonusChestRule::Available(c.stock, kNow.AddSeconds(-c.secondsSinceLast), kNow), c.available)
            << c.stock << " " << c.secondsSinceLast;
    }
}

// The whole seconds left plus one: 0.5 s gives 0 + 1 = 1, and exactly 1 s gives 2.
TEST_F(HomeRules, CountdownShowsOneSecondMoreThanTheWholeSecondsLeft) {
    EXPECT_EQ(CountdownSeconds(kNow.AddSeconds(1), kNow), 2);
    EXPECT_EQ(CountdownSeconds(kNow.AddSeconds(0.5), kNow), 1);
    EXPECT_EQ(CountdownSeconds(kNow.AddSeconds(10'800), kNow), 10'801);
}

// Below 5 points there is one icon per point. The larger cases use 5 icons up to 99, 10 up to 999
// and 20 at 1,000. For 99 that is 19 each with 4 left over, so the first carries 23; for 999 the
// first carries 99 + 9 = 108.
TEST_F(HomeRules, BattlePointsSplitIntoIconsWithTheRemainderOnTheFirst) {
    using Icons = std::vector<std::int32_t>;
    // Needs n of at least 1, because front() on an empty vector is undefined.
    auto repeat = [](std::size_t n, std::int32_t v, std::int32_t first) {
        Icons icons(n, v);
        icons.front() = first;
        return icons;
    };
    const std::pair<std::int32_t, Icons> cases[] = {
        {0, {}},
        {-3, {}},
        {4, {1, 1, 1, 1}},
        {5, repeat(5, 1, 1)},
        {99, repeat(5, 19, 23)},
        {100, repeat(10, 10, 10)},
        {999, repeat(10, 99, 108)},
        {1000, repeat(20, 50, 50)},
    };
    for (const auto& [points, icons] : cases) EXPECT_EQ(SplitBattlePoints(points), icons) << points;
}

// Asking is what advances the count, so the order of these calls is the test: the count goes 1, 2,
// 3 and the prompt comes at 2.
TEST_F(HomeRules, ReviewPromptsAtTheSecondQualifyingChestOnly) {
    // Moon, Stardust, Sun count; the third counts 3 and shows nothing.
    EXPECT_FALSE(StoreReviewIsDue(Reward(2), 1, 6, kNow));
    EXPECT_EQ(PlayerPrefs::StoreReviewGetBookCount(), 1);
    EXPECT_TRUE(StoreReviewIsDue(Reward(3), 1, 7, kNow));
    EXPECT_FALSE(StoreReviewIsDue(Reward(1), 1, 8, kNow));
    EXPECT_EQ(PlayerPrefs::StoreReviewGetBookCount(), 3);
}

TEST_F(HomeRules, ReviewIgnoresOtherChestsRewardsWithoutASlotAndOtherServerStatuses) {
    struct Case {
        std::optional<std::int32_t> slot;
        std::int32_t reviewStatus;
        std::optional<std::int32_t> chestType;
    };
    // The first five rows vary the chest type, the sixth has no slot, and the last two pair a
    // counted type with another server status.
    const Case cases[] = {
        {1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 9}, {1, 1, std::nullopt}, {std::nullopt, 1, 6}, {1, 0, 6}, {1, 2, 7},
    };
    PlayerPrefs::SetStoreReviewGetBookCount(1);  // the next counted chest would prompt
    for (const Case& c : cases) {
        EXPECT_FALSE(StoreReviewIsDue(Reward(c.slot), c.reviewStatus, c.chestType, kNow));
        // The count staying at 1 also keeps the rows independent, as each starts one chest short
        // of a prompt.
        EXPECT_EQ(PlayerPrefs::StoreReviewGetBookCount(), 1);
    }
}

TEST_F(HomeRules, ReviewAfterLaterPromptsEveryTimeAndAfterDenyNever) {
    PlayerPrefs::SetStoreReviewStatusValue(Status::Later);
    EXPECT_TRUE(StoreReviewIsDue(Reward(1), 1, 6, kNow));
    EXPECT_TRUE(StoreReviewIsDue(Reward(1), 1, 8, kNow));
    // After Later the prompt bypasses the count, which is why it is still 0 after two prompts.
    EXPECT_EQ(PlayerPrefs::StoreReviewGetBookCount(), 0);
    PlayerPrefs::SetStoreReviewStatusValue(Status::Deny);
    EXPECT_FALSE(StoreReviewIsDue(Reward(1), 1, 6, kNow));
    EXPECT_FALSE(StoreReviewIsDue(Reward(1), 1, 6, kNow));
}

TEST_F(HomeRules, ReviewStopsCountingOnceTheLastRequestIsAYearOld) {
    PlayerPrefs::SetStoreReviewLastRequestedDateTimeString(kNow.AddDays(-365).ToString());
    PlayerPrefs::SetStoreReviewGetBookCount(1);
    EXPECT_TRUE(StoreReviewIsDue(Reward(1), 1, 6, kNow));  // 365 days exactly still counts
    // The call above may have advanced the count, so it goes back to 1; the next refusal is then
    // due to the date and not to the count.
    PlayerPrefs::SetStoreReviewGetBookCount(1);
    PlayerPrefs::SetStoreReviewLastRequestedDateTimeString(kNow.AddDays(-365).AddSeconds(-1).ToString());
    EXPECT_FALSE(StoreReviewIsDue(Reward(1), 1, 6, kNow));
    EXPECT_EQ(PlayerPrefs::StoreReviewGetBookCount(), 1);
}

TEST_F(HomeRules, AnUnreadableServerDateReadsAsEmptyAndIsLoggedOncePerText) {
    ServerDateReader reader("LastTimeOpenBonusChest");
    EXPECT_EQ(reader.Read(""), std::nullopt);
    EXPECT_EQ(reader.Read("2026-12-15 10:00:00"), kNow.AddHours(-2));
    EXPECT_TRUE(logs.empty());
    // The same bad text is read three times but adds one log line, so a reader polled on a timer
    // does not flood the log.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reader.Read("2026-13-45 99:00"), std::nullopt);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("LastTimeOpenBonusChest"), std::string::npos);
    // A different bad text is logged anew.
    EXPECT_EQ(reader.Read("soon"), std::nullopt);
    EXPECT_EQ(logs.size(), 2u);
}

}  // namespace
