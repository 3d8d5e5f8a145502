// The home screen's costs. One idle frame of home with four counting slot texts, the bonus
// countdown and the battle-point gauge against the idle frame of the plain title screen in the
// same frame (the peer): time per frame and allocations per frame after warm-up (goal 0). And the
// set-up of home after a battle with a reward: frames until the screen shows and the allocations
// of the whole change.
//
// Runs on a small screen so the flat painter's cost, which grows with the screen, does not hide
// the screen's own.

#include "battle_core/AllocationCounter.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/RootScene.h"
#include "frame/SceneSingleton.h"
#include "frame/menu/MenuServices.h"
#include "home/HomeScene.h"
#include "home/HomeServices.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterData.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "tutorial/TutorialManager.h"
#include "webapi/Utilities.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace eng = Platform::Engine;
namespace JS = Zorvane::JsonSchema;
using namespace Modules;

constexpr float Delta = 1.0f / 60;
const Common::DateTime kNow(2026, 12, 15, 12, 0, 0);

class TopScene : public eng::Cloneable<TopScene, Scene0Arg<TopScene>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

// Preferences, master data and a player whose four slots unlock, whose bonus chest counts down and
// whose battle-point chest collects.
class Session {
public:
    Session() {
        engine.GetDevice().SetScreenSize(160, 90);
        // The stand-in data has no emblem pictures: their misses are not what is measured.
        Common::Log::SetSink([](Common::LogLevel, std::string_view) {});
        PlayerPrefs::Attach(store, clock, host);
        PlayerPrefs::SetupSystem();
        PlayerPrefs::SetTutorialState(Tutorial::TutorialManager::Value(Tutorial::TutorialManager::Status::TutorialFinished));
        MasterDataServices services;
        services.Files = MasterDataDefs::Loader::FolderSource(ZV_MASTERDATA_SAMPLES);
        services.LoadLocalize = [] {};
        services.Locale = [] { return std::string("en"); };
        services.Os = [] { return 1; };
        auto data = std::make_unique<MasterData>(std::move(services));
        data->LoadExtra();
        MasterData::SetInstance(std::move(data));
        PlayerDataManager::Init();
        PlayerData& player = *PlayerDataManager::Instance()->PlayerData;
        player.Player.Name = "Alba";
        player.Player.League = 1;
        player.Player.BattlePoint = 600;
        player.Player.BattleChestOpenDatetime = kNow.AddDays(-1).ToString();
        player.Player.LastTimeOpenBonusChest = kNow.AddSeconds(-100).ToString();
        for (int slot = 1; slot <= 4; ++slot) {
            JS::ChestSlot s;
            s.SlotNo = slot;
            s.PlayerChestSlotId = 9000 + slot;
            s.ChestId = 102;
            s.League = 1;
            s.ChestType = 2;
            s.ReleaseDatetime = kNow.AddHours(slot).ToString();
            player.ChestSlots.push_back(s);
        }
        Home::HomeServices::Reset();
        Home::HomeServices::Current().PlaySe = [](std::string_view) {};
        Home::HomeServices::Current().GoldCountUp = [](std::int32_t, std::int32_t) {};
        MenuServices::Current().Text = [](std::string_view key) { return std::string(key); };
        RegisterRootScene(engine);
        engine.RegisterScene("Top", [](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = e.CreateGameObject("TopRoot");
            root.AddComponent<TopScene>();
        });
        Home::RegisterHomeScenes(engine);
        engine.Boot();
        Steps(5);
    }
    ~Session() {
        Home::HomeServices::Reset();
        MenuServices::Reset();
        PlayerDataManager::Kill();
        MasterData::Kill();
        PlayerPrefs::Detach();
        Common::Log::SetSink(nullptr);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(Delta);
    }
    // Frames until no change is pending or running.
    long long Settle() {
        long long frames = 0;
        const auto* c = SceneController::Instance();
        while (c->IsBusy() || c->QueueCount() > 0) {
            engine.Step(Delta);
            ++frames;
        }
        return frames;
    }

    Common::ManualClock clock{kNow};
    Platform::PrefStore::MemoryPrefStore store;
    WebApiPrefsHost host;
    eng::Engine engine{clock};
};

void Idle(benchmark::State& state, bool home) {
    Session session;
    if (home) {
        Home::HomeScene::Go(std::nullopt);
        session.Settle();
    }
    // Warm-up: every counting text has ticked.
    session.Steps(130);
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        session.engine.Step(Delta);
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
}

void BM_HomeIdleFrame(benchmark::State& state) { Idle(state, true); }
BENCHMARK(BM_HomeIdleFrame);

// The peer: the same frame with the plain title screen.
void BM_TitleIdleFramePeer(benchmark::State& state) { Idle(state, false); }
BENCHMARK(BM_TitleIdleFramePeer);

void BM_HomeSetupWithBattleReward(benchmark::State& state) {
    Session session;
    long long frames = 0;
    long long allocations = 0;
    for (auto _ : state) {
        BattleView::BattleReward reward;
        reward.Gold = 40;
        reward.BattlePoint = 30;
        reward.ChestId = 102;
        reward.ChestSlotNo = 2;
        const long long before = BenchAllocations::Count();
        Home::HomeScene::Go(reward);
        frames += session.Settle();
        allocations += BenchAllocations::Count() - before;
        state.PauseTiming();
        TopScene::Go();
        session.Settle();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["frames_to_show"] = static_cast<double>(frames) / n;
    state.counters["allocs_per_setup"] = static_cast<double>(allocations) / n;
}
BENCHMARK(BM_HomeSetupWithBattleReward);

}  // namespace
