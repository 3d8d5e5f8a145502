#pragma once
// The tutorial overlay's handlers of the six hooks: each changes the status or the step, then has
// the overlay re-evaluate what it shows, and most put the do-nothing handler back into their own
// hook once used. Every handler first checks that the tutorial is not finished; a finished tutorial
// empties all six hooks on the first call. A hook called in a status it does not expect does
// nothing, except that the points hook at 82 points or more still re-evaluates and empties itself.
// The overlay installs them at its creation and at every title set-up and removes them at its end.

#include <cstdint>
#include <functional>

namespace Modules::Tutorial {

class TutorialTriggerHandlers {
public:
    TutorialTriggerHandlers() = delete;

    // The points from which a battle's points move the tutorial on.
    static constexpr std::int32_t PointsToProceed = 82;

    // Puts the six handlers into the hooks; `reevaluate` is the overlay's re-evaluation.
    static void Install(std::function<void()> reevaluate);
    // The do-nothing handlers into all six hooks.
    static void Uninstall();

    static void OnUseCardRequested();
    static void OnPlayerPointUpdate(std::int32_t points);
    static void OnBattleWin();
    static void OnNameEntryFinished();
    static void OnUserPolicyAgreed();
    static void OnBattleStartAnimeFinished();

private:
    static void Reevaluate();
    static inline std::function<void()> _reevaluate;
};

}  // namespace Modules::Tutorial
