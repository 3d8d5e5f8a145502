/*
 * Keeps the tutorial's progress in the player preferences, answers how far the player has come,
 * and carries events from the battle screen to the tutorial's hooks. The status is read from the
 * preferences at every question, so they must be attached first; the step lives in memory only.
 * The bound lambdas look up the current hook when they are called, so a handler can be exchanged
 * without binding again.
 */
#include "tutorial/TutorialManager.h"

#include "battle_view/scene/BattleSceneServices.h"
#include "foundation/Log.h"
#include "frame/FrameServices.h"
#include "prefs/PlayerPrefs.h"

namespace Modules::Tutorial {

TutorialServices& TutorialServices::Current() {
    static TutorialServices services;
    return services;
}

// Overwrites the one shared object in place, so references from Current() stay valid.
void TutorialServices::Reset() { Current() = TutorialServices{}; }

// Folding negatives matters to the predicates, which test for -1 exactly: a stored -7 would
// otherwise count as unfinished.
std::int32_t TutorialManager::CurrentStatus() {
    const std::int32_t stored = PlayerPrefs::TutorialState();
    return stored < 0 ? Value(Status::DebugMode) : stored;
}

void TutorialManager::SetCurrentStatus(std::int32_t status) {
    PlayerPrefs::SetTutorialState(status);
    _currentStatusDetail = 0;
}

bool TutorialManager::IsTutorialFinished() {
    const std::int32_t status = CurrentStatus();
    return status == Value(Status::DebugMode) || status > 65535;
}

// The win itself, 8192, does not count yet; 8193 does.
bool TutorialManager::IsFirstBattleFinished() {
    const std::int32_t status = CurrentStatus();
    return status == Value(Status::DebugMode) || status > 8192;
}

// Likewise 28672 is still unfinished and 28673 is finished.
bool TutorialManager::IsSecondBattleFinished() {
    const std::int32_t status = CurrentStatus();
    return status == Value(Status::DebugMode) || status > 28672;
}

namespace {

void OpenComBattleMatching(std::int32_t comBattleType) {
    const auto& launcher = TutorialServices::Current().OpenComBattleMatchingScene;
    if (!launcher) {
        Common::Log::Warning("TutorialManager: no launcher of the computer-battle matching screen is bound");
        return;
    }
    launcher(comBattleType);
}

}  // namespace

void TutorialManager::StartFirstBattle() { OpenComBattleMatching(ComBattleTypeTutorial1); }
void TutorialManager::StartSecondBattle() { OpenComBattleMatching(ComBattleTypeTutorial2); }

void TutorialManager::ClearHooks() {
    OnUseCardRequested = NullFunction;
    OnPlayerPointUpdate = NullFunctionArg1;
    OnBattleWin = NullFunction;
    OnNameEntryFinished = NullFunction;
    OnUserPolicyAgreed = NullFunction;
    OnBattleStartAnimeFinished = NullFunction;
}

void BindTutorialHooks() {
    FrameServices::Current().IsTutorialFinished = [] { return TutorialManager::IsTutorialFinished(); };
    auto& battle = BattleView::BattleSceneServices::Current();
    battle.IsFirstBattleFinished = [] { return TutorialManager::IsFirstBattleFinished(); };
    battle.IsSecondBattleFinished = [] { return TutorialManager::IsSecondBattleFinished(); };
    battle.OnUseCardRequested = [] { TutorialManager::InvokeOnUseCardRequested(); };
    battle.OnBattleStartAnimeFinished = [] { TutorialManager::InvokeOnBattleStartAnimeFinished(); };
    battle.OnBattleWin = [] { TutorialManager::InvokeOnBattleWin(); };
    battle.OnPlayerPointUpdate = [](int points) { TutorialManager::InvokeOnPlayerPointUpdate(points); };
}

// Empties only the frame's and battle screen's side; the manager's own hooks keep their handlers
// until ClearHooks.
void UnbindTutorialHooks() {
    FrameServices::Current().IsTutorialFinished = nullptr;
    auto& battle = BattleView::BattleSceneServices::Current();
    battle.IsFirstBattleFinished = nullptr;
    battle.IsSecondBattleFinished = nullptr;
    battle.OnUseCardRequested = nullptr;
    battle.OnBattleStartAnimeFinished = nullptr;
    battle.OnBattleWin = nullptr;
    battle.OnPlayerPointUpdate = nullptr;
}

}  // namespace Modules::Tutorial
