/*
 * Converts between DateTime and Unix milliseconds by measuring from the epoch, and milliseconds to
 * ticks by multiplication.
 */
#include "foundation/TimeUtilities.h"

#include <cmath>

namespace Modules::Common {

std::int64_t TimeUtilities::MilliSecToTicks(std::int64_t milliSec) {
    // Wraps like the original's unchecked 64-bit product instead of being undefined.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(milliSec) * static_cast<std::uint64_t>(TicksPerMilliSec));
}

std::int64_t TimeUtilities::UtcToUnixMilliSec(DateTime utcTime) {
    return static_cast<std::int64_t>(std::trunc((utcTime - UnixEpoch()).TotalMilliseconds()));
}

DateTime TimeUtilities::UnixToUtcTime(double unixMilliSec) {
    // Rounds halves away from zero before adding: 2.5 becomes 3 and -2.5 becomes -3.
    double whole = unixMilliSec >= 0 ? std::floor(unixMilliSec + 0.5) : std::ceil(unixMilliSec - 0.5);
    return UnixEpoch().AddMilliseconds(whole);
}

}  // namespace Modules::Common
