/*
 * Keeps one ping outstanding at a time: Update first settles an overdue ping through CheckTimeout,
 * and only when none was overdue does it ask for a new one, once the interval has passed since the
 * last send.
 */
#include "matching/Pinger.h"

#include <utility>

namespace Modules::Matching {

Pinger::Pinger(std::function<void()> onPingRequest, std::function<void()> onPingTimeout, const Common::IClock& clock)
    : _onPingRequest(std::move(onPingRequest)), _onPingTimeout(std::move(onPingTimeout)), _clock(&clock) {}

void Pinger::SetPingInterval(Common::TimeSpan interval) {
    _pingInterval = interval;
    _pingIntervalTicks = interval.Ticks();
}

void Pinger::SetPingTimeout(Common::TimeSpan timeout) {
    _pingTimeout = timeout;
    _pingTimeoutTicks = timeout.Ticks();
}

void Pinger::Update() {
    if (CheckTimeout()) {
        return;
    }
    if (Now() - _lastPingRequestTicks > _pingIntervalTicks) {
        ReqestPing();
    }
}

void Pinger::ReqestPing() {
    if (_isPingRequesting) {
        return;
    }
    _isPingRequesting = true;
    _lastPingRequestTicks = Now();
    if (_onPingRequest) {
        _onPingRequest();
    }
}

void Pinger::Response() {
    // An answer that comes later than the time-out is reported as a time-out here, even before the
    // next Update.
    if (!CheckTimeout()) {
        _isPingRequesting = false;
    }
}

bool Pinger::CheckTimeout() {
    if (!_isPingRequesting) {
        return false;
    }
    if (Now() - _lastPingRequestTicks > _pingTimeoutTicks) {
        // Cleared before the callback runs, so a callback that asks for a new ping can send it.
        _isPingRequesting = false;
        if (_onPingTimeout) {
            _onPingTimeout();
        }
        return true;
    }
    return false;
}

}  // namespace Modules::Matching
