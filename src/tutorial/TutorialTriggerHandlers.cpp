/*
 * Advances the tutorial's status and step when the game calls one of the manager's hooks. Progress
 * lives in TutorialManager, while this class keeps only the callback that refreshes the overlay. A
 * handler compares the current status, and in some cases the step, with the point it serves,
 * writes the next value and then usually runs the callback. Install has to come first, because
 * without a stored callback the progress still changes but nothing is re-evaluated.
 */
#include "tutorial/TutorialTriggerHandlers.h"

#include "tutorial/TutorialManager.h"

namespace Modules::Tutorial {

namespace {

using Status = TutorialManager::Status;
constexpr std::int32_t Value(Status status) { return TutorialManager::Value(status); }

bool StatusIs(Status status) { return TutorialManager::CurrentStatus() == Value(status); }

}  // namespace

// Installing again rearms hooks that emptied themselves after use. Uninstall leaves the callback
// stored, so whatever it captures must stay valid while a handler can still be called.
void TutorialTriggerHandlers::Install(std::function<void()> reevaluate) {
    _reevaluate = std::move(reevaluate);
    TutorialManager::OnUseCardRequested = OnUseCardRequested;
    TutorialManager::OnPlayerPointUpdate = OnPlayerPointUpdate;
    TutorialManager::OnBattleWin = OnBattleWin;
    TutorialManager::OnNameEntryFinished = OnNameEntryFinished;
    TutorialManager::OnUserPolicyAgreed = OnUserPolicyAgreed;
    TutorialManager::OnBattleStartAnimeFinished = OnBattleStartAnimeFinished;
}

void TutorialTriggerHandlers::Uninstall() { TutorialManager::ClearHooks(); }

void TutorialTriggerHandlers::Reevaluate() {
    if (_reevaluate) _reevaluate();
}

void TutorialTriggerHandlers::OnUseCardRequested() {
    if (TutorialManager::IsTutorialFinished()) Uninstall();
    // Any player's card use counts, the computer opponent's too.
    if (StatusIs(Status::PrologueFinished) && TutorialManager::CurrentStatusDetail() == 2) {
        TutorialManager::SetCurrentStatusDetail(3);
        Reevaluate();
        TutorialManager::OnUseCardRequested = TutorialManager::NullFunction;
    }
}

void TutorialTriggerHandlers::OnPlayerPointUpdate(std::int32_t points) {
    if (TutorialManager::IsTutorialFinished()) {
        Uninstall();
        return;
    }
    if (points < PointsToProceed) return;
    const std::int32_t step = TutorialManager::CurrentStatusDetail();
    // The upper bounds keep the step from moving backwards. With 82 points at step 2 the step
    // jumps to 4, and a later card use, which expects step 2, then changes nothing; 81 points
    // return earlier and leave the hook armed.
    if (StatusIs(Status::PrologueFinished) && step <= 3) {
        TutorialManager::SetCurrentStatusDetail(4);
    } else if (StatusIs(Status::CardLevelUpFinished) && step <= 4) {
        TutorialManager::SetCurrentStatusDetail(5);
    }
    Reevaluate();
    TutorialManager::OnPlayerPointUpdate = TutorialManager::NullFunctionArg1;
}

void TutorialTriggerHandlers::OnBattleWin() {
    if (TutorialManager::IsTutorialFinished()) {
        Uninstall();
        return;
    }
    const std::int32_t status = TutorialManager::CurrentStatus();
    if (status == Value(Status::PrologueFinished)) {
        // The hook stays for the second battle.
        TutorialManager::SetCurrentStatus(Status::FirstBattleWin);
    } else if (status >= 8194 && status <= 28671) {
        // Both ends of the range count: 8194 and 28671 lead here, while 28672 changes nothing and
        // keeps the hook.
        TutorialManager::SetCurrentStatus(Status::SecondBattleWin);
        TutorialManager::OnBattleWin = TutorialManager::NullFunction;
    }
}

void TutorialTriggerHandlers::OnNameEntryFinished() {
    if (TutorialManager::IsTutorialFinished()) {
        Uninstall();
        return;
    }
    if (!StatusIs(Status::SecondBattleFinished)) return;
    TutorialManager::SetCurrentStatus(Status::NameEntryFinished);
    Reevaluate();
    TutorialManager::OnNameEntryFinished = TutorialManager::NullFunction;
}

void TutorialTriggerHandlers::OnUserPolicyAgreed() {
    if (TutorialManager::IsTutorialFinished()) {
        Uninstall();
        return;
    }
    TutorialManager::SetCurrentStatus(Status::ShowAgreementFinished);
    // Emptied before the callback runs, so a handler that the re-evaluation puts into this hook
    // would not be overwritten.
    TutorialManager::OnUserPolicyAgreed = TutorialManager::NullFunction;
    Reevaluate();
}

void TutorialTriggerHandlers::OnBattleStartAnimeFinished() {
    if (TutorialManager::IsTutorialFinished()) Uninstall();
    // This handler stays in its hook.
    if (StatusIs(Status::CardLevelUpFinished) && TutorialManager::CurrentStatusDetail() == 0) {
        TutorialManager::SetCurrentStatusDetail(1);
        Reevaluate();
    }
}

}  // namespace Modules::Tutorial
