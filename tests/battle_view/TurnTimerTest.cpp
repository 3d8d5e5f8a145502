/*
 * Pins down when turn timers fire and what may happen while they do. The fixture's handler records
 * each firing and then calls the test's onFire hook; tests add timers, call Update with a turn and
 * compare what Take returns. A timer is spent by the first update at or past its turn, whether or
 * not anyone listens.
 */
#include "battle_view/scene/TurnTimer.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Modules::BattleView::TurnTimer;
using Fired = std::tuple<int, int, int>;  // id, turn, value

class TurnTimerTest : public ::testing::Test {
protected:
    TurnTimerTest() {
        _connection = timer.OnTimer.Connect([this](int id, int turn, int value) {
            // Recorded before the hook runs, so the list keeps the firing order even when the hook
            // changes the timers.
            fired.emplace_back(id, turn, value);
            if (onFire) onFire(id, turn, value);
        });
    }
    // Empties the list as it hands it over, so each check sees just the firings since the last
    // Take.
    std::vector<Fired> Take() { return std::exchange(fired, {}); }

    TurnTimer timer;
    std::vector<Fired> fired;
    std::function<void(int, int, int)> onFire;

private:
    // Declared last and so destroyed first, while the timer, the list and the hook that its
    // handler uses still exist.
    Modules::Common::Connection _connection;
};

TEST_F(TurnTimerTest, TimersFireOnceAtTheFirstUpdateReachingTheirTurnWithTheirOwnTurn) {
    timer.AddTimer(7, 10, 70);
    timer.AddTimer(8, 12, 80);
    timer.Update(9);
    EXPECT_TRUE(Take().empty());
    timer.Update(20);  // both past: fired with their own turns, in the order added
    EXPECT_EQ(Take(), (std::vector<Fired>{{7, 10, 70}, {8, 12, 80}}));
    timer.AddTimer(9, 5, 90);  // already past when added
    timer.Update(21);
    EXPECT_EQ(Take(), (std::vector<Fired>{{9, 5, 90}}));
    timer.Update(22);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(timer.Count(), 0u);
}

TEST_F(TurnTimerTest, TimersSharingAnIdFireInOrderAndAreCancelledTogether) {
    timer.AddTimer(3, 4, 1);
    timer.AddTimer(5, 4, 0);
    timer.AddTimer(3, 4, 2);
    timer.Update(4);
    EXPECT_EQ(Take(), (std::vector<Fired>{{3, 4, 1}, {5, 4, 0}, {3, 4, 2}}));

    timer.AddTimer(3, 6, 1);
    timer.AddTimer(5, 6, 0);
    timer.AddTimer(3, 6, 2);
    timer.ClearTimer(3);
    timer.Update(6);
    EXPECT_EQ(Take(), (std::vector<Fired>{{5, 6, 0}}));
    EXPECT_EQ(timer.Count(), 0u);
}

TEST_F(TurnTimerTest, HandlersMayAddAndClearTimersDuringTheWalk) {
    timer.AddTimer(1, 3, 0);
    timer.AddTimer(2, 3, 0);
    timer.AddTimer(4, 9, 0);
    onFire = [this](int id, int, int) {
        if (id == 1) {
            timer.ClearTimer(2);           // due in this pass, but cancelled first
            timer.AddTimer(10, 3, 100);    // due now: fires in this pass
            timer.AddTimer(11, 4, 110);    // not yet
            for (int i = 0; i < 60; ++i) {  // past the first pool and list sizes
                timer.AddTimer(20 + i, 3, i);
            }
        }
    };
    timer.Update(3);
    const auto got = Take();
    // Timer 1, timer 10 and the 60 from the loop make 62; timer 2 was cleared before its turn in
    // the walk. The last is id 20 + 59 = 79.
    ASSERT_EQ(got.size(), 62u);
    EXPECT_EQ(got[0], (Fired{1, 3, 0}));
    EXPECT_EQ(got[1], (Fired{10, 3, 100}));
    EXPECT_EQ(got[61], (Fired{79, 3, 59}));
    EXPECT_EQ(timer.Count(), 2u) << "timers 4 and 11 wait";
    onFire = nullptr;
    timer.Update(4);
    EXPECT_EQ(Take(), (std::vector<Fired>{{11, 4, 110}}));
}

TEST_F(TurnTimerTest, ClearCancelsEverythingAndTimersWithoutSubscribersAreSpentSilently) {
    timer.AddTimer(1, 1, 0);
    timer.AddTimer(2, 100, 0);
    timer.Clear();
    // Turn 1000 is past both timers, so the silence can come only from Clear.
    timer.Update(1000);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(timer.Count(), 0u);

    TurnTimer quiet;
    quiet.AddTimer(1, 1, 0);
    quiet.AddTimer(2, 5, 0);
    quiet.Update(1);
    EXPECT_EQ(quiet.Count(), 1u) << "the due one is spent";
    int late = 0;
    auto c = quiet.OnTimer.Connect([&](int id, int, int) { late = id; });
    quiet.Update(5);
    EXPECT_EQ(late, 2) << "and never fires afterwards";
}

}  // namespace
