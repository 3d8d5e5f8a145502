// The flat painter's fill rate on a 1334 x 750 picture (the program's screen) against the
// per-pixel form it replaced, measured side by side in each iteration: that form converts the
// colour, samples through Bitmap::SampleBilinear and blends on colours for every pixel. Reports
// pixels per second of ours and the ratio (above 1: ours is faster) for an opaque fill, a
// translucent fill over an opaque picture and a translucent picture stretched over the screen.

#include "platform/engine/render/CameraPainter.h"
#include "platform/engine/render/Texture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

namespace eng = Platform::Engine;

constexpr int Width = 1334;
constexpr int Height = 750;

void PeerBlendPixel(eng::Bitmap& target, int x, int y, eng::Color src) {
    if (src.a >= 1) {
        target.SetPixel(x, y, eng::Color32::From(src));
        return;
    }
    eng::Color dst = target.GetPixel(x, y).ToColor();
    float a = src.a + dst.a * (1 - src.a);
    eng::Color out = a > 0 ? (eng::Color{src.r, src.g, src.b, 0} * src.a +
                              eng::Color{dst.r, dst.g, dst.b, 0} * (dst.a * (1 - src.a))) *
                                 (1 / a)
                           : eng::Color::Clear();
    out.a = a;
    target.SetPixel(x, y, eng::Color32::From(out));
}

void PeerFillRect(eng::Bitmap& target, float x0, float y0, float x1, float y1, eng::Color c, const eng::Bitmap* texture,
                  eng::Rect uv) {
    const eng::Painting::PixelSpan span = eng::Painting::Covered(x0, y0, x1, y1, target.Width(), target.Height());
    float w = std::fabs(x1 - x0);
    float h = std::fabs(y1 - y0);
    for (int y = span.y0; y < span.y1; ++y) {
        for (int x = span.x0; x < span.x1; ++x) {
            eng::Color px = c;
            if (texture != nullptr && w > 0 && h > 0) {
                float u = uv.x + uv.width * ((static_cast<float>(x) + 0.5f - std::min(x0, x1)) / w);
                float v = uv.y + uv.height * ((static_cast<float>(y) + 0.5f - std::min(y0, y1)) / h);
                px = texture->SampleBilinear(u, v) * c;
            }
            PeerBlendPixel(target, x, y, px);
        }
    }
}

const eng::Texture2D& Picture() {
    static const eng::Texture2D picture = [] {
        eng::Texture2D t(256, 256);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                t.SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                  static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(128 + (x + y) / 4)});
            }
        }
        return t;
    }();
    return picture;
}

// kind: 0 an opaque flat fill, 1 a translucent flat fill, 2 a translucent picture.
void BM_FlatFill(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const eng::Color colour = kind == 0 ? eng::Color{0.2f, 0.5f, 0.8f, 1} : eng::Color{0.9f, 0.3f, 0.1f, 0.45f};
    const eng::Bitmap* texture = kind == 2 ? &Picture() : nullptr;
    eng::Bitmap ours(Width, Height);
    eng::Bitmap peer(Width, Height);
    ours.Fill({40, 60, 80, 255});
    peer.Fill({40, 60, 80, 255});
    using Clock = std::chrono::steady_clock;
    Clock::duration oursSpent{};
    Clock::duration peerSpent{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        eng::Painting::FillRect(ours, 0, 0, Width, Height, colour, texture, {0, 0, 1, 1});
        auto t1 = Clock::now();
        PeerFillRect(peer, 0, 0, Width, Height, colour, texture, {0, 0, 1, 1});
        auto t2 = Clock::now();
        oursSpent += t1 - t0;
        peerSpent += t2 - t1;
        benchmark::DoNotOptimize(ours.Pixels().data());
        benchmark::DoNotOptimize(peer.Pixels().data());
    }
    if (ours.Pixels() != peer.Pixels()) {
        state.SkipWithError("the fill and the per-pixel form give different pixels");
        return;
    }
    const double pixels = static_cast<double>(Width) * Height * static_cast<double>(state.iterations());
    const double oursSeconds = std::chrono::duration<double>(oursSpent).count();
    const double peerSeconds = std::chrono::duration<double>(peerSpent).count();
    state.counters["Mpixels/s"] = oursSeconds > 0 ? pixels / oursSeconds / 1e6 : 0;
    state.counters["peer Mpixels/s"] = peerSeconds > 0 ? pixels / peerSeconds / 1e6 : 0;
    state.counters["ratio"] = oursSeconds > 0 ? peerSeconds / oursSeconds : 0;
}
BENCHMARK(BM_FlatFill)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
