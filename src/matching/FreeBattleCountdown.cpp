/*
 * Counts seconds down by comparing the clock with the time the next second is due.
 */
#include "matching/FreeBattleCountdown.h"

namespace Modules::Matching {

void FreeBattleCountdown::Setup(std::int32_t seconds) {
    _leftSec = seconds > 0 ? seconds : 0;
    _nextTickTicks = _clock->UtcNow().Ticks() + TicksPerSecond;
    _running = true;
    if (_leftSec == 0) Timeup();
}

void FreeBattleCountdown::Update() {
    // A long frame may cover several seconds; each counts.
    const std::int64_t now = _clock->UtcNow().Ticks();
    while (_running && now >= _nextTickTicks) {
        // Stepping from the due time, not from now, keeps late frames from adding up to a drift.
        _nextTickTicks += TicksPerSecond;
        --_leftSec;
        if (_leftSec == 0) Timeup();
    }
}

void FreeBattleCountdown::Timeup() {
    // Cleared first, so the callback may start a new count.
    _running = false;
    if (_onTimeup) _onTimeup();
}

}  // namespace Modules::Matching
