/*
 * Checks how the offline clock turns elapsed time into battle turns. Each frame advances a
 * hand-driven clock, calls Update and counts the turns reported through the callback. The first
 * playing frame runs only turn 0 and sets the time base; later frames run as many whole turns as
 * the time since then allows. Catch-up, editor steps and editor targets run turns by count instead
 * of by time. A speed change, a finished catch-up or a cleared target costs one frame, which only
 * sets a new time base.
 */
#include "battle_core/control/OfflineTurnManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using Modules::BattleCore::OfflineTurnManager;
using Modules::Common::ManualClock;
using Modules::Common::TimeSpan;

namespace {

// Ticks in a millisecond; a turn at rate 1 lasts 10 ms, or 100,000 ticks.
constexpr std::int64_t Ms = 10'000;

// Drives one turn manager and records the turns it runs. Both callbacks capture this, so a Clock
// must not be copied or moved.
struct Clock {
    Clock() : Turns(Time) {
        Turns.SetStatusSource([this](bool& play, bool& recover) {
            play = Play;
            recover = Recover;
        });
        Turns.SetOnTurnUpdate([this](std::int32_t turn) {
            Ran.push_back(turn);
            return turn == StopAt;
        });
    }
    // Turns run by one frame after ms of time.
    int Frame(std::int64_t ms) {
        Time.Advance(TimeSpan(ms * Ms));
        const std::size_t before = Ran.size();
        Turns.Update();
        return static_cast<int>(Ran.size() - before);
    }
    std::vector<int> Frames(std::int64_t ms, int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(Frame(ms));
        }
        return out;
    }

    // Declared before Turns, which is constructed from it.
    ManualClock Time;
    OfflineTurnManager Turns;
    bool Play = true;
    bool Recover = false;
    // Turns count up from 0, so this value stops nothing until a test sets another.
    std::int32_t StopAt = -100;
    std::vector<std::int32_t> Ran;
};

}  // namespace

TEST(OfflineTurnManager, FirstFrameRunsTurnZeroThenFramesCarryTheirRemainder) {
    struct Case {
        float rate;
        std::vector<int> turns;  // per 25 ms frame after the first
    };
    // At rate 1 a frame of 25 ms holds 2.5 turns: the first runs 2 and keeps 5 ms, the next has 30
    // ms and runs 3. At rate 0.5 a turn takes 20 ms, and the 5 ms left by each frame add up to an
    // extra turn in the fourth.
    const Case cases[] = {
        {1.0f, {2, 3, 2, 3, 2, 3}},
        {0.5f, {1, 1, 1, 2, 1, 1, 1, 2}},
        {2.0f, {5, 5, 5}},
        {3.0f, {7, 8, 7, 8}},  // 33,333 ticks a turn
    };
    for (const Case& c : cases) {
        Clock clock;
        clock.Turns.Start(-1);
        // Rate 1 is left unset, so that case also covers the default rate.
        if (c.rate != 1.0f) {
            clock.Turns.SetSpeedRate(c.rate);
        }
        EXPECT_EQ(clock.Frame(25), 1) << c.rate;
        EXPECT_EQ(clock.Ran.front(), 0);
        EXPECT_EQ(clock.Frames(25, static_cast<int>(c.turns.size())), c.turns) << c.rate;
        // Turns run in order without gaps.
        for (std::size_t i = 0; i < clock.Ran.size(); ++i) {
            ASSERT_EQ(clock.Ran[i], static_cast<std::int32_t>(i));
        }
        EXPECT_EQ(clock.Turns.TimeScale(), c.rate);
    }
}

TEST(OfflineTurnManager, SpeedWriteSkipsOneFrameAndAppliesFromTheNext) {
    Clock clock;
    clock.Turns.Start(-1);
    clock.Frames(10, 3);  // turns 0, 1, 2
    clock.Turns.SetSpeedRate(2.0f);
    // These 100 ms are lost, because the frame only sets the new time base. The next 100 ms at 5
    // ms a turn give 20 turns, from 2 to 22.
    EXPECT_EQ(clock.Frame(100), 0);
    EXPECT_EQ(clock.Frame(100), 20);
    EXPECT_EQ(clock.Turns.LastTurn(), 22);
}

TEST(OfflineTurnManager, SpeedRatesThatGiveNoTurnLengthAreRejected) {
    Clock clock;
    clock.Turns.Start(-1);
    clock.Frame(10);
    // 100,000 ticks divided by the rate must give a usable turn length: 200,000 leaves half a
    // tick, which cuts to 0, and 1e-30 gives a length far beyond 64 bits.
    for (float rate : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       200'000.0f, 1e-30f}) {
        EXPECT_THROW(clock.Turns.SetSpeedRate(rate), std::invalid_argument) << rate;
    }
    // Nothing changed: the time base and the rate stand.
    EXPECT_EQ(clock.Turns.SpeedRate(), 1.0f);
    // A rejected write that had cleared the time base would make this frame run nothing.
    EXPECT_EQ(clock.Frame(30), 3);
}

TEST(OfflineTurnManager, CatchUpRunsAThousandTurnsPerFrameIgnoringTime) {
    Clock clock;
    clock.Recover = true;
    clock.Play = false;
    clock.Turns.Start(2500);
    EXPECT_FALSE(clock.Turns.IsOnTime());
    // Turns 0 to 999 run here and 1000 to 1999 in the next frame, which leaves 2000 to 2500, or
    // 501 turns, for the last.
    EXPECT_EQ(clock.Frame(0), 1000);
    EXPECT_EQ(clock.Frame(5000), 1000);
    EXPECT_FALSE(clock.Turns.IsOnTime());
    EXPECT_EQ(clock.Frame(0), 501);
    EXPECT_TRUE(clock.Turns.IsOnTime());
    EXPECT_EQ(clock.Ran.back(), 2500);
    // Real time resumes from a fresh time base one frame later.
    EXPECT_EQ(clock.Frame(50), 0);
    EXPECT_EQ(clock.Frame(50), 5);
}

TEST(OfflineTurnManager, PausedTimeIsNeverCaughtUp) {
    for (bool userPause : {true, false}) {
        Clock clock;
        clock.Turns.Start(-1);
        clock.Frames(10, 5);  // turns 0..4
        if (userPause) {
            clock.Turns.IsUserPaused = true;
        } else {
            clock.Turns.OnApplicationPaused(true);
        }
        EXPECT_EQ(clock.Turns.TimeScale(), 0.0f);
        EXPECT_EQ(clock.Frames(1000, 10), std::vector<int>(10, 0));
        if (userPause) {
            clock.Turns.IsUserPaused = false;
        } else {
            clock.Turns.OnApplicationPaused(false);
        }
        // Only the time after the last paused frame counts.
        EXPECT_EQ(clock.Frame(20), 2);
        EXPECT_EQ(clock.Turns.LastTurn(), 6);
    }
}

TEST(OfflineTurnManager, IdlesOutsidePlayAndRecover) {
    Clock clock;
    clock.Play = false;
    clock.Turns.Start(-1);
    EXPECT_EQ(clock.Frame(1000), 0);
    clock.Play = true;
    EXPECT_EQ(clock.Frame(1000), 1);  // turn 0; the idle second is not caught up
    EXPECT_EQ(clock.Frame(10), 1);
}

TEST(OfflineTurnManager, EditorStepAndTarget) {
    Clock clock;
    clock.Turns.Start(-1);
    clock.Frame(10);  // turn 0
    clock.Turns.StepTurnsForEditor = 5;
    // At rate 1 these 3000 ms would be worth 300 turns, but the step count decides.
    EXPECT_EQ(clock.Frame(3000), 5);
    EXPECT_EQ(clock.Turns.StepTurnsForEditor, 0);
    clock.Turns.TargetTurnForEditor = 1505;
    EXPECT_FALSE(clock.Turns.IsOnTime());
    EXPECT_EQ(clock.Frame(0), 1000);
    // The frame before ran turns 6 to 1005, so 1006 to 1505 remain. Reaching the target resets it
    // to 0.
    EXPECT_EQ(clock.Frame(0), 500);
    EXPECT_EQ(clock.Turns.TargetTurnForEditor, 0);
    EXPECT_EQ(clock.Turns.LastTurn(), 1505);
}

TEST(OfflineTurnManager, AnEditorTargetAtOrBelowTheCurrentTurnIsClearedAndTimeRunsAgain) {
    // No turn is left to run for these targets, yet the target must still be cleared for real time
    // to take over.
    for (std::int32_t target : {1, 9, 10}) {
        Clock clock;
        clock.Turns.Start(-1);
        clock.Frame(10);
        clock.Frames(10, 10);  // turns 1..10
        ASSERT_EQ(clock.Turns.LastTurn(), 10);
        clock.Turns.TargetTurnForEditor = target;
        EXPECT_EQ(clock.Frame(100), 0) << target;
        EXPECT_EQ(clock.Turns.TargetTurnForEditor, 0) << target;
        EXPECT_TRUE(clock.Turns.IsOnTime()) << target;
        // Real time resumes from a fresh time base one frame later.
        EXPECT_EQ(clock.Frame(30), 0) << target;
        EXPECT_EQ(clock.Frame(30), 3) << target;
        EXPECT_EQ(clock.Turns.LastTurn(), 13) << target;
    }
}

TEST(OfflineTurnManager, AWinnerStopsTheFrame) {
    Clock clock;
    clock.StopAt = 3;
    clock.Turns.Start(-1);
    clock.Frame(0);
    // The time allows ten turns. The stopping turn itself has run, so it counts.
    EXPECT_EQ(clock.Frame(100), 3);  // turns 1..3, then the callback reports a winner
    EXPECT_EQ(clock.Turns.LastTurnOnThisUpdate(), 3);
}
