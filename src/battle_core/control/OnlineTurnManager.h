#pragma once
// The online turn clock: the offline clock's real-time and catch-up steps, bounded by the turn
// limit the battle room releases with every heartbeat. It never runs a turn past that limit, and
// it keeps a little behind it by changing speed:
//   - at every heartbeat, from margin = limit - this frame's aim: 100 % for 70..100, otherwise
//     (margin - 45) x 2.5 % clamped to 25..200 %;
//   - in every frame, from the margin left after this frame's aim: 10 % below 5 turns, at most
//     25 % below 10, at most 50 % below 30, else the heartbeat's speed.
// While the clock stands at the limit TimeScale is 0 and the wait is timed into FreezedTicksList.
// Nothing runs before the first heartbeat, nor while the battle is neither playing nor recovering.
// A turn that decides the battle also ends a pending catch-up: nothing is left to catch up with.
// Time comes from the injected clock's steady reading.

#include <cstdint>
#include <vector>

#include "battle_core/control/TurnClock.h"

namespace Modules::BattleCore {

class OnlineTurnManager : public TurnClock {
public:
    // The zero of the heartbeat speed: (margin - 45) x 2.5 %.
    static constexpr std::int32_t DefaultDelayTurns = 45;
    // Kept beside it for the reports; the speed table does not read it.
    static constexpr std::int32_t DefaultDelayTurnMargin = 15;

    explicit OnlineTurnManager(const Common::IClock& clock);

    // Once per frame: runs the turns that are due, never past the turn limit.
    void Update();
    // A heartbeat released turns up to turnLimit: picks the speed for the frames until the next.
    void SetTurnLimit(std::int32_t turnLimit);

    // rate must be above 0 (std::invalid_argument otherwise). Unlike the offline clock the time
    // base is kept: the new length applies to the next frame's division.
    void SetSpeedRate(float rate);

    // Statistics for the end-of-battle report: heartbeat margins minus 40, and every wait at the limit.
    std::int32_t MaxMarginTurn() const { return _maxMarginTurn; }
    std::int32_t MinMarginTurn() const { return _minMarginTurn; }
    std::int32_t MeanMarginTurn() const {
        return _numMargins == 0 ? 0 : static_cast<std::int32_t>(_sumMargins / _numMargins);
    }
    const std::vector<std::int64_t>& FreezedTicksList() const { return _freezedTicksList; }
    // The last heartbeat turn, -1 before any.
    std::int32_t TurnLimit() const { return _turnLimit; }

    // The callback is wrapped so the clock learns which turn decided the battle.
    void SetOnTurnUpdate(TurnUpdate callback) override;

    bool IsReady() const override { return _ready; }
    bool IsOnTime() const override { return _startTurn < 0; }
    float TimeScale() const override { return _isNetworkPaused ? 0.0f : _speedRate; }
    void SetReady() override { _ready = true; }
    // Also raises the limit to startTurn when it is above 0: the room released the log's turns.
    void Start(std::int32_t startTurn) override;

private:
    // The heartbeat speed for a margin, in percent.
    static std::int32_t AccelForMargin(std::int64_t margin);

    std::vector<std::int64_t> _freezedTicksList;
    std::int32_t _maxMarginTurn = -1;
    std::int32_t _minMarginTurn = 999999;
    bool _ready = false;
    std::int32_t _turnLimit = -1;
    bool _isNetworkPaused = false;
    // Steady ticks when the current wait at the limit began, valid while _isTimingFreeze.
    std::int64_t _freezedTicksStart = 0;
    bool _isTimingFreeze = false;
    std::int32_t _accel = 100;
    std::int32_t _accelOnTurnLimit = 100;
    std::int32_t _numMargins = 0;
    // The turn callback reported the battle decided since the last Start.
    bool _battleDecided = false;
    // 64 bits: a heartbeat's turn comes from the room, and margins far off must not overflow.
    std::int64_t _sumMargins = 0;
};

}  // namespace Modules::BattleCore
