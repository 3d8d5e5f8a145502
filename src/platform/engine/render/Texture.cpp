/*
 * Converts colours to bytes and keeps a bitmap's pixels in step with its change count. Resizing or
 * filling moves the count, which starts from a base handed out by a shared counter. Sampling
 * blends four neighbouring texels as float colours.
 */
#include "platform/engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Platform::Engine {

Color32 Color32::From(Color c) {
    // Rounds to the nearest step, so 0.5 gives 127.5 and is stored as 128.
    auto q = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

// Bases lie 2^32 apart, which leaves that many changes before one count reaches the next base.
// Relaxed order is enough because only distinct values matter.
std::uint64_t Bitmap::NewCountBase() {
    static std::atomic<std::uint64_t> next{0};
    return (next.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}

void Bitmap::Resize(int width, int height) {
    _width = std::max(0, width);
    _height = std::max(0, height);
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), Color32{0, 0, 0, 0});
    ++_changes;
}

void Bitmap::Fill(Color32 c) {
    std::fill(_pixels.begin(), _pixels.end(), c);
    ++_changes;
}

namespace {

// Into [0, size - 1]. NaN, which std::clamp passes through to an undefined cast to int, takes the
// first edge.
float ClampTexel(float f, int size) { return f > 0 ? std::min(f, static_cast<float>(size - 1)) : 0.0f; }

}  // namespace

Color Bitmap::SampleBilinear(float u, float v) const {
    if (_width == 0 || _height == 0) {
        return Color::Clear();
    }
    // Subtracting 0.5 puts texel centres on whole numbers: at width 4, u = 0.5 gives 1.5, an equal
    // mix of texels 1 and 2.
    float fx = ClampTexel(u * static_cast<float>(_width) - 0.5f, _width);
    float fy = ClampTexel(v * static_cast<float>(_height) - 0.5f, _height);
    int x0 = static_cast<int>(fx);
    int y0 = static_cast<int>(fy);
    int x1 = std::min(x0 + 1, _width - 1);
    int y1 = std::min(y0 + 1, _height - 1);
    float tx = fx - static_cast<float>(x0);
    float ty = fy - static_cast<float>(y0);
    Color c00 = GetPixel(x0, y0).ToColor();
    Color c10 = GetPixel(x1, y0).ToColor();
    Color c01 = GetPixel(x0, y1).ToColor();
    Color c11 = GetPixel(x1, y1).ToColor();
    return (c00 * (1 - tx) + c10 * tx) * (1 - ty) + (c01 * (1 - tx) + c11 * tx) * ty;
}

}  // namespace Platform::Engine
