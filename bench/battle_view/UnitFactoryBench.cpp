// The unit factory's pool build for the two sample decks of a battle: the frames of the battle
// screen's set-up while the factory builds, timed one by one on the wall clock. Reports the whole
// build (the benchmark's time), its longest frame, that frame's share of the build, the frames it
// is spread over and the unit views it pools.

#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_view/BattleScene.h"
#include "battle_view/BattleSceneContent.h"
#include "battle_view/UnitFactory.h"
#include "debug/ReplayRun.h"
#include "debug/SampleDecks.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "unit_models/ModelLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
    Battle(const Modules::Common::IClock& clock, std::uint32_t seed) : Controller(clock) {
        core::BattleEnvironment env = Data().Environment();
        env.Clock = &clock;
        std::vector<core::BattleManager::BattlePlayer> players(2);
        for (std::size_t i = 0; i < players.size(); ++i) {
            players[i].Player.Id = -static_cast<std::int32_t>(i) - 1;
            players[i].Player.Rank = 1;
        }
        Modules::Debug::DealSampleDecks(players, Data().Cards, seed);
        std::vector<core::Computer*> places;
        for (int i = 0; i < 2; ++i) {
            Computers.push_back(std::make_unique<core::RandomComputer>());
            places.push_back(Computers.back().get());
        }
        Manager = core::BattleManager::Init(Controller, core::BattleCoreConstants::BattleType::Computer, std::move(players),
                                            places, env, "", "", seed, nullptr);
    }
    core::OfflineBattleController Controller;
    std::vector<std::unique_ptr<core::RandomComputer>> Computers;
    std::unique_ptr<core::BattleManager> Manager;
};

void BM_UnitFactoryPoolBuild(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double longestTotal = 0;
    double shareTotal = 0;
    double frames = 0;
    double views = 0;
    std::uint32_t seed = 5;
    for (auto _ : state) {
        Modules::Common::ManualClock clock;
        eng::Engine engine(clock);
        engine.GetDevice().SetPlatformName("Linux");
        // The battle starts in the frame its set-up ends, and its first picture is the painter's
        // work, not the factory's: a tiny screen keeps it out of the figures.
        engine.GetDevice().SetScreenSize(16, 9);
        engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
        engine.RegisterScene("Root", [](eng::Engine& e, eng::Scene&) {
            e.CreateGameObject("ModelLoader").AddComponent<Modules::UnitModels::ModelLoader>();
        });
        Modules::BattleView::RegisterBattleScene(engine);
        engine.Boot();
        auto battle = std::make_unique<Battle>(clock, seed++);
        engine.LoadAdditiveAsync("Battle");
        auto frame = [&] {
            clock.Advance(Modules::Common::TimeSpan(FrameTicks));
            engine.Step(1.0f / 60);
        };
        frame();
        // Opened on its own, the sub-scene sets the running battle up itself.
        BattleScene* screen = BattleScene::InstanceNoWarn();
        screen->AdoptBattle(std::move(battle));
        Modules::BattleView::UnitFactory& factory = *screen->unitFactory;
        double build = 0;
        double longest = 0;
        int buildFrames = 0;
        for (int i = 0; i < 5000 && !screen->IsSetup(); ++i) {
            const bool before = factory.IsSetupRunning();
            const auto start = Clock::now();
            frame();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (before || factory.IsSetupRunning()) {
                build += seconds;
                longest = std::max(longest, seconds);
                ++buildFrames;
            }
        }
        state.SetIterationTime(build);
        longestTotal += longest;
        shareTotal += build > 0 ? longest / build : 0;
        frames += buildFrames;
        for (const auto& [name, isEnemy] : factory.UnitPoolKeys()) {
            views += factory.UnitPool(name, isEnemy)->IdleCount();
        }
        state.PauseTiming();
        engine.UnloadAsync("Battle");
        frame();
        frame();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["longest_step_ms"] = longestTotal / n * 1000;
    state.counters["longest_share"] = shareTotal / n;
    state.counters["frames"] = frames / n;
    state.counters["idle_views"] = views / n;
}
BENCHMARK(BM_UnitFactoryPoolBuild)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
