/*
 * Chooses each frame's aim, the turn to run up to, and hands it to the shared turn clock. An
 * editor target comes first, then an editor step, then elapsed time or a pending catch-up.
 */
#include "battle_core/control/OfflineTurnManager.h"

#include <algorithm>

#include "battle_core/backend/BattleCoreConstants.h"

namespace Modules::BattleCore {

void OfflineTurnManager::SetSpeedRate(float rate) {
    ApplySpeedRate(rate);
    ClearTimeBase();
}

void OfflineTurnManager::OnApplicationPaused(bool paused) {
    if (paused) {
        ClearTimeBase();
    }
    _isApplicationPaused = paused;
}

void OfflineTurnManager::Start(std::int32_t startTurn) {
    ResetTurns(startTurn);
    IsUserPaused = false;
    StepTurnsForEditor = 0;
}

void OfflineTurnManager::Update() {
    bool isPlay = false;
    if (!IsRunning(isPlay)) {
        return;
    }

    constexpr std::int32_t maxForward = BattleCoreConstants::TurnForwardMaxPerUpdate;
    std::int32_t aim = _lastTurnOnThisUpdate;
    std::int32_t startTurn = _startTurn;
    if (TargetTurnForEditor >= 1) {
        if (_lastTurn < TargetTurnForEditor) {
            aim = TargetTurnForEditor;
        }
        // With a cap of 1000, last turn 200 and target 2500, successive frames aim at 1200, 2200
        // and 2500.
        aim = std::min(aim, _lastTurn + maxForward);
        // A target already reached or passed is done as well: left standing it would hold the
        // clock on it for good.
        if (aim == TargetTurnForEditor || _lastTurn >= TargetTurnForEditor) {
            TargetTurnForEditor = 0;
        }
        // Drops the time base so that the jump's duration isn't counted as elapsed time
        // afterwards.
        ClearTimeBase();
    } else if (StepTurnsForEditor >= 1) {
        // Unlike a target, a step isn't capped and is used up at once.
        aim = _lastTurn + StepTurnsForEditor;
        StepTurnsForEditor = 0;
        ClearTimeBase();
    } else {
        // Without a time base no time has elapsed, so timed turns stop; a pending catch-up still
        // advances.
        if (isPlay && (IsUserPaused || _isApplicationPaused)) {
            ClearTimeBase();
        }
        std::int64_t now = 0;
        aim = AimFromTime(startTurn, now);
    }
    RunTurnsTo(aim, startTurn);
}

}  // namespace Modules::BattleCore
