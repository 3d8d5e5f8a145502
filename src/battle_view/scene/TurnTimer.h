#pragma once
// Timers on simulation turns for the battle views. The battle screen advances it every frame to the
// turn it shows and forwards each timer that comes due to the view registered under its id, so a
// timer keeps its place when the battle is paused, sped up or replayed faster.
//
// Update walks the list by index and reads its length at every step, because handlers may add
// timers during the walk (a new one already due fires in the same walk); then one stable pass
// takes out every spent or cancelled record. Timers due together fire in the order added, each
// exactly once, with its own turn. Records come from a pool that grows, so a steady battle
// allocates nothing. Main thread only.

#include "foundation/Event.h"
#include "foundation/ObjectPool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Modules::BattleView {

// One pending timer of a TurnTimer (declared outside it so the pool sees a complete type).
class TurnTimerRecord {
public:
    // -1 once fired or cancelled.
    std::int32_t TimerId = 0;
    // The turn at or after which it fires.
    std::int32_t Turn = 0;
    // Passed through to the handler.
    std::int32_t Value = 0;
};

class TurnTimer {
public:
    // Marks a record that has fired or was cancelled; no timer may use it as its id.
    static constexpr std::int32_t SpentId = -1;
    // Sized for the timers of a busy field; both the pool and the list grow past it.
    static constexpr int InitialCount = 40;

    using Timer = TurnTimerRecord;

    TurnTimer();
    TurnTimer(const TurnTimer&) = delete;
    TurnTimer& operator=(const TurnTimer&) = delete;

    // (timerId, turn, value) of each timer that comes due; turn is the timer's own.
    Common::Event<std::int32_t, std::int32_t, std::int32_t> OnTimer;

    // Fires at the first Update whose turn has reached `turn`. Several timers may share an id.
    void AddTimer(std::int32_t timerId, std::int32_t turn, std::int32_t value);
    // Cancels every pending timer with that id.
    void ClearTimer(std::int32_t timerId);
    // Cancels every pending timer.
    void Clear();
    // Fires and removes the timers due at `turn`.
    void Update(std::int32_t turn);

    // Records in the list, pending or spent until the next Update.
    std::size_t Count() const { return _list.size(); }

private:
    std::vector<Timer*> _list;
    Common::ObjectPool<Timer> _pool;
};

}  // namespace Modules::BattleView
