// The title screen in the frame, in the local debug mode: the real bundle copy and resource mirror
// against the loopback resource server, the built-in data, the shipped dummy player, and the hand-over
// to the home screen through the frame's scene change.

#include "assets/AssetsUtility.h"
#include "debug/DummyPlayer.h"
#include "frame/ScreenFixture.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "support/ResourceServer.h"
#include "title/TopSceneComponent.h"
#include "webapi/Utilities.h"

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using namespace Modules;

// Runs the title component on the services it binds by default, replacing just the dummy data and
// the tutorial status. Most of what SetUp touches is static state that outlives a test, so
// TearDown has to undo it while the store, host and client members still exist.
class TitleScreen : public FrameTesting::ScreenTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources.Running());
        // The choice of tree matters at the end of the test, which looks for data/f1.txt to
        // data/f5.txt in the download folder.
        resources.Tree("five");
        Utilities::ResetState();
        PlayerPrefs::Attach(store, clock, prefsHost);
        PlayerPrefs::SetupSystem();
        PlayerPrefs::SetLocalDebugMode(true);
        Utilities::SetResourceServerPath(resources.Root());
        // The process id keeps test processes that run side by side out of each other's cache; the
        // removal below clears what an earlier process with the same id may have left.
        cache = fs::temp_directory_path() / ("zv_title_screen_" + std::to_string(::getpid()));
        fs::remove_all(cache);
        AssetsUtility::SetTemporaryCacheFolder(cache);
        AssetsUtility::SetBuiltinDataFolder(ZV_MASTERDATA_SAMPLES);
        AssetsUtility::Setup();
        DummyPlayer::Load(DummyPlayer::SourceFixture());
        engine.GetDevice().SetPlatformName("Linux");  // bundles open in place: the copy succeeds at once
        engine.GetDevice().SetDeviceName("desk");
        engine.GetDevice().SetModel("Headless");

        Title::TopSceneComponent::Services() = {};
        QzSync::Options mirror;
        mirror.Client = &client;
        mirror.Clock = &clock;
        // The options carry bare pointers to the fixture's client and clock. The two assignments
        // below must follow this call, or the binding could overwrite them.
        Title::TopSceneComponent::BindDefaultServices(engine, mirror);
        Title::TopSceneComponent::Services().DummyData = [this] { return DummyPlayer::GetDummyData(engine.GetDevice()); };
        // With 65536 the title hands over to the home scene; 0, for example, would lead to the
        // prologue instead.
        Title::TopSceneComponent::Services().TutorialStatus = [] { return 65536; };

        Modules::RegisterRootScene(engine, {});
        engine.RegisterScene("Top", [](eng::Engine& e, eng::Scene&) {
            auto& root = e.CreateGameObject("TopRoot");
            root.SetLayer(e.NameToLayer("Active0"));
            root.AddComponent<Title::TopSceneComponent>();
        });
        Screen<FrameTesting::HomeScene>("Home");
    }
    void TearDown() override {
        Title::TopSceneComponent::Services() = {};
        AssetsUtility::Clean();
        DummyPlayer::Instance().PlayerDataRecord = {};
        PlayerPrefs::Detach();
        Utilities::ResetState();
        fs::remove_all(cache);
    }

    TestSupport::ResourceServer resources;
    Platform::Http::HttpClient client;
    Platform::PrefStore::MemoryPrefStore store;
    WebApiPrefsHost prefsHost;
    fs::path cache;
};

TEST_F(TitleScreen, LocalDebugModeMirrorsThenReachesHomeWithTheDummyPlayer) {
    engine.Boot();
    std::vector<std::string> states;
    // Real time, not the fixture's clock, bounds the loop, because the transfers are real. Running
    // out of time just ends the loop, and the assertions after it report the failure.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        engine.Step(1.0f / 60);
        // Until the Top scene has been built there is no instance, and the instance may not have
        // its logic yet, so both are checked in every frame.
        if (auto* top = Title::TopSceneComponent::Instance(); top && top->Logic()) {
            const auto name = std::string(Title::TopScene::StateName(top->Logic()->CurrentState()));
            // Repeats are folded, so a state held for a hundred frames is listed once. A state
            // entered and left within a single step does not show up here.
            if (states.empty() || states.back() != name) states.push_back(name);
        }
        const auto& current = Controller().CurrentScene();
        // The name alone would end the loop while the scene change is still running, so the
        // controller must also have come to rest.
        if (current && current->Name == "Home" && !Controller().IsBusy()) break;
        // The mirror's file work runs on its worker; the socket wait lets it proceed between frames.
        client.Wait(2);
    }
    ASSERT_TRUE(Controller().CurrentScene());
    EXPECT_EQ(Controller().CurrentScene()->Name, "Home");
    EXPECT_EQ(journal.Count("Home.show") + journal.Count("Home.enterFinished") > 0, true);
    EXPECT_NE(std::find(states.begin(), states.end(), "WaitForReady"), states.end());
    EXPECT_EQ(states.back(), "WaitForTransition");
    // The mirror really ran: the five files are in the download folder.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(fs::exists(fs::path(AssetsUtility::LocalDownloadPath()) / "data" / ("f" + std::to_string(i) + ".txt"))) << i;
    }
    auto& player = *PlayerDataManager::Instance()->PlayerData;
    // The name joins the device name "desk" and the shortened model: "Headless" loses its last two
    // letters and becomes "Headle".
    EXPECT_EQ(player.Player.Name, "*desk_Headle");
    EXPECT_GT(player.Cards().size(), DummyPlayer::Instance().PlayerDataRecord.PlayerData.Cards.size());
    EXPECT_EQ(Utilities::Session().ClientResourceVersion(), std::optional<std::string>("dummy"));
    EXPECT_TRUE(PlayerPrefs::IsAssetBundleReady());
}

}  // namespace
