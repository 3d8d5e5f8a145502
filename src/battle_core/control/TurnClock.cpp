/*
 * Holds the turn arithmetic that the offline and online clocks share. In a frame, IsRunning checks
 * the battle's status, AimFromTime turns elapsed time or a pending catch-up into an aim, and
 * RunTurnsTo calls the turn callback up to that aim. A start turn of 0 or more means a catch-up is
 * pending, and -1 means the clock follows real time.
 */
#include "battle_core/control/TurnClock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_core/control/BattleManager.h"

namespace Modules::BattleCore {

void TurnClock::FollowStatusOf(const BattleManager* manager) {
    if (manager == nullptr) {
        _statusSource = {};
        return;
    }
    // Keeps the plain pointer and reads the status on each call, so the manager must stay alive
    // while it is followed; passing null detaches it.
    _statusSource = [manager](bool& isPlay, bool& isRecover) {
        isPlay = manager->GetStatus() == BattleManager::Status::Play;
        isRecover = manager->GetStatus() == BattleManager::Status::Recover;
    };
}

bool TurnClock::IsRunning(bool& isPlay) {
    isPlay = false;
    bool isRecover = false;
    if (_statusSource) {
        _statusSource(isPlay, isRecover);
    }
    if (!isPlay && !isRecover) {
        ClearTimeBase();
        return false;
    }
    return true;
}

void TurnClock::ApplySpeedRate(float rate) {
    const float ticks = static_cast<float>(TicksPerTurn) / rate;
    // Written as !(ticks >= 1) so that a NaN fails too. Nothing is stored before the throw, so a
    // refused rate leaves the old speed in place.
    if (!std::isfinite(rate) || rate <= 0.0f || !(ticks >= 1.0f) ||
        ticks >= static_cast<float>(std::numeric_limits<std::int64_t>::max())) {
        throw std::invalid_argument("speed rate must be above 0 and give a turn of at least one tick");
    }
    _speedRate = rate;
    _ticksPerTurn = static_cast<std::int64_t>(ticks);
}

void TurnClock::ResetTurns(std::int32_t startTurn) {
    _startTurn = startTurn;
    ClearTimeBase();
    // -1 means no turn has run, which makes turn 0 the first.
    _lastTurn = -1;
    _lastTurnOnThisUpdate = -1;
    _ticksPerTurn = TicksPerTurn;
    _lastTicksPerTurn = TicksPerTurn;
}

std::int32_t TurnClock::AimFromTime(std::int32_t& startTurn, std::int64_t& now) {
    constexpr std::int32_t maxForward = BattleCoreConstants::TurnForwardMaxPerUpdate;
    std::int32_t aim = _lastTurnOnThisUpdate;
    const bool hadTimeBase = _hasTimeBase;
    const std::int64_t prev = _lastUpdateTicks;
    now = _clock->SteadyTicks();
    _lastUpdateTicks = now;
    _hasTimeBase = true;
    if (startTurn < 0) {
        const std::int64_t elapsed = hadTimeBase ? now - prev : 0;
        if (elapsed != 0) {
            // Uses the turn length in force at the last run, since the elapsed time belongs to it.
            // From last turn 50, with 250 ticks elapsed and 100 per turn, the aim is 52.
            aim = static_cast<std::int32_t>(std::clamp<std::int64_t>(_lastTurn + elapsed / _lastTicksPerTurn,
                                                                     std::numeric_limits<std::int32_t>::min(),
                                                                     std::numeric_limits<std::int32_t>::max()));
            // Moves the base back by the remainder, 50 ticks in that example, so it counts in the
            // next frame.
            _lastUpdateTicks = now - elapsed % _lastTicksPerTurn;
        } else if (_lastTurn == -1) {
            // Turn 0 needs no elapsed time.
            aim = 0;
        }
    } else if (startTurn < _lastTurn) {
        aim = _lastTurn + 1;
        startTurn = -1;
    } else {
        // With a cap of 1000, a fresh clock catching up to 2500 aims at 999, 1999 and then 2500,
        // where the catch-up ends.
        aim = std::min(startTurn, _lastTurn + maxForward);
        ClearTimeBase();
        if (aim == startTurn) {
            startTurn = -1;
        }
    }
    return aim;
}

void TurnClock::RunTurnsTo(std::int32_t aim, std::int32_t startTurn) {
    _lastTicksPerTurn = _ticksPerTurn;
    _lastTurnOnThisUpdate = aim;
    while (_lastTurn < _lastTurnOnThisUpdate) {
        ++_lastTurn;
        if (_onTurnUpdate(_lastTurn)) {
            // The callback ended the run early, so the aim is pulled back to the turn actually
            // reached.
            _lastTurnOnThisUpdate = _lastTurn;
            break;
        }
    }
    // Stored after the loop, so callbacks in the last catch-up frame still see the catch-up as
    // pending.
    _startTurn = startTurn;
}

}  // namespace Modules::BattleCore
