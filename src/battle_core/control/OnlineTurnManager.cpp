#include "battle_core/control/OnlineTurnManager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "battle_core/backend/BattleCoreConstants.h"

namespace Modules::BattleCore {

namespace {

// Statistics keep margins minus this many turns.
constexpr std::int64_t MarginStatisticsOffset = 40;

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

OnlineTurnManager::OnlineTurnManager(const Common::IClock& clock) : TurnClock(clock) { _freezedTicksList.reserve(100); }

std::int32_t OnlineTurnManager::AccelForMargin(std::int64_t margin) {
    // On course: the heartbeat lands 70..100 turns ahead of the aim.
    if (margin >= 70 && margin <= 100) {
        return 100;
    }
    // (margin - 45) x 2.5 %, clamped to 25..200 %.
    const std::int64_t a = margin * 100 - DefaultDelayTurns * 100;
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
    const std::int64_t margin = static_cast<std::int64_t>(turnLimit) - _lastTurnOnThisUpdate;
    _accelOnTurnLimit = AccelForMargin(margin);
    const std::int32_t m = ClampToInt32(margin - MarginStatisticsOffset);
    _maxMarginTurn = std::max(_maxMarginTurn, m);
    _minMarginTurn = std::min(_minMarginTurn, m);
    ++_numMargins;
    _sumMargins += m;
}

void OnlineTurnManager::SetSpeedRate(float rate) { ApplySpeedRate(rate); }

void OnlineTurnManager::SetOnTurnUpdate(TurnUpdate callback) {
    TurnClock::SetOnTurnUpdate([this, callback = std::move(callback)](std::int32_t turn) {
        const bool decided = callback(turn);
        _battleDecided = _battleDecided || decided;
        return decided;
    });
}

void OnlineTurnManager::Start(std::int32_t startTurn) {
    ResetTurns(startTurn);
    _battleDecided = false;
    if (startTurn > 0) {
        _turnLimit = startTurn;
    }
    _isNetworkPaused = false;
    _speedRate = 1.0f;
    _accel = 100;
    _accelOnTurnLimit = 100;
    _freezedTicksList.clear();
    _freezedTicksStart = 0;
    _isTimingFreeze = false;
}

void OnlineTurnManager::Update() {
    bool isPlay = false;
    if (!IsRunning(isPlay)) {
        return;
    }
    if (_turnLimit < 0) {
        ClearTimeBase();
        return;
    }

    // Aim: the offline clock's real-time step, or a catch-up of at most 1000 turns.
    std::int32_t startTurn = _startTurn;
    std::int64_t now = 0;
    std::int32_t aim = AimFromTime(startTurn, now);

    // Never past what the room released.
    aim = std::min(aim, _turnLimit);

    // Waiting at the limit: the engine's animations stand still with the simulation.
    if (_lastTurn == _turnLimit) {
        _isNetworkPaused = true;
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
    RunTurnsTo(aim, startTurn);
    // A rejoin's log may reach past the battle's last turn: once it is decided, the manager must
    // leave Recover now rather than creep on towards that turn.
    if (_battleDecided) {
        _startTurn = -1;
    }
}

}  // namespace Modules::BattleCore
