/*
 * Turns elapsed steady time into battle turns and runs them through the turn callback. Each Update
 * picks an aim turn from one of three sources, in this order: an editor target, an editor step, or
 * the clock with its pending catch-up. It then runs turns until the aim is reached or the callback
 * stops it. Clearing the time base makes the next clock reading count as zero elapsed time, which
 * is how pauses and jumps drop time.
 */
#include "battle_core/OfflineTurnManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "battle_core/BattleCoreConstants.h"

namespace Modules::BattleCore {

OfflineTurnManager::OfflineTurnManager(const Common::IClock& clock) : _clock(&clock) {}

void OfflineTurnManager::SetSpeedRate(float rate) {
    // Single precision, as every client computes it (rate 3 -> 33,333 ticks).
    const float ticks = static_cast<float>(TicksPerTurn) / rate;
    // The test is written as !(ticks >= 1) so that NaN fails too. A rate of 200,000 would give
    // half a tick and is refused.
    if (!std::isfinite(rate) || rate <= 0.0f || !(ticks >= 1.0f) ||
        ticks >= static_cast<float>(std::numeric_limits<std::int64_t>::max())) {
        throw std::invalid_argument("speed rate must be above 0 and give a turn of at least one tick");
    }
    _speedRate = rate;
    _ticksPerTurn = static_cast<std::int64_t>(ticks);
    ClearTimeBase();
}

void OfflineTurnManager::OnApplicationPaused(bool paused) {
    if (paused) {
        ClearTimeBase();
    }
    _isApplicationPaused = paused;
}

void OfflineTurnManager::Start(std::int32_t startTurn) {
    _startTurn = startTurn;
    ClearTimeBase();
    _lastTurn = -1;
    _lastTurnOnThisUpdate = -1;
    _ticksPerTurn = TicksPerTurn;
    _lastTicksPerTurn = TicksPerTurn;
    IsUserPaused = false;
    StepTurnsForEditor = 0;
}

void OfflineTurnManager::Update() {
    bool isPlay = false;
    bool isRecover = false;
    if (_statusSource) {
        _statusSource(isPlay, isRecover);
    }
    if (!isPlay && !isRecover) {
        ClearTimeBase();
        return;
    }

    constexpr std::int32_t maxForward = BattleCoreConstants::TurnForwardMaxPerUpdate;
    std::int32_t aim = _lastTurnOnThisUpdate;
    std::int32_t startTurn = _startTurn;
    if (TargetTurnForEditor >= 1) {
        if (_lastTurn < TargetTurnForEditor) {
            aim = TargetTurnForEditor;
        }
        // With turn 500 done and a target of 3000, successive frames aim at 1500, 2500 and 3000;
        // the target is cleared on the last one.
        aim = std::min(aim, _lastTurn + maxForward);
        if (aim == TargetTurnForEditor) {
            TargetTurnForEditor = 0;
        }
        ClearTimeBase();
    } else if (StepTurnsForEditor >= 1) {
        aim = _lastTurn + StepTurnsForEditor;
        StepTurnsForEditor = 0;
        ClearTimeBase();
    } else {
        // Pausing holds back Play only; a recovering battle keeps running.
        if (isPlay && (IsUserPaused || _isApplicationPaused)) {
            ClearTimeBase();
        }
        const bool hadTimeBase = _hasTimeBase;
        const std::int64_t prev = _lastUpdateTicks;
        const std::int64_t now = _clock->SteadyTicks();
        _lastUpdateTicks = now;
        _hasTimeBase = true;
        if (startTurn < 0) {
            const std::int64_t elapsed = hadTimeBase ? now - prev : 0;
            if (elapsed != 0) {
                aim = static_cast<std::int32_t>(std::min<std::int64_t>(
                    _lastTurn + elapsed / _lastTicksPerTurn, std::numeric_limits<std::int32_t>::max()));
                // The remainder is kept by moving the time base back: 250,000 ticks at 100,000 per
                // turn give 2 turns, and the other 50,000 count towards the next frame.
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
    }
    _lastTicksPerTurn = _ticksPerTurn;
    _lastTurnOnThisUpdate = aim;

    while (_lastTurn < _lastTurnOnThisUpdate) {
        ++_lastTurn;
        if (_onTurnUpdate(_lastTurn)) {
            // Pulls the aim back to the turn that stopped the run. In real time the turns cut off
            // are not made up, since their time is already used.
            _lastTurnOnThisUpdate = _lastTurn;
            break;
        }
    }
    _startTurn = startTurn;
}

}  // namespace Modules::BattleCore
