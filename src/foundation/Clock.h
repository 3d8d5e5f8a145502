#pragma once
// Injected clocks: nothing in the client reads the wall clock directly, so tests step time by hand.

#include "foundation/DateTime.h"

#include <cstdint>

namespace Modules::Common {

class IClock {
public:
    virtual ~IClock() = default;
    // The device's current UTC calendar time.
    virtual DateTime UtcNow() const = 0;
    // A monotonic reading in 100-ns ticks, for measuring elapsed time.
    virtual std::int64_t SteadyTicks() const = 0;
};

class SystemClock final : public IClock {
public:
    DateTime UtcNow() const override;
    std::int64_t SteadyTicks() const override;
    // The process-wide system clock.
    static SystemClock& Instance();
};

// A clock that moves only when told to; both readings advance together.
class ManualClock final : public IClock {
public:
    explicit ManualClock(DateTime start = DateTime(2020, 1, 1)) : _now(start) {}
    DateTime UtcNow() const override { return _now; }
    std::int64_t SteadyTicks() const override { return _steady; }
    void Advance(TimeSpan span) {
        _now = _now + span;
        _steady += span.Ticks();
    }
    void SetUtcNow(DateTime now) { _now = now; }

private:
    DateTime _now;
    std::int64_t _steady = 0;
};

}  // namespace Modules::Common
