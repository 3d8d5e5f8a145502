#pragma once
// Wall-clock tasks beside the turn clocks: a scheduler runs its task once at an absolute time or
// every interval, and the manager updates its schedulers and drops those that are finished. The
// battle never depends on them. "Now" is the injected clock's UTC time in 100-ns ticks counted from
// 0001-01-01, the scale of every current-time reading of the client.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Clock.h"

namespace Modules::BattleCore::Scheduler {

class SchedulerBase {
public:
    using TaskFunction = std::function<void()>;

    virtual ~SchedulerBase() = default;
    // Runs the task when it is due; true once the scheduler is finished.
    virtual bool Update() = 0;

    TaskFunction Task;

protected:
    explicit SchedulerBase(TaskFunction task) : Task(std::move(task)) {}
};

// Runs the task once the interval has passed since construction; a looping one then starts the
// interval again from the time it ran, and never finishes.
class IntervalScheduler final : public SchedulerBase {
public:
    // clock must outlive the scheduler.
    IntervalScheduler(TaskFunction task, std::int64_t intervalMilliSec, bool loop, const Common::IClock& clock);
    bool Update() override;

private:
    const Common::IClock* _clock;
    std::int64_t _intervalTicks;
    // The next due time.
    std::int64_t _timeTicks;
    bool _loop;
};

// Runs the task once at an absolute UTC time, given in milliseconds since 0001-01-01.
class TimeScheduler final : public SchedulerBase {
public:
    // clock must outlive the scheduler.
    TimeScheduler(TaskFunction task, std::int64_t timeMilliSec, const Common::IClock& clock);
    bool Update() override;

private:
    const Common::IClock* _clock;
    std::int64_t _timeTicks;
};

// The schedulers to update, each until it is finished. A task may add or cancel schedulers while
// it runs; the shared handle is what Cancel recognises.
class SchedulerManager {
public:
    // A null scheduler adds nothing.
    void Add(std::shared_ptr<SchedulerBase> scheduler);
    // True when the scheduler was in the list (it is removed).
    bool Cancel(const std::shared_ptr<SchedulerBase>& scheduler);
    void CancelAll() { _schedulers.clear(); }
    // Updates the schedulers from the last added to the first, removing every finished one.
    void Update();

    std::size_t Count() const { return _schedulers.size(); }

private:
    std::vector<std::shared_ptr<SchedulerBase>> _schedulers;
};

}  // namespace Modules::BattleCore::Scheduler
