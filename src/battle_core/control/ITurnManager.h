#pragma once
// The turn clock of a controller: turns elapsed time into turns and runs the turn callback once per
// turn, at most BattleCoreConstants::TurnForwardMaxPerUpdate turns per frame.

#include <cstdint>
#include <functional>

namespace Modules::BattleCore {

class ITurnManager {
public:
    // Runs one turn; returning true stops running turns in this frame.
    using TurnUpdate = std::function<bool(std::int32_t turn)>;

    virtual ~ITurnManager() = default;

    // Until the manager installs its own, the callback returns true (stops at once).
    virtual const TurnUpdate& OnTurnUpdate() const = 0;
    virtual void SetOnTurnUpdate(TurnUpdate callback) = 0;
    // Offline always; online once the room reported Match or a recovery started.
    virtual bool IsReady() const = 0;
    // At least one turn has run; no placement is accepted before.
    virtual bool IsStarted() const = 0;
    // No catch-up is pending.
    virtual bool IsOnTime() const = 0;
    // Last turn run, 0 before any.
    virtual std::int32_t LastTurn() const = 0;
    // The turn the clock aims at in this frame, 0 before any.
    virtual std::int32_t LastTurnOnThisUpdate() const = 0;
    // 0 while paused or waiting at the turn limit, else the speed rate.
    virtual float TimeScale() const = 0;
    virtual void SetReady() = 0;
    // -1 runs from turn 0 in real time; 0 or more first catches up to that turn.
    virtual void Start(std::int32_t startTurn) = 0;
};

}  // namespace Modules::BattleCore
