// The presentation share of a frame: 200 UI widgets (image and button each) on a camera canvas
// and an overlay canvas, 100 animated objects (root motion and an event per loop), a tap every
// other frame and the cameras drawn into an 8 x 8 framebuffer, so the count is about the layer's
// bookkeeping rather than pixel fill. Reports frames per second and allocations per frame after
// warm-up (goal: 0). A second benchmark halves a 1080 x 1920 picture four times (to 68 x 120)
// through pooled temporaries and reports pixels written per second.

#include "battle_core/AllocationCounter.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace eng = Platform::Engine;

// Builds a scene once per benchmark run, steps it until its buffers have settled, then reads the
// global allocation count on either side of the timed loop. In the frame benchmark a single step
// lambda serves both warm-up and measurement: it queues one touch and advances the engine, which
// drives widgets, animators and cameras together. The blit benchmark follows the same pattern with
// a chain lambda, whose first untimed call fills the renderer's pool. Counters are worked out
// after the loop, so their cost stays outside the timing.
constexpr int WidgetCount = 200;
constexpr int AnimatedCount = 100;
constexpr int WarmUpFrames = 10;

// Global because the receivers are components made by the engine; it keeps growing across runs and
// is read just to keep the counting from being optimised away.
long long g_events = 0;

class StepCounter : public eng::Cloneable<StepCounter>, public eng::IAnimationEventReceiver {
public:
    bool OnAnimationEvent(const eng::AnimationEvent&) override {
        ++g_events;
        return true;
    }
};

// Idling comes first in the layer, so the benchmark has to call Play to put its units into Moving.
// The parameter added below must keep the name that Moving refers to.
std::shared_ptr<eng::AnimatorController> WalkController() {
    auto c = std::make_shared<eng::AnimatorController>();
    eng::AnimatorStateData walk{"Moving", 0.5f, true, 1, "MoveSpeed", eng::Vector3{0, 0, 1}, {{0.25f, "Step", "", 0}}};
    eng::AnimatorStateData idle{"Idling", 1, true, 1, "", std::nullopt, {}};
    c->layers.push_back({"Base", {idle, walk}});
    c->parameters.push_back({"MoveSpeed", eng::AnimatorParameterData::Type::Float, 1, false});
    return c;
}

eng::GameObject& MakeCanvas(eng::Engine& e, const char* name, eng::Camera* camera) {
    eng::GameObject& o = e.CreateGameObject(name);
    o.AddComponent<eng::RectTransform>();
    o.AddComponent<eng::Canvas>().SetWorldCamera(camera);
    return o;
}

void BM_PresentationFrame(benchmark::State& state) {
    Modules::Common::ManualClock clock;
    eng::Engine engine(clock);
    engine.GetDevice().SetScreenSize(8, 8);
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    auto& field = engine.CreateGameObject("FieldCamera").AddComponent<eng::Camera>();
    auto& uiCam = engine.CreateGameObject("UiCamera").AddComponent<eng::Camera>();
    uiCam.SetDepth(1);
    uiCam.SetClearFlags(eng::CameraClearFlags::Depth);
    eng::GameObject* canvases[] = {&MakeCanvas(engine, "CameraCanvas", &uiCam), &MakeCanvas(engine, "Overlay", nullptr)};
    // Declared after the engine, so these handles are destroyed before it. The click lambdas hold
    // clicks by reference, so it must stay in scope for as long as frames are stepped.
    std::vector<Modules::Common::Connection> connections;
    long long clicks = 0;
    for (int i = 0; i < WidgetCount; ++i) {
        eng::GameObject& o = engine.CreateGameObject("Widget", &canvases[i % 2]->GetTransform());
        auto& r = o.AddComponent<eng::RectTransform>();
        r.SetSizeDelta({2, 2});
        // Widgets alternate between the two canvases, 100 on each, and pile up around the centre:
        // x runs from -2 to 1 and y from -1 to 1. Widget 7 goes to the overlay at (1, 0).
        r.SetAnchoredPosition({static_cast<float>(i % 4) - 2, static_cast<float>(i % 3) - 1});
        o.AddComponent<eng::Image>();
        connections.push_back(o.AddComponent<eng::Button>().OnClick().Connect([&clicks] { ++clicks; }));
    }
    auto controller = WalkController();
    for (int i = 0; i < AnimatedCount; ++i) {
        eng::GameObject& o = engine.CreateGameObject("Unit");
        auto& a = o.AddComponent<eng::Animator>();
        a.SetController(controller);
        a.SetApplyRootMotion(true);
        // Start offsets run from 0 to 0.99 in steps of 0.01, so the units don't all reach their
        // event in the same frame.
        a.Play("Moving", 0, static_cast<float>(i) / AnimatedCount);
        o.AddComponent<StepCounter>();
    }
    (void)field;
    auto& events = engine.Extension<eng::EventSystem>();
    long long frame = 0;
    auto step = [&] {
        // Even frames press and odd frames release at the middle of the 8 x 8 screen, so one tap
        // spans two frames. The touch is queued before the step that is to handle it.
        events.QueueTouch(0, frame % 2 == 0 ? eng::TouchPhase::Began : eng::TouchPhase::Ended, {4, 4});
        engine.Step(1.0f / 60);
        ++frame;
    };
    for (int i = 0; i < WarmUpFrames; ++i) {
        step();
    }
    long long before = BenchAllocations::Count();
    for (auto _ : state) {
        step();
    }
    long long allocations = BenchAllocations::Count() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["frames"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // A total for the run, warm-up taps included, unlike the per-frame allocation figure.
    state.counters["clicks"] = static_cast<double>(clicks);
    benchmark::DoNotOptimize(g_events);
}
BENCHMARK(BM_PresentationFrame);

void BM_BlitChain(benchmark::State& state) {
    Modules::Common::ManualClock clock;
    eng::Engine engine(clock);
    auto& renderer = engine.Extension<eng::SoftwareRenderer>();
    eng::Texture2D source(1080, 1920);
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            // The casts wrap at 256, so x = 300 stores 44 and the gradient repeats across the
            // picture.
            source.SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 128, 255});
        }
    }
    long long pixels = 0;
    auto chain = [&] {
        const eng::Bitmap* from = &source;
        std::shared_ptr<eng::RenderTexture> held[4];
        int w = source.Width();
        int h = source.Height();
        for (auto& t : held) {
            // Rounds up, so an odd side never loses its last pixel and no side reaches 0: widths
            // go 540, 270, 135, 68 and heights 960, 480, 240, 120.
            w = (w + 1) / 2;
            h = (h + 1) / 2;
            t = renderer.GetTemporary(w, h);
            eng::SoftwareRenderer::Blit(*from, *t);
            pixels += static_cast<long long>(w) * h;
            from = t.get();
        }
        // Released after the last blit, because each temporary is the source of the next one.
        for (auto& t : held) {
            renderer.ReleaseTemporary(t);
        }
        benchmark::DoNotOptimize(from->GetPixel(0, 0));
    };
    chain();
    // Drops the warm-up's pixels so the rate covers timed chains alone, 688,560 pixels apiece.
    pixels = 0;
    long long before = BenchAllocations::Count();
    for (auto _ : state) {
        chain();
    }
    long long allocations = BenchAllocations::Count() - before;
    state.counters["allocs_per_chain"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlitChain)->Unit(benchmark::kMillisecond);

}  // namespace
