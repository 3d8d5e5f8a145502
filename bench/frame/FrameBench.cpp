// The application frame's costs: one idle frame of the root scene (frame controller, input mask,
// the footer's clock check and the title screen, nothing to do) against an engine frame with the same number of plain
// components as the peer, and a screen change end to end in frames and allocations. Goal: no
// allocation per idle frame.
//
// The frame's cameras draw every frame through the engine's flat painter, whose cost grows with
// the screen: the idle frame runs on a small screen (the frame's own cost) and on the device's
// full one; the screen change, whose cover and input mask blend over the whole screen, on the
// small one only.

#include "battle_core/AllocationCounter.h"
#include "foundation/Clock.h"
#include "frame/RootScene.h"
#include "frame/SceneSingleton.h"
#include "frame/menu/Footer.h"
#include "platform/engine/render/Camera.h"
#include "services/TaskManager.h"

#include <benchmark/benchmark.h>

namespace {

namespace eng = Platform::Engine;

class TopScene : public eng::Cloneable<TopScene, Modules::Scene0Arg<TopScene>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};
class HomeScene : public eng::Cloneable<HomeScene, Modules::Scene1Arg<HomeScene, int>> {
public:
    static constexpr std::string_view TypeName = "HomeScene";
    void SceneSetup(int) override {}
    void SceneTerminate() override {}
};
class DeckScene : public eng::Cloneable<DeckScene, Modules::Scene0Arg<DeckScene>> {
public:
    static constexpr std::string_view TypeName = "DeckScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

template <class T>
void RegisterScreen(eng::Engine& engine, const char* name) {
    engine.RegisterScene(name, [](eng::Engine& e, eng::Scene&) {
        eng::GameObject& root = e.CreateGameObject("Screen");
        root.AddComponent<T>();
        root.AddComponent<eng::Camera>();
    });
}

constexpr float Delta = 1.0f / 60;

constexpr int SmallWidth = 160;
constexpr int SmallHeight = 90;

void Boot(eng::Engine& engine) {
    Modules::RegisterRootScene(engine);
    RegisterScreen<TopScene>(engine, "Top");
    RegisterScreen<HomeScene>(engine, "Home");
    RegisterScreen<DeckScene>(engine, "Deck");
    engine.Boot();
    for (int i = 0; i < 5; ++i) {
        engine.Step(Delta);
    }
}

bool Busy() {
    const auto* c = Modules::SceneController::Instance();
    return c->IsBusy() || c->QueueCount() > 0;
}

void BM_FrameIdle(benchmark::State& state) {
    Modules::Common::ManualClock clock;
    eng::Engine engine(clock);
    engine.GetDevice().SetScreenSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Boot(engine);
    // The task head with nothing queued runs beside the frame controller and the input mask.
    engine.CreateGameObject("TaskManager").AddComponent<Modules::TaskManager>();
    // The footer compares the device clock with its next guild request check every frame.
    engine.CreateGameObject("Footer").AddComponent<Modules::Footer>();
    engine.Step(Delta);
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        engine.Step(Delta);
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameIdle)->Args({SmallWidth, SmallHeight})->Args({1334, 750});

// The peer: the engine alone with as many components doing nothing.
class Idle : public eng::Cloneable<Idle> {
protected:
    void Update() override {}
};

void BM_EngineIdlePeer(benchmark::State& state) {
    Modules::Common::ManualClock clock;
    eng::Engine engine(clock);
    engine.RegisterScene("Root", [](eng::Engine& e, eng::Scene&) {
        for (int i = 0; i < 3; ++i) {
            e.CreateGameObject("Idle").AddComponent<Idle>();
        }
    });
    engine.Boot();
    for (int i = 0; i < 3; ++i) {
        engine.Step(Delta);
    }
    for (auto _ : state) {
        engine.Step(Delta);
    }
}
BENCHMARK(BM_EngineIdlePeer);

void BM_ScreenChange(benchmark::State& state) {
    Modules::Common::ManualClock clock;
    eng::Engine engine(clock);
    engine.GetDevice().SetScreenSize(SmallWidth, SmallHeight);
    Boot(engine);
    long long frames = 0;
    long long allocations = 0;
    bool home = true;
    for (auto _ : state) {
        const long long before = BenchAllocations::Count();
        if (home) {
            HomeScene::Go(1);
        } else {
            DeckScene::Go();
        }
        home = !home;
        while (Busy()) {
            engine.Step(Delta);
            ++frames;
        }
        allocations += BenchAllocations::Count() - before;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["frames_per_change"] = static_cast<double>(frames) / n;
    state.counters["allocs_per_change"] = static_cast<double>(allocations) / n;
}
BENCHMARK(BM_ScreenChange);

}  // namespace
