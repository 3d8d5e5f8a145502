#include "battle_core/control/OnlineTurnManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/Clock.h"

using Modules::BattleCore::OnlineTurnManager;
using Modules::Common::ManualClock;
using Modules::Common::TimeSpan;

namespace {

constexpr std::int64_t Ms = 10'000;

// A playing battle whose turns are only counted.
struct Fixture {
    Fixture() : Clock(), Turns(Clock) {
        Turns.SetStatusSource([this](bool& isPlay, bool& isRecover) {
            isPlay = Playing;
            isRecover = false;
        });
        Turns.SetOnTurnUpdate([this](std::int32_t turn) {
            Ran.push_back(turn);
            return false;
        });
    }
    // One frame after ticks of time; answers how many turns it ran.
    std::size_t Frame(std::int64_t ticks) {
        const std::size_t before = Ran.size();
        Clock.Advance(TimeSpan(ticks));
        Turns.Update();
        return Ran.size() - before;
    }
    // The length of one turn at the speed the last frame chose.
    std::int64_t TurnTicks() const {
        return static_cast<std::int64_t>(static_cast<float>(OnlineTurnManager::TicksPerTurn) / Turns.SpeedRate());
    }

    ManualClock Clock;
    OnlineTurnManager Turns;
    bool Playing = true;
    std::vector<std::int32_t> Ran;
};

}  // namespace

TEST(OnlineTurnManager, RunsNothingBeforeTheFirstHeartbeatNorOutsidePlay) {
    Fixture f;
    f.Turns.Start(-1);
    EXPECT_EQ(f.Frame(0), 0u);
    EXPECT_EQ(f.Frame(1000 * Ms), 0u);
    EXPECT_FALSE(f.Turns.IsStarted());

    f.Turns.SetTurnLimit(1000);
    f.Playing = false;
    EXPECT_EQ(f.Frame(1000 * Ms), 0u);
    f.Playing = true;
    // The first running frame runs exactly turn 0: idle time is never caught up.
    EXPECT_EQ(f.Frame(1000 * Ms), 1u);
    EXPECT_EQ(f.Ran, std::vector<std::int32_t>{0});
}

TEST(OnlineTurnManager, NeverPassesTheLimitAndTimesTheWaitThere) {
    Fixture f;
    f.Turns.Start(-1);
    f.Turns.SetTurnLimit(100);
    f.Frame(0);
    // Long frames: the aim is cut at the limit.
    while (f.Turns.LastTurn() < 100) {
        ASSERT_LT(f.Ran.size(), 200u);
        f.Frame(500 * Ms);
    }
    EXPECT_EQ(f.Ran.back(), 100);
    EXPECT_EQ(f.Frame(500 * Ms), 0u);  // standing at the limit: waiting from here
    EXPECT_EQ(f.Turns.TimeScale(), 0.0f);
    EXPECT_EQ(f.Frame(1000 * Ms), 0u);
    EXPECT_EQ(f.Frame(1000 * Ms), 0u);
    EXPECT_EQ(f.Turns.TimeScale(), 0.0f);
    EXPECT_TRUE(f.Turns.FreezedTicksList().empty());

    f.Turns.SetTurnLimit(300);
    f.Frame(1000 * Ms);
    EXPECT_GT(f.Turns.TimeScale(), 0.0f);
    EXPECT_EQ(f.Turns.FreezedTicksList(), std::vector<std::int64_t>{3000 * Ms});
    EXPECT_LE(f.Turns.LastTurn(), 300);
    for (int i = 0; i < 100; ++i) f.Frame(100 * Ms);
    EXPECT_EQ(f.Turns.LastTurn(), 300);
    for (std::size_t i = 0; i < f.Ran.size(); ++i) ASSERT_EQ(f.Ran[i], static_cast<std::int32_t>(i));
}

TEST(OnlineTurnManager, HeartbeatMarginChoosesTheSpeed) {
    // margin = heartbeat turn - the clock's aim; the frame after runs at that speed while its own
    // margin stays 30 or more.
    struct Case {
        std::int32_t Margin;
        std::int32_t Percent;
    };
    const Case cases[] = {{30, 25},  {50, 25},   {55, 25},   {56, 27},   {60, 37},   {69, 60},  {70, 100},
                          {80, 100}, {100, 100}, {101, 140}, {124, 197}, {125, 200}, {900, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Margin);
        Fixture f;
        f.Turns.Start(-1);
        f.Turns.SetTurnLimit(2000);
        f.Frame(0);  // turn 0; the aim is 0
        f.Turns.SetTurnLimit(c.Margin);
        f.Frame(0);  // no time passed: the aim stays, the speed follows the heartbeat
        EXPECT_FLOAT_EQ(f.Turns.SpeedRate(), static_cast<float>(c.Percent) / 100.0f);
        EXPECT_FLOAT_EQ(f.Turns.TimeScale(), f.Turns.SpeedRate());
    }
}

TEST(OnlineTurnManager, FramesSlowDownNearTheLimit) {
    struct Case {
        std::int32_t HeartbeatMargin;  // sets the heartbeat speed (200 % or 37 %)
        std::int32_t FrameMargin;      // what is left after the frame's aim
        std::int32_t Percent;
    };
    const Case cases[] = {{200, 4, 10},  {200, 5, 25},  {200, 9, 25},  {200, 10, 50},
                          {200, 29, 50}, {200, 30, 200}, {60, 20, 37}, {60, 7, 25}, {60, 3, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.HeartbeatMargin << " " << c.FrameMargin);
        Fixture f;
        f.Turns.Start(-1);
        f.Turns.SetTurnLimit(5000);
        f.Frame(0);
        f.Turns.SetTurnLimit(c.HeartbeatMargin);
        f.Frame(0);
        // Exactly enough time for the aim to land FrameMargin short of the limit.
        const std::int32_t turns = c.HeartbeatMargin - c.FrameMargin;
        EXPECT_EQ(f.Frame(turns * f.TurnTicks()), static_cast<std::size_t>(turns));
        EXPECT_FLOAT_EQ(f.Turns.SpeedRate(), static_cast<float>(c.Percent) / 100.0f);
    }
}

TEST(OnlineTurnManager, TenPercentMakesTurnsOfOneHundredMilliseconds) {
    Fixture f;
    f.Turns.Start(-1);
    f.Turns.SetTurnLimit(3);
    f.Frame(0);  // turn 0, margin 3: 10 %
    EXPECT_FLOAT_EQ(f.Turns.SpeedRate(), 0.1f);
    EXPECT_EQ(f.TurnTicks(), 1'000'000);
    EXPECT_EQ(f.Frame(99 * Ms), 0u);
    EXPECT_EQ(f.Frame(1 * Ms), 1u);
}

TEST(OnlineTurnManager, CatchUpRunsAThousandTurnsAFrameUpToTheStartTurn) {
    Fixture f;
    f.Turns.Start(5000);
    EXPECT_EQ(f.Turns.TurnLimit(), 5000);  // the log's turns count as released
    EXPECT_FALSE(f.Turns.IsOnTime());
    std::vector<std::size_t> perFrame;
    while (!f.Turns.IsOnTime()) {
        ASSERT_LT(perFrame.size(), 10u);
        perFrame.push_back(f.Frame(16 * Ms));
    }
    EXPECT_EQ(perFrame, (std::vector<std::size_t>{1000, 1000, 1000, 1000, 1000, 1}));
    EXPECT_EQ(f.Ran.back(), 5000);
    // Then real time again, still bounded by the limit.
    EXPECT_EQ(f.Frame(1000 * Ms), 0u);
    f.Turns.SetTurnLimit(5085);
    EXPECT_GT(f.Frame(100 * Ms), 0u);
    EXPECT_LE(f.Turns.LastTurn(), 5085);
}

TEST(OnlineTurnManager, MarginStatisticsAndStartKeepsThem) {
    Fixture f;
    EXPECT_EQ(f.Turns.MeanMarginTurn(), 0);
    f.Turns.Start(-1);
    f.Turns.SetTurnLimit(99);  // aim -1 before any frame: margin 100
    f.Frame(0);                // aim 0
    f.Turns.SetTurnLimit(60);  // margin 60
    f.Turns.SetTurnLimit(81);  // margin 81
    EXPECT_EQ(f.Turns.MaxMarginTurn(), 60);
    EXPECT_EQ(f.Turns.MinMarginTurn(), 20);
    EXPECT_EQ(f.Turns.MeanMarginTurn(), (60 + 20 + 41) / 3);
    f.Turns.SetReady();
    f.Turns.Start(-1);
    EXPECT_EQ(f.Turns.MaxMarginTurn(), 60);
    EXPECT_TRUE(f.Turns.IsReady());
    EXPECT_FLOAT_EQ(f.Turns.SpeedRate(), 1.0f);
    // A heartbeat turn far off does not overflow the statistics or the speed.
    f.Turns.SetTurnLimit(2147483647);  // aim -1 again after the start
    EXPECT_EQ(f.Turns.MaxMarginTurn(), 2147483647 + 1LL - 40);
}
