/*
 * Draws an engine's cameras and canvases into bitmaps on the CPU, or passes the drawing to the
 * backend's painter when it has one. The constructor ties RenderFrame to the engine's render step;
 * a frame draws the cameras by depth, then the overlay canvases, and may be skipped when the
 * digest of its inputs has not changed. The Painting functions find the screen rectangles and fill
 * them, and the digest uses the same selection and geometry as FlatPainter. _screenRead tells
 * whether the bytes of _screen are current, and _mustDraw forces the next frame to be drawn.
 */
#include "platform/engine/render/SoftwareRenderer.h"

#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string_view>

namespace Platform::Engine {

namespace {

// These names link three places: the shared UI materials, the functions registered for Blit, and
// the choice of UiMaterial in QuadOf.
constexpr const char* GreyscaleShader = "UI/Greyscale";
constexpr const char* DisabledShader = "UI/Disabled";
constexpr float DisabledBrightness = 0.5f;

Color Grey(Color c, float brightness) {
    float l = c.Grayscale() * brightness;
    return {l, l, l, c.a};
}

// The digest's steps: a full-avalanche mix per word, so that one changed bit anywhere changes it.
std::uint64_t Mix(std::uint64_t v) {
    v ^= v >> 30;
    v *= 0xbf58476d1ce4e5b9ull;
    v ^= v >> 27;
    v *= 0x94d049bb133111ebull;
    return v ^ (v >> 31);
}
// The running hash is mixed again with each word, so the order of words counts. Mix(0) is 0; the
// added constant lets even a zero word change the hash.
void Add(std::uint64_t& h, std::uint64_t v) { h = Mix(h ^ Mix(v + 0x9e3779b97f4a7c15ull)); }
void Add(std::uint64_t& h, const void* p) { Add(h, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
// The bit pattern is hashed, so 0.0 and -0.0 differ; at worst that costs one needless draw.
void Add(std::uint64_t& h, float f) { Add(h, static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
void Add(std::uint64_t& h, Vector3 v) {
    Add(h, v.x);
    Add(h, v.y);
    Add(h, v.z);
}
void Add(std::uint64_t& h, Color c) {
    Add(h, c.r);
    Add(h, c.g);
    Add(h, c.b);
    Add(h, c.a);
}
void Add(std::uint64_t& h, Rect r) {
    Add(h, r.x);
    Add(h, r.y);
    Add(h, r.width);
    Add(h, r.height);
}
void Add(std::uint64_t& h, std::string_view s) {
    // The library hash need not be the same in another run, which is enough here: digests are
    // compared within one process.
    Add(h, static_cast<std::uint64_t>(std::hash<std::string_view>()(s)));
    Add(h, static_cast<std::uint64_t>(s.size()));
}
// A picture by identity and content: a new picture at a freed one's address has another count.
void AddPicture(std::uint64_t& h, const Bitmap* b) {
    Add(h, static_cast<const void*>(b));
    if (b != nullptr) {
        Add(h, b->ChangeCount());
        // Width fills the upper half. The height passes through 32 bits, so that a sign extension
        // could not spill into the width.
        Add(h, static_cast<std::uint64_t>(b->Width()) << 32 | static_cast<std::uint32_t>(b->Height()));
    }
}
// An object's place as the images of its origin and unit axes: the whole affine map to the world.
void AddPlace(std::uint64_t& h, const Transform& t) {
    Add(h, t.TransformPoint({0, 0, 0}));
    Add(h, t.TransformPoint({1, 0, 0}));
    Add(h, t.TransformPoint({0, 1, 0}));
    Add(h, t.TransformPoint({0, 0, 1}));
}

}  // namespace

const std::shared_ptr<Material>& Material::UIGreyscale() {
    static const auto m = std::make_shared<Material>(GreyscaleShader);
    return m;
}

const std::shared_ptr<Material>& Material::UIDisabled() {
    static const auto m = std::make_shared<Material>(DisabledShader);
    return m;
}

// The step's handler captures this, so the renderer must stay at its address while connected. The
// two registered functions serve Blit with a material; canvas drawing goes through ApplyMaterial
// instead.
SoftwareRenderer::SoftwareRenderer(Engine& engine) : _engine(&engine), _flat(engine) {
    _step = engine.RenderStep().Connect([this] { RenderFrame(); });
    RegisterShader(GreyscaleShader, [](const Material&, int, const Bitmap& src, float u, float v) {
        return Grey(src.SampleBilinear(u, v), 1);
    });
    RegisterShader(DisabledShader, [](const Material&, int, const Bitmap& src, float u, float v) {
        return Grey(src.SampleBilinear(u, v), DisabledBrightness);
    });
}

std::shared_ptr<RenderTexture> SoftwareRenderer::GetTemporary(int width, int height, bool depthBuffer) {
    ++_inUse;
    for (std::size_t i = 0; i < _pool.size(); ++i) {
        auto& t = _pool[i];
        // Size and depth buffer must match exactly. A reused texture still holds its former
        // pixels, so the caller has to overwrite them.
        if (t->Width() == width && t->Height() == height && t->HasDepthBuffer() == depthBuffer) {
            auto found = std::move(t);
            // The last entry fills the gap; the order of the pool has no meaning.
            _pool[i] = std::move(_pool.back());
            _pool.pop_back();
            return found;
        }
    }
    return std::make_shared<RenderTexture>(width, height, depthBuffer);
}

void SoftwareRenderer::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) {
        return;
    }
    if (_inUse > 0) {
        --_inUse;
    }
    // A texture listed twice could be handed to two users at once, hence the search before adding.
    if (std::find(_pool.begin(), _pool.end(), texture) == _pool.end()) {
        _pool.push_back(texture);
    }
}

// The same sampling as Bitmap::SampleBilinear, on the bytes: no conversion to colours and back.
void SoftwareRenderer::Blit(const Bitmap& source, Bitmap& destination) {
    const int w = destination.Width();
    const int h = destination.Height();
    const int sw = source.Width();
    const int sh = source.Height();
    // With no texel to read, the lookups below would index at -1; the result is transparent black
    // instead.
    if (sw == 0 || sh == 0) {
        destination.Fill(Color32{0, 0, 0, 0});
        return;
    }
    const Color32* src = source.Pixels().data();
    Color32* dst = destination.Pixels().data();
    const float sx = static_cast<float>(sw) / static_cast<float>(w);
    const float sy = static_cast<float>(sh) / static_cast<float>(h);
    for (int y = 0; y < h; ++y) {
        // Pixel centres map to texel centres. Scaling 2 rows to 4 gives sy = 0.5: row 1 lands at
        // 1.5 * 0.5 - 0.5 = 0.25, three quarters of texel row 0 and one quarter of row 1. Row 0
        // would land at -0.25 and is clamped to 0.
        float fy = std::clamp((static_cast<float>(y) + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(sh - 1));
        int y0 = static_cast<int>(fy);
        // The last row is its own neighbour, which keeps the read inside the source.
        int y1 = std::min(y0 + 1, sh - 1);
        float ty = fy - static_cast<float>(y0);
        const Color32* row0 = src + static_cast<std::ptrdiff_t>(y0) * sw;
        const Color32* row1 = src + static_cast<std::ptrdiff_t>(y1) * sw;
        Color32* out = dst + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            float fx = std::clamp((static_cast<float>(x) + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(sw - 1));
            int x0 = static_cast<int>(fx);
            int x1 = std::min(x0 + 1, sw - 1);
            float tx = fx - static_cast<float>(x0);
            float w00 = (1 - tx) * (1 - ty);
            float w10 = tx * (1 - ty);
            float w01 = (1 - tx) * ty;
            float w11 = tx * ty;
            // Takes a pointer to member, so one body blends all four channels with the same
            // weights.
            auto mix = [&](std::uint8_t Color32::*c) {
                float v = w00 * static_cast<float>(row0[x0].*c) + w10 * static_cast<float>(row0[x1].*c) +
                          w01 * static_cast<float>(row1[x0].*c) + w11 * static_cast<float>(row1[x1].*c);
                // Adding 0.5 before the cast rounds to nearest; the cap keeps a full channel from
                // passing 255.
                return static_cast<std::uint8_t>(std::min(255.0f, v + 0.5f));
            };
            out[x] = Color32{mix(&Color32::r), mix(&Color32::g), mix(&Color32::b), mix(&Color32::a)};
        }
    }
}

void SoftwareRenderer::Blit(const Bitmap& source, Bitmap& destination, const Material& material, int pass) const {
    auto it = _shaders.find(material.ShaderName());
    // A material whose shader has no registered function falls back to the plain scaled copy.
    if (it == _shaders.end()) {
        Blit(source, destination);
        return;
    }
    const int w = destination.Width();
    const int h = destination.Height();
    for (int y = 0; y < h; ++y) {
        // Samples at the pixel's centre: with h = 4 the rows use v = 0.125, 0.375, 0.625 and
        // 0.875.
        float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        for (int x = 0; x < w; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            destination.SetPixel(x, y, Color32::From(it->second(material, pass, source, u, v)));
        }
    }
}

void SoftwareRenderer::ReadScreenPixels(Texture2D& destination, Rect source, int x, int y) {
    // A backend's frame stays on its side until someone asks for it; the flag limits this to one
    // read-back until the screen is drawn again.
    if (!_screenRead) {
        ReadBack(Painter(), _screen, _screen);
        _screenRead = true;
    }
    const int sx = static_cast<int>(source.x);
    const int sy = static_cast<int>(source.y);
    const int w = static_cast<int>(source.width);
    const int h = static_cast<int>(source.height);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int px = sx + i;
            int py = sy + j;
            int dx = x + i;
            int dy = y + j;
            // Pixels outside the screen or the destination are skipped, so those destination
            // pixels keep their old value.
            if (px < 0 || py < 0 || px >= _screen.Width() || py >= _screen.Height() || dx < 0 || dy < 0 ||
                dx >= destination.Width() || dy >= destination.Height()) {
                continue;
            }
            Color32 c = _screen.GetPixel(px, py);
            // This format has no alpha channel, so the copied pixel counts as opaque whatever the
            // screen held.
            if (destination.format == TextureFormat::RGB24) {
                c.a = 255;
            }
            destination.SetPixel(dx, dy, c);
        }
    }
}

namespace Painting {

void VisibleRenderers(Engine& engine, const Camera& camera, std::vector<Renderer*>& out) {
    out.clear();
    for (Renderer* r : engine.Extension<RendererRegistry>().Renderers()) {
        if (camera.SeesLayer(r->GetGameObject().Layer())) {
            out.push_back(r);
        }
    }
    // Insertion sort: stable without the buffer a library stable sort allocates, and quick on the
    // nearly sorted lists of a frame.
    for (std::size_t i = 1; i < out.size(); ++i) {
        Renderer* r = out[i];
        std::size_t j = i;
        // The comparison is strict, so equal sorting orders don't pass each other and stay in
        // enable order.
        for (; j > 0 && out[j - 1]->SortingOrder() > r->SortingOrder(); --j) {
            out[j] = out[j - 1];
        }
        out[j] = r;
    }
}

// A null camera stands for the overlay: it matches root canvases without a world camera, and no
// culling mask applies to them.
bool DrawnBy(const Canvas& canvas, const Camera* camera) {
    if (!canvas.IsRootCanvas() || canvas.WorldCamera() != camera) {
        return false;
    }
    return camera == nullptr || camera->SeesLayer(canvas.GetGameObject().Layer());
}

Color ApplyMaterial(Color c, UiMaterial material) {
    switch (material) {
        case UiMaterial::Greyscale:
            return Grey(c, 1);
        case UiMaterial::Disabled:
            return Grey(c, DisabledBrightness);
        case UiMaterial::Normal:
            break;
    }
    return c;
}

// Fills q with the graphic's screen box, colour and texture part. Callers reuse one q for many
// graphics, so each field is set anew before a return of true; after false its content must not be
// used.
bool QuadOf(const Graphic& g, const Camera* camera, GraphicQuad& q) {
    RectTransform* rect = g.GetRectTransform();
    if (rect == nullptr) {
        return false;
    }
    auto corners = rect->GetWorldCorners();
    // An inverted box: the first corner replaces all four limits.
    q.x0 = 1e30f;
    q.y0 = 1e30f;
    q.x1 = -1e30f;
    q.y1 = -1e30f;
    for (const Vector3& c : corners) {
        // Without a camera the world corners already are screen pixels.
        Vector3 s = camera != nullptr ? camera->WorldToScreenPoint(c) : c;
        q.x0 = std::min(q.x0, s.x);
        q.y0 = std::min(q.y0, s.y);
        q.x1 = std::max(q.x1, s.x);
        q.y1 = std::max(q.y1, s.y);
    }
    q.color = g.GetColor();
    q.color.a = g.EffectiveAlpha();
    q.material = UiMaterial::Normal;
    if (const auto& m = g.GetMaterial()) {
        if (m->ShaderName() == GreyscaleShader) {
            q.material = UiMaterial::Greyscale;
        } else if (m->ShaderName() == DisabledShader) {
            q.material = UiMaterial::Disabled;
        }
    }
    q.texture = nullptr;
    q.uv = {0, 0, 1, 1};
    if (const auto* raw = dynamic_cast<const RawImage*>(&g)) {
        q.texture = raw->Texture().get();
        q.uv = raw->UvRect();
    } else if (const auto* image = dynamic_cast<const Image*>(&g)) {
        if (image->GetSprite() && image->GetSprite()->texture) {
            const Sprite& sp = *image->GetSprite();
            q.texture = sp.texture.get();
            float tw = static_cast<float>(q.texture->Width());
            float th = static_cast<float>(q.texture->Height());
            // Texels become fractions of the texture: a sprite at x = 64, 32 wide, in a texture
            // 256 wide gets u = 0.25 and width 0.125.
            q.uv = {sp.rect.x / tw, sp.rect.y / th, sp.rect.width / tw, sp.rect.height / th};
            if (image->Type() == ImageType::Filled) {
                // Cut by the same share as the quad below, so the picture is cropped and not
                // squeezed. At a fill of 0.5 a quad from 100 to 300 ends at 200 and shows the left
                // half of the sprite.
                q.uv.width *= image->FillAmount();
            }
        }
        if (image->Type() == ImageType::Filled) {
            q.x1 = q.x0 + (q.x1 - q.x0) * image->FillAmount();  // horizontal fill from the left
        }
    }
    return true;
}

PixelSpan Covered(float x0, float y0, float x1, float y1, int width, int height) {
    PixelSpan p;
    p.x0 = std::max(0, static_cast<int>(std::ceil(std::min(x0, x1) - 0.5f)));
    p.y0 = std::max(0, static_cast<int>(std::ceil(std::min(y0, y1) - 0.5f)));
    p.x1 = std::min(width, static_cast<int>(std::ceil(std::max(x0, x1) - 0.5f)));
    p.y1 = std::min(height, static_cast<int>(std::ceil(std::max(y0, y1) - 0.5f)));
    return p;
}

namespace {

// Byte k as a colour channel: the same value as Color32::ToColor's k / 255.0f.
const std::array<float, 256>& UnitTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int k = 0; k < 256; ++k) {
            t[static_cast<std::size_t>(k)] = static_cast<float>(k) / 255.0f;
        }
        return t;
    }();
    return table;
}

// Color32::From of one channel without the library call: a float in [0, 255] plus 0.5 is exact in
// double, so truncating it rounds half away from zero as lround does. NaN becomes 0.
// Always inlined, like the helpers below: the sanitizer build is unoptimized, and a call per
// channel and pixel would be most of its cost.
[[gnu::always_inline]] inline std::uint8_t Quantize(float v) {
    // The range check comes first, because casting an out-of-range float to an integer is
    // undefined. For example, 0.5 gives 127.5 and is stored as 128.
    const float q = (v > 0 ? (v < 1 ? v : 1.0f) : 0.0f) * 255;
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(q) + 0.5));
}

// Source-over with straight alpha of a translucent source (sa < 1) given premultiplied as
// s[c] = colour * sa; the float steps are those of the per-pixel colour form, in its order, so the
// bytes match it.
[[gnu::always_inline]] inline Color32 Over(const float s[3], float sa, float oneMinusSa, Color32 d, const float* unit) {
    // k is the share of the destination that still shows. Over an opaque pixel, sa = 0.5 gives k =
    // 0.5 and a = 1; over an empty one k = 0 and a = 0.5, and dividing by a brings back the plain
    // source colour.
    const float k = unit[d.a] * oneMinusSa;
    const float a = sa + k;
    // Both sides are fully transparent; this avoids the division by zero below.
    if (!(a > 0)) {
        return {0, 0, 0, 0};
    }
    const float inv = 1 / a;
    return {Quantize((s[0] + unit[d.r] * k) * inv), Quantize((s[1] + unit[d.g] * k) * inv),
            Quantize((s[2] + unit[d.b] * k) * inv), Quantize(a)};
}

void FillFlat(Color32* pixels, int stride, const PixelSpan& span, Color c) {
    // An opaque colour hides what is below, so the rows are overwritten without reading them.
    if (c.a >= 1) {
        const Color32 v = Color32::From(c);
        for (int y = span.y0; y < span.y1; ++y) {
            Color32* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            std::fill(row + span.x0, row + span.x1, v);
        }
        return;
    }
    const float* unit = UnitTable().data();
    const float oneMinus = 1 - c.a;
    const float s[3] = {c.r * c.a, c.g * c.a, c.b * c.a};
    // Over an opaque pixel each channel depends on that channel's byte alone: one table per
    // rectangle, when the rectangle is big enough to repay its 768 entries.
    const long long area = static_cast<long long>(span.x1 - span.x0) * (span.y1 - span.y0);
    std::array<std::array<std::uint8_t, 256>, 3> lut;
    // When this is false the table stays uninitialized, so each read of it must be guarded by
    // useLut.
    const bool useLut = area >= 512;
    std::uint8_t opaqueAlpha = 0;
    if (useLut) {
        // Summed as in Over and not written as 1, so that table and direct blend give the same
        // bytes even when the float sum is slightly off.
        const float a = c.a + oneMinus;  // the destination alpha is 1
        const float inv = 1 / a;
        opaqueAlpha = Quantize(a);
        for (int ch = 0; ch < 3; ++ch) {
            for (int k = 0; k < 256; ++k) {
                lut[static_cast<std::size_t>(ch)][static_cast<std::size_t>(k)] =
                    a > 0 ? Quantize((s[ch] + unit[k] * oneMinus) * inv) : std::uint8_t{0};
            }
        }
    }
    for (int y = span.y0; y < span.y1; ++y) {
        Color32* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = span.x0; x < span.x1; ++x) {
            Color32& p = row[x];
            // The table assumes an opaque destination; a pixel with any other alpha takes the full
            // blend.
            if (useLut && p.a == 255) {
                p = {lut[0][p.r], lut[1][p.g], lut[2][p.b], opaqueAlpha};
            } else {
                p = Over(s, c.a, oneMinus, p, unit);
            }
        }
    }
}

// Texel columns (or rows) of a sampled rectangle: Bitmap::SampleBilinear's lookup, done once.
struct TexelStep {
    int i0 = 0, i1 = 0;
    float t = 0;
};

// Example: uv = 0.5 on 4 texels gives 1.5, so i0 = 1, i1 = 2 and t = 0.5. Coordinates outside 0 to
// 1 stick to the edge texel and don't repeat, and NaN ends at texel 0. The size must be at least
// 1.
TexelStep StepAt(float uv, int size) {
    const float f = uv * static_cast<float>(size) - 0.5f;
    const float clamped = f > 0 ? std::min(f, static_cast<float>(size - 1)) : 0.0f;
    TexelStep s;
    s.i0 = static_cast<int>(clamped);
    s.i1 = std::min(s.i0 + 1, size - 1);
    s.t = clamped - static_cast<float>(s.i0);
    return s;
}

[[gnu::always_inline]] inline float Bilinear(float c00, float c10, float c01, float c11, float tx, float ty) {
    return (c00 * (1 - tx) + c10 * tx) * (1 - ty) + (c01 * (1 - tx) + c11 * tx) * ty;
}

// Columns per strip: the lookups live on the stack.
constexpr int StripColumns = 256;

void FillSampled(Color32* pixels, int stride, const PixelSpan& span, Color c, const Bitmap& texture, Rect uv,
                 float left, float bottom, float w, float h) {
    const float* unit = UnitTable().data();
    const Color32* texels = texture.Pixels().data();
    const int tw = texture.Width();
    const int th = texture.Height();
    TexelStep columns[StripColumns];
    // A span of 600 columns runs as strips of 256, 256 and 88. The column lookups are shared by
    // all rows of a strip, while the row lookup is repeated for each strip.
    for (int strip = span.x0; strip < span.x1; strip += StripColumns) {
        const int end = std::min(span.x1, strip + StripColumns);
        for (int x = strip; x < end; ++x) {
            // Measured from the rectangle's own left edge and full width, not from the clipped
            // span, so a picture partly off the target keeps its place and scale.
            columns[x - strip] = StepAt(uv.x + uv.width * ((static_cast<float>(x) + 0.5f - left) / w), tw);
        }
        for (int y = span.y0; y < span.y1; ++y) {
            const TexelStep r = StepAt(uv.y + uv.height * ((static_cast<float>(y) + 0.5f - bottom) / h), th);
            const Color32* row0 = texels + static_cast<std::ptrdiff_t>(r.i0) * tw;
            const Color32* row1 = texels + static_cast<std::ptrdiff_t>(r.i1) * tw;
            const float ty = r.t;
            Color32* out = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = strip; x < end; ++x) {
                const TexelStep& col = columns[x - strip];
                const Color32 c00 = row0[col.i0];
                const Color32 c10 = row0[col.i1];
                const Color32 c01 = row1[col.i0];
                const Color32 c11 = row1[col.i1];
                // Bitmap::SampleBilinear's sums, channel by channel, times the colour.
                const float sr = Bilinear(unit[c00.r], unit[c10.r], unit[c01.r], unit[c11.r], col.t, ty) * c.r;
                const float sg = Bilinear(unit[c00.g], unit[c10.g], unit[c01.g], unit[c11.g], col.t, ty) * c.g;
                const float sb = Bilinear(unit[c00.b], unit[c10.b], unit[c01.b], unit[c11.b], col.t, ty) * c.b;
                const float sa = Bilinear(unit[c00.a], unit[c10.a], unit[c01.a], unit[c11.a], col.t, ty) * c.a;
                // The alpha is known only after sampling, so the choice between overwriting and
                // blending is made per pixel.
                if (sa >= 1) {
                    out[x] = {Quantize(sr), Quantize(sg), Quantize(sb), Quantize(sa)};
                } else {
                    // Over expects premultiplied colour; the sampled sums are straight, so alpha
                    // is multiplied in here.
                    const float s[3] = {sr * sa, sg * sa, sb * sa};
                    out[x] = Over(s, sa, 1 - sa, out[x], unit);
                }
            }
        }
    }
}

}  // namespace

void FillRect(Bitmap& target, float x0, float y0, float x1, float y1, Color c, const Bitmap* texture, Rect uv) {
    const PixelSpan span = Covered(x0, y0, x1, y1, target.Width(), target.Height());
    if (span.Empty()) {
        return;
    }
    const float w = std::fabs(x1 - x0);
    const float h = std::fabs(y1 - y0);
    Color32* pixels = target.Pixels().data();
    // Written as !(w > 0) so that NaN is caught too; FillSampled divides by both sizes.
    if (texture == nullptr || !(w > 0) || !(h > 0)) {
        FillFlat(pixels, target.Width(), span, c);
    } else if (texture->Width() == 0 || texture->Height() == 0) {
        FillFlat(pixels, target.Width(), span, Color::Clear() * c);
    } else {
        FillSampled(pixels, target.Width(), span, c, *texture, uv, std::min(x0, x1), std::min(y0, y1), w, h);
    }
}

// Boxes the eight projected corners of the world box. That box is already axis-aligned around the
// object, so the result can be larger than the object's outline.
Rect ProjectedBounds(const Camera& camera, const Renderer& renderer) {
    Bounds b = renderer.WorldBounds();
    Vector3 lo = b.Min();
    Vector3 hi = b.Max();
    float x0 = 1e30f;
    float y0 = 1e30f;
    float x1 = -1e30f;
    float y1 = -1e30f;
    for (int i = 0; i < 8; ++i) {
        Vector3 s = camera.WorldToScreenPoint({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Painting

FlatPainter::FlatPainter(Engine& engine) : _engine(&engine) {
    // Room for a usual frame up front; the lists are cleared and reused, so they grow only beyond
    // that.
    _renderers.reserve(256);
    _graphics.reserve(256);
}

void FlatPainter::Clear(RenderTexture& target, Color color) { target.Fill(Color32::From(color)); }

void FlatPainter::ReadBack(RenderTexture& target, Bitmap& into) {
    // This painter draws straight into the target's bytes, so reading a target into itself has
    // nothing to do. Otherwise just the pixels are copied, and both bitmaps must already have the
    // same dimensions.
    if (&into != &target) {
        into.Pixels() = target.Pixels();
    }
}

void FlatPainter::Put(const Bitmap& picture, RenderTexture& target) {
    if (&picture != &target) {
        target.Pixels() = picture.Pixels();
    }
}

void FlatPainter::DrawCanvas(const Canvas& canvas, const Camera* camera, Bitmap& target) {
    // Graphics are painted in the order they are collected, later ones over earlier ones.
    _graphics.clear();
    canvas.CollectGraphics(_graphics);
    Painting::GraphicQuad q;
    for (Graphic* g : _graphics) {
        // A fully transparent graphic (the input mask's blocker, a hidden cover) changes no
        // colour, and skipping it leaves the target's alpha as it is.
        if (g->EffectiveAlpha() <= 0) {
            continue;
        }
        if (Painting::QuadOf(*g, camera, q)) {
            Painting::FillRect(target, q.x0, q.y0, q.x1, q.y1, Painting::ApplyMaterial(q.color, q.material), q.texture, q.uv);
        }
    }
}

void FlatPainter::DrawCamera(Camera& camera, RenderTexture& target) {
    Painting::VisibleRenderers(*_engine, camera, _renderers);
    for (Renderer* r : _renderers) {
        if (auto* mf = r->GetComponent<MeshFilter>(); mf != nullptr && mf->GetMesh()) {
            // The fill below needs just the bounds, but the upload must still happen: it clears
            // the dirty flag and moves the count that PictureDigest reads.
            mf->GetMesh()->UploadIfDirty();
        }
        Rect s = Painting::ProjectedBounds(camera, *r);
        Color c = r->EffectiveColor();
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) {
            c = c * sprite->GetColor();
        }
        Painting::FillRect(target, s.x, s.y, s.XMax(), s.YMax(), c, nullptr, {});
    }
    // Canvases come after the renderers, so they cover them whatever the sorting orders are.
    for (Canvas* canvas : _engine->Extension<CanvasRegistry>().Canvases()) {
        if (Painting::DrawnBy(*canvas, &camera)) {
            DrawCanvas(*canvas, &camera, target);
        }
    }
}

void FlatPainter::DrawOverlay(Engine& engine, RenderTexture& screen) {
    for (Canvas* canvas : engine.Extension<CanvasRegistry>().Canvases()) {
        if (Painting::DrawnBy(*canvas, nullptr)) {
            DrawCanvas(*canvas, nullptr, screen);
        }
    }
}

ICameraPainter& SoftwareRenderer::Painter() {
    // Asked for at each use and not stored, so a change of the backend's painter is picked up by
    // the next call.
    ICameraPainter* p = _engine->GetRenderBackend().Painter();
    return p != nullptr ? *p : _flat;
}

void SoftwareRenderer::ReadBack(ICameraPainter& painter, RenderTexture& target, Bitmap& into) {
    painter.ReadBack(target, into);
    // The bytes were replaced behind the bitmap's back; the new change count lets AddPicture
    // notice it.
    into.MarkChanged();
    ++_readBacks;
}

// Draws one camera into its target texture or the screen. Inside a frame, RenderFrame settles the
// screen's state afterwards; a call from elsewhere has to leave readable bytes behind and forces
// the next frame.
void SoftwareRenderer::RenderCamera(Camera& camera, bool inFrame) {
    const Device& d = _engine->GetDevice();
    // RenderFrame has done this already, but a direct call may come first after a change of the
    // screen size.
    if (!camera.TargetTexture() && (_screen.Width() != d.ScreenWidth() || _screen.Height() != d.ScreenHeight())) {
        _screen.Resize(d.ScreenWidth(), d.ScreenHeight());
    }
    ICameraPainter& painter = Painter();
    const bool flat = &painter == &_flat;
    RenderTexture& target = camera.TargetTexture() ? *camera.TargetTexture() : _screen;
    if (camera.ClearFlags() == CameraClearFlags::SolidColor) {
        painter.Clear(target, camera.BackgroundColor());
    }
    painter.DrawCamera(camera, target);
    if (camera.GetPostRender()) {
        // The hook sees what the lower-depth cameras left plus this camera's drawing.
        auto source = GetTemporary(target.Width(), target.Height(), target.HasDepthBuffer());
        ReadBack(painter, target, *source);
        camera.GetPostRender()(*source, target);
        // The hook wrote into the target's bytes; a backend painter has to take them back before
        // anything more is drawn there. The flat painter sees the same object twice and does
        // nothing.
        painter.Put(target, target);
        ReleaseTemporary(source);
        if (&target == &_screen) {
            _screenRead = true;
        }
    } else if (!flat) {
        // Outside a frame the caller may look at the target at once, so it is read back now.
        // Inside a frame this is put off, as the screen is read on demand.
        if (!inFrame) {
            ReadBack(painter, target, target);
        }
        if (&target == &_screen) {
            _screenRead = !inFrame;
        }
    }
    ++camera._renderCount;
    // This drawing may have changed a picture without changing the digest, so the next frame must
    // not be skipped.
    if (!inFrame) {
        _mustDraw = true;
    }
    // Comes last, so handlers find the target, the flags and the count up to date.
    camera.Rendered().Invoke(camera);
}

void SoftwareRenderer::DigestCanvases(const Camera* camera, std::uint64_t& h) {
    Painting::GraphicQuad q;
    for (Canvas* canvas : _engine->Extension<CanvasRegistry>().Canvases()) {
        if (!Painting::DrawnBy(*canvas, camera)) {
            continue;
        }
        Add(h, static_cast<const void*>(canvas));
        _digestGraphics.clear();
        canvas->CollectGraphics(_digestGraphics);
        for (const Graphic* g : _digestGraphics) {
            const float alpha = g->EffectiveAlpha();
            // The same tests as in DrawCanvas: a change in a graphic that isn't painted causes no
            // redraw.
            if (alpha <= 0 || !Painting::QuadOf(*g, camera, q)) {
                continue;  // drawn by no painter
            }
            Add(h, static_cast<const void*>(g));
            Add(h, q.x0);
            Add(h, q.y0);
            Add(h, q.x1);
            Add(h, q.y1);
            Add(h, q.color);
            AddPicture(h, q.texture);
            Add(h, q.uv);
            Add(h, static_cast<std::uint64_t>(q.material));
            if (const auto* text = dynamic_cast<const Text*>(g)) {
                Add(h, std::string_view(text->GetText()));
                Add(h, std::string_view(text->FontName()));
                // Packed into separate bits: size from bit 16, alignment from bit 8, overflow from
                // bit 1 and rich text in bit 0. A setting with more values must not grow into its
                // neighbour.
                Add(h, static_cast<std::uint64_t>(text->FontSize()) << 16 |
                           static_cast<std::uint64_t>(text->Alignment()) << 8 |
                           static_cast<std::uint64_t>(text->HorizontalOverflow()) << 1 |
                           (text->SupportRichText() ? 1u : 0u));
                // Glyphs scale with the rectangle's units against its pixels.
                if (const RectTransform* rect = text->GetRectTransform()) {
                    Add(h, rect->GetRect().height);
                }
            }
        }
    }
}

// Hashes the inputs of a frame without drawing it. Whatever a painter starts to read has to be
// added here as well, or a change of it alone would leave the old picture on the screen.
std::uint64_t SoftwareRenderer::PictureDigest() {
    std::uint64_t h = 0;
    const Device& d = _engine->GetDevice();
    Add(h, static_cast<std::uint64_t>(d.ScreenWidth()) << 32 | static_cast<std::uint32_t>(d.ScreenHeight()));
    for (Camera* camera : _engine->Extension<CameraRegistry>().ByDepth()) {
        Add(h, static_cast<const void*>(camera));
        Add(h, camera->GetTransform().Position());
        const Quaternion r = camera->GetTransform().Rotation();
        // Color serves here as a carrier for four floats, as it does for the texture scale and
        // offset below.
        Add(h, Color{r.x, r.y, r.z, r.w});
        Add(h, static_cast<std::uint64_t>(camera->Orthographic()) << 8 | static_cast<std::uint64_t>(camera->ClearFlags()));
        Add(h, camera->OrthographicSize());
        Add(h, camera->FieldOfView());
        Add(h, camera->NearClipPlane());
        Add(h, camera->FarClipPlane());
        Add(h, static_cast<std::uint64_t>(camera->CullingMask()));
        Add(h, camera->BackgroundColor());
        AddPicture(h, camera->TargetTexture().get());
        Painting::VisibleRenderers(*_engine, *camera, _digestRenderers);
        for (const Renderer* r : _digestRenderers) {
            Add(h, static_cast<const void*>(r));
            Add(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(r->SortingOrder())));
            AddPlace(h, r->GetTransform());
            const Bounds b = r->LocalBounds();
            Add(h, b.center);
            Add(h, b.size);
            Add(h, r->EffectiveColor());
            const Vector4 st = r->EffectiveMainTexST();
            Add(h, Color{st.x, st.y, st.z, st.w});
            if (const auto& material = r->SharedMaterial()) {
                Add(h, static_cast<const void*>(material.get()));
                AddPicture(h, material->MainTexture().get());
            }
            if (const auto* filter = r->GetComponent<MeshFilter>(); filter != nullptr && filter->GetMesh()) {
                // A changed mesh is dirty until its draw uploads it, which moves the count.
                const Mesh& mesh = *filter->GetMesh();
                Add(h, static_cast<const void*>(&mesh));
                // An upload count of 3 hashes as 3 while clean and as 4 once changed. After the
                // draw the count is 4 and the flag is clear, still 4, so the next frame can be
                // kept.
                Add(h, static_cast<std::uint64_t>(mesh.UploadCount()) + (mesh.IsDirty() ? 1u : 0u));
            }
            if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(r)) {
                Add(h, sprite->GetColor());
                if (const auto& s = sprite->GetSprite()) {
                    Add(h, static_cast<const void*>(s.get()));
                    AddPicture(h, s->texture.get());
                    Add(h, s->rect);
                }
            }
        }
        DigestCanvases(camera, h);
    }
    DigestCanvases(nullptr, h);
    return h;
}

void SoftwareRenderer::RenderFrame() {
    if (!_drawsFrames) {
        return;
    }
    const Device& d = _engine->GetDevice();
    if (_screen.Width() != d.ScreenWidth() || _screen.Height() != d.ScreenHeight()) {
        _screen.Resize(d.ScreenWidth(), d.ScreenHeight());
    }
    if (_drawOnlyChanges) {
        bool hooked = false;
        for (const Camera* camera : _engine->Extension<CameraRegistry>().ByDepth()) {
            // A hook may paint something new from state the digest can't see, so one hooked camera
            // is enough to have each frame drawn.
            hooked = hooked || static_cast<bool>(camera->GetPostRender());
        }
        const std::uint64_t digest = PictureDigest();
        if (!_mustDraw && !hooked && digest == _lastDigest) {
            _lastFrameDrawn = false;
            ++_framesKept;
            return;
        }
        // Stored also when the draw was forced, so that the following frame is compared with what
        // is now on the screen.
        _lastDigest = digest;
    }
    // Cleared before the cameras run: a Rendered handler that draws a camera outside the frame
    // sets it again, and that must last until the next frame.
    _mustDraw = false;
    _lastFrameDrawn = true;
    ICameraPainter& painter = Painter();
    painter.BeginFrame(_screen);
    for (Camera* camera : _engine->Extension<CameraRegistry>().ByDepth()) {
        RenderCamera(*camera, true);
    }
    // Overlay canvases go over the finished pictures of all cameras, and before EndFrame closes
    // the frame.
    painter.DrawOverlay(*_engine, _screen);
    painter.EndFrame(_screen);
    // Overrides what RenderCamera left in the flag, since the overlay was drawn later. The flat
    // painter's bytes are current; a backend's must first be read back by ReadScreenPixels.
    _screenRead = &painter == &_flat;
    ++_frames;
}

}  // namespace Platform::Engine
