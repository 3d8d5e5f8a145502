#pragma once
// The title screen's start-up state machine: from the first frame to exactly one hand-over (prologue,
// first tutorial battle, deck screen or home), by a stored session, a game-service id, a transfer code
// or a new player, or in the local debug mode with the dummy player.
//
// Per frame (Update): the background steps are polled (bundle copy, resource download), then the state
// loop runs handlers until one waits, then the loading bar and its filler are refreshed while shown.
// Every transition goes through EnterState, which bumps the age; every request and dialog callback
// captures the age it was made at and does nothing once the age has moved on, so a late reply of an
// abandoned login or a stale button cannot move the machine.
//
// A restarted resource download cancels the running mirror and starts the new one only once the old
// has ended, so two runs never write the download folder at once; a stopped run never reports.
//
// This class is the logic; the pieces it drives that belong to other areas (dialogs, popups, the
// tutorial, the guild room, the scene change, the game service, the data loading) are hooks, bound to
// the client's own by BindDefaultServices and by the program, and replaced by tests.

#include "foundation/Clock.h"
#include "platform/http/HttpClient.h"
#include "schema/PlayerAccount.h"
#include "schema/WebApiEnvelope.h"
#include "title/APIStatusHolder.h"
#include "title/ProgressUnit.h"
#include "title/TitleSteps.h"
#include "webapi/MaintenanceDef.h"
#include "webapi/ResponseBehaviour.h"
#include "webapi/WebAPIHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {
class PlayerData;
class SceneHandler;
}  // namespace Modules

namespace Modules::Title {

struct TitleServices {
    // Opens a data-driven dialog; the callback runs once with the pressed button, after the dialog has
    // closed. False when it cannot open.
    std::function<bool(std::string_view name, std::function<void(ButtonCode)> onButton)> OpenDialog;
    // The maintenance popup over a window; relogin runs when the player asks to try again.
    std::function<void(const std::optional<MaintenanceDef>& window, std::function<void()> onRelogin)> OpenMaintenance;
    // The transfer-code input; the callback gets (confirmed, code).
    std::function<void(std::function<void(bool confirmed, std::string code)>)> OpenTransferCodeInput;
    // The frame's scene change by screen class name ("HomeScene", "DeckScene", "PrologueScene").
    std::function<void(std::string_view sceneTypeName)> GoScene;
    // The tutorial: its overlay's set-up, the stored status, the first tutorial battle.
    std::function<void()> TutorialSetup;
    std::function<std::int32_t()> TutorialStatus;
    std::function<void(std::int32_t)> SetTutorialStatus;
    std::function<void()> StartFirstBattle;
    // BattleRecordManager::CheckDate before home.
    std::function<void()> CheckBattleRecordDate;
    // GuildManager::Connect.
    std::function<void(std::int32_t guildId, const std::string& url, bool force)> ConnectGuild;
    // The game service: a sign-in running, a new sign-in, the identity sent with the logins.
    std::function<bool()> GameServiceSignInInProgress;
    std::function<void()> GameServiceSignIn;
    std::function<Zorvane::JsonSchema::CommonPlayerDefinitionsExternalAuth()> ExternalAuth;
    // The device facts of the KPI records.
    std::function<Zorvane::JsonSchema::DeviceInfo()> Device;
    // Outside links (the store page of "AppVersionUp").
    std::function<void(const std::string& url)> OpenUrl;
    std::function<bool()> IsAndroid;
    std::function<std::string()> ApplicationIdentifier;
    // Data: the downloaded set (AssetsUtility::LoadDownloadData), the preinstalled set, the downloaded
    // "version.txt", the dummy player of the local debug mode.
    std::function<bool()> LoadDownloadData;
    std::function<bool()> LoadPreinstalledData;
    std::function<std::optional<std::string>()> DownloadResourceVersion;
    std::function<std::unique_ptr<PlayerData>()> DummyData;
    // The new player's name (the text "Tutorial_PlayerName").
    std::function<std::string()> DefaultName;
    // Analytics, push set-up, sounds.
    std::function<void()> OnPlayerCreated;
    std::function<void()> OnPlayerLogon;
    std::function<void()> EnablePush;
    std::function<void(std::string_view id)> PlaySe;
    std::function<void(std::string_view id)> PlayBgm;
    // The two background steps.
    std::function<std::unique_ptr<IBundleCopyRun>()> StartBundleCopy;
    std::function<std::unique_ptr<IResourceDownloadRun>()> StartResourceDownload;
    // The view: the loading group with its tips, the start button, the bar and its text, the description.
    std::function<void(bool shown)> ShowLoading;
    std::function<void(bool shown)> ShowStartButton;
    std::function<void(float value, const std::string& text)> SetBar;
    std::function<void(const std::string& text)> SetDescription;
};

class TopScene {
public:
    enum class State : std::int32_t {
        None = 0,
        WaitForSplashFinished = 1,
        SetupConnection = 2,
        StartLoginBySession = 3,
        WaitForLoginBySession = 4,
        StartLoginByOsId = 5,
        WaitForLoginByOsId = 6,
        StartLoginByTransferCode = 7,
        WaitForLoginByTransferCode = 8,
        StartPlayerCreate = 9,
        WaitForPlayerCreate = 10,
        LoginAsLocalDebug = 11,
        StartWaitForStartButton = 12,
        WaitForStartButton = 13,
        OpenInheritingLoadDialog = 14,
        WaitForInheritingLoadDialog = 15,
        OpenQueryNewDeviceDialog = 16,
        WaitForQueryNewDeviceDialog = 17,
        OpenQueryDebugDialog = 18,
        WaitForQueryDebugDialog = 19,
        OpenGameServiceSignInErrorDialog = 20,
        WaitForGameServiceSignInErrorDialog = 21,
        OpenTransferCodeInputDialog = 22,
        WaitForTransferCodeInputDialog = 23,
        OpenAppVersionUpDialog = 24,
        WaitForAppVersionUpDialog = 25,
        OpenMaintenanceDialog = 26,
        WaitForMaintenanceDialog = 27,
        OpenTransferCodeErrorDialog = 28,
        WaitForTransferCodeErrorDialog = 29,
        OpenFatalErrorDialog = 30,
        WaitForFatalErrorDialog = 31,
        OpenRetryDialog = 32,
        WaitForRetryDialog = 33,
        StartWaitForReady = 34,
        WaitForReady = 35,
        SetupGame = 36,
        WaitForTransition = 37,
        APIError = 38,
    };
    static constexpr int StateCount = 39;
    static std::string_view StateName(State state);

    enum AsyncErrorDesc : std::uint32_t {
        None = 0,
        ResourceUpdated = 1,
        ResourceDownloadFailed = 2,
        AssetBundleCopyFailed = 4,
        InvalidDownloadResources = 8,
        InvalidPlayerSyncData = 16,
    };

    struct Downloaded {
        Zorvane::JsonSchema::PlayerData PlayerData;
        std::optional<Zorvane::JsonSchema::GlobalGuild> GlobalGuild;
        Zorvane::JsonSchema::SyncData SyncData;
        std::int32_t ReviewStatus = 0;
        std::int32_t TodayRemainingBattleRewardCount = 0;
    };

    // The KPI records of the four logins: the device facts when the record is made.
#define ZV_TITLE_KPI_LOG(Name)                                                          \
    struct Name {                                                                       \
        Zorvane::JsonSchema::DeviceInfo Device;                                         \
        Zorvane::JsonSchema::KPILog ToKpiLog() const { return {Device, {}, {}}; }      \
    };
    ZV_TITLE_KPI_LOG(KPILogForPlayerLogin)
    ZV_TITLE_KPI_LOG(KPILogForPlayerLoginByOsIdAPI)
    ZV_TITLE_KPI_LOG(KPILogForPlayerLoginByTransferCodeAPI)
    ZV_TITLE_KPI_LOG(KPILogForPlayerCreate)
#undef ZV_TITLE_KPI_LOG

    static constexpr int _MaxAPIRetryCount = 3;
    // Restarts of each background step the fatal-error recovery may make per title visit.
    static constexpr int MaxStepRestarts = 3;
    // Further bundle copies one copy step makes after a failed one.
    static constexpr int BundleCopyExtraAttempts = 3;
    // The filler creeps at this fraction of its share per ten seconds of a still bar.
    static constexpr float _DummyTime = 0.5f;
    // The filler stops at 90% of its share while real work remains.
    static constexpr float DummyCounterLimit = 0.45f;
    // The bar's sum is scaled up a little so that it reads 100% a moment before everything ends.
    static constexpr float BarScale = 1.03f;
    static constexpr float LoginAnimationDelay = 0.3f;
    // The music starts a moment after the title's sound.
    static constexpr float BgmDelaySeconds = 3.0f;
    // The store application id of the store page outside Android.
    static constexpr std::string_view StoreApplicationId = "4170352968";

    // `clock` gives the local ticks of the filler's hold time; it must outlive the screen.
    TopScene(const Common::IClock& clock, TitleServices services);
    ~TopScene();
    TopScene(const TopScene&) = delete;
    TopScene& operator=(const TopScene&) = delete;

    // The screen's set-up: hooks, sounds, the two background steps; the machine starts.
    void SceneSetup();
    void SceneTerminate() {}
    // One frame: the steps, the state loop, the bar.
    void Update(float deltaSeconds);
    void OnStartButton();
    int EnterState(State state);

    // The one way back to the title from anywhere: closes every popup, hides the tutorial focus frame,
    // resets the tutorial overlay (the hook), then opens the title screen.
    static std::shared_ptr<SceneHandler> GoForcibly();
    // Tutorial.TitleBackReset, bound by the tutorial's owner.
    static inline std::function<void()> TitleBackReset;
    // FrameWebAPIHost's return to the title goes through GoForcibly from now on.
    static void BindFrameGoTitle();

    // A redirect the client may follow: a non-empty code and two absolute https base URLs (http only to
    // a loopback host). Anything else (file://, plain http to a remote host, relative or empty) is
    // refused; a file:// base comes from the command line only.
    static bool IsAcceptableRedirect(const Zorvane::JsonSchema::CommonResponseDefinitionsRedirectUrl& redirect);
    // The classification of a login reply (see the .cpp).
    template <class Reply>
    static ResponseBehaviour CheckHTTPStatus(Platform::Http::RequestState states, const Platform::Http::HttpResponse* response,
                                             const std::optional<std::string>& exStatusCode, const Reply* data);
    static std::optional<Zorvane::JsonSchema::CommonResponseDefinitionsRedirectUrl> GetRedirectUrl(
        const Platform::Http::HttpResponse* response);

    // ---- read-only views
    State CurrentState() const { return _State; }
    int StateAge() const { return _StateAge; }
    std::uint32_t AsyncError() const { return _AsyncError; }
    bool ProgressShown() const { return _ProgressShown; }
    bool StartButtonShown() const { return _EnabledStartButton; }
    float BarValue() const { return _barValue; }
    const std::string& BarText() const { return _barText; }
    const std::string& Description() const { return _description; }
    int APIRetryCount() const { return _APIRetryCount; }
    int ResourceDownloadRetryCount() const { return _ResourceDownloadRetryCount; }
    int InitializeStreamingAssetsRetryCount() const { return _InitializeStreamingAssetsRetryCount; }
    const ProgressUnit& Unit(std::string_view name) const;
    ProgressUnit& UnitForTest(std::string_view name) { return const_cast<ProgressUnit&>(Unit(name)); }
    const APIStatusHolder& APIStatuses() const { return _APIStatus; }
    // A download run is live (counting one that was stopped and has not ended yet).
    bool DownloadRunning() const { return _download != nullptr || !_stoppingDownloads.empty(); }
    bool DownloadPending() const { return _downloadPending; }

private:
    // One handler; true when the state changed and the loop runs again.
    bool Step();
    bool OnAge(int age) const { return age == _StateAge; }
    // A callback that acts only while this screen exists and the age is unchanged.
    template <class F>
    auto Guarded(int age, F f);

    void ShowProgress();
    void HideProgress();
    void UpdateProgress();
    void UpdateDummy(float deltaSeconds);
    void EnableStartButton();
    void DisableStartButton();
    void UpdateDescription();

    void InitializeAPIState(bool initialize);
    void OnLoginSucceeded(const Zorvane::JsonSchema::ResponseMeta& meta);
    bool CheckMaintenance();
    void GoAPIError(State retryState, ResponseBehaviour outcome, const Platform::Http::HttpResponse* response);
    void OnAPIError();

    void SendLoginBySession(int age);
    void SendLoginByOsId(int age);
    void SendLoginByTransferCode(int age);
    void SendPlayerCreate(int age);
    template <class Reply>
    bool TakeLogin(const Reply& data, bool storeToken);

    // Bundle copy and resource download (polled each frame before the state loop).
    void StartInitializeStreamingAssets();
    void PollInitializeStreamingAssets();
    void StartResourceDownload();
    void PollResourceDownload();
    // Recovery of the fatal-error state; true when a step was restarted.
    bool RecoverAsyncErrors();

    void HandleSetupGame();
    void SendOsIdSet();

    const Common::IClock& _clock;
    TitleServices _services;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    bool _ProgressShown = false;
    bool _EnabledStartButton = false;
    int _APIRetryCount = 0;
    Downloaded _DownloadData;
    ProgressUnit _Dummy{"Dummy", 3};
    ProgressUnit _InitializeStreamingAssets{"Assets", 1};
    ProgressUnit _Download{"Download", 1};
    ProgressUnit _WebAPI{"WebAPI", 1};
    float _DummyCounter = 0;
    float _LastProgressForDummy = -1;
    std::int64_t _WaitDummyUpdateTicks = 0;
    APIStatusHolder _APIStatus;
    ResponseBehaviour _APIErrorResponse = ResponseBehaviour::Success;
    std::optional<Zorvane::JsonSchema::CommonResponseDefinitionsRedirectUrl> _RedirectUrl;
    State _APIErrorRetryState = State::None;
    std::string _TransferCode;
    bool _SetupConnectionByButton = false;
    State _State = State::None;
    int _StateAge = 0;
    int _ResourceDownloadRetryCount = 0;
    int _InitializeStreamingAssetsRetryCount = 0;
    std::uint32_t _AsyncError = None;

    float _bgmDelay = 0;
    float _barValue = 0;
    std::string _barText;
    std::string _description;

    std::unique_ptr<IBundleCopyRun> _bundleCopy;
    int _bundleCopyAttemptsLeft = 0;
    std::unique_ptr<IResourceDownloadRun> _download;
    // Cancelled runs kept until they end; the next run waits for them.
    std::vector<std::unique_ptr<IResourceDownloadRun>> _stoppingDownloads;
    bool _downloadPending = false;
};

}  // namespace Modules::Title
