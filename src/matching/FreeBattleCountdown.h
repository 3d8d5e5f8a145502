#pragma once
// The free-battle room's countdown: whole seconds left, counted down once a second on the device
// clock, stopping at 0, where it asks for the start once. A count that arrives at 0 or below (a
// guest entering as the host's countdown ends) asks for the start at once. Driven once per frame.

#include "foundation/Clock.h"

#include <cstdint>
#include <functional>

namespace Modules::Matching {

class FreeBattleCountdown {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;

    // clock must outlive the countdown.
    FreeBattleCountdown(const Common::IClock& clock, std::function<void()> onTimeup)
        : _clock(&clock), _onTimeup(std::move(onTimeup)) {}

    // Starts counting from seconds (the display shows it at once); replaces a running count.
    void Setup(std::int32_t seconds);
    // Shows seconds without counting (the count a new room's screen starts from).
    void SetLeftSec(std::int32_t seconds) { _leftSec = seconds; }
    void Stop() { _running = false; }
    void Update();
    std::int32_t LeftSec() const { return _leftSec; }
    bool IsRunning() const { return _running; }

private:
    void Timeup();

    const Common::IClock* _clock;
    std::function<void()> _onTimeup;
    std::int32_t _leftSec = 0;
    std::int64_t _nextTickTicks = 0;
    bool _running = false;
};

}  // namespace Modules::Matching
