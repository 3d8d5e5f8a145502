#include "app/MainJob.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/BattleRunner.h"
#include "app/ClientStartup.h"
#include "app/RootContent.h"
#include "assets/AssetsUtility.h"
#include "debug/DummyPlayer.h"
#include "foundation/Clock.h"
#include "foundation/DateTime.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
#include "menu/MenuScenes.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "frame/CommonDialog.h"
#include "services/TimeManager.h"
#include "webapi/HttpUtilities.h"
#include "webapi/PlayerDataSyncSink.h"
#include "guild/GuildManager.h"
#include "title/TopSceneComponent.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/UserPolicyDialogScene.h"
#include "webapi/Utilities.h"

namespace Zorvane::App {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using Modules::PlayerPrefs;
using Modules::Title::TopScene;
using Modules::Title::TopSceneComponent;

namespace {

constexpr float FrameSeconds = 1.0f / 60;

// Home as the program knows it until the home area is composed here: the screen the title hands
// over to, whose summary is read from the player-state store.
class HomeStandIn : public eng::Cloneable<HomeStandIn, Modules::Scene0Arg<HomeStandIn>> {
public:
    static constexpr std::string_view TypeName = "HomeScene";
    HomeStandIn() = default;
    HomeStandIn(const HomeStandIn& o) : Cloneable(o) {}
    std::string_view SceneTypeName() const override { return TypeName; }
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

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

void PrintHome(std::ostream& out, Modules::Common::DateTime now) {
    auto* manager = Modules::PlayerDataManager::Instance();
    if (manager == nullptr || !manager->PlayerData) {
        out << "home: no player data\n";
        return;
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
}

// The account file's "ID:TOKEN"; the token is never echoed.
bool ReadAccount(const fs::path& file, std::int32_t& id, std::string& token, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the account file";
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) {
        error = "the account file does not hold ID:TOKEN";
        return false;
    }
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + colon, id);
    if (ec != std::errc() || ptr != text.data() + colon || id <= 0) {
        error = "the account file's ID is not a positive number";
        return false;
    }
    token = text.substr(colon + 1);
    return true;
}

void RegisterScreens(eng::Engine& engine) {
    RegisterClientRoot(engine);
    engine.RegisterScene("Top", [](eng::Engine& e, eng::Scene&) {
        auto& root = e.CreateGameObject("TopRoot");
        root.SetLayer(e.NameToLayer("Active0"));
        root.AddComponent<TopSceneComponent>();
    });
    engine.RegisterScene("Home", [](eng::Engine& e, eng::Scene&) {
        auto& root = e.CreateGameObject("HomeRoot");
        root.SetLayer(e.NameToLayer("Active0"));
        root.AddComponent<HomeStandIn>();
    });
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
        if (name != "--data-dir" && name != "--timeout" && name != "--api-server" && name != "--resource-server" &&
            name != "--account-file") {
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

int RunMainJob(const MainJobOptions& options, std::ostream& out, std::ostream& err) {
    const bool local = options.ApiServer.empty();
    std::int32_t accountId = 0;
    std::string accountToken;
    if (!options.AccountFile.empty()) {
        std::string error;
        if (!ReadAccount(options.AccountFile, accountId, accountToken, error)) {
            err << "zorvane: " << error << "\n";
            return 1;
        }
    }
    const fs::path builtin = Modules::AssetsUtility::BuiltinDataFolder();
    const fs::path mirror = builtin.parent_path() / "mirror";
    if (local && !fs::exists(mirror / "qzsync.manifest")) {
        err << "zorvane: the built-in resource mirror is missing beside the built-in data\n";
        return 1;
    }

    std::error_code ec;
    fs::create_directories(options.DataDir, ec);
    ::chmod(options.DataDir.c_str(), 0700);
    Modules::Common::ManualClock clock(Modules::Common::SystemClock::Instance().UtcNow());
    int code = 1;
    try {
        StartupOptions startup;
        startup.PreferencesFile = options.DataDir / "prefs.json";
        startup.Clock = &clock;
        ClientStartup start(startup);
        // Every start sets the mode from its own arguments.
        PlayerPrefs::SetLocalDebugMode(local);
        if (local) {
            Modules::Utilities::SetResourceServerPath("file://" + mirror.string());
        } else {
            Modules::Utilities::SetApiServerPath(options.ApiServer);
            Modules::Utilities::SetResourceServerPath(options.ResourceServer);
            if (accountId > 0) {
                PlayerPrefs::SetPlayerID(accountId);
                PlayerPrefs::SetLoginToken(accountToken);
            }
        }
        Modules::AssetsUtility::SetTemporaryCacheFolder(options.DataDir / "cache");
        Modules::AssetsUtility::Setup();
        Modules::DummyPlayer::Load(builtin.parent_path() / Modules::DummyPlayer::FileName);

        eng::Engine engine(clock);
        auto& device = engine.GetDevice();
        device.SetPlatformName("Linux");
        char host[256] = {};
        device.SetDeviceName(::gethostname(host, sizeof host - 1) == 0 && host[0] != 0 ? host : "desktop");
        device.SetModel("Headless");

        // Only the mirror reads file://, and only in the local debug mode.
        Platform::Http::HttpClientOptions mirrorHttp;
        mirrorHttp.AllowFileUrls = local;
        Platform::Http::HttpClient mirrorClient(mirrorHttp);
        Modules::QzSync::Options mirrorOptions;
        mirrorOptions.Client = &mirrorClient;
        mirrorOptions.Clock = &clock;
        mirrorOptions.FrameSlice = std::chrono::microseconds(0);
        TopSceneComponent::Services() = {};
        TopSceneComponent::BindDefaultServices(engine, mirrorOptions);
        TopSceneComponent::Services().DummyData = [&engine] {
            return Modules::DummyPlayer::GetDummyData(engine.GetDevice());
        };
        TopScene::BindFrameGoTitle();
        RegisterScreens(engine);

        // The request queue answers through the frame and hands sync sections to the store.
        Modules::FrameWebAPIHost webHost;
        Modules::PlayerDataSyncSink syncSink;
        Modules::HttpUtilitiesConfig queueConfig;
#ifndef NDEBUG
        // A debug tool's switch: never in a release build.
        queueConfig.Http.DebugDisableTlsVerification = PlayerPrefs::NotUseSSLModel();
#endif
        Modules::HttpUtilities queue(clock, webHost, &syncSink, queueConfig);
        queue.SetAPIDelay(PlayerPrefs::WebAPIDelay() ? 1.0 : 0.0);
        Modules::Utilities::SetResetSyncDataHandler(&Modules::PlayerDataSyncSink::ResetSyncData);

        // The first tutorial battle opens the computer-battle matching screen; the headless job
        // ends there, as at any screen the title hands over to.
        std::optional<std::int32_t> firstBattle;
        Modules::Tutorial::TutorialServices::Current().OpenComBattleMatchingScene = [&firstBattle](std::int32_t type) {
            firstBattle = type;
            if (auto* controller = Modules::SceneController::Instance()) {
                controller->ChangeScene("ComBattleMatchingScene", nullptr);
            }
        };

        engine.Boot();
        // The root content exists from the boot on: the store's guild room and the time notice.
        if (auto* guild = Modules::Guild::GuildManager::Instance()) {
            auto playerServices = Modules::PlayerDataManager::Services();
            playerServices.Guild = guild;
            Modules::PlayerDataManager::SetServices(playerServices);
        }
        start.Host().TimeChanged = [&engine] {
            if (auto* time = engine.FindObjectOfType<Modules::TimeManager>()) time->InvokeOnTimeChanged();
        };
        std::string lastScene;
        std::string lastState;
        int lastPercent = -1;
        long frames = 0;
        const long frameLimit = static_cast<long>(std::ceil(options.TimeoutSeconds / FrameSeconds));
        code = -1;
        for (; frames < frameLimit && code < 0; ++frames) {
            engine.Step(FrameSeconds);
            queue.Update();
            clock.Advance(Modules::Common::TimeSpan::FromSeconds(FrameSeconds));
            auto* controller = Modules::SceneController::Instance();
            const TopScene* logic = nullptr;
            if (auto* top = TopSceneComponent::Instance()) logic = top->Logic();
            // The mirror's file work runs on its worker: while it runs, the wait for its sockets (none
            // for file reads) gives it time between frames.
            if (logic != nullptr && logic->DownloadRunning()) mirrorClient.Wait(2);
            if (logic != nullptr) {
                const std::string state(TopScene::StateName(logic->CurrentState()));
                if (state != lastState) lastState = state;
                if (logic->ProgressShown()) {
                    const int percent = static_cast<int>(logic->BarValue() * 100);
                    if (percent != lastPercent && (percent / 10 != lastPercent / 10 || percent == 100)) {
                        out << "  bar " << percent << "%\n";
                    }
                    lastPercent = percent;
                }
                if (logic->CurrentState() == TopScene::State::WaitForFatalErrorDialog) {
                    err << "zorvane: fatal error at the title, state " << state << ", error flags "
                        << logic->AsyncError() << "\n";
                    code = 1;
                }
            }
            if (controller != nullptr && controller->CurrentScene()) {
                const std::string name = controller->CurrentScene()->Name;
                if (name != lastScene) {
                    out << "screen: " << name << "\n";
                    lastScene = name;
                }
                if (name != "Top" && !controller->IsBusy() && controller->QueueCount() == 0) code = 0;
            }
            if (firstBattle && code < 0) {
                out << "tutorial: the first battle starts (computer battle type " << *firstBattle << ")\n";
                lastScene = "ComBattleMatching";
                code = 0;
            }
        }
        if (code < 0) {
            err << "zorvane: no home within " << options.TimeoutSeconds << " s, state " << lastState
                << ", error flags " << (TopSceneComponent::Instance() && TopSceneComponent::Instance()->Logic()
                                            ? TopSceneComponent::Instance()->Logic()->AsyncError()
                                            : 0u)
                << "\n";
            code = 1;
        } else if (code == 0) {
            out << "reached " << lastScene << " after " << frames << " frames (" << frames * FrameSeconds
                << " s virtual)\n";
            if (lastScene == "Home") PrintHome(out, clock.UtcNow());
        }
        TopSceneComponent::Services() = {};
        start.Host().TimeChanged = nullptr;
        Modules::Tutorial::TutorialServices::Current().OpenComBattleMatchingScene = nullptr;
        Modules::Utilities::SetResetSyncDataHandler(nullptr);
        Modules::PlayerDataManager::SetServices({});
    } catch (const std::exception& e) {
        err << "zorvane: the client failed: " << e.what() << "\n";
        code = 1;
    }
    Modules::AssetsUtility::Clean();
    return code;
}

}  // namespace Zorvane::App
