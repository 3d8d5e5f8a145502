/*
 * Gives the replay list tests a running frame to drive. SetUp works from the bottom up:
 * preferences, master data and player data come first, then the hooks, then the scenes, and last
 * the record manager, which hangs under the root scene. A test adds records, calls Open to show a
 * tab, steps frames and reads the vectors that the hooks fill. StartQueue has to run before the
 * pump helpers, since they dereference the queue. TearDown drops the queue before it clears the
 * process-wide services, so that the next test can set up its own.
 */
#pragma once
// The frame booted to a plain title screen with the replay list and its share popup registered,
// the preferences on an in-memory store and a manual clock, the sample master data, a player state
// for player 42 in a guild, a replay store in a temporary folder, texts that are their keys (with
// placeholders where a text is filled), and the replay, card detail and toast hooks recorded. With
// a server, the request queue runs against the loopback game API peer, logged on as player 42.

#include "foundation/Clock.h"
#include "frame/CommonDialog.h"
#include "frame/FrameServices.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
#include "frame/menu/MenuServices.h"
#include "json/JsonMapper.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterData.h"
#include "matching/BattleRecordManager.h"
#include "matching/BattleRecordScene.h"
#include "matching/BattleRecordServices.h"
#include "matching/BattleRecordShareDialogScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "schema/BattleRecord.h"
#include "support/FrameTestHelpers.h"
#include "support/GameApiServer.h"
#include "support/TempDir.h"
#include "webapi/HttpUtilities.h"
#include "webapi/Utilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BattleRecordTesting {

namespace eng = Platform::Engine;
namespace JS = Zorvane::JsonSchema;
using namespace Modules;
using namespace Modules::Matching;

// Both the manual clock and the logged-on queue start from this one date.
inline const Common::DateTime kNow(2026, 12, 15, 0, 0, 0);
// Has to stay above zero: MakeRecord gives a name only to players with a positive id.
constexpr std::int32_t kLocalPlayer = 42;

// An empty screen, there so that the controller has a current scene before the list is opened. It
// adds no behaviour that a test could mistake for the list's own.
class TitleScreen : public eng::Cloneable<TitleScreen, Scene0Arg<TitleScreen>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

// A two- or four-player record of known sample cards; player 0 is `first`, the others computers
// unless named.
inline JS::BattleRecord MakeRecord(std::int32_t players, std::int32_t battleId, std::string comments,
                                   std::vector<std::int32_t> ids = {}) {
    JS::BattleRecord record;
    record.Version = "1.0.0";
    record.ResourceVersion = "r";
    // Differs with the battle id, so battle 2 gets the time 1002 and two records made here are not
    // the same text.
    record.Time = 1000 + battleId;
    record.Comments = std::move(comments);
    record.BattlePoints = {1200, 900};
    record.WinnerTeamId = 0;
    record.RatingPoint = 12;
    record.PlayerBattleId = battleId;
    const std::int32_t deck[8] = {10, 48, 8, 18, 6, 1, 9, 13};
    for (std::int32_t p = 0; p < players; ++p) {
        JS::CommonPlayerBattlesDefinitionsBattlePlayer player;
        // Player p takes ids[p]; past the end of ids it gets -(p + 1). With two players and ids
        // {42} the ids are 42 and -2, and without ids they are -1 and -2. A negative id leaves the
        // name empty, while 77 gives "P77".
        player.Player.Id = p < static_cast<std::int32_t>(ids.size()) ? ids[static_cast<std::size_t>(p)] : -(p + 1);
        player.Player.Name = player.Player.Id > 0 ? "P" + std::to_string(player.Player.Id) : "";
        player.Player.Rank = 5;
        player.Player.RatingPoint = 2000 + p;
        // Each player gets the same eight cards in the same order, so a position identifies a
        // card: index 2 is card 8.
        for (std::int32_t card : deck) player.Deck.push_back({card, 3});
        record.Players.push_back(std::move(player));
    }
    return record;
}

// The JSON form in which the record manager takes and stores a replay.
inline std::string Text(const JS::BattleRecord& record) { return Zorvane::Json::JsonMapper::ToJson(record); }

class BattleRecordTest : public ::testing::Test {
protected:
    // A backend to paint with (the software surface); none: the engine's own.
    explicit BattleRecordTest(std::unique_ptr<eng::IRenderBackend> backend = nullptr, int width = 160, int height = 90)
        : engine(clock, std::move(backend)) {
        engine.GetDevice().SetScreenSize(width, height);
    }
    void SetUp() override {
        // Cleared here as well as in TearDown, so hooks set before this test cannot reach it.
        FrameServices::Reset();
        MenuServices::Reset();
        BattleRecordServices::Reset();
        PlayerPrefs::Attach(store, clock, prefsHost);
        PlayerPrefs::SetupSystem();
        // Seen before: the first-visit dialog stays shut unless a test opens it.
        PlayerPrefs::SetFirstTimeRecord(1);
        LoadMaster();
        PlayerDataManager::Init();
        Store().Player.Id = kLocalPlayer;
        Store().Player.GuildId = 5;

        MenuServices::Current().Text = [](std::string_view key) {
            // The transparent comparator std::less<> lets find take the string_view key without
            // building a string. A key that is not in the map comes back as its own text.
            static const std::map<std::string, std::string, std::less<>> filled = {
                {"Record_ToastReplaySingle", "wait {0}"}, {"Common_Fraction", "{0}/{1}"},
                {"Record_WorldRanking", "#{0}"},          {"Common_LevelCount", "Lv{0}"},
                {"Record_Views", "{0} views"},            {"League_LeagueNumber", "League {0}"},
                {"Common_ToastCharacters", "max {0}"}};
            const auto it = filled.find(key);
            return it != filled.end() ? it->second : std::string(key);
        };
        auto& services = BattleRecordServices::Current();
        // The hooks copy their arguments into the fixture's vectors and open nothing, so a test
        // checks a button by what was recorded.
        services.LoadBattleSceneAndRecord = [this](std::string text, BattleRecordServices::LoadScene back) {
            replays.push_back({std::move(text), back});
        };
        services.OpenCardDetail = [this](std::vector<Common::CardRecord> cards, std::int32_t first) {
            cardDetails.push_back({std::move(cards), first});
        };
        services.OpenPlayerDetail = [this](std::int32_t id) { profiles.push_back(id); };
        services.Toast = [this](const std::string& message, eng::Color color) { toasts.push_back({message, color}); };

        RegisterRootScene(engine);
        engine.RegisterScene("Top", [](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = e.CreateGameObject("TopRoot");
            root.SetLayer(e.NameToLayer(SceneController::Active0LayerName));
            root.AddComponent<TitleScreen>();
        });
        BattleRecordScene::Register(engine);
        engine.Boot();
        Frames(2);
        // A failure here ends SetUp with records still null. The test body is then skipped, but
        // TearDown still runs.
        ASSERT_TRUE(Controller().CurrentScene());
        // In the root scene, which every screen change keeps.
        eng::GameObject& holder = engine.CreateGameObject("Records", &Controller().GetGameObject().GetTransform());
        records = &holder.AddComponent<BattleRecordManager>();
        // Set before a test can add a record, so the files land in the temporary folder.
        records->SetFolderPath((dir.Path() / "Record").string());
        Frames(1);
    }
    void TearDown() override {
        Frames(1);
        // Dropped while the server, the web host and the engine still exist; those are members and
        // are destroyed only after TearDown has returned.
        queue.reset();
        BattleRecordServices::Reset();
        MenuServices::Reset();
        FrameServices::Reset();
        PlayerDataManager::Kill();
        MasterData::Kill();
        PlayerPrefs::Detach();
        Utilities::ResetState();
    }

    void LoadMaster() {
        MasterDataServices services;
        services.Files = Modules::MasterDataDefs::Loader::FolderSource(ZV_MASTERDATA_SAMPLES);
        services.LoadLocalize = [] {};
        services.Locale = [] { return std::string("en"); };
        services.Os = [] { return 1; };
        // Loaded completely before it becomes the instance, so code that asks for the master data
        // finds the extra part there too.
        auto data = std::make_unique<MasterData>(std::move(services));
        data->LoadExtra();
        MasterData::SetInstance(std::move(data));
    }

    void StartQueue() {
        server = std::make_unique<TestSupport::GameApiServer>();
        ASSERT_TRUE(server->Running());
        queue = TestSupport::StartLoggedOnQueue(*server, clock, webHost, kLocalPlayer, kNow);
    }
    // Frames with the queue until done() holds; a generous bound on the wall clock.
    bool PumpUntil(const std::function<bool()>& done) {
        return TestSupport::PumpQueueUntil(*queue, engine, 0.02f, done);
    }
    // The server's count alone is not enough: it can rise before the client has dealt with the
    // reply. The wait therefore also needs an empty queue and no message being sent. For a second
    // request to the same path pass count 2, as the count includes the earlier one.
    bool PumpUntilAnswered(const std::string& path, int count = 1) {
        return PumpUntil([&] {
            return server->Count(path) >= count && queue->QueueForDebug().empty() && queue->SendingMessageForDebug() == nullptr;
        });
    }

    void Frames(int n, float delta = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Step(delta);
    }
    // Steps until the controller is neither busy nor holding queued changes, for at most 100
    // frames, so a change that hangs cannot block the run. The last frame lets the new screen
    // update once after the change.
    void Settle() {
        for (int i = 0; i < 100 && (Controller().IsBusy() || Controller().QueueCount() > 0); ++i) Frames(1);
        Frames(1);
    }
    // Opens the list on `tab` and waits until it is set up.
    BattleRecordScene& Open(RecordType tab) {
        BattleRecordScene::Go(tab);
        Settle();
        BattleRecordScene* screen = BattleRecordScene::Instance();
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    void AddSingle(const JS::BattleRecord& record) { records->AddSingleRecord(Text(record)); }
    void AddTag(const JS::BattleRecord& record) { records->AddTagRecord(Text(record)); }

    SceneController& Controller() { return *SceneController::Instance(); }
    PlayerData& Store() { return *PlayerDataManager::Instance()->PlayerData; }

    // What one call of the replay hook received; Back tells which screen to return to afterwards.
    struct Replay {
        std::string Text;
        BattleRecordServices::LoadScene Back;
    };
    struct CardDetail {
        std::vector<Common::CardRecord> Cards;
        std::int32_t First;
    };
    struct ToastSeen {
        std::string Message;
        eng::Color Color;
    };
    std::vector<Replay> replays;
    std::vector<CardDetail> cardDetails;
    std::vector<std::int32_t> profiles;
    std::vector<ToastSeen> toasts;
    TestSupport::TempDir dir{"replaylist"};
    // The engine is constructed from this clock, so it has to stay declared above the engine.
    Modules::Common::ManualClock clock{kNow};
    Platform::PrefStore::MemoryPrefStore store;
    WebApiPrefsHost prefsHost;
    eng::Engine engine;
    // Belongs to the engine's "Records" object; null until SetUp has added the component.
    BattleRecordManager* records = nullptr;
    std::unique_ptr<TestSupport::GameApiServer> server;
    FrameWebAPIHost webHost;
    // Declared last, so it is destroyed before the web host and the server it was started with,
    // even if TearDown did not drop it.
    std::unique_ptr<HttpUtilities> queue;
};

}  // namespace BattleRecordTesting
