/*
 * Drives the title screen as a state machine stepped once per frame, from the first set-up to the
 * hand-over to the next scene. Update first polls two background steps, the bundle copy and the
 * resource download, then runs state handlers until one of them waits. A login is sent by a Start
 * state, its reply lands in _APIStatus through a callback, and the matching WaitFor state judges
 * it on a later step. Failures of logins pass through APIError, while failures of background steps
 * gather as bits in _AsyncError and are acted on in SetupGame or the fatal-error state. _StateAge
 * ties replies and dialog answers to the state that asked for them, so SceneSetup has to run
 * before the first Update.
 */
#include "title/TopScene.h"

#include "foundation/Log.h"
#include "frame/FocusScreenController.h"
#include "frame/FrameServices.h"
#include "frame/SceneController.h"
#include "json/JsonMapper.h"
#include "playerdata/Dummy.h"
#include "playerdata/PlayerData.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "webapi/EndpointCatalogue.h"
#include "webapi/HttpUtilities.h"
#include "webapi/Utilities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace Modules::Title {

namespace JS = Zorvane::JsonSchema;
using Platform::Http::HttpResponse;
using Platform::Http::RequestState;

namespace {

// Indexed by the numeric value of State, so the names must stay in the order of the enumerators.
// The array has StateCount elements: a surplus name does not compile, but a forgotten one compiles
// and leaves an empty name at the end.
constexpr std::array<std::string_view, TopScene::StateCount> kStateNames = {
    "None", "WaitForSplashFinished", "SetupConnection", "StartLoginBySession", "WaitForLoginBySession",
    "StartLoginByOsId", "WaitForLoginByOsId", "StartLoginByTransferCode", "WaitForLoginByTransferCode",
    "StartPlayerCreate", "WaitForPlayerCreate", "LoginAsLocalDebug", "StartWaitForStartButton", "WaitForStartButton",
    "OpenInheritingLoadDialog", "WaitForInheritingLoadDialog", "OpenQueryNewDeviceDialog", "WaitForQueryNewDeviceDialog",
    "OpenQueryDebugDialog", "WaitForQueryDebugDialog", "OpenGameServiceSignInErrorDialog",
    "WaitForGameServiceSignInErrorDialog", "OpenTransferCodeInputDialog", "WaitForTransferCodeInputDialog",
    "OpenAppVersionUpDialog", "WaitForAppVersionUpDialog", "OpenMaintenanceDialog", "WaitForMaintenanceDialog",
    "OpenTransferCodeErrorDialog", "WaitForTransferCodeErrorDialog", "OpenFatalErrorDialog", "WaitForFatalErrorDialog",
    "OpenRetryDialog", "WaitForRetryDialog", "StartWaitForReady", "WaitForReady", "SetupGame", "WaitForTransition",
    "APIError",
};

// HandleSetupGame picks the next scene from these values. Two are also written here: an account
// just created gets 4096, and an account taken over by OS id or transfer code gets 65536, which
// skips the tutorial.
constexpr std::int32_t StatusPrologueFinished = 4096;
constexpr std::int32_t StatusChestOpenFinished = 20480;
constexpr std::int32_t StatusDeckChangeFinished = 20482;
constexpr std::int32_t StatusNotStartTutorial = 0;
constexpr std::int32_t StatusTutorialFinished = 65536;

// Finished is -1 or anything from 65536 up: 65535 still counts as unfinished, 65536 does not.
bool IsTutorialFinishedStatus(std::int32_t status) { return status == -1 || status > 65535; }

// Throws when no PlayerDataManager exists, so callers get a usable reference or an exception,
// never a null. The reference is to the object the manager holds at this moment; HandleSetupGame
// can replace that object in local debug mode, so fetch it again rather than keep it.
PlayerData& Store() {
    auto* manager = PlayerDataManager::Instance();
    if (!manager) throw std::logic_error("the title needs the player-state store");
    return *manager->PlayerData;
}

// "scheme://host[:port]/..." split to the scheme and the host; false when it is not of that form.
bool SplitBase(std::string_view url, std::string_view& scheme, std::string_view& host) {
    // A separator at position 0 means an empty scheme and is refused along with a missing one. The
    // views handed back point into url and live no longer than its text.
    const auto colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    scheme = url.substr(0, colon);
    std::string_view rest = url.substr(colon + 3);
    const auto end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos) return false;  // no credentials in a redirect
    // An IPv6 literal contains colons itself, so it is cut at its closing bracket and not at the
    // first colon: "[::1]:8080" gives the host "::1".
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
    } else {
        // Drops a port if there is one; with no colon the npos length keeps the whole authority.
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return false;
    // Scans the whole URL, not just the host, for spaces and control bytes. The cast matters where
    // char is signed: without it a byte of 0x80 or more would be negative and compare as below
    // 0x20.
    for (char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool IsLoopbackHost(std::string_view host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

bool IsAcceptableBase(std::string_view url) {
    std::string_view scheme;
    std::string_view host;
    if (!SplitBase(url, scheme, host)) return false;
    if (scheme == "https") return true;
    return scheme == "http" && IsLoopbackHost(host);
}

}  // namespace

// A value outside the table gives "?" instead of reading past the array.
std::string_view TopScene::StateName(State state) {
    const auto i = static_cast<std::size_t>(state);
    return i < kStateNames.size() ? kStateNames[i] : "?";
}

TopScene::TopScene(const Common::IClock& clock, TitleServices services) : _clock(clock), _services(std::move(services)) {}

TopScene::~TopScene() {
    // A run still going is asked to stop; its routine ends with the host that runs it.
    if (_download) _download->Cancel();
    for (auto& run : _stoppingDownloads) run->Cancel();
}

// Looks a part of the bar up by its Name; an unknown name throws std::out_of_range.
const ProgressUnit& TopScene::Unit(std::string_view name) const {
    for (const ProgressUnit* unit : {&_Dummy, &_InitializeStreamingAssets, &_Download, &_WebAPI}) {
        if (unit->Name == name) return *unit;
    }
    throw std::out_of_range("no progress unit " + std::string(name));
}

// Wraps a dialog callback so that it acts only while the scene exists and the machine is still at
// the age that opened the dialog. The weak pointer is tested first because OnAge belongs to the
// scene and must not be called once that is gone. If a dialog is opened at age 12 and its first
// answer enters the next state, the age is 13 and a second press does nothing.
template <class F>
auto TopScene::Guarded(int age, F f) {
    return [this, weak = std::weak_ptr<int>(_alive), age, f = std::move(f)](auto&&... args) {
        if (weak.expired() || !OnAge(age)) return;
        f(std::forward<decltype(args)>(args)...);
    };
}

// Both servers are checked before either is used, so a redirect with one good and one refused
// address is rejected as a whole.
bool TopScene::IsAcceptableRedirect(const JS::CommonResponseDefinitionsRedirectUrl& redirect) {
    return !redirect.Code.empty() && IsAcceptableBase(redirect.GameServerUrl) && IsAcceptableBase(redirect.ResourceServerUrl);
}

// The redirect record is read from the error body. No response, a body that does not parse and an
// error without a redirect all come back as nothing, which OnAPIError treats as a refused
// redirect.
std::optional<JS::CommonResponseDefinitionsRedirectUrl> TopScene::GetRedirectUrl(const HttpResponse* response) {
    if (!response) return std::nullopt;
    try {
        auto error = Zorvane::Json::JsonMapper::ToObject<JS::CommonResponseDefinitionsErrorResponse>(response->Body);
        return error.RedirectUrl;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The common classification, then: a success needs the reply, its envelope and a player record whose
// id is the envelope's; differing ids are fatal, anything missing is retried.
template <class Reply>
ResponseBehaviour TopScene::CheckHTTPStatus(RequestState states, const HttpResponse* response,
                                            const std::optional<std::string>& exStatusCode, const Reply* data) {
    const auto result = Utilities::CheckHTTPStatus(states, response, exStatusCode);
    if (result != ResponseBehaviour::Success) return result;
    if (!data || !data->Meta) return ResponseBehaviour::Retry;
    // Success therefore promises the callers that data and its Meta are present; the WaitFor
    // handlers dereference both without another test. An envelope for player 7 around a record of
    // player 9 ends in GoTitleWithError.
    return data->PlayerData.Player.Id == data->Meta->PlayerId ? ResponseBehaviour::Success : ResponseBehaviour::GoTitleWithError;
}

// ---- set-up and frame

void TopScene::SceneSetup() {
    if (PlayerPrefs::PushEnable() && _services.EnablePush) _services.EnablePush();
    // Both flags start as true so that HideProgress and DisableStartButton, which return early
    // when there is nothing to change, really do run and tell the view to hide the bar and the
    // button.
    _ProgressShown = true;
    _EnabledStartButton = true;
    HideProgress();
    DisableStartButton();
    if (_services.TutorialSetup) _services.TutorialSetup();
    // Has to come before StartInitializeStreamingAssets, which sets the flag back to true at once
    // when there is no copy to make.
    PlayerPrefs::SetIsAssetBundleReady(false);
    UpdateDescription();
    _WebAPI.Reset();
    _APIRetryCount = 0;
    _ResourceDownloadRetryCount = 0;
    _InitializeStreamingAssetsRetryCount = 0;
    _SetupConnectionByButton = false;
    if (_services.PlaySe) _services.PlaySe("Se_UICommon_Button2");
    _bgmDelay = BgmDelaySeconds;
    StartInitializeStreamingAssets();
    StartResourceDownload();
    // Set directly and not through EnterState, since the age restarts at 1 here.
    _State = State::WaitForSplashFinished;
    _StateAge = 1;
}

void TopScene::Update(float deltaSeconds) {
    // Plays the music once: the frame that brings the delay to zero or below starts it, and from
    // then on the outer test fails.
    if (_bgmDelay > 0) {
        _bgmDelay -= deltaSeconds;
        if (_bgmDelay <= 0 && _services.PlayBgm) _services.PlayBgm("Bgm_Home");
    }
    // Polled before the handlers, so that WaitForReady sees a step that ended in this very frame.
    PollInitializeStreamingAssets();
    PollResourceDownload();
    if (_State == State::WaitForTransition) return;
    // A handler that changes the state lets the next one run in the same frame; the bound only guards
    // against a cycle of states that never waits.
    for (int i = 0; i < 64 && Step(); ++i) {
    }
    // Tested again because a handler may just have handed over to the next scene, and the bar must
    // not be driven after that.
    if (_State == State::WaitForTransition) return;
    if (_ProgressShown) {
        // UpdateDummy compares the bar value computed here with the one it remembers, so the order
        // matters. What UpdateDummy changes becomes visible with the next frame's UpdateProgress.
        UpdateProgress();
        UpdateDummy(deltaSeconds);
    }
}

// The age rises on each entry, even into the state already current. Callers that open a dialog or
// send a request enter the wait state first and bind the callback to the returned age, so an
// answer given during the call itself is accepted too.
int TopScene::EnterState(State state) {
    _State = state;
    return ++_StateAge;
}

void TopScene::OnStartButton() {
    // A press that arrives in any other state is dropped.
    if (_State != State::WaitForStartButton) return;
    // _SetupConnectionByButton records that the player asked for the connection. It lets
    // SetupConnection go on to the OS id login or the new-device dialog, and makes OnAPIError show
    // dialogs where an unasked attempt returns quietly to the start button.
    if (_AsyncError == None) {
        _SetupConnectionByButton = true;
        EnterState(State::SetupConnection);
    } else if (_AsyncError & ResourceDownloadFailed) {
        // Just the download bit is cleared, and before the restart, because StartResourceDownload
        // may set it again at once. Other bits stay and are met in SetupGame.
        _AsyncError &= ~static_cast<std::uint32_t>(ResourceDownloadFailed);
        StartResourceDownload();
        _SetupConnectionByButton = true;
        EnterState(State::SetupConnection);
    } else {
        // That state first tries RecoverAsyncErrors, so the player may see the loading bar return
        // instead of a dialog.
        EnterState(State::OpenFatalErrorDialog);
    }
}

// ---- the handlers

bool TopScene::Step() {
    // Comparing ages rather than states also counts a state that enters itself as a change. False
    // means that the current state is waiting and ends the loop in Update for this frame.
    const int before = _StateAge;
    switch (_State) {
        case State::WaitForSplashFinished:
            // The engine shows no start-up splash.
            _SetupConnectionByButton = false;
            EnterState(State::SetupConnection);
            break;
        case State::SetupConnection:
            // The order decides: local debug mode wins over a stored account, and a stored account
            // over the game service id. A player id of -1 means that no account is stored; without
            // a press of the button that leads to the start button and sends nothing.
            if (PlayerPrefs::LocalDebugMode()) {
                EnterState(State::LoginAsLocalDebug);
            } else if (PlayerPrefs::PlayerID() != -1) {
                _APIRetryCount = 0;
                EnterState(State::StartLoginBySession);
            } else if (!_SetupConnectionByButton) {
                EnterState(State::StartWaitForStartButton);
            } else {
                const auto id = PlayerPrefs::GameServiceUserId();
                // No value means the id is not known yet. The state is kept, so this branch runs
                // again each frame until an id or an empty string appears; an empty string is an
                // answer and leads to the new-device dialog.
                if (!id) {
                    ShowProgress();
                    DisableStartButton();
                } else if (id->empty()) {
                    EnterState(State::OpenQueryNewDeviceDialog);
                } else {
                    _APIRetryCount = 0;
                    EnterState(State::StartLoginByOsId);
                }
            }
            break;
        case State::StartLoginBySession: {
            const std::string token = PlayerPrefs::LoginToken();
            InitializeAPIState(false);
            Utilities::Session().UpdateAuthorization(token);
            // Clearing Finished before sending keeps the wait state from taking an earlier reply
            // for the new one.
            _APIStatus._LoginState.Clear();
            // Checked while _State is still the Start state, because CheckMaintenance records
            // _State as the one to return to. After EnterState it would record the wait state,
            // which would then wait for a reply to a request never sent.
            if (CheckMaintenance()) break;
            // The argument is evaluated before the call, so the wait state is current by the time
            // the request goes out. The other logins below rely on the same order.
            SendLoginBySession(EnterState(State::WaitForLoginBySession));
            break;
        }
        case State::StartLoginByOsId:
            InitializeAPIState(true);
            _APIStatus._LoginByOsIdState.Clear();
            if (CheckMaintenance()) break;
            SendLoginByOsId(EnterState(State::WaitForLoginByOsId));
            break;
        case State::StartLoginByTransferCode:
            InitializeAPIState(true);
            _APIStatus._LoginByTransferCodeState.Clear();
            if (CheckMaintenance()) break;
            SendLoginByTransferCode(EnterState(State::WaitForLoginByTransferCode));
            break;
        case State::StartPlayerCreate:
            InitializeAPIState(true);
            _APIStatus._PlayerCreateState.Clear();
            if (CheckMaintenance()) break;
            SendPlayerCreate(EnterState(State::WaitForPlayerCreate));
            break;
        case State::WaitForLoginBySession: {
            auto& status = _APIStatus._LoginState;
            if (!status.Finished) break;
            // These two reasons discard the stored account, so the next press of the start button
            // goes on to the game service id instead of another session login. A missing reason
            // compares unequal to both.
            if (status.ExStatusCode == "401_3" || status.ExStatusCode == "401_5") {
                PlayerPrefs::ResetAccount();
                EnterState(State::StartWaitForStartButton);
                break;
            }
            const HttpResponse* response = status.Response ? &*status.Response : nullptr;
            const auto* data = status.Data ? &*status.Data : nullptr;
            auto result = CheckHTTPStatus(status.States, response, status.ExStatusCode, data);
            // The reply must be for the stored player. This has to be tested before TakeLogin,
            // which overwrites the stored id with the one from the reply and would make the
            // comparison pass.
            if (result == ResponseBehaviour::Success && data->PlayerData.Player.Id != PlayerPrefs::PlayerID()) {
                result = ResponseBehaviour::Retry;
            }
            if (result == ResponseBehaviour::Success && !TakeLogin(*data, /*storeToken=*/false)) {
                result = ResponseBehaviour::GoTitleWithError;
            }
            if (result != ResponseBehaviour::Success) {
                GoAPIError(State::StartLoginBySession, result, response);
                break;
            }
            _WebAPI.SetCompleted(true);
            EnterState(State::StartWaitForReady);
            break;
        }
        case State::WaitForLoginByOsId:
        case State::WaitForLoginByTransferCode: {
            // Read once and kept: the lambda below needs the login kind to choose the state to
            // repeat.
            const bool byOsId = _State == State::WaitForLoginByOsId;
            const auto& finished = byOsId ? _APIStatus._LoginByOsIdState.Finished : _APIStatus._LoginByTransferCodeState.Finished;
            if (!finished) break;
            const auto& reason = byOsId ? _APIStatus._LoginByOsIdState.ExStatusCode : _APIStatus._LoginByTransferCodeState.ExStatusCode;
            // For the OS id login, 404_1 is an ordinary outcome and offers the new-device dialog.
            // For a transfer code, 404_1 and 404_9 lead back to the code input through an error
            // dialog. All of these are taken before the common check and so do not use up a retry.
            if (byOsId && reason == "404_1") {
                EnterState(State::OpenQueryNewDeviceDialog);
                break;
            }
            if (!byOsId && (reason == "404_1" || reason == "404_9")) {
                EnterState(State::OpenTransferCodeErrorDialog);
                break;
            }
            // A generic lambda because the two status records hold different reply types. It runs
            // before this handler returns, so capturing by reference is enough.
            const auto check = [&](auto& status) {
                const HttpResponse* response = status.Response ? &*status.Response : nullptr;
                const auto* data = status.Data ? &*status.Data : nullptr;
                auto result = CheckHTTPStatus(status.States, response, status.ExStatusCode, data);
                if (result == ResponseBehaviour::Success && !TakeLogin(*data, /*storeToken=*/true)) {
                    result = ResponseBehaviour::GoTitleWithError;
                }
                if (result != ResponseBehaviour::Success) {
                    GoAPIError(byOsId ? State::StartLoginByOsId : State::StartLoginByTransferCode, result, response);
                    return;
                }
                // An account taken over skips the tutorial, whatever status was set before.
                if (_services.SetTutorialStatus) _services.SetTutorialStatus(StatusTutorialFinished);
                _WebAPI.SetCompleted(true);
                EnterState(State::OpenInheritingLoadDialog);
            };
            if (byOsId) check(_APIStatus._LoginByOsIdState);
            else check(_APIStatus._LoginByTransferCodeState);
            break;
        }
        case State::WaitForPlayerCreate: {
            auto& status = _APIStatus._PlayerCreateState;
            if (!status.Finished) break;
            const HttpResponse* response = status.Response ? &*status.Response : nullptr;
            const auto* data = status.Data ? &*status.Data : nullptr;
            auto result = CheckHTTPStatus(status.States, response, status.ExStatusCode, data);
            // The creation reply supplies no guild and no remaining reward count, so the record
            // gets none and 1. The token is taken last, and a refused one still turns the success
            // into an error.
            if (result == ResponseBehaviour::Success) {
                if (_services.OnPlayerCreated) _services.OnPlayerCreated();
                _DownloadData = Downloaded{data->PlayerData, std::nullopt, data->Meta->SyncData, data->ReviewStatus, 1};
                OnLoginSucceeded(*data->Meta);
                if (!Utilities::TakeLoginToken(data->AccessToken)) result = ResponseBehaviour::GoTitleWithError;
            }
            if (result != ResponseBehaviour::Success) {
                GoAPIError(State::StartPlayerCreate, result, response);
                break;
            }
            if (_services.SetTutorialStatus) _services.SetTutorialStatus(StatusPrologueFinished);
            _WebAPI.SetCompleted(true);
            EnterState(State::StartWaitForReady);
            break;
        }
        // No login is made: the web part is marked as finished at once, so that WaitForReady waits
        // for the copy and the download alone.
        case State::LoginAsLocalDebug:
            _WebAPI.Reset();
            _WebAPI.SetCompleted(true);
            EnterState(State::StartWaitForReady);
            break;
        case State::StartWaitForStartButton:
            HideProgress();
            EnableStartButton();
            EnterState(State::WaitForStartButton);
            break;
        case State::OpenInheritingLoadDialog: {
            HideProgress();
            DisableStartButton();
            // Whatever button closes the dialog, loading goes on. The bar was hidden for it, so
            // StartWaitForReady shows it anew and shares 100% among the work that is left.
            const int age = EnterState(State::WaitForInheritingLoadDialog);
            if (_services.OpenDialog) {
                _services.OpenDialog("InheritingLoad", Guarded(age, [this](ButtonCode) { EnterState(State::StartWaitForReady); }));
            }
            break;
        }
        case State::OpenQueryNewDeviceDialog: {
            HideProgress();
            DisableStartButton();
            const int age = EnterState(State::WaitForQueryNewDeviceDialog);
            if (_services.OpenDialog) {
                // The first button creates a new account. The second takes over an old one by
                // transfer code, but needs a game service id that is known and not empty;
                // otherwise the sign-in error dialog comes first.
                _services.OpenDialog("NewDevice", Guarded(age, [this](ButtonCode code) {
                    switch (code) {
                        case ButtonCode::FirstButton: EnterState(State::StartPlayerCreate); break;
                        case ButtonCode::SecondButton: {
                            const auto id = PlayerPrefs::GameServiceUserId();
                            EnterState(!id || id->empty() ? State::OpenGameServiceSignInErrorDialog
                                                          : State::OpenTransferCodeInputDialog);
                            break;
                        }
                        // Closed without a choice (its close button or the back key): back to the start
                        // button, so the machine does not wait for a dialog that is gone.
                        case ButtonCode::CloseButton: EnterState(State::StartWaitForStartButton); break;
                    }
                }));
            }
            break;
        }
        case State::OpenGameServiceSignInErrorDialog: {
            HideProgress();
            DisableStartButton();
            const int age = EnterState(State::WaitForGameServiceSignInErrorDialog);
            if (_services.OpenDialog) {
                _services.OpenDialog("GooglePlaySignInError",
                                     Guarded(age, [this](ButtonCode) { EnterState(State::StartWaitForStartButton); }));
            }
            // Sign-in is started behind the dialog unless one is already running. The dialog
            // itself leads to the start button, and the next press reads the id again.
            const bool running = _services.GameServiceSignInInProgress && _services.GameServiceSignInInProgress();
            if (!running && _services.GameServiceSignIn) _services.GameServiceSignIn();
            break;
        }
        case State::OpenTransferCodeInputDialog: {
            HideProgress();
            DisableStartButton();
            const int age = EnterState(State::WaitForTransferCodeInputDialog);
            if (_services.OpenTransferCodeInput) {
                _services.OpenTransferCodeInput(Guarded(age, [this](bool confirmed, std::string code) {
                    if (confirmed) {
                        _APIRetryCount = 0;
                        // Kept in a member because automatic retries enter
                        // StartLoginByTransferCode again and must send the same code.
                        _TransferCode = std::move(code);
                        EnterState(State::StartLoginByTransferCode);
                    } else {
                        EnterState(State::StartWaitForStartButton);
                    }
                }));
            }
            break;
        }
        case State::OpenAppVersionUpDialog: {
            HideProgress();
            DisableStartButton();
            std::string link;
            // With IsAndroid unset the other store link is used. An empty application id leaves
            // the link empty, and the first button then just returns to the start button.
            if (_services.IsAndroid && _services.IsAndroid()) {
                const std::string id = _services.ApplicationIdentifier ? _services.ApplicationIdentifier() : std::string();
                if (!id.empty()) link = "market://details?id=" + id;
            } else {
                link = "https://apps.apple.com/app/id" + std::string(StoreApplicationId);
            }
            const int age = EnterState(State::WaitForAppVersionUpDialog);
            if (_services.OpenDialog) {
                _services.OpenDialog("AppVersionUp", Guarded(age, [this, link](ButtonCode code) {
                    // The state is changed before the store opens, so the title is already back at
                    // its start button when the player returns from there.
                    EnterState(State::StartWaitForStartButton);
                    if (code == ButtonCode::FirstButton && !link.empty() && _services.OpenUrl) _services.OpenUrl(link);
                }));
            }
            break;
        }
        case State::OpenMaintenanceDialog: {
            HideProgress();
            DisableStartButton();
            const int age = EnterState(State::WaitForMaintenanceDialog);
            if (_services.OpenMaintenance) {
                // Closing the dialog repeats the login that was stopped. Its Start state checks
                // the window again, so while login is still barred the player comes straight back
                // to this dialog.
                _services.OpenMaintenance(Utilities::Maintenance(), Guarded(age, [this]() {
                    _APIRetryCount = 0;
                    EnterState(_APIErrorRetryState);
                }));
            }
            break;
        }
        case State::OpenTransferCodeErrorDialog: {
            HideProgress();
            DisableStartButton();
            const int age = EnterState(State::WaitForTransferCodeErrorDialog);
            if (_services.OpenDialog) {
                _services.OpenDialog("FatalErrorGoToTop",
                                     Guarded(age, [this](ButtonCode) { EnterState(State::OpenTransferCodeInputDialog); }));
            }
            break;
        }
        case State::OpenFatalErrorDialog: {
            HideProgress();
            DisableStartButton();
            // A step that can be restarted is restarted without a dialog, and the machine returns
            // to waiting. The dialog appears once nothing was restarted, for instance when the
            // allowed restarts are used up.
            if (RecoverAsyncErrors()) {
                EnterState(State::StartWaitForReady);
                break;
            }
            Common::Log::Warning("title: fatal error, state flags " + std::to_string(_AsyncError));
            const int age = EnterState(State::WaitForFatalErrorDialog);
            if (_services.OpenDialog) {
                _services.OpenDialog("FatalErrorGoToTop",
                                     Guarded(age, [this](ButtonCode) { EnterState(State::StartWaitForStartButton); }));
            }
            break;
        }
        case State::OpenRetryDialog: {
            HideProgress();
            DisableStartButton();
            const int age = EnterState(State::WaitForRetryDialog);
            if (_services.OpenDialog) {
                _services.OpenDialog("NetworkErrorQueryRetry", Guarded(age, [this](ButtonCode code) {
                    // The first button grants a fresh set of automatic retries for the same login;
                    // anything else returns to the start button.
                    if (code == ButtonCode::FirstButton) {
                        _APIRetryCount = 0;
                        EnterState(_APIErrorRetryState);
                    } else {
                        EnterState(State::StartWaitForStartButton);
                    }
                }));
            }
            break;
        }
        case State::StartWaitForReady:
            ShowProgress();
            DisableStartButton();
            EnterState(State::WaitForReady);
            break;
        case State::WaitForReady: {
            // While the bar is shown its dummy part has to finish as well, which lets the bar run
            // to its end before the scene changes.
            if (_ProgressShown && !_Dummy.Completed()) break;
            // A background step that failed counts as completed too. The machine thus cannot hang
            // here on a failure, and SetupGame finds the error bit.
            if (!_InitializeStreamingAssets.Completed() || !_Download.Completed() || !_WebAPI.Completed()) break;
            // Waits until the game service has answered, even if with an empty id, because
            // HandleSetupGame uses the id to decide whether to send it to the server.
            if (!PlayerPrefs::LocalDebugMode() && !PlayerPrefs::GameServiceUserId()) break;
            EnterState(State::SetupGame);
            break;
        }
        case State::SetupGame:
            HandleSetupGame();
            break;
        case State::APIError:
            OnAPIError();
            break;
        default:
            break;  // the wait states, and the two debug-dialog states nothing enters
    }
    return _StateAge != before;
}

// ---- logins

void TopScene::InitializeAPIState(bool initialize) {
    // Reset comes before ShowProgress, whose Start call gives a completed part the weight 0: a
    // login repeated after a success would otherwise have no share of the bar.
    _WebAPI.Reset();
    ShowProgress();
    DisableStartButton();
    Utilities::Session().ResetSession();
    // With true the login starts as a stranger, without authorization and with the sync data
    // reset. With false it continues the stored account, with its token and its saved sync data.
    // The session login needs the second form, as it sends the store's data hash.
    if (initialize) {
        Utilities::Session().UpdateAuthorization(std::nullopt);
        Store().ResetSyncData(false);
    } else {
        Utilities::Session().UpdateAuthorization(PlayerPrefs::LoginToken());
        Store().LoadSyncData();
    }
    PlayerPrefs::SetTimeZone(Utilities::DeviceTimeZone());
    PlayerPrefs::SetUserTimeOffset(0);
}

void TopScene::OnLoginSucceeded(const JS::ResponseMeta& meta) {
    if (_services.OnPlayerLogon) _services.OnPlayerLogon();
    // From here on SetupConnection finds a stored account and chooses the session login. The
    // description at the end is rebuilt after this so that it shows the id.
    PlayerPrefs::SetPlayerID(meta.PlayerId);
    auto& session = Utilities::Session();
    session.SetClientResourceVersion(meta.ResourceVersionClient);
    session.SetServerResourceVersion(meta.ResourceVersion);
    session.UpdatePlayerID(meta.PlayerId);
    try {
        (void)Utilities::Check(meta);  // for its effects: window, serial number, clock offset
    } catch (const std::exception&) {
    }
    UpdateDescription();
}

// Keeps what the login delivered and takes its token: the session's only (a session login keeps the
// stored token) or the session's and the stored one (an account taken over). False for a token the
// session refuses.
template <class Reply>
bool TopScene::TakeLogin(const Reply& data, bool storeToken) {
    // The reply is held here and not yet written to the store; HandleSetupGame does that once the
    // downloaded resources are known to match.
    _DownloadData = Downloaded{data.PlayerData, data.Guild, data.Meta->SyncData, data.ReviewStatus,
                               data.TodayRemainingBattleRewardCount};
    OnLoginSucceeded(*data.Meta);
    if (storeToken) return Utilities::TakeLoginToken(data.AccessToken);
    // A token with a line break or a NUL is refused, as these characters cannot stand in an HTTP
    // header value. The length 3 is needed because a view made from the bare literal would end
    // before the NUL.
    if (data.AccessToken.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return false;
    Utilities::Session().UpdateAuthorization(data.AccessToken);
    return true;
}

// Answers a login from the known maintenance window without sending it. With no window, or one
// that allows login, the caller goes on. True means that the state has already moved to APIError
// and the caller must leave its handler.
bool TopScene::CheckMaintenance() {
    const auto& window = Utilities::Maintenance();
    if (!window || window->CanLogin()) return false;
    _APIErrorRetryState = _State;
    _APIErrorResponse = ResponseBehaviour::GoTitleWithMaintenance;
    _RedirectUrl.reset();
    EnterState(State::APIError);
    return true;
}

// Records everything OnAPIError needs, since that runs as a separate step and no longer has the
// response.
void TopScene::GoAPIError(State retryState, ResponseBehaviour outcome, const HttpResponse* response) {
    _APIErrorRetryState = retryState;
    _APIErrorResponse = outcome;
    _RedirectUrl = GetRedirectUrl(response);
    EnterState(State::APIError);
}

void TopScene::OnAPIError() {
    switch (_APIErrorResponse) {
        case ResponseBehaviour::Retry:
            ++_APIRetryCount;
            // The count is raised before it is compared, so a limit of 3 would allow three repeats
            // after the first attempt and give up on the fourth failure. Giving up shows a dialog
            // only if the player had pressed the start button.
            if (_APIRetryCount <= _MaxAPIRetryCount) EnterState(_APIErrorRetryState);
            else EnterState(_SetupConnectionByButton ? State::OpenRetryDialog : State::StartWaitForStartButton);
            break;
        case ResponseBehaviour::GoTitleWithError:
            EnterState(_SetupConnectionByButton ? State::OpenFatalErrorDialog : State::StartWaitForStartButton);
            break;
        case ResponseBehaviour::GoTitleWithClientUpdate: EnterState(State::OpenAppVersionUpDialog); break;
        case ResponseBehaviour::GoTitleWithMaintenance: EnterState(State::OpenMaintenanceDialog); break;
        case ResponseBehaviour::GoTitleWithRedirect: {
            // A redirect without a record, to a base the client must not follow, or to the servers in
            // use (it would loop) ends at the fatal dialog.
            if (!_RedirectUrl || !IsAcceptableRedirect(*_RedirectUrl)) {
                Common::Log::Warning("title: redirect refused");
                EnterState(State::OpenFatalErrorDialog);
                break;
            }
            if (!Utilities::ApplyRedirect(_RedirectUrl->Code, _RedirectUrl->GameServerUrl, _RedirectUrl->ResourceServerUrl)) {
                EnterState(State::OpenFatalErrorDialog);
                break;
            }
            // The resource server may have changed with the redirect, so the mirror is started
            // again and a running one is cancelled. Going back through SetupConnection then picks
            // the login afresh, with its retries at zero.
            StartResourceDownload();
            _APIRetryCount = 0;
            EnterState(State::SetupConnection);
            break;
        }
        default: EnterState(State::OpenFatalErrorDialog); break;
    }
}

namespace {

// The login callbacks only hand their result to the status record; the queue always hears Success.
// The log names the endpoint and the reason code only: bodies carry tokens and transfer codes.
template <class API, class Status, class Guard>
typename API::OnFinishedDelegate LoginCallback(Status& status, Guard guard, std::string_view path) {
    // status is a member of the scene captured by reference, so it may be touched only inside the
    // guard, which first makes sure the scene exists. A reply for a state already left is dropped
    // there. Logging stands outside the guard and needs nothing of the scene; a missing reason is
    // logged as "nothing".
    return [&status, guard, path](RequestState state, const HttpResponse* response, typename API::Response_t* data,
                            const std::optional<std::string>& reason) {
        if (reason != "200") {
            Common::Log::Info(std::string("title: ") + std::string(path) + " answered " +
                              (reason ? reason->substr(0, 16) : std::string("nothing")));
        }
        guard([&] { status.Finish(state, response, data, reason); });
        return ResponseBehaviour::Success;
    };
}

}  // namespace

// The counterpart of Guarded for login replies: the action is passed in when the reply arrives,
// not when the guard is made. The order of the tests matters in the same way, as OnAge must not be
// reached through a scene that is gone.
#define ZV_TITLE_GUARD(age)                                                              \
    [this, weak = std::weak_ptr<int>(_alive), age](const auto& act) {                    \
        if (!weak.expired() && OnAge(age)) act();                                        \
    }

void TopScene::SendLoginBySession(int age) {
    JS::PlayerLoginRequest request;
    request.Locale = PlayerPrefs::Locale();
    request.Meta.RequestDatetime = PlayerPrefs::UtcDateTimeString();
    // A stored account is named by its id here and proved by the authorization set in
    // StartLoginBySession. The requests below carry no player id; their replies supply it.
    request.Meta.PlayerId = PlayerPrefs::PlayerID();
    request.Meta.Os = std::string(Utilities::OS());
    request.Meta.AppVersion = Utilities::AppVersion();
    request.Meta.DataHash = Store().DataHash();
    request.Meta.KpiLog = KPILogForPlayerLogin{_services.Device ? _services.Device() : JS::DeviceInfo{}}.ToKpiLog();
    PlayerLoginAPI::SendDirect(std::move(request), nullptr, LoginCallback<PlayerLoginAPI>(_APIStatus._LoginState, ZV_TITLE_GUARD(age), EndpointInfos::PlayerLogin.Path),
                               false, false, std::nullopt, false, LoginAnimationDelay);
}

void TopScene::SendLoginByOsId(int age) {
    JS::PlayerLoginByOsIdRequest request;
    request.Meta.RequestDatetime = PlayerPrefs::UtcDateTimeString();
    request.Meta.Os = std::string(Utilities::OS());
    request.Meta.AppVersion = Utilities::AppVersion();
    request.Meta.KpiLog = KPILogForPlayerLoginByOsIdAPI{_services.Device ? _services.Device() : JS::DeviceInfo{}}.ToKpiLog();
    // The external credentials are what identifies the account in this login. Without the service
    // the field keeps its default.
    if (_services.ExternalAuth) request.ExternalAuth = _services.ExternalAuth();
    PlayerLoginByOsIdAPI::SendDirect(std::move(request), nullptr,
                                     LoginCallback<PlayerLoginByOsIdAPI>(_APIStatus._LoginByOsIdState, ZV_TITLE_GUARD(age), EndpointInfos::PlayerLoginByOsId.Path),
                                     false, false, std::nullopt, false, LoginAnimationDelay);
}

void TopScene::SendLoginByTransferCode(int age) {
    JS::PlayerLoginByTransferCodeRequest request;
    request.Meta.RequestDatetime = PlayerPrefs::UtcDateTimeString();
    request.Meta.Os = std::string(Utilities::OS());
    request.Meta.AppVersion = Utilities::AppVersion();
    request.Meta.KpiLog =
        KPILogForPlayerLoginByTransferCodeAPI{_services.Device ? _services.Device() : JS::DeviceInfo{}}.ToKpiLog();
    request.Code = _TransferCode;
    PlayerLoginByTransferCodeAPI::SendDirect(
        std::move(request), nullptr,
        LoginCallback<PlayerLoginByTransferCodeAPI>(_APIStatus._LoginByTransferCodeState, ZV_TITLE_GUARD(age), EndpointInfos::PlayerLoginByTransferCode.Path), false, false,
        std::nullopt, false, LoginAnimationDelay);
}

void TopScene::SendPlayerCreate(int age) {
    JS::PlayerCreateRequest request;
    // The name is a default one, empty when the service is not set.
    request.Name = _services.DefaultName ? _services.DefaultName() : std::string();
    request.Locale = PlayerPrefs::Locale();
    request.TimeZone = Utilities::DeviceTimeZone();
    request.Meta.RequestDatetime = PlayerPrefs::UtcDateTimeString();
    request.Meta.Os = std::string(Utilities::OS());
    request.Meta.AppVersion = Utilities::AppVersion();
    request.Meta.KpiLog = KPILogForPlayerCreate{_services.Device ? _services.Device() : JS::DeviceInfo{}}.ToKpiLog();
    PlayerCreateAPI::SendDirect(std::move(request), nullptr,
                                LoginCallback<PlayerCreateAPI>(_APIStatus._PlayerCreateState, ZV_TITLE_GUARD(age), EndpointInfos::PlayerCreate.Path), false,
                                false, std::nullopt, false, LoginAnimationDelay);
}

#undef ZV_TITLE_GUARD

// ---- the bar

void TopScene::ShowProgress() {
    // A bar already on screen keeps its shares. Sharing them again in the middle would make it
    // jump back.
    if (_ProgressShown) return;
    _ProgressShown = true;
    _Dummy.Reset();
    _DummyCounter = 0;
    // Lies outside the 0 to 1 the bar normally runs in, so the first UpdateDummy sees a moved bar
    // and starts its hold time from there.
    _LastProgressForDummy = -1;
    _InitializeStreamingAssets.Start();
    _Download.Start();
    _WebAPI.Start();
    const float sum = _Dummy.Ratio + _InitializeStreamingAssets.Ratio + _Download.Ratio + _WebAPI.Ratio;
    // Scales the weights so that they add up to 1. If Start left 0.1, 0, 0.2 and 0.1, the sum is
    // 0.4 and they become 0.25, 0, 0.5 and 0.25. The test avoids a division by zero.
    if (sum > 0) {
        for (ProgressUnit* unit : {&_Dummy, &_InitializeStreamingAssets, &_Download, &_WebAPI}) unit->Ratio *= 1 / sum;
    }
    if (_services.ShowLoading) _services.ShowLoading(true);
    UpdateProgress();
}

void TopScene::HideProgress() {
    // Clearing the flag stops the bar updates in Update and lets the next ShowProgress share the
    // weights out again.
    if (!_ProgressShown) return;
    _ProgressShown = false;
    if (_services.ShowLoading) _services.ShowLoading(false);
}

void TopScene::UpdateProgress() {
    float v = (_Dummy.Value() + _InitializeStreamingAssets.Value() + _Download.Value() + _WebAPI.Value()) * BarScale;
    v = std::min(v, 1.0f);
    _barValue = v;
    // The cast cuts off, so 0.999 shows as 99% and 100% appears only when the bar is full.
    const int percent = std::min(100, static_cast<int>(v * 100));
    _barText = std::to_string(percent) + "%";
    if (_services.SetBar) _services.SetBar(_barValue, _barText);
}

void TopScene::UpdateDummy(float deltaSeconds) {
    if (_Dummy.Completed()) return;
    const float b = _barValue;
    // Once the real work is finished the counter follows real time. Progress is twice the counter,
    // so from zero the dummy part completes after a little more than half a second: 0.2 gives 0.4,
    // 0.51 completes it.
    if (_InitializeStreamingAssets.Completed() && _Download.Completed() && _WebAPI.Completed()) {
        _DummyCounter += deltaSeconds;
    } else {
        const std::int64_t now = _clock.SteadyTicks();
        // While work is left, the dummy part moves only when the bar stood still. Its own step
        // moves the bar too, so a frame that creeps is normally followed by one that holds.
        if (b != _LastProgressForDummy) {
            _LastProgressForDummy = b;
            _WaitDummyUpdateTicks = now;  // a hold time of 0 s: no creep in the frame the bar moved
        } else if (now >= _WaitDummyUpdateTicks) {
            _DummyCounter += deltaSeconds * _DummyTime / 10;
        }
        // Caps the creep while real work is still going on; the branch for finished work is not
        // capped.
        _DummyCounter = std::min(_DummyCounter, DummyCounterLimit);
    }
    float p = 2 * _DummyCounter;
    if (p > 1) {
        _Dummy.SetCompleted(true);
        p = 1;
    }
    _Dummy.SetProgress(p);
}

void TopScene::EnableStartButton() {
    // The view is told of changes only, so handlers may call this whatever the button shows now.
    // DisableStartButton works the same way.
    if (_EnabledStartButton) return;
    _EnabledStartButton = true;
    if (_services.ShowStartButton) _services.ShowStartButton(true);
}

void TopScene::DisableStartButton() {
    if (!_EnabledStartButton) return;
    _EnabledStartButton = false;
    if (_services.ShowStartButton) _services.ShowStartButton(false);
}

void TopScene::UpdateDescription() {
    // Built anew on each call; without a stored account the ID line is left out.
    _description.clear();
    if (PlayerPrefs::PlayerID() != -1) _description += "ID:" + std::to_string(PlayerPrefs::PlayerID()) + "\n";
    _description += "Ver:" + Utilities::AppVersion() + "\n";
    if (_services.SetDescription) _services.SetDescription(_description);
}

// ---- background steps

void TopScene::StartInitializeStreamingAssets() {
    // Grants the extra attempts afresh, also when RecoverAsyncErrors restarts the copy.
    _bundleCopyAttemptsLeft = BundleCopyExtraAttempts;
    _bundleCopy = _services.StartBundleCopy ? _services.StartBundleCopy() : nullptr;
    if (!_bundleCopy) {  // nothing to copy in this build
        PlayerPrefs::SetIsAssetBundleReady(true);
        _InitializeStreamingAssets.SetCompleted(true);
    }
}

void TopScene::PollInitializeStreamingAssets() {
    if (!_bundleCopy) return;
    if (!_bundleCopy->IsDone()) {
        _InitializeStreamingAssets.SetProgress(_bundleCopy->Progress());
        return;
    }
    // A failed copy is started again while attempts are left, so an allowance of 2 would mean at
    // most three copies in a row. The new run is polled from the next frame.
    if (_bundleCopy->Failed()) {
        if (_bundleCopyAttemptsLeft > 0) {
            --_bundleCopyAttemptsLeft;
            _bundleCopy = _services.StartBundleCopy();
            if (_bundleCopy) return;
        }
        _bundleCopy.reset();
        // Marked as completed although it failed, so that WaitForReady can pass and SetupGame can
        // act on the bit. The ready preference is not set on this path.
        _AsyncError |= AssetBundleCopyFailed;
        _InitializeStreamingAssets.SetCompleted(true);
        return;
    }
    _bundleCopy.reset();
    PlayerPrefs::SetIsAssetBundleReady(true);
    _InitializeStreamingAssets.SetCompleted(true);
}

void TopScene::StartResourceDownload() {
    // The running mirror is asked to stop and kept until it has ended; its outcome never reaches the
    // title, and the new run starts only then, so two runs never write the download folder at once.
    if (_download) {
        _download->Cancel();
        _stoppingDownloads.push_back(std::move(_download));
    }
    // Completed is taken back before Start, which would otherwise give the part the weight 0.
    _Download.SetCompleted(false);
    _Download.Start();
    _downloadPending = true;
    // With no earlier run still stopping, the new one starts right here and not a frame later.
    PollResourceDownload();
}

void TopScene::PollResourceDownload() {
    // Cancelled runs are dropped when they end, without a look at their result. The pending start
    // below waits until the last of them is gone.
    std::erase_if(_stoppingDownloads, [](const auto& run) { return run->Done(); });
    if (_downloadPending && _stoppingDownloads.empty()) {
        _downloadPending = false;
        _download = _services.StartResourceDownload ? _services.StartResourceDownload() : nullptr;
        // No run counts as a failed download, and as completed for the same reason as a failed
        // copy.
        if (!_download) {
            _AsyncError |= ResourceDownloadFailed;
            _Download.SetCompleted(true);
            return;
        }
    }
    if (!_download) return;
    if (!_download->Done()) {
        const auto total = _download->TotalSize();
        // The total can be 0 while the run is going, and dividing by it must be avoided; the bar
        // then keeps its last value. The division is done in double because float cannot hold
        // large byte counts exactly.
        if (total != 0) {
            _Download.SetProgress(static_cast<float>(static_cast<double>(_download->CurrentSize()) / static_cast<double>(total)));
        }
        return;
    }
    if (_download->Result() != ResultType::Success) _AsyncError |= ResourceDownloadFailed;
    _Download.SetCompleted(true);
    _download.reset();
}

// Restarts the failed steps it may still restart and returns whether there was one. Each kind has
// its own count, which SceneSetup alone sets back to zero, so a step that keeps failing reaches
// the dialog in the end.
bool TopScene::RecoverAsyncErrors() {
    if (_AsyncError == None) return false;
    bool restarted = false;
    if ((_AsyncError & (ResourceUpdated | ResourceDownloadFailed)) && _ResourceDownloadRetryCount < MaxStepRestarts) {
        ++_ResourceDownloadRetryCount;
        // Cleared before the restart, since StartResourceDownload can report a new failure at once
        // and that bit must survive. ResourceUpdated is handled here too: a newer resource version
        // is answered with another download.
        _AsyncError &= ~static_cast<std::uint32_t>(ResourceUpdated | ResourceDownloadFailed);
        StartResourceDownload();
        restarted = true;
    }
    if ((_AsyncError & AssetBundleCopyFailed) && _InitializeStreamingAssetsRetryCount < MaxStepRestarts) {
        ++_InitializeStreamingAssetsRetryCount;
        _AsyncError &= ~static_cast<std::uint32_t>(AssetBundleCopyFailed);
        // As with the download, the part must be unfinished before Start weighs it, and both come
        // before the copy starts, which may complete the part immediately.
        _InitializeStreamingAssets.SetCompleted(false);
        _InitializeStreamingAssets.Start();
        StartInitializeStreamingAssets();
        restarted = true;
    }
    // Loading the preinstalled data does not count as a restart and leaves the bit set, so unless
    // another step was restarted the caller goes on to its dialog.
    if (_AsyncError & InvalidDownloadResources) {
        if (_services.LoadPreinstalledData) _services.LoadPreinstalledData();
    }
    return restarted;
}

// ---- set-up and hand-over

void TopScene::HandleSetupGame() {
    // The one place on the way to a scene where errors of the background steps are read; the steps
    // themselves only set bits and report that they are completed.
    if (_AsyncError != None) {
        EnterState(State::OpenFatalErrorDialog);
        return;
    }
    if (!(_services.LoadDownloadData && _services.LoadDownloadData())) {
        _AsyncError = InvalidDownloadResources;
        EnterState(State::OpenFatalErrorDialog);
        return;
    }
    if (PlayerPrefs::LocalDebugMode()) {
        // A dummy player that cannot be built is logged and the set-up goes on with the player
        // data already in the manager.
        try {
            if (_services.DummyData) {
                if (auto dummy = _services.DummyData()) {
                    PlayerDataDefs::Dummy::AddMissingCards(*dummy);
                    if (auto* manager = PlayerDataManager::Instance()) manager->PlayerData = std::move(dummy);
                }
            }
        } catch (const std::exception& e) {
            Common::Log::Warning(std::string("title: dummy player: ") + e.what());
        }
        auto& session = Utilities::Session();
        session.UpdateAuthorization(std::nullopt);
        session.UpdatePlayerID(-1);
        session.SetClientResourceVersion("dummy");
    } else {
        // The version named by the login must be the one just downloaded. If the login says "12"
        // and the folder holds "11", ResourceUpdated is set, the fatal-error state starts another
        // download without a dialog, and the machine arrives here again, until the restarts are
        // used up.
        const auto downloaded = _services.DownloadResourceVersion ? _services.DownloadResourceVersion() : std::nullopt;
        if (Utilities::Session().ClientResourceVersion() != downloaded) {
            _AsyncError = ResourceUpdated;
            EnterState(State::OpenFatalErrorDialog);
            return;
        }
        PlayerData& store = Store();
        store.Update(_DownloadData.PlayerData);
        // A login without a guild writes an empty one, so that nothing of an earlier player's
        // guild is left in the store.
        store.UpdateGuild(_DownloadData.GlobalGuild.value_or(JS::GlobalGuild{}));
        store.SetReviewStatus(_DownloadData.ReviewStatus);
        store.SetTodayRemainingBattleRewardCount(_DownloadData.TodayRemainingBattleRewardCount);
        try {
            // The saved sections are loaded first and the login's sections applied afterwards; the
            // other way round the saved ones would be read over the new ones. An exception in this
            // block ends at the fatal-error state with InvalidPlayerSyncData.
            store.LoadSyncData();
            store.UpdateSyncData(_DownloadData.SyncData);
            store.UpdateCurrentCardShop(false);
            const auto id = PlayerPrefs::GameServiceUserId();
            // Sent only while no linked id is stored; the reply handler in SendOsIdSet stores it,
            // and later logins then skip the request.
            if (id && !id->empty() && PlayerPrefs::SetOsID().empty()) SendOsIdSet();
        } catch (const std::exception& e) {
            Common::Log::Warning(std::string("title: sync sections: ") + e.what());
            _AsyncError = InvalidPlayerSyncData;
            EnterState(State::OpenFatalErrorDialog);
            return;
        }
        const auto& chat = Store().ChatEngine;
        // The chat needs both an address and a guild id above 0, so a player without a guild does
        // not connect.
        if (chat && !chat->Url.empty() && chat->GuildId > 0 && _services.ConnectGuild) {
            _services.ConnectGuild(chat->GuildId, chat->Url, true);
        }
    }

    // Without the service the tutorial counts as finished. So 65536 or -1 goes to the home scene,
    // 4096 to the first battle, 20480 and 20482 to the deck scene, 0 to the prologue, and an
    // unlisted value such as 100 to the home scene as well.
    const std::int32_t status = _services.TutorialStatus ? _services.TutorialStatus() : StatusTutorialFinished;
    const auto go = [this](std::string_view scene) {
        if (_services.GoScene) _services.GoScene(scene);
    };
    if (IsTutorialFinishedStatus(status)) {
        if (_services.CheckBattleRecordDate) _services.CheckBattleRecordDate();
        go("HomeScene");
    } else if (status == StatusPrologueFinished) {
        if (_services.StartFirstBattle) _services.StartFirstBattle();
    } else if (status == StatusChestOpenFinished || status == StatusDeckChangeFinished) {
        go("DeckScene");
    } else if (status == StatusNotStartTutorial) {
        go("PrologueScene");
    } else {
        go("HomeScene");
    }
    // Update returns early in this state, so no handler or bar update follows the hand-over,
    // though the background steps are still polled.
    EnterState(State::WaitForTransition);
}

void TopScene::SendOsIdSet() {
    JS::PlayerOsIdSetRequest request;
    if (_services.ExternalAuth) request.ExternalAuth = _services.ExternalAuth();
    PlayerOsIdSetAPI::SendDirect(
        std::move(request), nullptr,
        [](RequestState, const HttpResponse*, JS::EmptyResponse*, const std::optional<std::string>& reason) {
            // The callback captures nothing of the scene because the reply may arrive after the
            // title has handed over. With 401_9 no id is stored, so a later set-up sends the
            // request again.
            if (reason != "401_9") {
                if (const auto id = PlayerPrefs::GameServiceUserId()) PlayerPrefs::SetSetOsID(*id);
            }
            return ResponseBehaviour::Success;
        },
        true, false, std::vector<std::string>{"400_4", "400_5", "401_9"}, false, LoginAnimationDelay);
}

// ---- the way back

std::shared_ptr<SceneHandler> TopScene::GoForcibly() {
    // Popups and the focus screen go first so that nothing of the old scene lies over the title.
    // Without a scene controller the reset still runs, but there is no scene change and the result
    // is null.
    SceneController* controller = SceneController::Instance();
    if (controller) controller->CloseAllPopups();
    if (auto* focus = FocusScreenController::Instance()) focus->HideFocusScreen();
    if (TitleBackReset) TitleBackReset();
    if (!controller) return nullptr;
    // No set-up delegate: the screen's own set-up runs once it has loaded.
    return controller->ChangeScene(SceneController::TitleSceneTypeName, nullptr);
}

void TopScene::BindFrameGoTitle() {
    // Replaces the frame's GoTitle hook. The lambda captures nothing, so it does not depend on a
    // living TopScene, and the scene handler is discarded because the hook returns nothing.
    FrameServices::Current().GoTitle = [] { GoForcibly(); };
}

}  // namespace Modules::Title
