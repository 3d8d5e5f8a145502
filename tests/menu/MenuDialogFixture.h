#pragma once
// The frame booted to a plain title screen with this area's popups registered, the preferences on
// an in-memory store and the test clock, the sample master data, an empty player state, the
// data-driven dialogs' template (each dialog titled with its own key), texts that are their keys,
// and the links, icons and clock of the dialogs bound to what the test observes. With a server,
// the request queue runs against the loopback game API peer, logged on as player 42.

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/CommonDialog.h"
#include "frame/FrameServices.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterData.h"
#include "menu/MenuDialogServices.h"
#include "menu/MenuScenes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "support/FrameTestHelpers.h"
#include "support/GameApiServer.h"
#include "webapi/HttpUtilities.h"
#include "webapi/Utilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MenuDialogTesting {

namespace eng = Platform::Engine;
namespace JS = Zorvane::JsonSchema;
using namespace Modules;
using namespace Modules::Menu;

inline const Common::DateTime kNow(2026, 12, 15, 0, 0, 0);

class TitleScreen : public eng::Cloneable<TitleScreen, Scene0Arg<TitleScreen>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

class MenuDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetDevice().SetScreenSize(160, 90);
        FrameServices::Reset();
        MenuServices::Reset();
        MenuDialogServices::Reset();
        engine.GetLog().SetSink([this](eng::LogType, std::string_view m) { logs.emplace_back(m); });
        Common::Log::SetMinimumLevel(Common::LogLevel::Debug);
        Common::Log::SetSink([this](Common::LogLevel, std::string_view m) { logs.emplace_back(m); });

        PlayerPrefs::Attach(store, clock, prefsHost);
        PlayerPrefs::SetupSystem();
        LoadMaster();
        PlayerDataManager::Init();

        MenuServices::Current().Text = [](std::string_view key) {
            return key == "Maintenance_Message" ? std::string("ends at {0}") : std::string(key);
        };
        auto& dialogs = MenuDialogServices::Current();
        dialogs.OpenURL = [this](std::string_view url, bool encode) {
            opened.push_back(std::string(encode ? "encoded " : "raw ") + std::string(url));
        };
        dialogs.OpenURLDirect = [this](std::string_view url) { opened.push_back("direct " + std::string(url)); };
        dialogs.UtcNow = [this] { return clock.UtcNow(); };
        dialogs.GuildIconSprite = [](std::int32_t icon) {
            auto sprite = std::make_shared<eng::Sprite>();
            sprite->name = "icon" + std::to_string(icon);
            return sprite;
        };
        auto& common = CommonDialogServices::Current();
        common = {};
        common.FindDialog = [this](std::string_view name) -> const JS::Dialog* {
            JS::Dialog& row = rows[std::string(name)];
            row.Key = std::string(name);
            row.TitleEn = std::string(name);
            row.Type = JS::DialogType::Confirm;
            row.EnableCloseButton = true;
            return &row;
        };
        common.Locale = [] { return std::string("en"); };
        common.Text = [](std::string_view key) { return std::string(key); };

        RegisterRootScene(engine);
        engine.RegisterScene("Top", [](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = e.CreateGameObject("TopRoot");
            root.SetLayer(e.NameToLayer(SceneController::Active0LayerName));
            root.AddComponent<TitleScreen>();
        });
        RegisterMenuScenes(engine);
        engine.Boot();
        Frames(2);
        ASSERT_TRUE(Controller().CurrentScene());
        MakeTemplate();
    }
    void TearDown() override {
        Frames(1);
        queue.reset();
        CommonDialogServices::Current() = {};
        MenuDialogServices::Reset();
        MenuServices::Reset();
        FrameServices::Reset();
        PlayerDataManager::Kill();
        MasterData::Kill();
        PlayerPrefs::Detach();
        Utilities::ResetState();
        Common::Log::SetSink(nullptr);
        Common::Log::SetMinimumLevel(Common::LogLevel::Info);
    }

    void LoadMaster() {
        MasterDataServices services;
        services.Files = Modules::MasterDataDefs::Loader::FolderSource(ZV_MASTERDATA_SAMPLES);
        services.LoadLocalize = [] {};
        services.Locale = [] { return std::string("en"); };
        services.Os = [] { return 1; };
        auto data = std::make_unique<MasterData>(std::move(services));
        data->LoadExtra();
        MasterData::SetInstance(std::move(data));
    }

    // The template holder in "Root" with its inactive prototype, content enough to be read back.
    void MakeTemplate() {
        TestSupport::MakeDialogTemplate(engine);
        Frames(1);
    }

    // With a server: the request queue against the peer, logged on as player 42.
    void StartQueue() {
        server = std::make_unique<TestSupport::GameApiServer>();
        ASSERT_TRUE(server->Running());
        queue = TestSupport::StartLoggedOnQueue(*server, clock, webHost, 42, kNow);
    }
    // Frames with the queue until done() holds, waiting on the socket in between; a generous bound.
    bool PumpUntil(const std::function<bool()>& done) {
        return TestSupport::PumpQueueUntil(*queue, engine, 0.1f, done);
    }
    bool PumpUntilAnswered(const std::string& path) {
        return PumpUntil([&] {
            return server->Count(path) > 0 && queue->QueueForDebug().empty() && queue->SendingMessageForDebug() == nullptr;
        });
    }
    std::vector<TestSupport::ServerRecord> RequestsTo(const std::string& path) {
        std::vector<TestSupport::ServerRecord> out;
        for (auto& r : server->Requests()) {
            if (r.path == path) out.push_back(std::move(r));
        }
        return out;
    }

    void Frames(int n, float delta = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Step(delta);
    }
    // Until no popup animates, loads or waits (a data-driven dialog opens without the busy flag).
    void Settle() {
        for (int i = 0; i < 100 && (Controller().IsBusy() || Controller().QueueCount() > 0 || Animating()); ++i) Frames(1);
        Frames(1);
    }
    bool Animating() {
        for (const auto& [key, lock] : Controller().InputMask->Debug_GetInputMaskKeys()) {
            if (key.starts_with("PopupOpenAnimation") || key.starts_with("PopupCloseAnimation")) return true;
        }
        return false;
    }
    SceneController& Controller() { return *SceneController::Instance(); }
    PopupBase* Top() { return Controller().CurrentPopupObject(); }
    // The key of the data-driven dialog on top, or "".
    std::string TopDialog() {
        auto* dialog = dynamic_cast<CommonDialogTemplate*>(Top());
        return dialog != nullptr && dialog->Arguments() ? dialog->Arguments()->TitleText : std::string();
    }
    eng::TouchScreenKeyboard& Keyboard() { return engine.Extension<eng::TouchScreenKeyboard>(); }
    PlayerData& Store() { return *PlayerDataManager::Instance()->PlayerData; }
    bool Logged(const std::string& secret) const {
        for (const auto& line : logs) {
            if (line.find(secret) != std::string::npos) return true;
        }
        return false;
    }

    std::map<std::string, JS::Dialog> rows;
    std::vector<std::string> opened;
    std::vector<std::string> logs;
    Modules::Common::ManualClock clock{kNow};
    Platform::PrefStore::MemoryPrefStore store;
    WebApiPrefsHost prefsHost;
    eng::Engine engine{clock};
    // Started by StartQueue: most tests need no peer.
    std::unique_ptr<TestSupport::GameApiServer> server;
    FrameWebAPIHost webHost;
    std::unique_ptr<HttpUtilities> queue;
};

}  // namespace MenuDialogTesting
