#pragma once
// The battle's current turn as the views and their movements read it: the running back end's,
// or 0 without one. Tests and tools may put a source of their own in place.

#include <cstdint>
#include <functional>

namespace Modules::BattleView {

class BattleViewTime {
public:
    BattleViewTime() = delete;

    static std::int32_t CurrentTurn();
    // Seconds of the current turn (turn x 10 / 1000).
    static float FrontendTime();
    // An empty source restores the back end's.
    static void SetTurnSource(std::function<std::int32_t()> source);
};

}  // namespace Modules::BattleView
