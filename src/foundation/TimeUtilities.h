#pragma once
// Conversions between milliseconds, 100-ns ticks and Unix milliseconds. Callers pass UTC values.

#include "foundation/DateTime.h"

#include <cstdint>

namespace Modules::Common {

class TimeUtilities {
public:
    TimeUtilities() = delete;

    static constexpr std::int64_t TicksPerMilliSec = 10'000;

    static std::int64_t MilliSecToTicks(std::int64_t milliSec);
    // Truncates toward zero: 9,999 ticks give 0 ms, -9,999 give 0.
    static constexpr std::int64_t TicksToMilliSec(std::int64_t ticks) { return ticks / TicksPerMilliSec; }
    static std::int64_t UtcToUnixMilliSec(DateTime utcTime);
    static DateTime UnixToUtcTime(double unixMilliSec);

    static DateTime UnixEpoch() { return DateTime(1970, 1, 1); }
};

}  // namespace Modules::Common
