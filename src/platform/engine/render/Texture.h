#pragma once
// Software pictures: RGBA bytes, row 0 at the bottom (screen coordinates). A texture is a picture
// loaded or made by code; a render texture is a camera or blit target, optionally with a depth
// buffer. Sampling is bilinear with clamped edges.

#include "platform/engine/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Engine {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    static Color32 From(Color c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height) { Resize(width, height); }
    virtual ~Bitmap() = default;

    int Width() const { return _width; }
    int Height() const { return _height; }
    void Resize(int width, int height);
    Color32 GetPixel(int x, int y) const { return _pixels[Index(x, y)]; }
    void SetPixel(int x, int y, Color32 c) {
        _pixels[Index(x, y)] = c;
        ++_changes;
    }
    void Fill(Color32 c);
    // Bilinear at uv in [0, 1]: texel centres at (i + 0.5) / size, edges clamped.
    Color SampleBilinear(float u, float v) const;
    const std::vector<Color32>& Pixels() const { return _pixels; }
    // Counts as a change: the caller may write through it.
    std::vector<Color32>& Pixels() {
        ++_changes;
        return _pixels;
    }
    // Moves with every change of the pixels (fills, writes, resizes, uploads, read-backs): a
    // painter uploads a picture again only when it has moved.
    std::uint64_t ChangeCount() const { return _changes; }
    void MarkChanged() { ++_changes; }

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x); }
    int _width = 0;
    int _height = 0;
    std::vector<Color32> _pixels;
    // Each picture counts from a base of its own, so a cache keyed by address and count never takes
    // a new picture at a freed one's address for the old one.
    static std::uint64_t NewCountBase();
    std::uint64_t _changes = NewCountBase();
};

enum class TextureFormat : std::uint8_t { RGB24 = 3, RGBA32 = 4 };

class Texture2D : public Bitmap {
public:
    using Bitmap::Bitmap;
    Texture2D(int width, int height, TextureFormat f) : Bitmap(width, height), format(f) {}
    std::string name;
    TextureFormat format = TextureFormat::RGBA32;
    // Counts Apply() calls: the moments a real backend would upload. A texture made no longer
    // readable keeps its pixels here (tests read them) but says so.
    void Apply(bool makeNoLongerReadable = false) {
        ++_applyCount;
        MarkChanged();
        _readable = _readable && !makeNoLongerReadable;
    }
    int ApplyCount() const { return _applyCount; }
    bool IsReadable() const { return _readable; }

private:
    int _applyCount = 0;
    bool _readable = true;
};

// A region of a texture shown by UI images and sprite renderers.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect rect;  // in texture pixels
};

class RenderTexture : public Bitmap {
public:
    RenderTexture(int width, int height, bool depthBuffer = false) : Bitmap(width, height), _depthBuffer(depthBuffer) {}
    bool HasDepthBuffer() const { return _depthBuffer; }
    // Releases the pixels; a released texture is empty until resized.
    void Release() { Resize(0, 0); }
    bool IsCreated() const { return Width() > 0; }

private:
    bool _depthBuffer;
};

}  // namespace Platform::Engine
