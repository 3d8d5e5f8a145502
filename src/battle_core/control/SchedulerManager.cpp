/*
 * Runs tasks by comparing the clock's UTC time with a stored due time each time Update is called.
 * A scheduler's Update returns true when it is finished, and the manager then removes it. Nothing
 * fires between updates, so a task runs at the first update at or after its due time.
 */
#include "battle_core/control/SchedulerManager.h"

#include <algorithm>
#include <utility>

#include "foundation/TimeUtilities.h"

namespace Modules::BattleCore::Scheduler {

namespace {

std::int64_t NowTicks(const Common::IClock& clock) { return clock.UtcNow().Ticks(); }

// Wraps like an unchecked 64-bit sum instead of being undefined.
std::int64_t WrappingAdd(std::int64_t a, std::int64_t b) {
    // Unsigned addition wraps by definition, while signed overflow is undefined.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

}  // namespace

// _timeTicks is computed from _intervalTicks, so _intervalTicks must stay declared before it in
// the class.
IntervalScheduler::IntervalScheduler(TaskFunction task, std::int64_t intervalMilliSec, bool loop,
                                     const Common::IClock& clock)
    : SchedulerBase(std::move(task)),
      _clock(&clock),
      _intervalTicks(Common::TimeUtilities::MilliSecToTicks(intervalMilliSec)),
      _timeTicks(WrappingAdd(NowTicks(clock), _intervalTicks)),
      _loop(loop) {}

bool IntervalScheduler::Update() {
    if (NowTicks(*_clock) < _timeTicks) {
        return false;
    }
    if (Task) {
        Task();
    }
    if (!_loop) {
        return true;
    }
    // Counts from a fresh reading after the task, so missed intervals aren't made up: an interval
    // of 500 due at 1000 but finished at 1300 is next due at 1800.
    _timeTicks = WrappingAdd(NowTicks(*_clock), _intervalTicks);
    return false;
}

TimeScheduler::TimeScheduler(TaskFunction task, std::int64_t timeMilliSec, const Common::IClock& clock)
    : SchedulerBase(std::move(task)), _clock(&clock), _timeTicks(Common::TimeUtilities::MilliSecToTicks(timeMilliSec)) {}

// A time already past at construction runs on the first update.
bool TimeScheduler::Update() {
    if (NowTicks(*_clock) < _timeTicks) {
        return false;
    }
    if (Task) {
        Task();
    }
    return true;
}

void SchedulerManager::Add(std::shared_ptr<SchedulerBase> scheduler) {
    if (scheduler != nullptr) {
        _schedulers.push_back(std::move(scheduler));
    }
}

bool SchedulerManager::Cancel(const std::shared_ptr<SchedulerBase>& scheduler) {
    // Compares handles by identity, and only the first match is removed if one was added twice.
    const auto it = std::find(_schedulers.begin(), _schedulers.end(), scheduler);
    if (it == _schedulers.end()) {
        return false;
    }
    _schedulers.erase(it);
    return true;
}

void SchedulerManager::Update() {
    // Going downwards, removing the current entry shifts only entries that have already had their
    // turn.
    for (std::size_t i = _schedulers.size(); i-- > 0;) {
        // A task may have cancelled entries above this one.
        if (i >= _schedulers.size()) {
            continue;
        }
        // Held here: a task may cancel its own scheduler.
        const std::shared_ptr<SchedulerBase> scheduler = _schedulers[i];
        if (scheduler->Update()) {
            // Removed by handle, not by index, because the task may have moved entries; if it
            // already cancelled itself, this does nothing.
            Cancel(scheduler);
        }
    }
}

}  // namespace Modules::BattleCore::Scheduler
