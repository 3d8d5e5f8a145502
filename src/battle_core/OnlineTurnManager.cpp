/*
 * Runs turns from real time like the offline clock, but never beyond the turn limit handed in
 * through SetTurnLimit. Each new limit also sets a pace from how far it lies ahead of the last
 * aim. Update combines that pace with the margin left in the current frame, slowing down near the
 * limit instead of stopping abruptly. While the simulation waits at the limit, the length of the
 * wait is measured and kept in a list.
 */
#include "battle_core/OnlineTurnManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "battle_core/BattleCoreConstants.h"

namespace Modules::BattleCore {

namespace {

// Statistics keep margins minus this many turns.
constexpr std::int64_t MarginStatisticsOffset = 40;

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

OnlineTurnManager::OnlineTurnManager(const Common::IClock& clock) : _clock(&clock) { _freezedTicksList.reserve(100); }

std::int32_t OnlineTurnManager::AccelForMargin(std::int64_t margin) {
    // On course: the heartbeat lands 70..100 turns ahead of the aim.
    if (margin >= 70 && margin <= 100) {
        return 100;
    }
    // (margin - 45) x 2.5 %, clamped to 25..200 %.
    const std::int64_t a = margin * 100 - DefaultDelayTurns * 100;
    // Truncating division: margin 60 gives 1500 / 40 = 37 %. The pace jumps at the edges of the
    // on-course band: 69 gives 60 %, 70 gives 100 % and 101 gives 140 %.
    if (a < 1000) {
        return 25;
    }
    if (a >= 8040) {
        return 200;
    }
    return static_cast<std::int32_t>(a / 40);
}

void OnlineTurnManager::SetTurnLimit(std::int32_t turnLimit) {
    _turnLimit = turnLimit;
    // Widened to 64 bits so the subtraction cannot overflow. The margin is measured from the aim
    // of the last Update, and the pace found here takes effect in the next one.
    const std::int64_t margin = static_cast<std::int64_t>(turnLimit) - _lastTurnOnThisUpdate;
    _accelOnTurnLimit = AccelForMargin(margin);
    const std::int32_t m = ClampToInt32(margin - MarginStatisticsOffset);
    _maxMarginTurn = std::max(_maxMarginTurn, m);
    _minMarginTurn = std::min(_minMarginTurn, m);
    ++_numMargins;
    _sumMargins += m;
}

void OnlineTurnManager::SetSpeedRate(float rate) {
    // Single precision, as every client computes it (10 % -> 1,000,000 ticks).
    const float ticks = static_cast<float>(TicksPerTurn) / rate;
    if (!std::isfinite(rate) || rate <= 0.0f || !(ticks >= 1.0f) ||
        ticks >= static_cast<float>(std::numeric_limits<std::int64_t>::max())) {
        throw std::invalid_argument("speed rate must be above 0 and give a turn of at least one tick");
    }
    // The time base stays, because Update calls this in mid-frame after reading the clock;
    // clearing it would lose the carried remainder.
    _speedRate = rate;
    _ticksPerTurn = static_cast<std::int64_t>(ticks);
}

void OnlineTurnManager::Start(std::int32_t startTurn) {
    _startTurn = startTurn;
    // Lifts the limit to the start turn so that the catch-up is not held back by it. With 0 or
    // less the earlier limit stays in force.
    if (startTurn > 0) {
        _turnLimit = startTurn;
    }
    ClearTimeBase();
    _ticksPerTurn = TicksPerTurn;
    _lastTicksPerTurn = TicksPerTurn;
    _lastTurn = -1;
    _lastTurnOnThisUpdate = -1;
    _isNetworkPaused = false;
    _speedRate = 1.0f;
    // Has to match the turn length reset above, because Update sets a new length only when the
    // pace differs from this value.
    _accel = 100;
    _accelOnTurnLimit = 100;
    _freezedTicksList.clear();
    _freezedTicksStart = 0;
    _isTimingFreeze = false;
}

void OnlineTurnManager::Update() {
    bool isPlay = false;
    bool isRecover = false;
    if (_statusSource) {
        _statusSource(isPlay, isRecover);
    }
    // A negative limit means no turn may run yet, so the clock idles and the waiting time is not
    // caught up.
    if ((!isPlay && !isRecover) || _turnLimit < 0) {
        ClearTimeBase();
        return;
    }

    // Aim: the offline clock's real-time step, or a catch-up of at most 1000 turns.
    constexpr std::int32_t maxForward = BattleCoreConstants::TurnForwardMaxPerUpdate;
    std::int32_t aim = _lastTurnOnThisUpdate;
    std::int32_t startTurn = _startTurn;
    const bool hadTimeBase = _hasTimeBase;
    const std::int64_t prev = _lastUpdateTicks;
    const std::int64_t now = _clock->SteadyTicks();
    _lastUpdateTicks = now;
    _hasTimeBase = true;
    if (startTurn < 0) {
        const std::int64_t elapsed = hadTimeBase ? now - prev : 0;
        if (elapsed != 0) {
            // Counted from the last turn run, not from the last aim, so time spent waiting at the
            // limit does not pile up into a burst of turns.
            aim = ClampToInt32(_lastTurn + elapsed / _lastTicksPerTurn);
            _lastUpdateTicks = now - elapsed % _lastTicksPerTurn;
        } else if (_lastTurn == -1) {
            aim = 0;
        }
    } else if (startTurn < _lastTurn) {
        aim = _lastTurn + 1;
        startTurn = -1;
    } else {
        aim = std::min(startTurn, _lastTurn + maxForward);
        ClearTimeBase();
        if (aim == startTurn) {
            startTurn = -1;
        }
    }

    // Never past what the room released.
    aim = std::min(aim, _turnLimit);

    // Waiting at the limit: the engine's animations stand still with the simulation.
    if (_lastTurn == _turnLimit) {
        // Compares the last turn already run, so the pause shows one Update after the limit was
        // reached.
        _isNetworkPaused = true;
        // Only the first waiting frame stores the start; later ones must not move it, or the
        // measured wait would be too short.
        if (!_isTimingFreeze) {
            _isTimingFreeze = true;
            _freezedTicksStart = now;
        }
    } else if (_isNetworkPaused) {
        _isNetworkPaused = false;
        if (_isTimingFreeze) {
            _freezedTicksList.push_back(now - _freezedTicksStart);
            _isTimingFreeze = false;
            _freezedTicksStart = 0;
        }
    }

    // Slow down as the aim nears the limit.
    const std::int64_t margin = static_cast<std::int64_t>(_turnLimit) - aim;
    std::int32_t accel = _accelOnTurnLimit;
    // With a pace of 200 %, a margin of 29 gives 50 %, 9 gives 25 % and 4 gives 10 %. Taking the
    // minimum keeps a pace that is already slower.
    if (margin < 5) {
        accel = 10;
    } else if (margin < 10) {
        accel = std::min(_accelOnTurnLimit, 25);
    } else if (margin < 30) {
        accel = std::min(_accelOnTurnLimit, 50);
    }
    if (accel != _accel) {
        _accel = accel;
        SetSpeedRate(static_cast<float>(_accel) / 100.0f);
    }
    // Elapsed time is divided by the length fixed here, so a changed pace applies to the time
    // after this frame and not to the time just counted.
    _lastTicksPerTurn = _ticksPerTurn;
    _lastTurnOnThisUpdate = aim;

    while (_lastTurn < _lastTurnOnThisUpdate) {
        ++_lastTurn;
        if (_onTurnUpdate(_lastTurn)) {
            _lastTurnOnThisUpdate = _lastTurn;
            break;
        }
    }
    _startTurn = startTurn;
}

}  // namespace Modules::BattleCore
