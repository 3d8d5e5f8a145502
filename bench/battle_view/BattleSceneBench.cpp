// A real battle's frame on the battle screen: a sample-deck battle between random computers, the
// screen's frame loop and its views, against the same battle without a screen in the same run.
// Reports ns per frame (the benchmark's time), views per frame and allocations per frame; arg 1
// keeps the screen's cameras on, so the engine's picture fills count too.

#include "battle_core/AllocationCounter.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_view/BattleScene.h"
#include "battle_view/BattleSceneContent.h"
#include "debug/ReplayRun.h"
#include "debug/SampleDecks.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "unit_models/ModelLoader.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
using Modules::BattleView::BattleScene;

constexpr std::int64_t FrameTicks = 166'667;

const Modules::Debug::BattleData& Data() {
    static const Modules::Debug::BattleData data(ZV_MASTERDATA_SAMPLES);
    return data;
}

struct Battle final : Modules::BattleView::BattleHolder {
    explicit Battle(const Modules::Common::IClock& clock) : Controller(clock) {
        core::BattleEnvironment env = Data().Environment();
        env.Clock = &clock;
        std::vector<core::BattleManager::BattlePlayer> players(2);
        for (std::size_t i = 0; i < players.size(); ++i) {
            players[i].Player.Id = -static_cast<std::int32_t>(i) - 1;
            players[i].Player.Rank = 1;
        }
        Modules::Debug::DealSampleDecks(players, Data().Cards, 5);
        std::vector<core::Computer*> places;
        for (int i = 0; i < 2; ++i) {
            Computers.push_back(std::make_unique<core::RandomComputer>());
            places.push_back(Computers.back().get());
        }
        Manager = core::BattleManager::Init(Controller, core::BattleCoreConstants::BattleType::Computer, std::move(players),
                                            places, env, "", "", 5, nullptr);
    }
    core::OfflineBattleController Controller;
    std::vector<std::unique_ptr<core::RandomComputer>> Computers;
    std::unique_ptr<core::BattleManager> Manager;
};

// Frames until turn 3000 have filled the field; then the measured frames.
constexpr int WarmFrames = 1800;

void BM_BattleFrameWithScreen(benchmark::State& state) {
    Modules::Common::ManualClock clock;
    eng::Engine engine(clock);
    engine.GetDevice().SetPlatformName("Linux");
    engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
    engine.RegisterScene("Root", [](eng::Engine& e, eng::Scene&) {
        e.CreateGameObject("ModelLoader").AddComponent<Modules::UnitModels::ModelLoader>();
    });
    Modules::BattleView::RegisterBattleScene(engine);
    engine.Boot();
    auto battle = std::make_unique<Battle>(clock);
    core::BattleManager* manager = battle->Manager.get();
    engine.LoadAdditiveAsync("Battle");
    auto frame = [&] {
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        engine.Step(1.0f / 60);
    };
    frame();
    // Opened on its own, the sub-scene sets up and starts the running battle itself.
    BattleScene* screen = BattleScene::InstanceNoWarn();
    screen->AdoptBattle(std::move(battle));
    for (int i = 0; i < WarmFrames; ++i) {
        frame();
    }
    // Arg 0: the screen's own work alone, its cameras switched off (their fills are the engine's).
    if (state.range(0) == 0) {
        for (auto* camera : engine.GetSceneByName("Battle") != nullptr
                                ? std::vector<eng::Camera*>{screen->battleFieldCamera, screen->movingCanvasCamera}
                                : std::vector<eng::Camera*>{}) {
            camera->SetEnabled(false);
        }
        if (eng::GameObject* blur = engine.Find("BattleScene/BlurCamera")) {
            blur->SetActive(false);
        }
    }
    long long views = 0;
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        frame();
        views += static_cast<long long>(screen->UnitViewCount());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["views_per_frame"] = static_cast<double>(views) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(BenchAllocations::Count() - before) / frames;
    state.counters["finished"] = manager->IsFinished() ? 1 : 0;
}
BENCHMARK(BM_BattleFrameWithScreen)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_BattleFrameHeadless(benchmark::State& state) {
    Modules::Common::ManualClock clock;
    Battle battle(clock);
    Modules::BattleInterface::NullFront front;
    battle.Manager->SetFront(&front);
    battle.Controller.Start();
    auto frame = [&] {
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        battle.Manager->Update();
    };
    for (int i = 0; i < WarmFrames; ++i) {
        frame();
    }
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        frame();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BattleFrameHeadless)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
