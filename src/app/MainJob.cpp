#include "app/MainJob.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "app/BattleRunner.h"
#include "app/ClientStartup.h"
#include "app/OpenScreens.h"
#include "app/RootContent.h"
#include "assets/AssetsUtility.h"
#include "debug/DummyPlayer.h"
#include "foundation/Clock.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
#include "menu/MenuScenes.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/window/HostLoop.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Widgets.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "battle_view/scene/BattleMainScene.h"
#include "battle_view/scene/BattleSceneContent.h"
#include "frame/CommonDialog.h"
#include "home/HomeScene.h"
#include "matching/BattleRecordScene.h"
#include "matching/BattleRecordShareDialogScene.h"
#include "matching/FreeBattleMatchingScene.h"
#include "matching/MatchingScenes.h"
#include "services/TimeManager.h"
#include "webapi/HttpUtilities.h"
#include "webapi/PlayerDataSyncSink.h"
#include "guild/GuildManager.h"
#include "home/HomeServices.h"
#include "localization/LocalizedStrings.h"
#include "masterdata/MasterData.h"
#include "matching/BattleLoader.h"
#include "title/TopSceneComponent.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/UserPolicyDialogScene.h"
#include "webapi/Utilities.h"
#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "platform/analytics/StandInAnalyticsSdk.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/notifications/StandInNotificationService.h"
#include "services/CloudAnalyticsHandler.h"
#include "services/NotificationUtilities.h"

namespace Zorvane::App {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using Modules::PlayerPrefs;
using Modules::Title::TopScene;
using Modules::Title::TopSceneComponent;

namespace {

constexpr float FrameSeconds = 1.0f / 60;
constexpr int HeadlessWidth = 160;
constexpr int HeadlessHeight = 90;

bool ParseSeconds(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value) && value > 0;
}

std::string WaitText(const std::string& release, Modules::Common::DateTime now) {
    const auto at = Modules::Common::DateTime::TryParse(release);
    if (!at) return "unreadable release time";
    const double seconds = (*at - now).TotalSeconds();
    if (seconds <= 0) return "ready to open";
    const auto total = static_cast<long long>(std::ceil(seconds));
    return "opens in " + std::to_string(total / 3600) + "h " + std::to_string(total % 3600 / 60) + "m " +
           std::to_string(total % 60) + "s";
}

std::string HomeSummary(Modules::Common::DateTime now) {
    std::ostringstream out;
    auto* manager = Modules::PlayerDataManager::Instance();
    if (manager == nullptr || !manager->PlayerData) {
        out << "home: no player data\n";
        return out.str();
    }
    auto& data = *manager->PlayerData;
    const auto& player = data.Player;
    out << "home: player " << player.Name << ", rank " << player.Rank << "\n"
        << "  gold " << data.Gold() << ", gems " << data.Gem() << ", cards " << data.Cards().size() << "\n";
    for (int slot = 1; slot <= 4; ++slot) {
        const Zorvane::JsonSchema::ChestSlot* found = nullptr;
        for (const auto& s : data.ChestSlots) {
            if (s.SlotNo == slot && s.ChestId) found = &s;
        }
        out << "  slot " << slot << ": ";
        if (found == nullptr) {
            out << "empty\n";
        } else if (found->ReleaseDatetime.empty()) {
            out << "chest " << *found->ChestId << ", locked\n";
        } else {
            out << "chest " << *found->ChestId << ", " << WaitText(found->ReleaseDatetime, now) << "\n";
        }
    }
    out << "  bonus chest: " << player.StockBonusChest << " in stock, last opened " << player.LastTimeOpenBonusChest
        << "\n"
        << "  battle-point chest: " << player.BattlePoint << " points, last opened " << player.BattleChestOpenDatetime
        << "\n"
        << "  badges: presents " << data.Present.size() << ", missions " << data.PlayerMission.size() << "\n";
    return out.str();
}

// The account file's "ID:TOKEN" on one line; the token is never echoed. A file that is no plain
// file, is longer than any account line, or holds a token with a line break or a NUL is refused
// before anything is stored or sent; one that group or others may read leaves `warning` set.
bool ReadAccount(const fs::path& file, std::int32_t& id, std::string& token, std::string& error,
                 std::string& warning) {
    // An account line is an id and a token; a longer file is not an account file.
    constexpr std::size_t MaxAccountFileBytes = 4096;
    const std::string named = "the account file '" + file.string() + "'";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot read " + named;
        return false;
    }
    struct ::stat info {};
    std::string text;
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        error = "cannot read " + named;
    } else if (S_ISDIR(info.st_mode)) {
        error = named + " is a folder";
        ok = false;
    } else if (!S_ISREG(info.st_mode)) {
        error = named + " is not a plain file";
        ok = false;
    } else if (static_cast<std::uint64_t>(info.st_size) > MaxAccountFileBytes) {
        error = named + " is larger than 4 KiB";
        ok = false;
    } else {
        // One byte past the limit tells a file that grew since the look.
        char buffer[MaxAccountFileBytes + 1];
        std::size_t length = 0;
        for (ssize_t n = 0; length < sizeof buffer; length += static_cast<std::size_t>(n)) {
            n = ::read(fd, buffer + length, sizeof buffer - length);
            if (n < 0 && errno == EINTR) {
                n = 0;
                continue;
            }
            if (n <= 0) {
                ok = n == 0;
                break;
            }
        }
        if (!ok) {
            error = "cannot read " + named;
        } else if (length > MaxAccountFileBytes) {
            error = named + " is larger than 4 KiB";
            ok = false;
        }
        text.assign(buffer, length);
    }
    ::close(fd);
    if (!ok) return false;
    if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        warning = named + " is readable by group or others; keep it to its owner (chmod 600)";
    }
    // The line's own ending, and nothing more.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        error = named + " holds more than one line or a NUL";
        return false;
    }
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) {
        error = named + " does not hold ID:TOKEN";
        return false;
    }
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + colon, id);
    if (ec != std::errc() || ptr != text.data() + colon || id <= 0) {
        error = "the ID in " + named + " is not a positive number";
        return false;
    }
    token = text.substr(colon + 1);
    return true;
}

// The data folder: one that exists keeps its mode (its owner chose it); a missing one is made for
// its owner alone.
void PrepareDataDir(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return;
    if (fs::exists(fs::symlink_status(dir, ec))) {
        throw std::runtime_error("the data folder '" + dir.string() + "' is not a folder");
    }
    if (dir.has_parent_path() && dir.parent_path() != dir) fs::create_directories(dir.parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot make the data folder '" + dir.string() + "': " + std::strerror(errno));
    }
}

void RegisterScreens(eng::Engine& engine, std::function<void(eng::Engine&)> rootExtra) {
    RegisterClientRoot(engine, std::move(rootExtra));
    TopSceneComponent::Register(engine);
    Modules::Home::RegisterHomeScenes(engine);
    Modules::Matching::RegisterMatchingScenes(engine);
    Modules::Matching::RegisterFreeBattleScenes(engine);
    Modules::Matching::BattleRecordScene::Register(engine);
    Modules::Matching::BattleRecordShareDialogScene::Register(engine);
    Modules::BattleView::RegisterBattleMainScene(engine);
    Modules::BattleView::RegisterBattleScene(engine);
    Modules::Menu::RegisterMenuScenes(engine);
    Modules::Tutorial::RegisterTutorialScenes(engine);
}

}  // namespace

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "zorvane";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return fs::path(home) / ".local" / "share" / "zorvane";
    }
    return {};
}

std::optional<MainJobOptions> ParseMainJobArgs(const std::vector<std::string>& args, std::string& error) {
    MainJobOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--window") {
            options.Window = true;
            continue;
        }
        if (name != "--data-dir" && name != "--timeout" && name != "--api-server" && name != "--resource-server" &&
            name != "--account-file" && name != "--screenshot" && name != "--open") {
            error = "unknown argument '" + name + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (name == "--data-dir") {
            options.DataDir = value;
        } else if (name == "--timeout") {
            if (!ParseSeconds(value, options.TimeoutSeconds)) {
                error = "--timeout must be a positive number of seconds";
                return std::nullopt;
            }
        } else if (name == "--screenshot") {
            options.ScreenshotFile = value;
        } else if (name == "--open") {
            if (FindOpenScreen(value) == nullptr) {
                error = "--open knows no screen '" + value + "'; it opens " + OpenScreenNames();
                return std::nullopt;
            }
            options.Open = value;
        } else if (name == "--api-server") {
            options.ApiServer = value;
        } else if (name == "--resource-server") {
            options.ResourceServer = value;
        } else {
            options.AccountFile = value;
        }
    }
    if (options.ApiServer.empty() != options.ResourceServer.empty()) {
        error = "--api-server and --resource-server go together";
        return std::nullopt;
    }
    if (options.ApiServer.empty() && !options.AccountFile.empty()) {
        error = "--account-file needs --api-server and --resource-server";
        return std::nullopt;
    }
    for (const std::string* url : {&options.ApiServer, &options.ResourceServer}) {
        // file:// is the local debug mode's own mirror, never named from outside.
        if (!url->empty() && url->rfind("http://", 0) != 0 && url->rfind("https://", 0) != 0) {
            error = "server addresses must be http:// or https:// URLs";
            return std::nullopt;
        }
    }
    if (options.DataDir.empty()) {
        options.DataDir = DefaultDataDir();
        if (options.DataDir.empty()) {
            error = "no data folder: set XDG_DATA_HOME or HOME, or give --data-dir";
            return std::nullopt;
        }
    }
    return options;
}

Modules::BattleCore::BattleEnvironment ClientBattleEnvironment(eng::Engine& engine) {
    const auto* data = Modules::MasterData::Instance();
    if (data == nullptr || !data->CardManager() || !data->CardDefList() || !data->LeagueInfoList()) {
        throw std::runtime_error("the master data is not loaded");
    }
    Modules::BattleCore::BattleEnvironment env;
    env.Cards = data->CardManager().get();
    env.CardDefs = data->CardDefList().get();
    env.Leagues = data->LeagueInfoList().get();
    // The player record's id, not the session's: the local debug mode's session has none (-1),
    // which is also the second tutorial opponent's id.
    const auto* players = Modules::PlayerDataManager::Instance();
    env.LocalPlayerId = players != nullptr ? players->PlayerData->Player.Id : PlayerPrefs::PlayerID();
    env.ComputerName = Zorvane::Common::LocalizedStrings::Instance().Battle_ComputerName();
    env.ApplicationVersion = Modules::Utilities::AppVersion();
    env.ClientResourceVersion = Modules::AssetsUtility::DownloadResourceVersion().value_or("");
    env.Clock = &engine.Clock();
    return env;
}

namespace {

// One run of the job over an engine: everything the program binds, and the watch each frame.
class Job {
public:
    Job(const MainJobOptions& options, std::ostream& out, std::ostream& err) : _options(options), _out(out), _err(err) {
        if (!options.Open.empty()) _open = FindOpenScreen(options.Open);
    }

    // Binds everything and boots `engine`. Throws when the start cannot be made.
    void Setup(eng::Engine& engine);
    // After each step: the request queue, the mirror's worker, and until the job has reached its
    // screen the printing and the end. The exit code once decided, else -1.
    void Frame(eng::Engine& engine);
    int Code() const { return _code; }
    bool Booted() const { return _booted; }
    // The application going to the background or back: queued requests are due at once, and a
    // long absence sends a logged-in player back to the title.
    void ApplicationPause(bool paused) {
        if (_queue) _queue->OnApplicationPause(paused);
    }
    void Finish();
    ~Job();
    // The sound front forgets this job's backend (the rest of its services stays as set).
    void UnbindAudio() {
        Modules::AudioServices audio = Modules::AudioServices::Get();
        if (audio.Backend != &_audio) return;
        audio.Backend = nullptr;
        audio.Engine = nullptr;
        Modules::AudioServices::Set(std::move(audio));
    }

private:
    bool TitleShown(const TopScene& logic) const;
    void OpenFrame(eng::Engine& engine);

private:
    const MainJobOptions& _options;
    std::ostream& _out;
    std::ostream& _err;
    std::unique_ptr<ClientStartup> _start;
    std::unique_ptr<Platform::Http::HttpClient> _mirrorClient;
    Modules::FrameWebAPIHost _webHost;
    Modules::PlayerDataSyncSink _syncSink;
    std::unique_ptr<Modules::HttpUtilities> _queue;
    // The desktop's stand-ins: no sound device, push service or analytics client; what would play or
    // be sent is kept.
    Platform::Audio::RecordingAudioBackend _audio;
    Platform::Analytics::StandInAnalyticsSdk _analyticsSdk;
    Modules::CloudAnalyticsHandler _analytics{_analyticsSdk};
    Platform::Notifications::StandInNotificationService _notificationService;
    Modules::NotificationUtilities _notifications{_notificationService};
    std::optional<std::int32_t> _firstBattle;
    // --open: the screen, and its taps once home is reached.
    const OpenScreen* _open = nullptr;
    std::optional<ScreenOpener> _opener;
    Modules::Common::DateTime _startedAt;
    std::string _lastScene;
    // Why the resource mirror's last run failed; empty while none has.
    std::string _mirrorFailure;
    std::string MirrorFailureNote() const { return _mirrorFailure.empty() ? std::string() : " (" + _mirrorFailure + ")"; }
    // A state name of the title's own table: a view, so that watching allocates nothing.
    std::string_view _lastState;
    int _lastPercent = -1;
    long _frames = 0;
    int _code = -1;
    bool _booted = false;
};

// Drives the job from inside the engine's frame, so the window's loop runs it as the headless one.
class JobDriver : public eng::Cloneable<JobDriver> {
public:
    JobDriver() = default;
    JobDriver(const JobDriver& o) : Cloneable(o), TheJob(o.TheJob), Engine(o.Engine), QuitWhenDone(o.QuitWhenDone) {}
    Job* TheJob = nullptr;
    eng::Engine* Engine = nullptr;
    // A window for a person stays open at home until closed.
    bool QuitWhenDone = true;

protected:
    void OnApplicationPause(bool paused) override {
        if (TheJob != nullptr) TheJob->ApplicationPause(paused);
    }
    void LateUpdate() override {
        if (TheJob == nullptr) return;
        const bool arrived = TheJob->Code() >= 0;
        TheJob->Frame(*Engine);
        if (arrived) return;
        if (TheJob->Code() > 0 || (TheJob->Code() == 0 && QuitWhenDone)) Engine->GetDevice().Quit();
    }
};

// Ends the window's loop at its first frame.
class QuitAtFirstFrame : public eng::Cloneable<QuitAtFirstFrame> {
public:
    QuitAtFirstFrame() = default;
    QuitAtFirstFrame(const QuitAtFirstFrame& o) : Cloneable(o), Engine(o.Engine) {}
    eng::Engine* Engine = nullptr;

protected:
    void Update() override { Engine->GetDevice().Quit(); }
};

void Job::Setup(eng::Engine& engine) {
    if (!_options.Open.empty() && _open == nullptr) throw std::invalid_argument("no screen named '" + _options.Open + "' to open");
    const bool local = _options.ApiServer.empty();
    std::int32_t accountId = 0;
    std::string accountToken;
    if (!_options.AccountFile.empty()) {
        std::string error;
        std::string warning;
        if (!ReadAccount(_options.AccountFile, accountId, accountToken, error, warning)) throw std::runtime_error(error);
        if (!warning.empty()) _err << "zorvane: warning: " << warning << "\n";
    }
    const fs::path builtin = Modules::AssetsUtility::BuiltinDataFolder();
    const fs::path mirror = builtin.parent_path() / "mirror";
    if (local && !fs::exists(mirror / "qzsync.manifest")) {
        throw std::runtime_error("the built-in resource mirror is missing beside the built-in data");
    }
    PrepareDataDir(_options.DataDir);

    // A start in a process that ran one before begins from the web API layer's own defaults.
    Modules::Utilities::ResetState();
    // Every request names the version the title shows.
    Modules::Utilities::SetApplicationVersion(ApplicationVersion);
    StartupOptions startup;
    startup.PreferencesFile = _options.DataDir / "prefs.json";
    startup.Clock = &engine.Clock();
    _start = std::make_unique<ClientStartup>(startup);
    // Every start sets the mode from its own arguments.
    PlayerPrefs::SetLocalDebugMode(local);
    if (local) {
        Modules::Utilities::SetResourceServerPath("file://" + mirror.string());
    } else {
        Modules::Utilities::SetApiServerPath(_options.ApiServer);
        Modules::Utilities::SetResourceServerPath(_options.ResourceServer);
        if (accountId > 0) {
            PlayerPrefs::SetPlayerID(accountId);
            PlayerPrefs::SetLoginToken(accountToken);
        }
    }
    Modules::AssetsUtility::SetTemporaryCacheFolder(_options.DataDir / "cache");
    // The preinstalled bundles; downloaded ones and kept files live under the data folder, never
    // the working directory.
    engine.GetResources().SetStreamingAssetsPath(builtin.parent_path() / "streaming");
    engine.GetResources().SetTemporaryCachePath(_options.DataDir / "cache");
    engine.GetResources().SetPersistentDataPath(_options.DataDir);
    // The built-in copies until the title has downloaded its own.
    if (!Modules::AssetsUtility::LoadPreinstalledData()) throw std::runtime_error("cannot read the built-in data");
    Modules::DummyPlayer::Load(builtin.parent_path() / Modules::DummyPlayer::FileName);

    auto& device = engine.GetDevice();
    device.SetPlatformName("Linux");
    device.SetAppVersion(std::string(ApplicationVersion));
    char host[256] = {};
    device.SetDeviceName(::gethostname(host, sizeof host - 1) == 0 && host[0] != 0 ? host : "desktop");
    if (device.Model().empty()) device.SetModel("Headless");

    // Only the mirror reads file://, and only in the local debug mode.
    Platform::Http::HttpClientOptions mirrorHttp;
    mirrorHttp.AllowFileUrls = local;
    _mirrorClient = std::make_unique<Platform::Http::HttpClient>(mirrorHttp);
    Modules::QzSync::Options mirrorOptions;
    mirrorOptions.Client = _mirrorClient.get();
    mirrorOptions.Clock = &engine.Clock();
    mirrorOptions.FrameSlice = std::chrono::microseconds(0);
    // The title shows a failed mirror as an error flag; the job's error line says why.
    mirrorOptions.OnFailure = [this](const std::string& why) { _mirrorFailure = why; };
    TopSceneComponent::Services() = {};
    TopSceneComponent::BindDefaultServices(engine, mirrorOptions);
    TopSceneComponent::Services().DummyData = [&engine] { return Modules::DummyPlayer::GetDummyData(engine.GetDevice()); };
    // The desktop has no game service: its stand-in signs in at once, with no id.
    TopSceneComponent::Services().GameServiceSignInInProgress = [] { return false; };
    TopSceneComponent::Services().GameServiceSignIn = [] { PlayerPrefs::SetGameServiceUserId(std::string()); };
    if (!PlayerPrefs::GameServiceUserId()) PlayerPrefs::SetGameServiceUserId(std::string());
    TopSceneComponent::Services().EnablePush = [this] {
        _analytics.EnableCloudMessage();
        _notifications.EnableNotification();
        Modules::Common::Log::Info("push: cloud messages and local notifications enabled");
    };
    _analytics.OnEnable();
    // The title's and the screens' sounds go to the root's sound front over the desktop's backend.
    Modules::AudioServices audio = Modules::AudioServices::Get();
    audio.Backend = &_audio;
    audio.Engine = &engine;
    Modules::AudioServices::Set(std::move(audio));
    TopScene::BindFrameGoTitle();
    RegisterScreens(engine, [this](eng::Engine& e) {
        e.CreateGameObject("Audio").AddComponent<Modules::AudioEvent>();
        auto& driver = e.CreateGameObject("MainJob").AddComponent<JobDriver>();
        driver.TheJob = this;
        driver.Engine = &e;
        driver.QuitWhenDone = !_options.Window || !_options.ScreenshotFile.empty();
    });

    // The request queue answers through the frame and hands sync sections to the store.
    Modules::HttpUtilitiesConfig queueConfig;
#ifndef NDEBUG
    // A debug tool's switch: never in a release build.
    queueConfig.Http.DebugDisableTlsVerification = PlayerPrefs::NotUseSSLModel();
#endif
    _queue = std::make_unique<Modules::HttpUtilities>(engine.Clock(), _webHost, &_syncSink, queueConfig);
    _queue->SetAPIDelay(PlayerPrefs::WebAPIDelay() ? 1.0 : 0.0);
    Modules::Utilities::SetResetSyncDataHandler(&Modules::PlayerDataSyncSink::ResetSyncData);

    // The tutorial battles open the computer-battle matching screen with their battle type; the
    // headless job ends at the first, as at any screen the title hands over to.
    Modules::Tutorial::TutorialServices::Current().OpenComBattleMatchingScene = [this](std::int32_t type) {
        if (!_firstBattle) _firstBattle = type;
        Modules::Matching::ComBattleMatchingScene::Go(static_cast<Modules::Matching::ComBattleType>(type));
    };

    // Battles started from the screens run over the loaded master data on the engine's clock.
    Modules::Matching::BattleLoaderServices::Current().Environment = [&engine] { return ClientBattleEnvironment(engine); };
    // Home refreshes its timers when the time may have jumped (a resume, a new offset or zone).
    Modules::Home::HomeServices::Current().GetTimeManager = [&engine] {
        return engine.FindObjectOfType<Modules::TimeManager>();
    };

    _startedAt = engine.Clock().UtcNow();
    _booted = true;
    engine.Boot();
    // The root content exists from the boot on: the store's guild room and the time notice.
    if (auto* guild = Modules::Guild::GuildManager::Instance()) {
        auto playerServices = Modules::PlayerDataManager::Services();
        playerServices.Guild = guild;
        Modules::PlayerDataManager::SetServices(playerServices);
    }
    _start->Host().TimeChanged = [&engine] {
        if (auto* time = engine.FindObjectOfType<Modules::TimeManager>()) time->InvokeOnTimeChanged();
    };
}

void Job::Frame(eng::Engine& engine) {
    ++_frames;
    _queue->Update();
    const TopScene* logic = nullptr;
    if (auto* top = TopSceneComponent::Instance()) logic = top->Logic();
    // The mirror's file work runs on its worker: while it runs, the wait for its sockets (none for
    // file reads) gives it time between frames.
    if (logic != nullptr && logic->DownloadRunning()) _mirrorClient->Wait(2);
    // On the virtual clock a request's answer would otherwise lag behind the frames that time it.
    if (!_options.Window && _queue->SendingMessageForDebug() != nullptr) _queue->Client().Wait(2);
    // Past its screen the job only keeps the queue going, for the person at the window.
    if (_code >= 0) return;
    if (_opener) {
        OpenFrame(engine);
        return;
    }
    if (logic != nullptr) {
        _lastState = TopScene::StateName(logic->CurrentState());
        if (logic->ProgressShown()) {
            const int percent = static_cast<int>(logic->BarValue() * 100);
            if (percent != _lastPercent && (percent / 10 != _lastPercent / 10 || percent == 100)) {
                _out << "  bar " << percent << "%\n";
            }
            _lastPercent = percent;
        }
        if (logic->CurrentState() == TopScene::State::WaitForFatalErrorDialog) {
            _err << "zorvane: fatal error at the title, state " << _lastState << ", error flags " << logic->AsyncError()
                 << MirrorFailureNote() << "\n";
            _code = 1;
            return;
        }
        if (_open != nullptr && _open->AtTitle && TitleShown(*logic)) {
            _out << "opened " << _open->Name << std::endl;
            _code = 0;
            return;
        }
    }
    if (auto* controller = Modules::SceneController::Instance(); controller && controller->CurrentScene()) {
        const std::string& name = controller->CurrentScene()->Name;
        if (name != _lastScene) {
            // Flushed: a script watching a window's run waits on these lines.
            _out << "screen: " << name << std::endl;
            _lastScene = name;
        }
        if (name != "Top" && !controller->IsBusy() && controller->QueueCount() == 0) _code = 0;
    }
    if (_firstBattle && _code < 0) {
        _out << "tutorial: the first battle starts (computer battle type " << *_firstBattle << ")\n";
        _lastScene = "ComBattleMatching";
        _code = 0;
    }
    if (_code == 0) {
        _out << "reached " << _lastScene << " after " << _frames << " frames ("
             << (engine.Clock().UtcNow() - _startedAt).TotalSeconds() << " s)\n";
        if (_lastScene == "Home") _out << HomeSummary(engine.Clock().UtcNow());
        _out.flush();
        if (_open != nullptr) {
            if (_lastScene != "Home" || _open->AtTitle) {
                _err << "zorvane: cannot open " << _open->Name << ": the title handed over to " << _lastScene
                     << ", not " << (_open->AtTitle ? "its start button" : "home") << "\n";
                _code = 1;
                return;
            }
            _code = -1;
            _opener.emplace(*_open);
        }
        return;
    }
    if ((engine.Clock().UtcNow() - _startedAt).TotalSeconds() >= _options.TimeoutSeconds) {
        _err << "zorvane: no home within " << _options.TimeoutSeconds << " s, state " << _lastState << ", error flags "
             << (logic ? logic->AsyncError() : 0u) << MirrorFailureNote() << "\n";
        _code = 1;
    }
}

bool Job::TitleShown(const TopScene& logic) const {
    if (logic.CurrentState() == TopScene::State::WaitForStartButton || logic.StartButtonShown()) return true;
    // A start that needs no button: the title with its bar, once its screen has settled.
    const auto* controller = Modules::SceneController::Instance();
    return logic.ProgressShown() && controller != nullptr && controller->CurrentScene() &&
           controller->CurrentScene()->Name == "Top" && !controller->IsBusy();
}

void Job::OpenFrame(eng::Engine& engine) {
    if (auto* controller = Modules::SceneController::Instance(); controller && controller->CurrentScene()) {
        const std::string& name = controller->CurrentScene()->Name;
        if (name != _lastScene) {
            _out << "screen: " << name << std::endl;
            _lastScene = name;
        }
    }
    switch (_opener->Frame(engine)) {
        case ScreenOpener::Progress::Opened:
            _out << "opened " << _open->Name << std::endl;
            if (!_open->Offline.empty() && _options.ApiServer.empty()) _out << "note: " << _open->Offline << "\n";
            _code = 0;
            return;
        case ScreenOpener::Progress::Failed:
            _err << "zorvane: cannot open " << _open->Name << ": " << _opener->Failure() << "\n";
            _code = 1;
            return;
        case ScreenOpener::Progress::Running:
            break;
    }
    if ((engine.Clock().UtcNow() - _startedAt).TotalSeconds() >= _options.TimeoutSeconds) {
        _err << "zorvane: " << _open->Name << " not opened within " << _options.TimeoutSeconds << " s\n";
        _code = 1;
    }
}

void Job::Finish() {
    TopSceneComponent::Services() = {};
    UnbindAudio();
    Modules::Matching::BattleLoaderServices::Current().Environment = nullptr;
    Modules::Home::HomeServices::Current().GetTimeManager = nullptr;
    Modules::Tutorial::TutorialServices::Current().OpenComBattleMatchingScene = nullptr;
    Modules::Utilities::SetResetSyncDataHandler(nullptr);
    Modules::PlayerDataManager::SetServices({});
    if (_start) _start->Host().TimeChanged = nullptr;
}

Job::~Job() {
    UnbindAudio();
    Modules::Tutorial::TutorialServices::Current().OpenComBattleMatchingScene = nullptr;
    Modules::Matching::BattleLoaderServices::Current().Environment = nullptr;
    Modules::Home::HomeServices::Current().GetTimeManager = nullptr;
    Modules::Utilities::SetResetSyncDataHandler(nullptr);
    if (_start) _start->Host().TimeChanged = nullptr;
}

}  // namespace

int RunMainJob(const MainJobOptions& options, std::ostream& out, std::ostream& err) {
    int code = 1;
    if (options.Window || !options.ScreenshotFile.empty()) {
        Platform::Window::HostLoopOptions loop;
        loop.window = options.Window;
        loop.virtualClock = !options.Window;
        loop.screenshotPath = options.ScreenshotFile.string();
        if (options.Window) loop.afterFrame = options.WindowFrame;
        // Held out here: the job (and the clients it owns) outlives the engine the loop owns.
        std::unique_ptr<Job> job;
        bool started = false;
        const auto result = Platform::Window::RunHostLoop(loop, [&](eng::Engine& engine) {
            job = std::make_unique<Job>(options, out, err);
            try {
                job->Setup(engine);
                started = true;
            } catch (const std::exception& e) {
                err << "zorvane: the client failed: " << e.what() << "\n";
                // A quit asked for before the first frame would go unseen: the first frame asks.
                if (!job->Booted()) {
                    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
                    engine.Boot();
                }
                engine.CreateGameObject("QuitAtOnce").AddComponent<QuitAtFirstFrame>().Engine = &engine;
            }
        });
        if (!result.ok) {
            err << "zorvane: " << result.error << "\n";
            // As the usage says: no display is the caller's condition, not a failure of the client.
            if (result.windowUnavailable) code = 2;
        } else if (started && job->Code() >= 0) {
            code = job->Code();
        } else if (started && options.Window) {
            // The person closed the window before home.
            code = 0;
        }
        if (job) job->Finish();
        job.reset();
        Modules::AssetsUtility::Clean();
        return code;
    }
    Modules::Common::ManualClock clock(Modules::Common::SystemClock::Instance().UtcNow());
    // The job owns the clients the engine's screens send through (the title's mirror aborts its
    // request on the job's client when the screen goes): it is made before the engine and goes
    // after it, as in the window branch.
    Job job(options, out, err);
    try {
        eng::Engine engine(clock);
        // Headless frames are drawn nowhere: a small screen keeps the engine's own painting cheap.
        engine.GetDevice().SetScreenSize(HeadlessWidth, HeadlessHeight);
        job.Setup(engine);
        const auto& watch = options.EachFrame;
        for (;;) {
            const bool arrived = job.Code() >= 0;
            if (arrived && (!watch || job.Code() != 0)) break;
            if (watch && !watch(engine, clock, arrived)) break;
            engine.Step(FrameSeconds);
            clock.Advance(Modules::Common::TimeSpan::FromSeconds(FrameSeconds));
        }
        code = job.Code() >= 0 ? job.Code() : 1;
    } catch (const std::exception& e) {
        err << "zorvane: the client failed: " << e.what() << "\n";
        code = 1;
    }
    job.Finish();
    Modules::AssetsUtility::Clean();
    return code;
}

}  // namespace Zorvane::App
