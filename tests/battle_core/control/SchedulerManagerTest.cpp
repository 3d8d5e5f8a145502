/*
 * Drives interval and absolute-time schedulers with a hand-advanced clock, so that due times are
 * checked to the millisecond without waiting. A scheduler's Update runs its task when due and
 * returns true once it is finished; the manager uses that answer to drop it from its list. The
 * tasks record their runs in a counter or a list of names, which shows both how often and in what
 * order they ran. Clock and recorders are captured by reference and must outlive the schedulers.
 */
#include "battle_core/control/SchedulerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"

namespace {

using namespace Modules::BattleCore::Scheduler;
using Modules::Common::DateTime;
using Modules::Common::ManualClock;
using Modules::Common::TimeSpan;

constexpr std::int64_t TicksPerMs = TimeSpan::TicksPerMillisecond;

void AdvanceMs(ManualClock& clock, std::int64_t ms) { clock.Advance(TimeSpan(ms * TicksPerMs)); }

TEST(IntervalScheduler, OneShotRunsOnceTheIntervalHasPassed) {
    ManualClock clock;
    int runs = 0;
    IntervalScheduler scheduler([&] { ++runs; }, 100, false, clock);
    AdvanceMs(clock, 99);
    EXPECT_FALSE(scheduler.Update());
    EXPECT_EQ(runs, 0);
    AdvanceMs(clock, 1);
    EXPECT_TRUE(scheduler.Update());
    EXPECT_EQ(runs, 1);
}

TEST(IntervalScheduler, LoopStartsTheIntervalAgainFromWhenItRan) {
    ManualClock clock;
    int runs = 0;
    IntervalScheduler scheduler([&] { ++runs; }, 100, true, clock);
    // Late by 50 ms: the next run is due 100 ms after this one, not 50.
    AdvanceMs(clock, 150);
    EXPECT_FALSE(scheduler.Update());
    EXPECT_EQ(runs, 1);
    AdvanceMs(clock, 99);
    EXPECT_FALSE(scheduler.Update());
    EXPECT_EQ(runs, 1);
    AdvanceMs(clock, 1);
    EXPECT_FALSE(scheduler.Update());
    EXPECT_EQ(runs, 2);
}

TEST(TimeScheduler, RunsOnceAtTheAbsoluteTimeInMillisecondsSinceYearOne) {
    ManualClock clock(DateTime(2024, 6, 1, 12, 0, 0));
    // Ticks divided by ticks per millisecond gives an absolute time, here one second after the
    // clock's start, so 999 ms still falls 1 ms short.
    const std::int64_t dueMs = DateTime(2024, 6, 1, 12, 0, 1).Ticks() / TicksPerMs;
    int runs = 0;
    TimeScheduler scheduler([&] { ++runs; }, dueMs, clock);
    AdvanceMs(clock, 999);
    EXPECT_FALSE(scheduler.Update());
    AdvanceMs(clock, 1);
    EXPECT_TRUE(scheduler.Update());
    EXPECT_EQ(runs, 1);
    // A time already past runs at the first update.
    TimeScheduler past([&] { ++runs; }, 0, clock);
    EXPECT_TRUE(past.Update());
    EXPECT_EQ(runs, 2);
}

TEST(SchedulerManager, UpdatesFromLastToFirstAndDropsTheFinished) {
    ManualClock clock;
    std::vector<std::string> order;
    SchedulerManager manager;
    manager.Add(std::make_shared<IntervalScheduler>([&] { order.push_back("loop"); }, 10, true, clock));
    manager.Add(std::make_shared<IntervalScheduler>([&] { order.push_back("once"); }, 10, false, clock));
    manager.Add(std::make_shared<TimeScheduler>([&] { order.push_back("time"); }, 0, clock));
    // A null scheduler is ignored, which is why the count stays at three.
    manager.Add(nullptr);
    EXPECT_EQ(manager.Count(), 3u);

    // The clock has not moved since the intervals began, so only the task with due time 0 runs.
    manager.Update();
    EXPECT_EQ(order, (std::vector<std::string>{"time"}));
    EXPECT_EQ(manager.Count(), 2u);
    AdvanceMs(clock, 10);
    manager.Update();
    // Both intervals are now due. "once" was added after "loop" and so runs before it, and the
    // loop is the one that stays.
    EXPECT_EQ(order, (std::vector<std::string>{"time", "once", "loop"}));
    EXPECT_EQ(manager.Count(), 1u);
}

TEST(SchedulerManager, CancelAnswersWhetherTheSchedulerWasThere) {
    ManualClock clock;
    int runs = 0;
    SchedulerManager manager;
    const std::shared_ptr<SchedulerBase> a = std::make_shared<TimeScheduler>([&] { ++runs; }, 0, clock);
    const std::shared_ptr<SchedulerBase> b = std::make_shared<TimeScheduler>([&] { ++runs; }, 0, clock);
    manager.Add(a);
    manager.Add(b);
    EXPECT_TRUE(manager.Cancel(a));
    EXPECT_FALSE(manager.Cancel(a));
    manager.Update();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(manager.Cancel(b));  // finished and dropped

    // Both are due at once, so a run count still at 1 shows that CancelAll emptied the list before
    // the next update.
    manager.Add(a);
    manager.Add(b);
    manager.CancelAll();
    EXPECT_EQ(manager.Count(), 0u);
    manager.Update();
    EXPECT_EQ(runs, 1);
}

TEST(SchedulerManager, TasksMayCancelAndAddWhileTheManagerUpdates) {
    ManualClock clock;
    SchedulerManager manager;
    std::vector<std::string> order;
    std::shared_ptr<SchedulerBase> first;
    // Declared ahead of its task because the lambda captures the variable by reference and reads
    // it when it runs, after the assignment.
    std::shared_ptr<SchedulerBase> self;
    first = std::make_shared<IntervalScheduler>([&] { order.push_back("first"); }, 0, true, clock);
    manager.Add(first);
    // Updated before the first: cancels it and itself, and adds a new one.
    self = std::make_shared<IntervalScheduler>(
        [&] {
            order.push_back("self");
            manager.Cancel(first);
            manager.Cancel(self);
            manager.Add(std::make_shared<TimeScheduler>([&] { order.push_back("added"); }, 0, clock));
        },
        0, true, clock);
    manager.Add(self);

    // Only the front is checked here, which leaves open whether the added task runs in this update
    // or the next.
    manager.Update();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "self");
    manager.Update();
    // The cancelled one never ran; the added one ran once and is gone.
    EXPECT_EQ(order, (std::vector<std::string>{"self", "added"}));
    EXPECT_EQ(manager.Count(), 0u);
}

}  // namespace
