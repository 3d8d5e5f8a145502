/*
 * Reads the standard library's clocks and converts both to 100-ns ticks.
 */
#include "foundation/Clock.h"

#include <chrono>

namespace Modules::Common {

DateTime SystemClock::UtcNow() const {
    using namespace std::chrono;
    auto sinceEpoch = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(
        system_clock::now().time_since_epoch());
    // system_clock counts from 1970, DateTime from year 1, hence the shift.
    return DateTime(1970, 1, 1) + TimeSpan(sinceEpoch.count());
}

std::int64_t SystemClock::SteadyTicks() const {
    using namespace std::chrono;
    // The starting point is arbitrary; only differences between readings have meaning.
    return duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(steady_clock::now().time_since_epoch())
        .count();
}

SystemClock& SystemClock::Instance() {
    static SystemClock clock;
    return clock;
}

}  // namespace Modules::Common
