// One frame at 1334 x 750 of a scene the size of a battle screen, painted through SDL: a 46 x 38
// grid of coloured cells (one vertex-coloured mesh), 100 textured quads, 60 widgets and 20 texts
// on a camera canvas. Reports milliseconds per frame (goal: under 8, so 60 frames a second hold),
// the text cache's hit ratio and allocations per frame after warm-up (goal: 0), on the software
// surface and, where a display is open (Xvfb in CI), in a window.

#include "battle_core/AllocationCounter.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/SdlPictureBackend.h"
#include "platform/window/SdlWindowBackend.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace eng = Platform::Engine;
namespace win = Platform::Window;

constexpr int ScreenWidth = 1334;
constexpr int ScreenHeight = 750;
// With cells of 20 x 18 the grid covers 920 x 684 pixels, which fits inside the screen.
constexpr int GridColumns = 46;
constexpr int GridRows = 38;
constexpr int QuadCount = 100;
constexpr int WidgetCount = 60;
constexpr int TextCount = 20;
constexpr int WarmUpFrames = 10;

// Fills a newly made engine with the whole scene and boots it on the way, so call it once, before
// any step. Two cameras split the work by layer: one takes the grid and sprites, the other the
// canvas.
void BuildScene(eng::Engine& engine) {
    engine.GetDevice().SetScreenSize(ScreenWidth, ScreenHeight);
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    // World units are pixels, the origin at the screen's centre.
    auto& field = engine.CreateGameObject("Field").AddComponent<eng::Camera>();
    // Orthographic size is half the visible height: 375 units each way over 750 pixels makes one
    // unit one pixel.
    field.SetOrthographicSize(ScreenHeight / 2.0f);
    field.GetTransform().SetPosition({0, 0, -10});
    field.SetBackgroundColor({0.1f, 0.1f, 0.2f});
    // The grid and the sprites never set a layer, so they rely on the default being 0.
    field.SetCullingMask(1u << 0);
    auto& ui = engine.CreateGameObject("Ui").AddComponent<eng::Camera>();
    ui.SetOrthographicSize(ScreenHeight / 2.0f);
    ui.GetTransform().SetPosition({0, 0, -10});
    ui.SetDepth(10);
    // Clearing depth alone keeps the field's picture underneath; clearing colour here would wipe
    // it.
    ui.SetClearFlags(eng::CameraClearFlags::Depth);
    // Bit 5 must match the SetLayer(5) calls on the canvas and on each widget.
    ui.SetCullingMask(1u << 5);

    // The grid: cells 20 x 18 px, clockwise quads, two teams' colours in a checker.
    auto grid = std::make_shared<eng::Mesh>();
    std::vector<eng::Vector3> vertices;
    std::vector<eng::Color> colors;
    std::vector<int> triangles;
    const float cw = 20;
    const float ch = 18;
    for (int y = 0; y < GridRows; ++y) {
        for (int x = 0; x < GridColumns; ++x) {
            // Subtracting half the count centres the grid: column 0 starts at (0 - 23) * 20 =
            // -460, and column 45 starts at 440 and ends at 460.
            const float x0 = (static_cast<float>(x) - GridColumns / 2.0f) * cw;
            const float y0 = (static_cast<float>(y) - GridRows / 2.0f) * ch;
            // Must be read before the insert, as it is the index of this cell's first corner: 0
            // for the first cell, 4 for the second.
            const int base = static_cast<int>(vertices.size());
            // Corners go bottom left, top left, bottom right, top right; the triangle indices
            // below depend on this order.
            vertices.insert(vertices.end(), {{x0, y0, 0}, {x0, y0 + ch, 0}, {x0 + cw, y0, 0}, {x0 + cw, y0 + ch, 0}});
            const eng::Color c = (x + y) % 2 == 0 ? eng::Color{0.9f, 0.3f, 0.2f} : eng::Color{0.2f, 0.5f, 0.9f};
            // One colour per vertex, in the same order as the vertices. Neighbouring cells differ
            // in colour, so they cannot share corners, and four equal values keep a cell flat.
            colors.insert(colors.end(), {c, c, c, c});
            // The second cell gives 4, 5, 6 and 5, 7, 6, both clockwise.
            triangles.insert(triangles.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
        }
    }
    grid->SetVertices(vertices);
    grid->SetColors(colors);
    grid->SetTriangles(triangles);
    eng::GameObject& gridObject = engine.CreateGameObject("Grid");
    gridObject.AddComponent<eng::MeshFilter>().SetMesh(grid);
    gridObject.AddComponent<eng::MeshRenderer>();

    auto texture = std::make_shared<eng::Texture2D>(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The largest product is 63 * 4 = 252, which fits a byte; a texture wider or taller
            // than 64 would wrap.
            texture->SetPixel(x, y, {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 128, 255});
        }
    }
    // One sprite serves all the quads and every second image widget.
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->texture = texture;
    sprite->rect = {0, 0, 64, 64};
    for (int i = 0; i < QuadCount; ++i) {
        eng::GameObject& o = engine.CreateGameObject("Unit");
        // Integer arithmetic lays out 5 rows of 20, from -570 to 570 across and -240 to 240 up.
        // For i = 27 that is column 7, row 1: x = -150, y = -120.
        o.GetTransform().SetPosition({static_cast<float>(i % 20 * 60 - 570), static_cast<float>(i / 20 * 120 - 240), 0});
        auto& r = o.AddComponent<eng::SpriteRenderer>();
        r.SetSprite(sprite);
        r.SetSortingOrder(1);
    }

    eng::GameObject& canvas = engine.CreateGameObject("Canvas");
    canvas.SetLayer(5);
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>().SetWorldCamera(&ui);
    // One index runs through both kinds, so the texts continue the images' layout of 10 to a row:
    // 0 to 59 are images, 60 to 79 texts. For i = 65, x = 65 and y = 180.
    for (int i = 0; i < WidgetCount + TextCount; ++i) {
        eng::GameObject& o = engine.CreateGameObject("Widget", &canvas.GetTransform());
        o.SetLayer(5);
        auto& rect = o.AddComponent<eng::RectTransform>();
        rect.SetSizeDelta({120, 40});
        rect.SetAnchoredPosition({static_cast<float>(i % 10 * 130 - 585), static_cast<float>(i / 10 * 80 - 300)});
        if (i < WidgetCount) {
            auto& image = o.AddComponent<eng::Image>();
            image.SetColor({1, 1, 1, 0.8f});
            // Odd images get no sprite, so both cases are painted.
            if (i % 2 == 0) {
                image.SetSprite(sprite);
            }
        } else {
            auto& text = o.AddComponent<eng::Text>();
            // The index makes the 20 strings distinct, and none changes later, so repeated frames
            // ask for the same texts.
            text.SetText("Label " + std::to_string(i) + " <color=#FFD000>x2</color>");
            text.SetFontSize(18);
            text.SetAlignment(eng::TextAnchor::MiddleCenter);
        }
    }
}

// Steps the engine through unmeasured frames, then measured ones, calling beforeStep ahead of
// each. The painter must belong to this engine's backend, or the hit ratio describes another
// picture.
void RunFrames(benchmark::State& state, eng::Engine& engine, win::SdlPainter& painter,
               const std::function<void()>& beforeStep) {
    for (int i = 0; i < WarmUpFrames; ++i) {
        beforeStep();
        engine.Step(1.0f / 60);
    }
    // These totals include the warm-up, so they are noted here and subtracted at the end.
    const long long hits = painter.TextCacheHits();
    const long long misses = painter.TextCacheMisses();
    const long long before = BenchAllocations::Count();
    double seconds = 0;
    for (auto _ : state) {
        // Runs before the clock is read, so ms_per_frame leaves it out, while the allocation count
        // and the benchmark's own time include it.
        beforeStep();
        const auto start = std::chrono::steady_clock::now();
        engine.Step(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const long long allocations = BenchAllocations::Count() - before;  // before the counters allocate
    const double frames = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = seconds * 1000 / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    const double h = static_cast<double>(painter.TextCacheHits() - hits);
    const double m = static_cast<double>(painter.TextCacheMisses() - misses);
    // With no lookups at all the ratio is reported as 0, which avoids dividing by zero.
    state.counters["text_hit_ratio"] = h + m > 0 ? h / (h + m) : 0;
}

void BM_SurfaceFrame(benchmark::State& state) {
    Modules::Common::ManualClock clock;
    auto made = std::make_unique<win::SdlPictureBackend>();
    // Taken before the backend moves into the engine. Moving the unique_ptr does not move the
    // object, so the reference holds as long as the engine keeps the backend.
    win::SdlPainter& painter = made->GetPainter();
    eng::Engine engine(clock, std::move(made));
    BuildScene(engine);
    RunFrames(state, engine, painter, [] {});
}
BENCHMARK(BM_SurfaceFrame)->Unit(benchmark::kMillisecond);

void BM_WindowFrame(benchmark::State& state) {
    std::unique_ptr<win::SdlWindowBackend> made;
    // Having no display is an expected case: the benchmark is marked as skipped with the reason
    // and the others still run.
    try {
        made = std::make_unique<win::SdlWindowBackend>(ScreenWidth, ScreenHeight);
    } catch (const win::WindowUnavailable& e) {
        state.SkipWithError(e.what());
        return;
    }
    // The pointer is given away below, so this reference is what still reaches the window for its
    // events, painter and renderer name.
    win::SdlWindowBackend& window = *made;
    Modules::Common::ManualClock clock;
    eng::Engine engine(clock, std::move(made));
    BuildScene(engine);
    RunFrames(state, engine, window.GetPainter(), [&] { window.PumpEvents(engine); });
    state.SetLabel(window.RendererName());
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond);

}  // namespace
