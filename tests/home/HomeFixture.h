/*
 * Gives a home test a whole running frame in one process and lets it observe home through two
 * lists of strings. SetUp clears the static services, attaches preferences and data, installs
 * callbacks, registers the scenes, boots the engine and adds the dialog template, in that order,
 * because later steps read what earlier ones install. A test then changes Store(), calls OpenHome,
 * steps frames and looks at scene objects, events or logs. The service callbacks hold the
 * fixture's this, so TearDown resets the services before the members die.
 */
#pragma once
// The frame booted to a plain title screen with home and the popups it opens registered, the
// preferences on an in-memory store and the test clock, the sample master data, a player with four
// slots, texts that are their keys (with their value in brackets), the data-driven dialogs'
// template titled with each dialog's key, stand-in matching screens, and the home hooks bound to
// what the test observes. With a server, the request queue runs against the loopback game API peer.

#include "battle_view/scene/BattleReward.h"
#include "chest/ChestDialogs.h"
#include "collection/DeckScene.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/CommonDialog.h"
#include "frame/FrameServices.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
#include "frame/menu/MenuServices.h"
#include "home/HomeScene.h"
#include "home/HomeServices.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterData.h"
#include "menu/MenuDialogScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "progress/ProgressDialogs.h"
#include "support/FrameTestHelpers.h"
#include "support/GameApiServer.h"
#include "tutorial/TutorialManager.h"
#include "webapi/HttpUtilities.h"
#include "webapi/Utilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace HomeTesting {

namespace eng = Platform::Engine;
namespace JS = Zorvane::JsonSchema;
using namespace Modules;
using namespace Modules::Home;
using Modules::BattleView::BattleReward;
using Modules::Tutorial::TutorialManager;

// The manual clock starts at this instant and tests write server dates as offsets from it, so
// results do not depend on the day they run.
inline const Common::DateTime kNow(2026, 12, 15, 12, 0, 0);

// Registered under the scene name Top, though its type name is TopScene. Its hooks are empty and
// add nothing to events, so a test can leave home for it and see whether home still acts.
class TitleScreen : public eng::Cloneable<TitleScreen, Scene0Arg<TitleScreen>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

// The ranked matching screen as home opens it: by its scene name.
class MatchingStandIn : public eng::Cloneable<MatchingStandIn, Scene0Arg<MatchingStandIn>> {
public:
    static constexpr std::string_view TypeName = "MatchingScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

// A slot of the player: chest id 101 (type 1, 5 s) unless told otherwise.
inline JS::ChestSlot Slot(std::int32_t slotNo, std::optional<std::int32_t> chestId = 101, std::string release = {},
                          std::int32_t chestType = 1) {
    JS::ChestSlot slot;
    slot.SlotNo = slotNo;
    if (chestId) {
        // Gives each slot number its own id, so slot 2 gets 9002. An empty slot skips all four of
        // these fields and keeps the struct's defaults.
        slot.PlayerChestSlotId = 9000 + slotNo;
        slot.ChestId = chestId;
        slot.League = 1;
        slot.ChestType = chestType;
    }
    // Stored as given, even when it is no date, so a test can plant a text such as tomorrow.
    slot.ReleaseDatetime = std::move(release);
    return slot;
}

// Member order matters: the clock and the lists come before the engine, which is built on the
// clock and logs into a list, and the queue comes last, so it is destroyed before the server and
// the host.
class HomeTest : public ::testing::Test {
protected:
    // A picture test paints through its own backend; the others on the engine's default.
    explicit HomeTest(std::unique_ptr<eng::IRenderBackend> backend = nullptr) : engine(clock, std::move(backend)) {}

    // The screen size is read here, ahead of the boot, so a derived fixture that needs another one
    // must set it in its constructor.
    void SetUp() override {
        engine.GetDevice().SetScreenSize(screenWidth, screenHeight);
        FrameServices::Reset();
        MenuServices::Reset();
        HomeServices::Reset();
        Tutorial::TutorialServices::Reset();
        TutorialManager::ClearHooks();
        TutorialManager::SetCurrentStatusDetail(0);
        // The engine's log and the modules' log both end in the same list, so LogsContaining
        // counts lines from either.
        engine.GetLog().SetSink([this](eng::LogType, std::string_view m) { logs.emplace_back(m); });
        Common::Log::SetMinimumLevel(Common::LogLevel::Debug);
        Common::Log::SetSink([this](Common::LogLevel, std::string_view m) { logs.emplace_back(m); });

        // The store has to be attached before preferences are touched, and MakePlayer below
        // already writes the tutorial state.
        PlayerPrefs::Attach(store, clock, prefsHost);
        PlayerPrefs::SetupSystem();
        LoadMaster();
        // Creates the instance that Store() dereferences, so it must come before MakePlayer.
        PlayerDataManager::Init();
        MakePlayer();

        // The value replaces the placeholder in the brackets, so Common_Hour with 3 reads
        // Common_Hour(3) and a test sees both key and number. Common_Fraction alone takes two
        // values.
        MenuServices::Current().Text = [](std::string_view key) {
            return key == "Common_Fraction" ? std::string("{0}/{1}") : std::string(key) + "({0})";
        };
        auto& home = HomeServices::Current();
        // An actual amount of 500 with 40 gained is recorded as "gold 500 +40", the exact text
        // that tests look up.
        home.GoldCountUp = [this](std::int32_t actual, std::int32_t gained) {
            events.push_back("gold " + std::to_string(actual) + " +" + std::to_string(gained));
        };
        home.PlaySe = [this](std::string_view id) { events.push_back("se " + std::string(id)); };
        home.Toast = [this](const std::string& m, eng::Color) { events.push_back("toast " + m); };
        home.StoreReviewRequest = [this] { events.push_back("store review"); };
        home.OpenURL = [this](std::string_view url, bool encode) {
            events.push_back(std::string("url ") + (encode ? "encoded " : "raw ") + std::string(url));
        };
        // Also moves the status on, so code that reads it after the step finds the new value.
        home.NextStatusDetail = [this](std::int32_t step) {
            events.push_back("step " + std::to_string(step));
            TutorialManager::SetCurrentStatusDetail(step);
        };
        home.CheckBanBattleForMaintenance = [] { return false; };
        // Records the call and opens no scene, so home stays the current scene.
        Tutorial::TutorialServices::Current().OpenComBattleMatchingScene = [this](std::int32_t type) {
            events.push_back("com battle " + std::to_string(type));
        };
        auto& common = CommonDialogServices::Current();
        common = {};
        // Makes the row on demand, so no dialog name is unknown. The row lives in a std::map,
        // whose elements stay in place when others are added, so the pointer remains valid while
        // further dialogs are looked up. The title is the name, which TopDialog reads back.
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
        engine.RegisterScene("Matching", [](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = e.CreateGameObject("MatchingRoot");
            root.SetLayer(e.NameToLayer(SceneController::Active0LayerName));
            root.AddComponent<MatchingStandIn>();
        });
        // Registering home binds the menu's OpenHome and the tutorial's camera and book hooks, so
        // it must follow the resets above, which would wipe them.
        RegisterHomeScenes(engine);
        Menu::MenuDialogScene::Register(engine);
        engine.Boot();
        Frames(2);
        // If no scene is current by now, SetUp ends here and the test body is skipped.
        ASSERT_TRUE(Controller().CurrentScene());
        MakeTemplate();
    }
    // Undoes SetUp while the members still exist: the log sink, the preference store and the
    // service callbacks point into this object and must not stay bound into the next test.
    void TearDown() override {
        Frames(1);
        queue.reset();
        CommonDialogServices::Current() = {};
        HomeServices::Reset();
        MenuServices::Reset();
        FrameServices::Reset();
        Tutorial::TutorialServices::Reset();
        TutorialManager::ClearHooks();
        PlayerDataManager::Kill();
        MasterData::Kill();
        PlayerPrefs::Detach();
        Utilities::ResetState();
        Common::Log::SetSink(nullptr);
        Common::Log::SetMinimumLevel(Common::LogLevel::Info);
    }

    // The instance is published after LoadExtra has run. LoadLocalize does nothing, as the tests'
    // texts come from the key callbacks.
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

    // A player past the tutorial with four empty slots and both chests showing nothing.
    void MakePlayer() {
        PlayerPrefs::SetTutorialState(TutorialManager::Value(TutorialManager::Status::TutorialFinished));
        auto& player = Store().Player;
        player.Id = 42;
        player.Name = "Alba";
        player.League = 1;
        player.RatingPoint = 120;
        player.BattlePoint = 0;
        // Index i holds slot i + 1, which tests rely on when they replace one, as in ChestSlots[1]
        // = Slot(2).
        Store().ChestSlots = {Slot(1, std::nullopt), Slot(2, std::nullopt), Slot(3, std::nullopt), Slot(4, std::nullopt)};
        Store().SetTodayRemainingBattleRewardCount(10);
    }

    void MakeTemplate() {
        TestSupport::MakeDialogTemplate(engine);
        Frames(1);
    }

    // Optional: a test that sends no requests leaves server and queue null. The 42 is the id
    // MakePlayer gives the player.
    void StartQueue() {
        server = std::make_unique<TestSupport::GameApiServer>();
        ASSERT_TRUE(server->Running());
        queue = TestSupport::StartLoggedOnQueue(*server, clock, webHost, 42, kNow);
    }
    // Needs StartQueue first, as it dereferences the queue.
    bool PumpUntil(const std::function<bool()>& done) {
        return TestSupport::PumpQueueUntil(*queue, engine, 0.1f, done);
    }

    // Opens home with the reward and steps until its set-up has run.
    HomeScene& OpenHome(std::optional<BattleReward> reward = std::nullopt) {
        // Go starts the change of scene; the loop below gives it at most 100 frames of 0.02 s, 2 s
        // in all, and stops once home exists and the controller is idle.
        HomeScene::Go(std::move(reward));
        for (int i = 0; i < 100 && (HomeScene::Instance() == nullptr || Controller().IsBusy()); ++i) Frames(1, 0.02f);
        EXPECT_NE(HomeScene::Instance(), nullptr);
        return *HomeScene::Instance();
    }
    void Frames(int n, float delta = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Step(delta);
    }
    // Waits until the controller is idle and its queue is empty, for at most 100 frames of 0.1 s,
    // then steps one frame more.
    void Settle() {
        for (int i = 0; i < 100 && (Controller().IsBusy() || Controller().QueueCount() > 0); ++i) Frames(1);
        Frames(1);
    }
    SceneController& Controller() { return *SceneController::Instance(); }
    PopupBase* Top() { return Controller().CurrentPopupObject(); }
    // Identifies a dialog by its title, which FindDialog sets to the key. The result is an empty
    // string when no popup is open, when it is of another kind or when it has no arguments.
    std::string TopDialog() {
        auto* dialog = dynamic_cast<CommonDialogTemplate*>(Top());
        return dialog != nullptr && dialog->Arguments() ? dialog->Arguments()->TitleText : std::string();
    }
    std::string CurrentSceneType() {
        const auto& current = Controller().CurrentScene();
        return current && current->SceneObject() ? std::string(current->SceneObject()->SceneTypeName()) : std::string();
    }
    PlayerData& Store() { return *PlayerDataManager::Instance()->PlayerData; }
    // Compares the whole string, unlike LogsContaining, which accepts a line that merely contains
    // the part.
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event ? 1 : 0;
        return n;
    }
    int LogsContaining(const std::string& part) const {
        int n = 0;
        for (const auto& line : logs) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    // Asks for the object's own active flag; an empty reference counts as hidden.
    static bool Shows(const eng::ObjectRef<eng::GameObject>& o) { return o && o->ActiveSelf(); }
    static bool Plays(const eng::Animator* animator, std::string_view state, int layer = 0) {
        return animator != nullptr && animator->GetCurrentAnimatorStateInfo(layer).IsName(state);
    }

    // Small unless a picture test needs the whole layout.
    int screenWidth = 320;
    int screenHeight = 180;
    std::map<std::string, JS::Dialog> rows;
    std::vector<std::string> events;
    std::vector<std::string> logs;
    Modules::Common::ManualClock clock{kNow};
    Platform::PrefStore::MemoryPrefStore store;
    WebApiPrefsHost prefsHost;
    eng::Engine engine;
    std::unique_ptr<TestSupport::GameApiServer> server;
    FrameWebAPIHost webHost;
    std::unique_ptr<HttpUtilities> queue;
};

}  // namespace HomeTesting
