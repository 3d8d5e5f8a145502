// The replay list on the sample master data:
// - the four-player tab with 20 stored records of 180 s battles: each record read from the store,
//   checked, parsed and made an item, one item per frame; reported: the longest frame in ms
//   ("longest_frame_ms", goal under 16) and the allocations of the whole fill ("allocations");
// - the recommended tab: 20 server replays of 180 s two-player battles made items in one frame,
//   as the answer's fill does, with the same two figures.

#include "battle_core/AllocationCounter.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
#include "frame/menu/MenuServices.h"
#include "json/JsonMapper.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterData.h"
#include "matching/BattleRecordManager.h"
#include "matching/BattleRecordScene.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "support/TempDir.h"
#include "webapi/Utilities.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace eng = Platform::Engine;
namespace JS = Zorvane::JsonSchema;
using namespace Modules;
using Modules::Matching::BattleRecordScene;

class TopScene : public eng::Cloneable<TopScene, Scene0Arg<TopScene>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

// A battle of `players` people, a card every 1.2 s by each in turn for `seconds`.
std::string RecordText(std::int32_t players, int seconds, std::int32_t battleId) {
    JS::BattleRecord record;
    record.Version = "1.0.0";
    record.ResourceVersion = "0123456789abcdef0123456789abcdef01234567";
    record.Time = 20240601 + battleId;
    record.Comments = "2024-06-01 12:" + std::to_string(10 + battleId % 50) + ":00";
    record.BattlePoints = {1234, 987};
    record.WinnerTeamId = 0;
    record.RatingPoint = 31;
    record.PlayerBattleId = battleId;
    const std::int32_t deck[8] = {10, 48, 8, 18, 6, 1, 9, 13};
    for (std::int32_t p = 0; p < players; ++p) {
        JS::CommonPlayerBattlesDefinitionsBattlePlayer player;
        player.Player.Id = 1000 + p;
        player.Player.Name = "Player " + std::to_string(p);
        player.Player.Rank = 12;
        player.Player.RatingPoint = 2400;
        player.Guild = JS::CommonPlayerBattlesDefinitionsBattlePlayerGuild{"Guild", 3};
        for (std::int32_t card : deck) player.Deck.push_back({card, 9});
        record.Players.push_back(std::move(player));
    }
    std::int32_t request = 0;
    for (std::int32_t turn = 120; turn < seconds * 100; turn += 120, ++request) {
        const std::int32_t player = request % players;
        record.Commands.push_back({{2, turn, player, request, deck[request % 8], 10 + request % 70, 5 + request % 30, turn + 100}});
    }
    return Zorvane::Json::JsonMapper::ToJson(record);
}

class PrefsHost final : public PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

// The frame booted to a title screen with the replay list registered, the sample master data and
// a store of 20 four-player records.
struct World {
    World() {
        Common::Log::SetMinimumLevel(Common::LogLevel::Warning);
        engine.GetDevice().SetScreenSize(160, 90);
        PlayerPrefs::Attach(store, clock, host);
        PlayerPrefs::SetupSystem();
        PlayerPrefs::SetFirstTimeRecord(1);
        // Texts are their keys: the string table is not what is measured.
        MenuServices::Current().Text = [](std::string_view key) { return std::string(key); };
        MasterDataServices services;
        services.Files = MasterDataDefs::Loader::FolderSource(ZV_MASTERDATA_SAMPLES);
        services.LoadLocalize = [] {};
        services.Locale = [] { return std::string("en"); };
        services.Os = [] { return 1; };
        auto data = std::make_unique<MasterData>(std::move(services));
        data->LoadExtra();
        MasterData::SetInstance(std::move(data));
        PlayerDataManager::Init();
        PlayerDataManager::Instance()->PlayerData->Player.Id = 1000;
        RegisterRootScene(engine);
        engine.RegisterScene("Top", [](eng::Engine& e, eng::Scene&) { e.CreateGameObject("Top").AddComponent<TopScene>(); });
        BattleRecordScene::Register(engine);
        engine.Boot();
        for (int i = 0; i < 3; ++i) engine.Step(0.1f);
        eng::GameObject& holder = engine.CreateGameObject("Records", &SceneController::Instance()->GetGameObject().GetTransform());
        records = &holder.AddComponent<Matching::BattleRecordManager>();
        records->SetFolderPath((dir.Path() / "Record").string());
        for (int i = 0; i < 20; ++i) records->AddTagRecord(RecordText(4, 180, i + 1));
        engine.Step(0.1f);
    }
    ~World() {
        MenuServices::Reset();
        PlayerDataManager::Kill();
        MasterData::Kill();
        PlayerPrefs::Detach();
    }
    TestSupport::TempDir dir{"replaylist-bench"};
    Common::ManualClock clock;
    Platform::PrefStore::MemoryPrefStore store;
    PrefsHost host;
    eng::Engine engine{clock};
    Matching::BattleRecordManager* records = nullptr;
};

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_ReplayListFourPlayerTab(benchmark::State& state) {
    World world;
    double longest = 0;
    long long allocations = 0;
    for (auto _ : state) {
        // Every frame from the request on: the change, the set-up (which reads, checks and parses
        // the whole file) and the fill.
        const long long before = BenchAllocations::Count();
        BattleRecordScene::Go(RecordType::Tag);
        double frameLongest = 0;
        BattleRecordScene* screen = nullptr;
        for (int i = 0; i < 200 && (screen == nullptr || screen->TagObjects().size() < 20); ++i) {
            const auto start = std::chrono::steady_clock::now();
            world.engine.Step(1.0f / 60);
            frameLongest = std::max(frameLongest, Ms(std::chrono::steady_clock::now() - start));
            screen = BattleRecordScene::Instance();
        }
        allocations = BenchAllocations::Count() - before;
        if (screen == nullptr || screen->TagObjects().size() != 20) {
            state.SkipWithError("the tab did not fill");
            break;
        }
        longest = std::max(longest, frameLongest);
        state.SetIterationTime(frameLongest / 1000);
        // Away again, so the next visit rebuilds.
        SceneController::Instance()->ChangeScene("TopScene", nullptr);
        for (int i = 0; i < 30; ++i) world.engine.Step(0.1f);
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_ReplayListFourPlayerTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReplayListRecommendedTab(benchmark::State& state) {
    World world;
    std::vector<JS::CommonBattleReplayDefinitionsBattleReplay> replays;
    for (int i = 0; i < 20; ++i) {
        JS::CommonBattleReplayDefinitionsBattleReplay replay;
        replay.BattleReplayId = 500 + i;
        replay.BattleLog = RecordText(2, 180, i + 1);
        replays.push_back(std::move(replay));
    }
    eng::GameObject& parent = world.engine.CreateGameObject("Items");
    double longest = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = BenchAllocations::Count();
        const auto start = std::chrono::steady_clock::now();
        // One frame's fill: every replay read, checked, parsed and shown.
        for (const auto& replay : replays) {
            auto& item = world.engine.CreateGameObject("Recommend", &parent.GetTransform())
                             .AddComponent<Matching::BattleRecordRecommendSingleObject>();
            item.Build();
            benchmark::DoNotOptimize(item.SetUI(replay));
        }
        world.engine.Step(1.0f / 60);
        const double frame = Ms(std::chrono::steady_clock::now() - start);
        allocations = BenchAllocations::Count() - before;
        longest = std::max(longest, frame);
        state.SetIterationTime(frame / 1000);
        state.PauseTiming();
        for (std::size_t i = parent.GetTransform().ChildCount(); i > 0; --i) {
            world.engine.Destroy(parent.GetTransform().GetChild(i - 1).GetGameObject());
        }
        world.engine.Step(1.0f / 60);
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_ReplayListRecommendedTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
