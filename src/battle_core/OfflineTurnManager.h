#pragma once
// The offline turn clock: one turn is 10 ms of elapsed time divided by the speed rate; the part of
// a frame's time that makes no whole turn carries into the next frame. A pending catch-up (after a
// re-simulation start) or an editor jump ignores real time and runs at most 1000 turns per frame.
// Paused time is dropped, never caught up. Time comes from the injected clock's steady reading;
// the clock idles while the battle is neither playing nor recovering.

#include <cstdint>
#include <functional>

#include "battle_core/ITurnManager.h"
#include "foundation/Clock.h"

namespace Modules::BattleCore {

class OfflineTurnManager : public ITurnManager {
public:
    // 10 ms in 100-ns ticks.
    static constexpr std::int64_t TicksPerTurn = 100'000;

    // True while the battle is in Play, and whether it is in Recover; until set, the clock idles.
    using StatusSource = std::function<void(bool& isPlay, bool& isRecover)>;

    explicit OfflineTurnManager(const Common::IClock& clock);

    void SetStatusSource(StatusSource source) { _statusSource = std::move(source); }

    // Once per frame: runs the turns that are due.
    void Update();

    float SpeedRate() const { return _speedRate; }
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

    const TurnUpdate& OnTurnUpdate() const override { return _onTurnUpdate; }
    void SetOnTurnUpdate(TurnUpdate callback) override { _onTurnUpdate = std::move(callback); }
    bool IsReady() const override { return true; }
    bool IsStarted() const override { return _lastTurn >= 0; }
    bool IsOnTime() const override { return TargetTurnForEditor < 1 && _startTurn < 0; }
    std::int32_t LastTurn() const override { return _lastTurn < 0 ? 0 : _lastTurn; }
    std::int32_t LastTurnOnThisUpdate() const override {
        return _lastTurnOnThisUpdate < 0 ? 0 : _lastTurnOnThisUpdate;
    }
    float TimeScale() const override { return IsUserPaused || _isApplicationPaused ? 0.0f : _speedRate; }
    void SetReady() override {}
    void Start(std::int32_t startTurn) override;

private:
    void ClearTimeBase() { _hasTimeBase = false; }

    const Common::IClock* _clock;
    StatusSource _statusSource;
    // Steady ticks at the last frame, valid while _hasTimeBase.
    std::int64_t _lastUpdateTicks = 0;
    bool _hasTimeBase = false;
    std::int64_t _ticksPerTurn = TicksPerTurn;
    std::int64_t _lastTicksPerTurn = TicksPerTurn;
    std::int32_t _lastTurn = -1;
    std::int32_t _lastTurnOnThisUpdate = -1;
    std::int32_t _startTurn = -1;
    float _speedRate = 1.0f;
    bool _isApplicationPaused = false;
    TurnUpdate _onTurnUpdate = [](std::int32_t) { return true; };
};

}  // namespace Modules::BattleCore
