#pragma once
// The offline turn clock: one turn is 10 ms of elapsed time divided by the speed rate; the part of
// a frame's time that makes no whole turn carries into the next frame. A pending catch-up (after a
// re-simulation start) or an editor jump ignores real time and runs at most 1000 turns per frame.
// Paused time is dropped, never caught up. Time comes from the injected clock's steady reading;
// the clock idles while the battle is neither playing nor recovering.

#include <cstdint>

#include "battle_core/control/TurnClock.h"

namespace Modules::BattleCore {

class OfflineTurnManager : public TurnClock {
public:
    explicit OfflineTurnManager(const Common::IClock& clock) : TurnClock(clock) {}

    // Once per frame: runs the turns that are due.
    void Update();

    // rate must be finite, above 0 and give a turn of at least one tick (std::invalid_argument
    // otherwise, nothing changed). Clears the time base: the new length applies from the next frame.
    void SetSpeedRate(float rate);
    // Application pause from the battle manager's pause sources; pausing clears the time base.
    void OnApplicationPaused(bool paused);

    bool IsUserPaused = false;
    // 1 or more: run exactly this many turns in the next frame.
    std::int32_t StepTurnsForEditor = 0;
    // 1 or more: run up to this turn, at most 1000 turns per frame.
    std::int32_t TargetTurnForEditor = 0;

    bool IsReady() const override { return true; }
    bool IsOnTime() const override { return TargetTurnForEditor < 1 && _startTurn < 0; }
    float TimeScale() const override { return IsUserPaused || _isApplicationPaused ? 0.0f : _speedRate; }
    void SetReady() override {}
    void Start(std::int32_t startTurn) override;

private:
    bool _isApplicationPaused = false;
};

}  // namespace Modules::BattleCore
