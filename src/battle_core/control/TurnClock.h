#pragma once
// What the offline and the online turn clock share: one turn is 10 ms of the injected clock's
// steady time divided by the speed rate, the part of a frame's time that makes no whole turn
// carries into the next frame, a pending catch-up runs at most 1000 turns per frame, and the due
// turns run one by one until the turn callback ends the battle.

#include <cstdint>
#include <functional>
#include <utility>

#include "battle_core/control/ITurnManager.h"
#include "foundation/Clock.h"

namespace Modules::BattleCore {

class BattleManager;

class TurnClock : public ITurnManager {
public:
    // 10 ms in 100-ns ticks.
    static constexpr std::int64_t TicksPerTurn = 100'000;

    // True while the battle is in Play, and whether it is in Recover; until set, the clock idles.
    using StatusSource = std::function<void(bool& isPlay, bool& isRecover)>;

    void SetStatusSource(StatusSource source) { _statusSource = std::move(source); }
    // The status source of a controller: the manager's Play and Recover status; null idles the clock.
    void FollowStatusOf(const BattleManager* manager);
    float SpeedRate() const { return _speedRate; }

    const TurnUpdate& OnTurnUpdate() const override { return _onTurnUpdate; }
    void SetOnTurnUpdate(TurnUpdate callback) override { _onTurnUpdate = std::move(callback); }
    bool IsStarted() const override { return _lastTurn >= 0; }
    std::int32_t LastTurn() const override { return _lastTurn < 0 ? 0 : _lastTurn; }
    std::int32_t LastTurnOnThisUpdate() const override {
        return _lastTurnOnThisUpdate < 0 ? 0 : _lastTurnOnThisUpdate;
    }

protected:
    explicit TurnClock(const Common::IClock& clock) : _clock(&clock) {}

    // Reads the battle's status; the time base is dropped while it neither plays nor recovers.
    bool IsRunning(bool& isPlay);
    // rate must be finite, above 0 and give a turn of at least one tick (std::invalid_argument
    // otherwise, nothing changed). Single precision, as every client computes it.
    void ApplySpeedRate(float rate);
    // No turn run yet, real-time length, startTurn pending.
    void ResetTurns(std::int32_t startTurn);
    // Reads the clock into the time base (its reading is returned) and aims at the turn real time
    // has reached, or, while startTurn is pending, at most 1000 turns towards it; startTurn becomes
    // -1 once it is reached.
    std::int32_t AimFromTime(std::int32_t& startTurn, std::int64_t& now);
    // Runs the turns up to aim, stopping early at a turn that ends the battle, and keeps startTurn
    // pending for the next frame.
    void RunTurnsTo(std::int32_t aim, std::int32_t startTurn);
    void ClearTimeBase() { _hasTimeBase = false; }

    std::int32_t _lastTurn = -1;
    std::int32_t _lastTurnOnThisUpdate = -1;
    std::int32_t _startTurn = -1;
    std::int64_t _ticksPerTurn = TicksPerTurn;
    float _speedRate = 1.0f;

private:
    const Common::IClock* _clock;
    StatusSource _statusSource;
    // Steady ticks at the last frame, valid while _hasTimeBase.
    std::int64_t _lastUpdateTicks = 0;
    bool _hasTimeBase = false;
    // The turn length the carried time was measured in.
    std::int64_t _lastTicksPerTurn = TicksPerTurn;
    TurnUpdate _onTurnUpdate = [](std::int32_t) { return true; };
};

}  // namespace Modules::BattleCore
