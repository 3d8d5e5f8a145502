// Unit models on the shipped stand-in bundles: one frame of many pooled models (controller, the
// unit animator's frame and late steps, three effect activators each), in ns per model with the
// allocations per frame after warm-up (goal 0); and a cached instantiation against the first
// one, which builds the template from the bundle.

#include "battle_core/AllocationCounter.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "unit_models/ModelBattleLogic.h"
#include "unit_models/ModelLoader.h"
#include "unit_models/UnitAnimator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::ModelLoader;
using Modules::UnitModels::UnitAnimator;
using Modules::UnitModels::UnitMotionDescriptions;

// The battle view kind of the models, as the battle screen registers it.
class BenchUnitView : public eng::Cloneable<BenchUnitView>, public Modules::UnitModels::IModelBattleLogic {};

struct World {
    World() {
        Modules::UnitModels::ModelComponentRegistry::Instance().Register(
            "UnitBehaviour", [](eng::GameObject& node, const auto&, const auto&) { node.AddComponent<BenchUnitView>(); });
        engine.GetDevice().SetPlatformName("Linux");
        engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
        engine.GetLog().SetSink([](eng::LogType, std::string_view) {});
        engine.RegisterScene("Root", [this](eng::Engine& e, eng::Scene&) { e.CreateGameObject("Loader").AddComponent<ModelLoader>(); });
        engine.Boot();
        engine.Step(1.0f / 60);
        ModelLoader::PreloadUnitAssetBundle("Knight", false, false);
    }
    ~World() { ModelLoader::UnloadAllAssetBundles(); }
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
};

void BM_PooledModelsFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    auto settings = ModelLoader::GetUnitVisualSettings("Knight");
    std::vector<UnitAnimator*> animators;
    for (int i = 0; i < count; ++i) {
        eng::GameObject* model = ModelLoader::Instantiate("Knight", i % 2 == 1, nullptr, true);
        auto* animator = model->GetComponent<UnitAnimator>();
        animator->SetupCopyable(settings, nullptr);
        animator->SetupInstance(settings, i % 2 == 1);
        animator->Play(i % 3 == 0 ? UnitMotionDescriptions::Attacking : UnitMotionDescriptions::Moving, true);
        animators.push_back(animator);
    }
    int frame = 0;
    auto step = [&] {
        // Each frame one unit is highlighted or not; every 30 frames one starts a turn and an attack.
        UnitAnimator* a = animators[static_cast<std::size_t>(frame) % animators.size()];
        a->UIColor = frame % 2 == 0 ? UnitAnimator::DefaultColor : eng::Color{1, 0, 0, 0.5f};
        if (frame % 30 == 0) {
            a->SetDirection(static_cast<float>(frame * 7 % 360), false);
            a->Play(UnitMotionDescriptions::Attacking, true);
        }
        world.engine.Step(1.0f / 60);
        ++frame;
    };
    for (int i = 0; i < 120; ++i) step();
    const long long before = BenchAllocations::Count();
    for (auto _ : state) step();
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
    state.counters["ns_per_model"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                                                        benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PooledModelsFrame)->Arg(50)->Arg(100)->Arg(200);

void Instantiate(benchmark::State& state, bool cached) {
    World world;
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            ModelLoader::UnloadAllAssetBundles();
            world.engine.Step(1.0f / 60);
            state.ResumeTiming();
            ModelLoader::PreloadUnitAssetBundle("Knight", false, false);
        }
        eng::GameObject* model = ModelLoader::Instantiate("Knight", false, nullptr, true);
        benchmark::DoNotOptimize(model);
        state.PauseTiming();
        world.engine.Destroy(*model);
        world.engine.Step(1.0f / 60);
        state.ResumeTiming();
    }
}

void BM_InstantiateFirst(benchmark::State& state) { Instantiate(state, false); }
void BM_InstantiateCached(benchmark::State& state) { Instantiate(state, true); }
BENCHMARK(BM_InstantiateFirst);
BENCHMARK(BM_InstantiateCached);

}  // namespace
