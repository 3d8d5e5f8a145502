#pragma once
// The tutorial's shared core: the persisted status ("Tutorial.State" in the preferences, -1 when
// absent), the in-memory step within it, the predicates the screens ask, the launchers of the two
// tutorial battles and six single-use hooks through which the battle screen, the name entry and the
// terms dialog report events.
//
// Invariants: the step is 0 at start-up and after every status change (also one that keeps the
// value); every hook always holds a handler (the do-nothing ones until the overlay installs its own,
// TutorialTriggerHandlers.h), so a caller never tests it. A handler may replace itself while it
// runs, so hooks are called through the Invoke... helpers, which call a copy.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string_view>

namespace Platform::Engine {
class Camera;
class RectTransform;
}  // namespace Platform::Engine

namespace Modules::Tutorial {

// What the tutorial opens or reads on screens above this library: the program binds each (the
// computer-battle matching screen, the home screen's accessors, the name entry popup, the link
// opener), tests set them per case. An unbound hook does nothing or answers null.
struct TutorialServices {
    std::function<void(std::int32_t comBattleType)> OpenComBattleMatchingScene;
    // HomeScene.GetHomeSceneCamera and the home screen's first chest slot's rectangle.
    std::function<const Platform::Engine::Camera*()> HomeSceneCamera;
    std::function<Platform::Engine::RectTransform*()> HomeBook1Rect;
    // Popup0Arg<NameEntryDialogScene>.Popup.
    std::function<void()> OpenNameEntryDialog;
    // URLUtilities.OpenURL (address, encode).
    std::function<void(std::string_view url, bool encode)> OpenURL;

    static TutorialServices& Current();
    static void Reset();  // back to unbound
};

class TutorialManager {
public:
    TutorialManager() = delete;

    enum class Status : std::int32_t {
        DebugMode = -1,
        NotStartTutorial = 0,
        PrologueFinished = 4096,
        FirstBattleWin = 8192,
        FirstBattleFinished = 8193,
        ChestOpenFinished = 20480,
        CardLevelUpFinished = 20481,
        DeckChangeFinished = 20482,
        SecondBattleWin = 28672,
        SecondBattleFinished = 28673,
        NameEntryFinished = 32768,
        ShowAgreementFinished = 36864,
        PushSettings = 37120,
        TutorialFinished = 65536,
    };
    static constexpr std::int32_t Value(Status status) { return static_cast<std::int32_t>(status); }

    // The battle types of the computer-battle matching screen the launchers open.
    static constexpr std::int32_t ComBattleTypeTutorial1 = 0;
    static constexpr std::int32_t ComBattleTypeTutorial2 = 1;
    // The card the tutorial has the player put in the deck and level up.
    static constexpr std::int32_t ExchangeCardId = 18;

    using TutorialTrigerHandler = std::function<void()>;
    using TutorialTrigerHandlerArg1 = std::function<void(std::int32_t)>;

    // The stored status, any negative value read as -1. Needs the preferences attached.
    static std::int32_t CurrentStatus();
    // Stores the status at once and sets the step to 0.
    static void SetCurrentStatus(std::int32_t status);
    static void SetCurrentStatus(Status status) { SetCurrentStatus(Value(status)); }
    static std::int32_t CurrentStatusDetail() { return _currentStatusDetail; }
    static void SetCurrentStatusDetail(std::int32_t detail) { _currentStatusDetail = detail; }

    // -1 or above 65535.
    static bool IsTutorialFinished();
    // -1 or above 8192.
    static bool IsFirstBattleFinished();
    // -1 or above 28672.
    static bool IsSecondBattleFinished();

    // Open the computer-battle matching screen for the first or second tutorial battle; without a
    // bound launcher they only log.
    static void StartFirstBattle();
    static void StartSecondBattle();

    static void NullFunction() {}
    static void NullFunctionArg1(std::int32_t /*points*/) {}

    // The hooks; each holds a handler at all times.
    static inline TutorialTrigerHandler OnUseCardRequested = NullFunction;
    static inline TutorialTrigerHandlerArg1 OnPlayerPointUpdate = NullFunctionArg1;
    static inline TutorialTrigerHandler OnBattleWin = NullFunction;
    static inline TutorialTrigerHandler OnNameEntryFinished = NullFunction;
    static inline TutorialTrigerHandler OnUserPolicyAgreed = NullFunction;
    static inline TutorialTrigerHandler OnBattleStartAnimeFinished = NullFunction;

    // Call a hook through a copy, so a handler that replaces itself finishes on its own target.
    static void InvokeOnUseCardRequested() { Invoke(OnUseCardRequested); }
    static void InvokeOnPlayerPointUpdate(std::int32_t points) {
        const TutorialTrigerHandlerArg1 hook = OnPlayerPointUpdate;
        hook(points);
    }
    static void InvokeOnBattleWin() { Invoke(OnBattleWin); }
    static void InvokeOnNameEntryFinished() { Invoke(OnNameEntryFinished); }
    static void InvokeOnUserPolicyAgreed() { Invoke(OnUserPolicyAgreed); }
    static void InvokeOnBattleStartAnimeFinished() { Invoke(OnBattleStartAnimeFinished); }

    // Puts the do-nothing handlers into all six hooks.
    static void ClearHooks();

private:
    static void Invoke(const TutorialTrigerHandler& hook) {
        const TutorialTrigerHandler copy = hook;
        copy();
    }

    static inline std::int32_t _currentStatusDetail = 0;
};

// Binds the frame's and the battle screen's tutorial hooks to the manager: the frame's
// IsTutorialFinished, and the battle screen's IsFirstBattleFinished and its four triggers. The
// program calls it at start, after the preferences are attached.
void BindTutorialHooks();
// Back to the unbound hooks of the frame and the battle screen (before the preferences go).
void UnbindTutorialHooks();

}  // namespace Modules::Tutorial
