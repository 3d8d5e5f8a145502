#pragma once
// Watches a room connection: pings every interval and reports a ping left unanswered for longer
// than the time-out, once per ping. Driven once per frame (Update) on the device UTC clock; the
// first Update pings at once.

#include "foundation/Clock.h"

#include <cstdint>
#include <functional>

namespace Modules::Matching {

class Pinger {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;

    // clock must outlive the pinger.
    Pinger(std::function<void()> onPingRequest, std::function<void()> onPingTimeout, const Common::IClock& clock);

    Common::TimeSpan PingInterval() const { return _pingInterval; }
    void SetPingInterval(Common::TimeSpan interval);
    Common::TimeSpan PingTimeout() const { return _pingTimeout; }
    void SetPingTimeout(Common::TimeSpan timeout);

    void Update();
    // Sends a ping unless one awaits its answer.
    void ReqestPing();
    // The answer of the outstanding ping, unless it has already timed out.
    void Response();
    // True when a time-out has just been handled (and reported).
    bool CheckTimeout();
    bool IsPingRequesting() const { return _isPingRequesting; }

private:
    std::int64_t Now() const { return _clock->UtcNow().Ticks(); }

    Common::TimeSpan _pingInterval = Common::TimeSpan(3000 * TicksPerMillisecond);
    Common::TimeSpan _pingTimeout = Common::TimeSpan(1000 * TicksPerMillisecond);
    std::int64_t _pingIntervalTicks = 3000 * TicksPerMillisecond;
    std::int64_t _pingTimeoutTicks = 1000 * TicksPerMillisecond;
    std::function<void()> _onPingRequest;
    std::function<void()> _onPingTimeout;
    std::int64_t _lastPingRequestTicks = 0;
    bool _isPingRequesting = false;
    const Common::IClock* _clock;
};

}  // namespace Modules::Matching
