/*
 * Paints engine cameras and canvases through an SDL renderer, into one texture per render target.
 * A frame runs BeginFrame, then Clear, DrawCamera and DrawOverlay as the caller orders them, then
 * EndFrame, which evicts what has gone unused. Several caches save work: bitmaps are uploaded when
 * their change count moves, text layouts sit in a least-recently-used list, and a target's
 * repeating first mesh draws are kept as a picture. That last cache holds draws back, so code that
 * draws anything but a mesh on a target, or reads or replaces it, has to call EndLog first.
 */
#include "platform/window/SdlPainter.h"

#include "foundation/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/RichText.h"
#include "platform/window/SoftwareQuads.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

namespace Platform::Window {

namespace eng = Platform::Engine;
using eng::Color32;
using eng::Painting::UiMaterial;

namespace {

// Read-backs ask for the bytes of Color32, in order.
constexpr Uint32 PixelFormat = SDL_PIXELFORMAT_RGBA32;
// Textures hold ARGB words: SDL's software renderer fills and blends that format on its fast paths
// (for others it blends a pixel at a time through the format's masks).
constexpr Uint32 TextureFormat = SDL_PIXELFORMAT_ARGB8888;

// Packs by value, not by memory order, as SDL's packed formats expect on either byte order: r 255,
// g 128, b 0, a 255 gives 0xFFFF8000.
Uint32 ArgbOf(Color32 c) {
    return static_cast<Uint32>(c.a) << 24 | static_cast<Uint32>(c.r) << 16 | static_cast<Uint32>(c.g) << 8 | c.b;
}
constexpr int MaxFontSize = 512;                      // larger sizes are taken as this

SDL_Color ToSdl(Color32 c) { return {c.r, c.g, c.b, c.a}; }

// The converted colour is baked into the uploaded words by FlipInto, which is why the material has
// to be part of PictureKey.
Color32 GreyOf(Color32 c, UiMaterial m) {
    eng::Color g = eng::Painting::ApplyMaterial(c.ToColor(), m);
    return Color32::From(g);
}

// One bitmap shown under two materials holds two textures. Changed pixels do not alter the key;
// Picture::changes detects those.
struct PictureKey {
    const eng::Bitmap* bitmap;
    UiMaterial material;
    bool operator==(const PictureKey&) const = default;
};
struct PictureKeyHash {
    std::size_t operator()(const PictureKey& k) const {
        return std::hash<const void*>()(k.bitmap) ^ (static_cast<std::size_t>(k.material) << 1);
    }
};

struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // The bitmap's change count at the last upload; a different count now means the texture is
    // stale.
    std::uint64_t changes = 0;
    // Frame number of the last use, from which Evict measures the age.
    long long used = 0;
    long long upload = 0;  // the painter's upload count at this picture's last upload
};

// A picture's rectangle scaled to a widget's size, kept while the picture is unchanged.
struct ScaledKey {
    SDL_Texture* source;
    int x, y, w, h;  // the source rectangle
    int width, height;
    bool operator==(const ScaledKey&) const = default;
};
struct ScaledKeyHash {
    std::size_t operator()(const ScaledKey& k) const {
        std::size_t h = std::hash<const void*>()(k.source);
        for (int v : {k.x, k.y, k.w, k.h, k.width, k.height}) {
            h = h * 1000003u ^ static_cast<std::size_t>(v);
        }
        return h;
    }
};


// Everything besides the characters that alters a rendered layout. DrawText sets the colour's
// alpha to 1 before filling this in and applies fading when it copies the texture, so a fading
// label keeps one entry.
struct TextKey {
    int font = 0;
    int size = 0;
    Color32 color;
    int wrap = 0;  // 0: no wrapping
    int align = 0;
    bool rich = false;
    bool operator==(const TextKey&) const = default;
};

struct TextEntry {
    std::uint64_t hash = 0;
    TextKey key;
    std::string text;
    SDL_Texture* texture = nullptr;  // null: nothing to draw (an empty layout or no font)
    int width = 0;
    int height = 0;
};

// Folds the key and then the text into 64 bits, a byte at a time by xor and multiply. Two texts
// may still share a hash; TextFor compares the whole key and text before it trusts a match.
std::uint64_t HashOf(const TextKey& k, std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h = (h ^ (v & 0xFF)) * 1099511628211ull;
            v >>= 8;
        }
    };
    mix(static_cast<std::uint64_t>(k.font));
    mix(static_cast<std::uint64_t>(k.size));
    mix(static_cast<std::uint64_t>(k.color.r) | static_cast<std::uint64_t>(k.color.g) << 8 |
        static_cast<std::uint64_t>(k.color.b) << 16 | static_cast<std::uint64_t>(k.color.a) << 24);
    mix(static_cast<std::uint64_t>(k.wrap));
    // Align is 0 to 2, so bit 8 is free for the rich flag: right-aligned rich text mixes in 258.
    mix(static_cast<std::uint64_t>(k.align) | (k.rich ? 256u : 0u));
    for (char c : text) {
        h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    }
    return h;
}

}  // namespace

struct SdlPainter::Impl {
    // Borrowed: the painter does not destroy it, and it must outlive the painter, whose destructor
    // frees textures made with it.
    SDL_Renderer* renderer;
    SdlPainterSettings settings;
    long long frame = 0;

    std::unordered_map<const eng::Bitmap*, Picture> targets;
    std::unordered_map<PictureKey, Picture, PictureKeyHash> pictures;
    std::unordered_map<ScaledKey, Picture, ScaledKeyHash> scaled;
    std::unordered_map<Uint32, Picture> solids;  // by ARGB colour
    // SDL's software renderer, whose slow paths the painter steps around with the same pixels.
    bool software = false;
    const eng::Bitmap* screen = nullptr;
    long long uploads = 0;

    std::list<TextEntry> lru;  // most recent first
    // Each entry's hash maps to its place in `lru`. List iterators survive splicing and the
    // removal of other entries, so the map stays right while entries move to the front.
    std::unordered_map<std::uint64_t, std::list<TextEntry>::iterator> textIndex;
    long long textHits = 0;
    long long textMisses = 0;
    struct Font {
        // 0 for the generic font, 1 for the Japanese one; it also indexes fontErrorLogged.
        int file;
        int size;
        TTF_Font* font;
    };
    std::vector<Font> fonts;
    bool fontErrorLogged[2] = {false, false};
    bool ttfReady = false;

    // Per-draw scratch, kept for its capacity.
    std::vector<Color32> rows;
    // Shared by bitmap uploads and solid tiles, so its contents last until the next of either.
    std::vector<Uint32> words;
    std::vector<SDL_Vertex> vertices;
    std::vector<float> depths;
    std::vector<int> indices;
    std::vector<int> pending;
    std::vector<SDL_Rect> rects;
    struct Sorted {
        eng::Renderer* renderer;
        float depth;
    };
    std::vector<eng::Renderer*> visible;
    std::vector<Sorted> sorted;
    std::vector<eng::Graphic*> graphics;
    std::vector<ColorRun> runs;

    ~Impl() {
        for (auto& [_, t] : targets) {
            SDL_DestroyTexture(t.texture);
        }
        for (auto& [_, p] : pictures) {
            SDL_DestroyTexture(p.texture);
        }
        for (auto& [_, p] : scaled) {
            SDL_DestroyTexture(p.texture);
        }
        for (auto& [_, p] : solids) {
            SDL_DestroyTexture(p.texture);
        }
        for (auto& [_, p] : prefixes) {
            if (p.picture != nullptr) {
                SDL_DestroyTexture(p.picture);
            }
        }
        for (auto& e : lru) {
            if (e.texture != nullptr) {
                SDL_DestroyTexture(e.texture);
            }
        }
        // Fonts have to be closed before TTF_Quit shuts the library down, so this loop comes
        // first.
        for (auto& f : fonts) {
            TTF_CloseFont(f.font);
        }
        if (ttfReady) {
            TTF_Quit();
        }
    }

    // Engine rows bottom-up to SDL rows top-down (or back: the flip is its own inverse).
    void FlipInto(const std::vector<Color32>& from, int w, int h, std::vector<Uint32>& to, UiMaterial m) {
        to.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            // Row 0 of the engine's pixels is the bottom one: with h = 3, SDL row 0 takes engine
            // row 2, row 1 takes row 1 and row 2 takes row 0.
            const Color32* src = from.data() + static_cast<std::ptrdiff_t>(h - 1 - y) * w;
            Uint32* dst = to.data() + static_cast<std::ptrdiff_t>(y) * w;
            if (m == UiMaterial::Normal) {
                for (int x = 0; x < w; ++x) {
                    dst[x] = ArgbOf(src[x]);
                }
            } else {
                for (int x = 0; x < w; ++x) {
                    dst[x] = ArgbOf(GreyOf(src[x], m));
                }
            }
        }
    }

    void Upload(SDL_Texture* texture, const eng::Bitmap& picture, UiMaterial m) {
        if (picture.Width() == 0 || picture.Height() == 0) {
            return;
        }
        FlipInto(picture.Pixels(), picture.Width(), picture.Height(), words, m);
        // The pitch is in bytes, four to a word. The counter raised below doubles as a version
        // number: PictureOf stores it to tell one upload from another.
        SDL_UpdateTexture(texture, nullptr, words.data(), picture.Width() * 4);
        ++uploads;
    }

    // The target texture of `t`, made (with the bitmap's pixels) on first use or a size change.
    SDL_Texture* TargetOf(eng::RenderTexture& t) {
        if (t.Width() == 0 || t.Height() == 0) {
            return nullptr;
        }
        Picture& p = targets[&t];
        // A resize gives a new texture filled from the bitmap's own pixels; what was painted on
        // the old texture is not carried over.
        if (p.texture == nullptr || p.width != t.Width() || p.height != t.Height()) {
            if (p.texture != nullptr) {
                SDL_DestroyTexture(p.texture);
            }
            p.texture = SDL_CreateTexture(renderer, TextureFormat, SDL_TEXTUREACCESS_TARGET, t.Width(), t.Height());
            if (p.texture == nullptr) {
                // Removing the entry keeps a null texture out of the map, and the next use tries
                // again.
                targets.erase(&t);
                return nullptr;
            }
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
            p.width = t.Width();
            p.height = t.Height();
            Upload(p.texture, t, UiMaterial::Normal);
        }
        p.used = frame;
        return p.texture;
    }

    bool Bind(eng::RenderTexture& t) {
        // Moving to another target closes the log, since the held-back draws belong to the old
        // one. Binding the logged target again leaves the log open, which is what lets DrawCamera
        // follow the Clear before it.
        if (&t != log.target) {
            EndLog();
        }
        SDL_Texture* texture = TargetOf(t);
        if (texture == nullptr) {
            return false;
        }
        SDL_SetRenderTarget(renderer, texture);
        // Clip and blend mode are reset because the draw methods assume no clip and normal
        // blending when they start.
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        return true;
    }

    // What a graphic or mesh samples: a target drawn here stays here; other pictures are uploaded
    // once per change.
    // `version`, when given, names the uploaded pixels (-1 for a target, drawn here at any time).
    SDL_Texture* PictureOf(const eng::Bitmap& b, UiMaterial m, long long* version = nullptr) {
        if (version != nullptr) {
            *version = -1;
        }
        if (b.Width() == 0 || b.Height() == 0) {
            return nullptr;
        }
        if (m == UiMaterial::Normal) {
            auto it = targets.find(&b);
            // The size check matters: a bitmap resized since it was last a target no longer
            // matches the texture, and is uploaded below as an ordinary picture.
            if (it != targets.end() && it->second.width == b.Width() && it->second.height == b.Height()) {
                it->second.used = frame;
                return it->second.texture;
            }
        }
        // Creates an empty entry on first use; its null texture then leads into the creation
        // branch.
        Picture& p = pictures[PictureKey{&b, m}];
        if (p.texture == nullptr || p.width != b.Width() || p.height != b.Height()) {
            if (p.texture != nullptr) {
                SDL_DestroyTexture(p.texture);
            }
            p.texture = SDL_CreateTexture(renderer, TextureFormat, SDL_TEXTUREACCESS_STATIC, b.Width(), b.Height());
            if (p.texture == nullptr) {
                pictures.erase(PictureKey{&b, m});
                return nullptr;
            }
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
            p.width = b.Width();
            p.height = b.Height();
            p.changes = b.ChangeCount() + 1;  // differs: uploaded below
        }
        if (p.changes != b.ChangeCount()) {
            Upload(p.texture, b, m);
            // Recorded after the upload, so a later call in the same or another frame skips the
            // copy until the count moves again.
            p.changes = b.ChangeCount();
            // Upload numbers rise over the painter's whole life, so this value also differs
            // between two textures that happen to reuse one address.
            p.upload = uploads;
        }
        p.used = frame;
        if (version != nullptr) {
            *version = p.upload;
        }
        return p.texture;
    }

    void FillSpan(eng::Painting::PixelSpan s, int height, Color32 c) {
        if (s.Empty() || c.a == 0) {
            return;
        }
        // A fill is not logged, so draws still held back must reach the target before it, or they
        // would land on top.
        EndLog();
        // Spans count rows upwards, SDL downwards, so the span's top edge becomes the rectangle's
        // y: at height 750, rows 10 to 30 become y = 720, h = 20.
        SDL_Rect r{s.x0, height - s.y1, s.x1 - s.x0, s.y1 - s.y0};
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        // SDL blends an opaque colour a pixel at a time to the colour itself: filling it is the same.
        if (c.a == 255) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        }
        SDL_RenderFillRect(renderer, &r);
        if (c.a == 255) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        }
    }

    // A target's leading mesh draws after its clear, kept as a picture while they repeat: the
    // ground and the painted field stay the same for many frames, and SDL's software renderer
    // rasterises textured triangles a pixel at a time. The same clear and the same triangles give
    // the same pixels, so copying the kept picture back paints exactly what drawing them would.
    // Draws after the clear are held back while they match the kept ones; the first that differs
    // (or any other drawing) brings the target up to date: the picture copied back, or the clear
    // and the held draws replayed. The picture is taken where a frame's draws first differ from
    // the frame before's: the part that repeats.
    struct MeshDraw {
        SDL_Texture* texture = nullptr;
        long long version = 0;
        bool opaque = false;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;

        // Exact equality of bytes is the test, because the kept picture is reused in place of
        // drawing. The size check comes before memcmp so that it reads within both arrays. A
        // mismatch between values that would draw alike merely costs a redraw.
        bool Same(const MeshDraw& o) const {
            return texture == o.texture && version == o.version && opaque == o.opaque &&
                   vertices.size() == o.vertices.size() && indices == o.indices &&
                   std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(SDL_Vertex)) == 0;
        }
    };
    struct Prefix {
        SDL_Texture* picture = nullptr;  // the target after `clear` and draws [0, count)
        int width = 0;
        int height = 0;
        bool valid = false;
        Color32 clear;
        std::vector<MeshDraw> draws;
        std::size_t count = 0;
        // The last frame's leading draws, after `previousClear`.
        std::vector<MeshDraw> previous;
        // `previous` may hold more elements than this, left over for their buffers; those past the
        // count are stale. The same goes for `draws` and `count`, here and in Log.
        std::size_t previousCount = 0;
        Color32 previousClear;
        bool previousValid = false;
        long long used = 0;
    };
    // The log points at elements of this map. Adding entries does not move them, and EndFrame
    // erases entries only after EndLog has dropped the pointer.
    std::unordered_map<const eng::Bitmap*, Prefix> prefixes;
    struct Log {
        const eng::Bitmap* target = nullptr;  // null: no clear followed
        SDL_Texture* texture = nullptr;
        Prefix* prefix = nullptr;
        Color32 clear;
        std::vector<MeshDraw> draws;
        std::size_t count = 0;
        bool holding = false;  // nothing drawn since the clear: the target still has to be brought up
        bool decided = false;  // the kept picture is settled for this frame
        // The largest value stands for "no picture copied back": it equals no real draw count, so
        // Keep does not mistake it for one.
        std::size_t restored = static_cast<std::size_t>(-1);  // draws the copied-back picture held
    } log;

    static void CopyInto(MeshDraw& to, SDL_Texture* texture, long long version, bool opaque,
                         const std::vector<SDL_Vertex>& v, const std::vector<int>& i) {
        to.texture = texture;
        to.version = version;
        to.opaque = opaque;
        // Room to grow: the painted field's mesh grows with the paint.
        if (to.vertices.capacity() < v.size()) {
            // Doubling leaves slack: a first copy of 1000 vertices reserves 2000, so growth up to
            // that size allocates nothing.
            to.vertices.reserve(v.size() * 2);
        }
        if (to.indices.capacity() < i.size()) {
            to.indices.reserve(i.size() * 2);
        }
        to.vertices.assign(v.begin(), v.end());
        to.indices.assign(i.begin(), i.end());
    }

    // Clears the bound target `t` or, when its kept picture may serve, holds the clear back.
    void StartLog(eng::RenderTexture& t, SDL_Texture* texture, Color32 c) {
        // Settles any earlier log first, because the fields below are about to be overwritten.
        EndLog();
        Prefix& prefix = prefixes[&t];
        prefix.used = frame;
        log.target = &t;
        log.texture = texture;
        log.prefix = &prefix;
        log.clear = c;
        log.count = 0;
        log.decided = false;
        log.restored = static_cast<std::size_t>(-1);
        // Holding needs the same clear colour and size as the kept picture. While it is true, not
        // even the clear has been issued, so the target still shows older contents until BringUp
        // runs.
        log.holding = prefix.valid && prefix.clear == c && prefix.width == t.Width() && prefix.height == t.Height();
        if (!log.holding) {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderClear(renderer);
        }
    }

    // Follows a mesh draw on the followed target: true when it is held back (the caller draws nothing).
    bool LogMesh(SDL_Texture* texture, long long version, bool opaque) {
        if (log.target == nullptr) {
            return false;
        }
        // A version of -1 marks a render target used as a texture. Its pixels can change without a
        // new number, so equal keys would not prove equal results, and following stops. EndLog
        // also brings that target up to date if it is the one followed.
        if (version < 0) {
            EndLog();
            return false;
        }
        const std::size_t k = log.count;
        // Elements are added when the list is too short and overwritten otherwise, so the buffers
        // inside them are reused from frame to frame.
        if (log.draws.size() <= k) {
            log.draws.emplace_back();
        }
        // Copied now because drawing on the software renderer rounds the scratch vertices in
        // place, and the comparison needs them as they came.
        CopyInto(log.draws[k], texture, version, opaque, vertices, indices);
        ++log.count;
        Prefix& prefix = *log.prefix;
        if (log.holding) {
            // Still inside the kept part and identical to it: the picture already contains this
            // draw, so nothing is issued.
            if (k < prefix.count && log.draws[k].Same(prefix.draws[k])) {
                return true;
            }
            // Paints the k draws before this one; the current draw stays in scratch and the caller
            // issues it after the return.
            BringUp(k);
        }
        // The first draw unlike last frame's ends the repeating part. Last frame's list includes
        // the draw that ended its own log, so while all repeats the kept part can grow by one draw
        // a frame: frame 1 logs A, frame 2 keeps the target after A, frame 3 copies that back,
        // draws B, and keeps the target after A and B.
        if (!log.decided && (!prefix.previousValid || prefix.previousClear != log.clear || k >= prefix.previousCount ||
                             !log.draws[k].Same(prefix.previous[k]))) {
            // Must run before the caller draws number k, since the picture is to hold draws 0 to k
            // - 1 and no more.
            Keep(k);
            // The next frame compares up to here: the draws after it need not be followed.
            EndLog();
        }
        return false;
    }

    // Paints the followed target's clear and its draws [0, k), all held back so far.
    void BringUp(std::size_t k) {
        log.holding = false;
        Prefix& prefix = *log.prefix;
        // The whole kept part matched, so one copy replaces the clear and the k draws. The
        // picture's blend mode is none, so it overwrites the target, alpha included.
        if (k == prefix.count) {
            SDL_RenderCopy(renderer, prefix.picture, nullptr, nullptr);
            log.restored = k;
            return;
        }
        // Fewer draws matched than the picture holds, so it contains too much to be used, and the
        // clear and the held draws are issued one by one.
        SDL_SetRenderDrawColor(renderer, log.clear.r, log.clear.g, log.clear.b, log.clear.a);
        SDL_RenderClear(renderer);
        for (std::size_t i = 0; i < k; ++i) {
            MeshDraw& d = log.draws[i];
            // DrawPrepared reads the scratch arrays, so each held draw trades places with them.
            // Trading back afterwards returns the newest draw's data, which LogMesh's caller still
            // has to draw.
            std::swap(vertices, d.vertices);
            std::swap(indices, d.indices);
            DrawPrepared(d.texture, d.opaque);
            std::swap(vertices, d.vertices);
            std::swap(indices, d.indices);
        }
    }

    // Keeps the target as it is now, after the clear and the draws [0, k), which repeat the last frame's.
    void Keep(std::size_t k) {
        log.decided = true;
        // With no repeated draw a plain clear is as cheap as a copy, and when the copied-back
        // picture held exactly k draws it is already the one to keep.
        if (k == 0 || log.restored == k) {
            return;
        }
        Prefix& prefix = *log.prefix;
        const int w = log.target->Width();
        const int h = log.target->Height();
        if (prefix.picture == nullptr || prefix.width != w || prefix.height != h) {
            if (prefix.picture != nullptr) {
                SDL_DestroyTexture(prefix.picture);
            }
            // Set before the texture is made, so a failed creation leaves the prefix unusable
            // instead of pointing at the destroyed picture.
            prefix.valid = false;
            prefix.picture = SDL_CreateTexture(renderer, TextureFormat, SDL_TEXTUREACCESS_TARGET, w, h);
            if (prefix.picture == nullptr) {
                return;
            }
            SDL_SetTextureBlendMode(prefix.picture, SDL_BLENDMODE_NONE);
            prefix.width = w;
            prefix.height = h;
        }
        // A plain copy of every byte, whatever a widget left on the target texture's modes.
        SDL_SetTextureBlendMode(log.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(log.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(log.texture, 255);
        SDL_SetRenderTarget(renderer, prefix.picture);
        SDL_RenderCopy(renderer, log.texture, nullptr, nullptr);
        // The copy bound the kept picture as render target; the followed target has to be bound
        // again before the caller draws its next mesh.
        SDL_SetRenderTarget(renderer, log.texture);
        // Widgets that sample this target expect it to blend, so the mode changed for the copy is
        // put back.
        SDL_SetTextureBlendMode(log.texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        if (prefix.draws.size() < k) {
            prefix.draws.resize(k);
        }
        // Copied rather than swapped, because EndLog still needs log.draws as the list the next
        // frame compares against.
        for (std::size_t i = 0; i < k; ++i) {
            const MeshDraw& d = log.draws[i];
            CopyInto(prefix.draws[i], d.texture, d.version, d.opaque, d.vertices, d.indices);
        }
        prefix.count = k;
        prefix.clear = log.clear;
        prefix.valid = true;
    }

    // Ends following the target: it is brought up to date before anything else draws on it or reads it.
    void EndLog() {
        if (log.target == nullptr) {
            return;
        }
        Prefix& prefix = *log.prefix;
        // When LogMesh has just called Keep, neither condition holds and the render target is left
        // alone. Otherwise there is painting or copying to do, and that needs the followed texture
        // bound.
        if (log.holding || !log.decided) {
            // The caller may already have bound something else, so its target is remembered and
            // restored below.
            SDL_Texture* bound = SDL_GetRenderTarget(renderer);
            if (bound != log.texture) {
                SDL_SetRenderTarget(renderer, log.texture);
            }
            if (log.holding) {
                // Everything logged so far was held back, so all of it is painted.
                BringUp(log.count);
            }
            if (!log.decided) {
                // The draws ran out without a difference, so all of them form the repeating part.
                Keep(log.count);
            }
            if (bound != log.texture) {
                SDL_SetRenderTarget(renderer, bound);
            }
        }
        // Swapping hands last frame's buffers to the next log to refill and avoids copying the
        // vertices.
        std::swap(prefix.previous, log.draws);
        prefix.previousCount = log.count;
        prefix.previousClear = log.clear;
        prefix.previousValid = true;
        log.target = nullptr;
        log.prefix = nullptr;
    }

    static SDL_Color Tint(eng::Color c) {
        Color32 q = Color32::From(c);
        return {q.r, q.g, q.b, q.a};
    }

    void DrawMesh(const eng::Camera& camera, const eng::Renderer& r, const eng::Mesh& mesh, int width, int height) {
        const auto& positions = mesh.Vertices();
        const auto& uv = mesh.UV();
        const auto& colors = mesh.Colors();
        const auto& triangles = mesh.Triangles();
        const std::size_t n = positions.size();
        if (n == 0 || triangles.empty()) {
            return;
        }
        SDL_Texture* texture = nullptr;
        // 0 stands for "no texture", which cannot change and may therefore be logged. Real uploads
        // are numbered from 1.
        long long version = 0;
        if (const auto& material = r.SharedMaterial(); material && material->MainTexture()) {
            texture = PictureOf(*material->MainTexture(), UiMaterial::Normal, &version);
        }
        const eng::Color tint = r.EffectiveColor();
        const eng::Vector4 st = r.EffectiveMainTexST();
        const eng::Transform& t = r.GetTransform();
        // The scratch arrays take one entry per mesh vertex, so the mesh's triangle indices can be
        // used on them unchanged.
        vertices.resize(n);
        depths.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            eng::Vector3 s = camera.WorldToScreenPoint(t.TransformPoint(positions[i]));
            SDL_Vertex& v = vertices[i];
            v.position = {s.x, static_cast<float>(height) - s.y};
            // Colours are used only when there is one per vertex; any other count counts as white,
            // leaving the tint alone.
            v.color = Tint((colors.size() == n ? colors[i] : eng::Color::White()) * tint);
            if (uv.size() == n) {
                // Scale sits in x and y, offset in z and w, and v is flipped because textures are
                // stored top row first. With scale 0.5 and offsets 0.25 and 0, uv (1, 1) becomes
                // (0.75, 0.5).
                v.tex_coord = {uv[i].x * st.x + st.z, 1 - (uv[i].y * st.y + st.w)};
            } else {
                v.tex_coord = {0, 0};
            }
            depths[i] = s.z;
        }
        (void)width;
        indices.clear();
        const float nearPlane = camera.NearClipPlane();
        const float farPlane = camera.FarClipPlane();
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const int a = triangles[i];
            const int b = triangles[i + 1];
            const int c = triangles[i + 2];
            // A triangle with any corner outside the near or far plane is dropped whole; it is not
            // clipped at the plane.
            if (depths[a] < nearPlane || depths[b] < nearPlane || depths[c] < nearPlane || depths[a] > farPlane ||
                depths[b] > farPlane || depths[c] > farPlane) {
                continue;
            }
            // Front faces wind clockwise on the screen; SDL's rows run downwards, so clockwise on
            // the screen reads counter-clockwise (a positive cross product) here.
            const SDL_FPoint pa = vertices[a].position;
            const SDL_FPoint pb = vertices[b].position;
            const SDL_FPoint pc = vertices[c].position;
            const float cross = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
            // Corners (0, 0), (10, 0), (0, 10) give 100 and are kept; swapping the last two gives
            // -100, a back face. Triangles without area give 0 and are dropped too.
            if (cross <= 0) {
                continue;
            }
            indices.push_back(a);
            indices.push_back(b);
            indices.push_back(c);
        }
        if (indices.empty()) {
            return;
        }
        // Opaque colours need no blending, and SDL fills uniform unblended triangles by spans.
        const bool opaque = texture == nullptr &&
                            std::all_of(vertices.begin(), vertices.end(), [](const SDL_Vertex& v) { return v.color.a == 255; });
        // Logging happens after culling, so two frames compare equal when the triangles that reach
        // the screen are the same, wherever the mesh or the camera stands.
        if (LogMesh(texture, version, opaque)) {
            return;
        }
        DrawPrepared(texture, opaque);
    }

    // Draws `vertices` by `indices` with `texture` (or none).
    void DrawPrepared(SDL_Texture* texture, bool opaque) {
        const int n = static_cast<int>(vertices.size());
        // DrawCanvas leaves a widget's colour and alpha on the texture it copies, and the same
        // picture may be shared, so both are reset before a mesh samples it.
        if (texture != nullptr) {
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
        }
        // Opaque implies untextured for draws from DrawMesh, so this path has no texture to pass
        // on.
        if (opaque && software) {
            DrawOpaqueOnSoftware(n);
            return;
        }
        if (opaque) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        }
        if (texture != nullptr && software) {
            DrawTexturedOnSoftware(texture, n);
        } else {
            SDL_RenderGeometry(renderer, texture, vertices.data(), n, indices.data(), static_cast<int>(indices.size()));
        }
        // The other draw methods rely on blending being on, so it is restored here.
        if (opaque) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        }
    }

    // SDL's software renderer copies a pair of triangles that forms a rectangle as a rectangle of
    // the texture, which is empty when the coordinates stretch one texel row, column or texel
    // over the pair (edge strips and flat fills cut from an atlas): nothing would be drawn. Such
    // triangles go to it one at a time, which it rasterises; the others keep their batches.
    void DrawTexturedOnSoftware(SDL_Texture* texture, int n) {
        // SDL cuts a rectangle copy's corner and size to whole pixels each on its own, and
        // rasterises the one-at-a-time triangles by its own rule: pieces of one mesh meeting on a
        // fractional edge leave a pixel row or column between them uncovered. On whole pixels
        // every shared edge lands on the same pixel border for both.
        for (int i = 0; i < n; ++i) {
            SDL_FPoint& p = vertices[static_cast<std::size_t>(i)].position;
            p = {std::round(p.x), std::round(p.y)};
        }
        // If the query fails the size stays 1 by 1.
        int w = 1;
        int h = 1;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        auto collapsed = [&](int a, int b, int c) {
            const SDL_FPoint& ta = vertices[static_cast<std::size_t>(a)].tex_coord;
            const SDL_FPoint& tb = vertices[static_cast<std::size_t>(b)].tex_coord;
            const SDL_FPoint& tc = vertices[static_cast<std::size_t>(c)].tex_coord;
            // Extents are measured in texels: on a texture 256 wide, u running from 0.500 to 0.502
            // covers about 0.5 texel, so the triangle counts as collapsed.
            const float du = (std::max({ta.x, tb.x, tc.x}) - std::min({ta.x, tb.x, tc.x})) * static_cast<float>(w);
            const float dv = (std::max({ta.y, tb.y, tc.y}) - std::min({ta.y, tb.y, tc.y})) * static_cast<float>(h);
            return du < 1 || dv < 1;
        };
        // First index not yet sent. Each collapsed triangle flushes the batch before it, which
        // keeps the mesh's drawing order: of four triangles with the third collapsed, indices 0 to
        // 5 go first, then 6 to 8 alone, then 9 to 11.
        std::size_t batchStart = 0;
        auto flush = [&](std::size_t end) {
            if (end > batchStart) {
                SDL_RenderGeometry(renderer, texture, vertices.data(), n, indices.data() + batchStart,
                                   static_cast<int>(end - batchStart));
            }
        };
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (!collapsed(indices[i], indices[i + 1], indices[i + 2])) {
                continue;
            }
            flush(i);
            // The vertex array is passed whole each time, because the indices refer to it from its
            // start.
            SDL_RenderGeometry(renderer, texture, vertices.data(), n, indices.data() + i, 3);
            batchStart = i + 3;
        }
        flush(indices.size());
    }

    // Opaque, untextured triangles on SDL's software renderer: rectangle pairs it would fill
    // blended go to it as unblended fills, runs of one colour in one call, the other triangles
    // keeping their place between them (see SoftwareQuads.h).
    void DrawOpaqueOnSoftware(int n) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        // Either `pending` or `rects` is empty at all times: each kind is flushed before the other
        // is added to. That keeps the triangles in their original order across the two kinds of
        // call.
        pending.clear();
        rects.clear();
        SDL_Color rectColor{};
        auto flushTriangles = [&] {
            if (!pending.empty()) {
                SDL_RenderGeometry(renderer, nullptr, vertices.data(), n, pending.data(), static_cast<int>(pending.size()));
                pending.clear();
            }
        };
        auto flushRects = [&] {
            if (rects.empty()) {
                return;
            }
            // SDL fills with streaming stores that skip the cache, so the blends drawn over a
            // small fill wait on memory; a copy from a tile of the colour goes through the cache.
            SDL_Texture* tile = SolidOf(rectColor);
            for (const SDL_Rect& r : rects) {
                // A tile can serve rectangles up to 64 by 64: one of 40 by 64 is copied, one of 65
                // by 10 is filled directly. A tile that could not be made also falls back to the
                // fill, with the same colour.
                if (tile == nullptr || r.w > SolidTile || r.h > SolidTile) {
                    SDL_SetRenderDrawColor(renderer, rectColor.r, rectColor.g, rectColor.b, rectColor.a);
                    SDL_RenderFillRect(renderer, &r);
                    continue;
                }
                const SDL_Rect part{0, 0, r.w, r.h};
                SDL_RenderCopy(renderer, tile, &part, &r);
            }
            rects.clear();
        };
        std::size_t i = 0;
        while (i + 2 < indices.size()) {
            SDL_Rect r;
            SDL_Color c;
            // A pair needs six indices, so the test is skipped for a last lone triangle, which
            // goes out as ordinary geometry.
            const QuadFill fill = i + 5 < indices.size() ? QuadFillOf(vertices.data(), &indices[i], r, c) : QuadFill::None;
            if (fill == QuadFill::Rect) {
                flushTriangles();
                // A call covers a single colour, so a change of colour sends the rectangles
                // gathered so far before this one joins.
                if (!rects.empty() &&
                    (c.r != rectColor.r || c.g != rectColor.g || c.b != rectColor.b || c.a != rectColor.a)) {
                    flushRects();
                }
                rectColor = c;
                rects.push_back(r);
                i += 6;
                continue;
            }
            // A rectangle SDL takes its own way stays one unit, so SDL pairs the triangles as before.
            const std::size_t take = fill == QuadFill::Geometry ? 6 : 3;
            flushRects();
            pending.insert(pending.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
                           indices.begin() + static_cast<std::ptrdiff_t>(i + take));
            i += take;
        }
        // At most one of these two has anything left, so their order does not matter.
        flushTriangles();
        flushRects();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }

    static constexpr int SolidTile = 64;

    // Returns a tile filled with one colour, made on first use and shared by every draw of that
    // colour until it goes unused. Null when the texture cannot be created.
    SDL_Texture* SolidOf(SDL_Color c) {
        const Uint32 argb = static_cast<Uint32>(c.a) << 24 | static_cast<Uint32>(c.r) << 16 | static_cast<Uint32>(c.g) << 8 | c.b;
        Picture& p = solids[argb];
        if (p.texture == nullptr) {
            p.texture = SDL_CreateTexture(renderer, TextureFormat, SDL_TEXTUREACCESS_STATIC, SolidTile, SolidTile);
            if (p.texture == nullptr) {
                solids.erase(argb);
                return nullptr;
            }
            // A tile must replace pixels as the unblended fill would.
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
            // Overwrites the upload scratch, which is free here because Upload has finished with
            // its words by the time it returns.
            words.assign(static_cast<std::size_t>(SolidTile * SolidTile), argb);
            SDL_UpdateTexture(p.texture, nullptr, words.data(), SolidTile * 4);
        }
        p.used = frame;
        return p.texture;
    }

    void DrawSprite(const eng::Camera& camera, const eng::SpriteRenderer& r, SDL_Texture* texture, int height) {
        // Sprites are not logged, so the mesh draws held back before this one are painted now to
        // stay beneath it.
        EndLog();
        const eng::Sprite& sprite = *r.GetSprite();
        const eng::Bounds local = r.LocalBounds();
        const eng::Vector3 lo = local.Min();
        const eng::Vector3 hi = local.Max();
        const eng::Transform& t = r.GetTransform();
        const float tw = static_cast<float>(sprite.texture->Width());
        const float th = static_cast<float>(sprite.texture->Height());
        const float u0 = sprite.rect.x / tw;
        const float u1 = (sprite.rect.x + sprite.rect.width) / tw;
        // v counts from the top while the sprite's rectangle counts from the bottom: y = 32 and
        // height 32 in a texture 128 tall give v0 = 0.75 for the lower edge and v1 = 0.5 for the
        // upper.
        const float v0 = 1 - sprite.rect.y / th;
        const float v1 = 1 - (sprite.rect.y + sprite.rect.height) / th;
        // Corners run lower left, upper left, lower right, upper right; `uvs` has to follow the
        // same order, and `quad` below indexes both.
        const eng::Vector3 corners[4] = {{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}};
        const SDL_FPoint uvs[4] = {{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}};
        const SDL_Color tint = Tint(r.EffectiveColor() * r.GetColor());
        vertices.resize(4);
        for (int i = 0; i < 4; ++i) {
            eng::Vector3 s = camera.WorldToScreenPoint(t.TransformPoint(corners[i]));
            vertices[static_cast<std::size_t>(i)] = {{s.x, static_cast<float>(height) - s.y}, tint, uvs[i]};
        }
        // The order the paint mesh uses; SDL's software renderer takes it for a rectangle copy.
        static constexpr int quad[6] = {0, 1, 2, 1, 3, 2};
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_RenderGeometry(renderer, texture, vertices.data(), 4, quad, 6);
    }

    void DrawRenderers(eng::Camera& camera, int width, int height) {
        eng::Painting::VisibleRenderers(camera.GetEngine(), camera, visible);
        // Within one sorting order, far to near: the list is already by order, so a stable
        // insertion sort on (order, depth descending) only moves neighbours.
        sorted.clear();
        for (eng::Renderer* r : visible) {
            // One depth stands for the whole renderer, taken at the centre of its bounds, so large
            // or crossing objects are ordered by their centres.
            sorted.push_back({r, camera.WorldToScreenPoint(r->WorldBounds().center).z});
        }
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            Sorted s = sorted[i];
            std::size_t j = i;
            // The strict comparison leaves equal depths in list order. Depths 5, 9, 7 within one
            // sorting order become 9, 7, 5; a different sorting order stops the move.
            for (; j > 0 && sorted[j - 1].renderer->SortingOrder() == s.renderer->SortingOrder() &&
                   sorted[j - 1].depth < s.depth;
                 --j) {
                sorted[j] = sorted[j - 1];
            }
            sorted[j] = s;
        }
        for (const Sorted& s : sorted) {
            eng::Renderer* r = s.renderer;
            if (dynamic_cast<eng::ParticleSystemRenderer*>(r) != nullptr) {
                continue;  // particles carry ages, not positions
            }
            if (auto* mf = r->GetComponent<eng::MeshFilter>(); mf != nullptr && mf->GetMesh() &&
                                                               dynamic_cast<eng::MeshRenderer*>(r) != nullptr) {
                mf->GetMesh()->UploadIfDirty();
                DrawMesh(camera, *r, *mf->GetMesh(), width, height);
                continue;
            }
            eng::Color c = r->EffectiveColor();
            // What is neither a mesh nor a textured sprite falls through to a flat rectangle over
            // its projected bounds, in its effective colour. A sprite renderer without a texture
            // also multiplies in its own colour.
            if (auto* sprite = dynamic_cast<eng::SpriteRenderer*>(r)) {
                if (sprite->GetSprite() && sprite->GetSprite()->texture) {
                    if (SDL_Texture* texture = PictureOf(*sprite->GetSprite()->texture, UiMaterial::Normal)) {
                        DrawSprite(camera, *sprite, texture, height);
                    }
                    // Reached even when the picture could not be made: such a sprite is left out
                    // rather than drawn as a flat rectangle.
                    continue;
                }
                c = c * sprite->GetColor();
            }
            eng::Rect b = eng::Painting::ProjectedBounds(camera, *r);
            FillSpan(eng::Painting::Covered(b.x, b.y, b.XMax(), b.YMax(), width, height), height, Color32::From(c));
        }
    }

    TTF_Font* FontFor(int file, int size) {
        // A linear search by file and pixel size. Opened fonts stay open until the painter goes,
        // so each size in use costs one entry.
        for (const Font& f : fonts) {
            if (f.file == file && f.size == size) {
                return f.font;
            }
        }
        if (!ttfReady) {
            // The library is started on the first text, so a program that draws none does not load
            // it. A failed start is tried again with the next uncached layout.
            if (TTF_Init() != 0) {
                return nullptr;
            }
            ttfReady = true;
        }
        const std::string& path = file == 1 ? settings.japaneseFontFile : settings.genericFontFile;
        TTF_Font* font = TTF_OpenFont(path.c_str(), size);
        if (font == nullptr) {
            // Failed opens are not remembered in `fonts` and may be retried for other texts; the
            // flag keeps the warning to one per font file.
            if (!fontErrorLogged[file]) {
                Modules::Common::Log::Warning("window: cannot open the font " + path + ": " + TTF_GetError());
                fontErrorLogged[file] = true;
            }
            return nullptr;
        }
        fonts.push_back({file, size, font});
        return font;
    }

    // Lays the runs out in lines (greedy at spaces when wrapping), each line aligned in the block.
    SDL_Texture* RenderText(TTF_Font* font, const TextKey& key, std::string_view text, int& outW, int& outH) {
        ParseColorRuns(text, key.color, key.rich, runs);
        struct Piece {
            std::string text;
            Color32 color;
            int x;
            int w;
            bool space;
        };
        struct Line {
            std::vector<Piece> pieces;
            int width = 0;
        };
        std::vector<Line> lines(1);
        // Widths come from the font for whole pieces, not single characters, so kerning inside a
        // piece is counted.
        auto measure = [font](const std::string& s) {
            int w = 0;
            int h = 0;
            TTF_SizeUTF8(font, s.c_str(), &w, &h);
            return w;
        };
        auto trimEnd = [](Line& line) {
            while (!line.pieces.empty() && line.pieces.back().space) {
                line.width -= line.pieces.back().w;
                line.pieces.pop_back();
            }
        };
        for (const ColorRun& run : runs) {
            std::size_t i = 0;
            while (i < run.text.size()) {
                const char c = run.text[i];
                if (c == '\n') {
                    lines.emplace_back();
                    ++i;
                    continue;
                }
                const bool space = c == ' ';
                std::size_t j = i;
                // A piece is a stretch of spaces or of other characters, so breaks can fall
                // between words while the spaces keep their measured width. A colour run's end
                // also ends a piece.
                while (j < run.text.size() && run.text[j] != '\n' && (run.text[j] == ' ') == space) {
                    ++j;
                }
                Piece p{run.text.substr(i, j - i), run.color, 0, 0, space};
                p.w = measure(p.text);
                Line* line = &lines.back();
                // With wrap 100, a word of 60, a space of 10 and a word of 50 need 120: the space
                // is trimmed and the second word starts a new line. The test for a width above 0
                // lets a word wider than the wrap stand on its own line instead of breaking for
                // ever.
                if (!space && key.wrap > 0 && line->width > 0 && line->width + p.w > key.wrap) {
                    trimEnd(*line);
                    lines.emplace_back();
                    // Adding a line may move the vector's storage, so the pointer is taken again.
                    line = &lines.back();
                }
                // When wrapping, spaces that would start any line but the first are dropped; the
                // first line keeps its indent.
                if (!(space && key.wrap > 0 && line->pieces.empty() && lines.size() > 1)) {
                    p.x = line->width;
                    line->width += p.w;
                    line->pieces.push_back(std::move(p));
                }
                i = j;
            }
        }
        int blockW = 0;
        for (Line& line : lines) {
            // Trailing spaces would shift centred and right-aligned lines, so they are removed
            // before the widths are used. Without wrapping they count towards the width.
            if (key.wrap > 0) {
                trimEnd(line);
            }
            blockW = std::max(blockW, line.width);
        }
        const int skip = TTF_FontLineSkip(font);
        const int blockH = skip * static_cast<int>(lines.size());
        // A texture cannot be empty. The output sizes keep the zeros the caller put there, and
        // TextFor caches the null so the layout is not repeated.
        if (blockW <= 0 || blockH <= 0) {
            return nullptr;
        }
        SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, blockW, blockH, 32, PixelFormat);
        if (block == nullptr) {
            return nullptr;
        }
        SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 0, 0, 0, 0));
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const Line& line = lines[l];
            // In a block 200 wide, a line of 120 starts at 0, 40 or 80 for left, centre and right.
            const int offset = key.align == 0 ? 0 : key.align == 1 ? (blockW - line.width) / 2 : blockW - line.width;
            for (const Piece& p : line.pieces) {
                if (p.space) {
                    continue;
                }
                SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, p.text.c_str(), ToSdl(p.color));
                if (glyphs == nullptr) {
                    continue;
                }
                // Copied, not blended: blending onto the clear block would darken the edges twice.
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
                // Lines are spaced by the font's line skip, the same step the block's height was
                // computed from.
                SDL_Rect at{offset + p.x, static_cast<int>(l) * skip, glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs, nullptr, block, &at);
                SDL_FreeSurface(glyphs);
            }
        }
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, block);
        SDL_FreeSurface(block);
        if (texture != nullptr) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        outW = blockW;
        outH = blockH;
        return texture;
    }

    const TextEntry* TextFor(const TextKey& key, const std::string& text) {
        const std::uint64_t hash = HashOf(key, text);
        if (auto it = textIndex.find(hash); it != textIndex.end()) {
            if (it->second->key == key && it->second->text == text) {
                ++textHits;
                // Splicing relinks the node without copying it, so the stored iterator and the
                // returned pointer stay valid.
                lru.splice(lru.begin(), lru, it->second);
                return &*it->second;
            }
            // A hash shared by another text: this one takes its place.
            if (it->second->texture != nullptr) {
                SDL_DestroyTexture(it->second->texture);
            }
            lru.erase(it->second);
            // The map holds one entry per hash, so the old one must leave both containers before
            // the new text is added.
            textIndex.erase(it);
        }
        ++textMisses;
        TextEntry entry{hash, key, text, nullptr, 0, 0};
        // An entry is stored even when no font opens. Its null texture makes DrawText skip the
        // text without trying the font again while the entry lasts.
        if (TTF_Font* font = FontFor(key.font, key.size)) {
            entry.texture = RenderText(font, key, text, entry.width, entry.height);
        }
        lru.push_front(std::move(entry));
        textIndex[hash] = lru.begin();
        // The capacity is taken as at least 1, so the entry just added at the front survives the
        // trimming and can be returned.
        while (lru.size() > std::max<std::size_t>(1, settings.textCacheCapacity)) {
            TextEntry& last = lru.back();
            if (last.texture != nullptr) {
                SDL_DestroyTexture(last.texture);
            }
            textIndex.erase(last.hash);
            lru.pop_back();
        }
        // The pointer holds until a later call evicts or replaces the entry, so the caller uses it
        // at once.
        return &lru.front();
    }

    void DrawText(const eng::Text& text, const eng::Painting::GraphicQuad& q, int width, int height) {
        if (text.GetText().empty() || q.color.a <= 0) {
            return;
        }
        // Checked before the layout is looked up, so text that covers no pixel of the target is
        // not rendered or cached.
        const eng::Painting::PixelSpan span = eng::Painting::Covered(q.x0, q.y0, q.x1, q.y1, width, height);
        if (span.Empty()) {
            return;
        }
        // The alignment counts row by row from the upper left: the remainder by 3 is the column
        // and the quotient the row, so 5 is middle row, right column.
        const int anchor = static_cast<int>(text.Alignment());
        TextKey key;
        key.font = text.FontName() == settings.japaneseFontName ? 1 : 0;
        // The size is in the text's own units: a scaled rectangle (a grown display, a popping
        // label) draws its glyphs scaled with it.
        float pixelsPerUnit = 1;
        if (const auto* rect = text.GetRectTransform()) {
            // A rectangle 40 units high drawn over 80 pixels gives 2, so font size 20 is rendered
            // at 40. Without a rectangle or with a height of 0 the scale stays 1.
            if (const float units = rect->GetRect().height; units > 0) pixelsPerUnit = (q.y1 - q.y0) / units;
        }
        key.size = std::clamp(static_cast<int>(std::lround(static_cast<float>(text.FontSize()) * pixelsPerUnit)), 1, MaxFontSize);
        eng::Color base = eng::Painting::ApplyMaterial(text.GetColor(), q.material);
        // Glyphs are rendered for an opaque base colour and the alpha is applied at the copy, so a
        // fade does not make a new cache entry for every step.
        base.a = 1;
        key.color = Color32::From(base);
        // The width is at least 1 because 0 in the key means no wrapping; a box narrower than a
        // pixel would otherwise turn wrapping off.
        key.wrap = text.HorizontalOverflow() == eng::HorizontalWrapMode::Wrap
                       ? std::max(1, static_cast<int>(std::floor(q.x1 - q.x0)))
                       : 0;
        key.align = anchor % 3;
        key.rich = text.SupportRichText();
        const TextEntry* entry = TextFor(key, text.GetText());
        if (entry->texture == nullptr) {
            return;
        }
        const float w = static_cast<float>(entry->width);
        const float h = static_cast<float>(entry->height);
        const int row = anchor / 3;
        const float left = key.align == 0 ? q.x0 : key.align == 1 ? (q.x0 + q.x1 - w) / 2 : q.x1 - w;
        // The text's top edge, still counted upwards. For a box from 100 to 200 and text 40 high,
        // the middle row gives 170; at target height 750 that becomes SDL row 580, and the text
        // spans 580 to 620 in a box of 550 to 650.
        const float top = row == 0 ? q.y1 : row == 1 ? (q.y0 + q.y1 + h) / 2 : q.y0 + h;
        SDL_Rect dst{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(static_cast<float>(height) - top)),
                     entry->width, entry->height};
        // Text larger than its box is cut at the box's pixels, not scaled to fit.
        SDL_Rect clip{span.x0, height - span.y1, span.x1 - span.x0, span.y1 - span.y0};
        SDL_RenderSetClipRect(renderer, &clip);
        SDL_SetTextureColorMod(entry->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(entry->texture, Color32::From({1, 1, 1, q.color.a}).a);
        SDL_RenderCopy(renderer, entry->texture, nullptr, &dst);
        // The clip belongs to the renderer, so leaving it set would cut the graphics drawn next.
        SDL_RenderSetClipRect(renderer, nullptr);
    }

    void DrawCanvas(const eng::Canvas& canvas, const eng::Camera* camera, int width, int height) {
        // Widgets are not logged, and one may sample the very target whose draws are held back, so
        // the log is settled before the first of them.
        EndLog();
        // `graphics` is filled in the order CollectGraphics gives and drawn in that order, later
        // ones on top.
        graphics.clear();
        canvas.CollectGraphics(graphics);
        eng::Painting::GraphicQuad q;
        for (eng::Graphic* g : graphics) {
            // A fully transparent graphic (the input mask's blocker, a hidden cover) blends to
            // what is there, colour and alpha alike: it is not drawn, nor its picture uploaded.
            if (g->EffectiveAlpha() <= 0) {
                continue;
            }
            if (!eng::Painting::QuadOf(*g, camera, q)) {
                continue;
            }
            if (const auto* text = dynamic_cast<const eng::Text*>(g)) {
                DrawText(*text, q, width, height);
                continue;
            }
            const eng::Painting::PixelSpan span = eng::Painting::Covered(q.x0, q.y0, q.x1, q.y1, width, height);
            const Color32 color = Color32::From(eng::Painting::ApplyMaterial(q.color, q.material));
            if (q.texture == nullptr) {
                FillSpan(span, height, color);
                continue;
            }
            SDL_Texture* texture = PictureOf(*q.texture, q.material);
            if (texture == nullptr || span.Empty() || color.a == 0) {
                continue;
            }
            const float tw = static_cast<float>(q.texture->Width());
            const float th = static_cast<float>(q.texture->Height());
            // The uv rectangle starts at its lower edge, SDL's at its upper one: uv.y 0.25 and
            // height 0.5 on a texture 128 tall give y = 32, h = 64.
            SDL_Rect src{static_cast<int>(std::lround(q.uv.x * tw)),
                         static_cast<int>(std::lround((1 - q.uv.y - q.uv.height) * th)),
                         static_cast<int>(std::lround(q.uv.width * tw)), static_cast<int>(std::lround(q.uv.height * th))};
            if (src.w <= 0 || src.h <= 0) {
                continue;
            }
            SDL_Rect dst{span.x0, height - span.y1, span.x1 - span.x0, span.y1 - span.y0};
            const SDL_Rect* from = &src;
            if (SDL_Texture* ready = ScaledOf(*q.texture, q.material, texture, src, dst.w, dst.h)) {
                texture = ready;
                // The scaled picture already holds just the source rectangle, so the whole of it
                // is copied, one pixel to one.
                from = nullptr;
            }
            // Tint and alpha are applied at the copy, not baked in, so one cached picture serves a
            // widget whose colour is animated.
            SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(texture, color.a);
            SDL_RenderCopy(renderer, texture, from, &dst);
        }
    }

    // SDL's software renderer draws a scaled, blended copy by scaling the source into a picture
    // of its own, then blending that in. The scaled picture is kept here while the source is
    // unchanged, so a widget drawn at one size each frame only blends: the same pixels.
    SDL_Texture* ScaledOf(const eng::Bitmap& b, UiMaterial m, SDL_Texture* source, const SDL_Rect& src, int w, int h) {
        // Null sends the caller back to a direct copy. That is the answer for other renderers, for
        // pictures drawn at their own size, and for source rectangles reaching outside the bitmap.
        if (!software || (src.w == w && src.h == h) || w <= 0 || h <= 0 || src.x < 0 || src.y < 0 ||
            src.x + src.w > b.Width() || src.y + src.h > b.Height()) {
            return nullptr;
        }
        // Only uploaded pictures: a render texture may be drawn again within the frame.
        auto at = pictures.find(PictureKey{&b, m});
        // A render target has no entry here, or an old one with another texture, and both are
        // turned away.
        if (at == pictures.end() || at->second.texture != source) {
            return nullptr;
        }
        const long long version = at->second.upload;
        Picture& p = scaled[ScaledKey{source, src.x, src.y, src.w, src.h, w, h}];
        if (p.texture == nullptr) {
            p.texture = SDL_CreateTexture(renderer, TextureFormat, SDL_TEXTUREACCESS_TARGET, w, h);
            if (p.texture == nullptr) {
                scaled.erase(ScaledKey{source, src.x, src.y, src.w, src.h, w, h});
                return nullptr;
            }
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            p.width = w;
            p.height = h;
            // Any value unlike `version` works here: it makes the fresh texture go through the
            // scaling below.
            p.upload = version - 1;
        }
        if (p.upload != version) {
            // Scaling draws into the kept picture, so the caller's target is remembered and bound
            // again before anything more is drawn on it.
            SDL_Texture* target = SDL_GetRenderTarget(renderer);
            SDL_SetRenderTarget(renderer, p.texture);
            // Without blending, the source's colours and alpha reach the kept picture as they are;
            // blending happens once, when the caller copies the result to the target.
            SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(source, 255, 255, 255);
            SDL_SetTextureAlphaMod(source, 255);
            SDL_RenderCopy(renderer, source, &src, nullptr);
            SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
            SDL_SetRenderTarget(renderer, target);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            p.upload = version;
        }
        p.used = frame;
        return p.texture;
    }

    template <class Map, class Keep>
    void Evict(Map& map, Keep keep) {
        // With keepUnusedFrames at 60, something last used in frame 100 is still there in frame
        // 160 and goes at the end of frame 161. Erasing returns the next position, so the loop
        // steps by hand in the other branch.
        for (auto it = map.begin(); it != map.end();) {
            if (frame - it->second.used > settings.keepUnusedFrames && !keep(it->first)) {
                SDL_DestroyTexture(it->second.texture);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }
};

SdlPainter::SdlPainter(SDL_Renderer* renderer, SdlPainterSettings settings) : _impl(std::make_unique<Impl>()) {
    _impl->renderer = renderer;
    SDL_RendererInfo info{};
    // If SDL cannot describe the renderer the flag stays false, and drawing takes the general
    // path.
    _impl->software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    _impl->settings = std::move(settings);
    _impl->rows.reserve(1334 * 750);
    _impl->words.reserve(1334 * 750);
    // Reserving up front spares the first frames repeated growth; larger scenes still grow these
    // arrays.
    _impl->vertices.reserve(4096);
    _impl->depths.reserve(4096);
    _impl->indices.reserve(8192);
    _impl->pending.reserve(8192);
    _impl->rects.reserve(2048);
    _impl->visible.reserve(256);
    _impl->sorted.reserve(256);
    _impl->graphics.reserve(256);
}

SdlPainter::~SdlPainter() = default;

void SdlPainter::BeginFrame(eng::RenderTexture& screen) {
    // Raised before TargetOf, so the screen's texture is stamped with the new frame.
    ++_impl->frame;
    _impl->screen = &screen;
    // Makes the texture now, so FrameTexture has one to return even in a frame that draws nothing.
    _impl->TargetOf(screen);
}

void SdlPainter::Clear(eng::RenderTexture& target, eng::Color color) {
    // Closed before Bind, which may replace the texture of a resized target while an open log
    // still names the old one.
    _impl->EndLog();
    if (!_impl->Bind(target)) {
        return;
    }
    _impl->StartLog(target, _impl->TargetOf(target), Color32::From(color));
}

void SdlPainter::DrawCamera(eng::Camera& camera, eng::RenderTexture& target) {
    if (!_impl->Bind(target)) {
        return;
    }
    // Renderers go first and canvases on top. The order also serves the kept picture: meshes are
    // logged after the clear until the first canvas or other drawing ends the log.
    _impl->DrawRenderers(camera, target.Width(), target.Height());
    for (eng::Canvas* canvas : camera.GetEngine().Extension<eng::CanvasRegistry>().Canvases()) {
        if (eng::Painting::DrawnBy(*canvas, &camera)) {
            _impl->DrawCanvas(*canvas, &camera, target.Width(), target.Height());
        }
    }
}

void SdlPainter::DrawOverlay(eng::Engine& engine, eng::RenderTexture& screen) {
    if (!_impl->Bind(screen)) {
        return;
    }
    for (eng::Canvas* canvas : engine.Extension<eng::CanvasRegistry>().Canvases()) {
        // The null camera selects the canvases that belong to no camera and are laid over the
        // finished screen.
        if (eng::Painting::DrawnBy(*canvas, nullptr)) {
            _impl->DrawCanvas(*canvas, nullptr, screen.Width(), screen.Height());
        }
    }
}

void SdlPainter::ReadBack(eng::RenderTexture& target, eng::Bitmap& into) {
    // Draws still held back are not on the texture yet, so reading without this would return an
    // older picture.
    _impl->EndLog();
    if (into.Width() != target.Width() || into.Height() != target.Height()) {
        into.Resize(target.Width(), target.Height());
    }
    if (!_impl->Bind(target)) {
        return;
    }
    const int w = target.Width();
    const int h = target.Height();
    auto& rows = _impl->rows;
    rows.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Waits for the pixels to come back from the renderer, in Color32's byte order, so the rows
    // can be used without conversion.
    SDL_RenderReadPixels(_impl->renderer, nullptr, PixelFormat, rows.data(), w * 4);
    auto& out = into.Pixels();
    for (int y = 0; y < h; ++y) {
        // SDL returns the top row first; the rows are reversed to the engine's bottom-up order.
        const Color32* src = rows.data() + static_cast<std::ptrdiff_t>(h - 1 - y) * w;
        std::copy(src, src + w, out.data() + static_cast<std::ptrdiff_t>(y) * w);
    }
}

void SdlPainter::Put(const eng::Bitmap& picture, eng::RenderTexture& target) {
    // An open log would later paint its held-back draws over the picture put here.
    _impl->EndLog();
    SDL_Texture* texture = _impl->TargetOf(target);
    // Sizes must match exactly, as nothing is scaled; otherwise the target keeps what it shows.
    if (texture == nullptr || picture.Width() != target.Width() || picture.Height() != target.Height()) {
        return;
    }
    // Unbound first, so the texture is not the render target while its pixels are replaced.
    SDL_SetRenderTarget(_impl->renderer, nullptr);
    _impl->Upload(texture, picture, UiMaterial::Normal);
}

void SdlPainter::EndFrame(eng::RenderTexture&) {
    // Finishes the screen if it ended on held-back draws, and lets go of the log's pointer into
    // `prefixes` before the loop below may erase from it.
    _impl->EndLog();
    SDL_SetRenderTarget(_impl->renderer, nullptr);
    const eng::Bitmap* screen = _impl->screen;
    // The screen's texture is spared whatever its age, because FrameTexture looks it up after the
    // frame.
    _impl->Evict(_impl->targets, [screen](const eng::Bitmap* b) { return b == screen; });
    _impl->Evict(_impl->pictures, [](const PictureKey&) { return false; });
    _impl->Evict(_impl->scaled, [](const ScaledKey&) { return false; });
    _impl->Evict(_impl->solids, [](Uint32) { return false; });
    // Done by hand rather than through Evict, because a prefix names its texture `picture` and may
    // have none yet.
    for (auto it = _impl->prefixes.begin(); it != _impl->prefixes.end();) {
        if (_impl->frame - it->second.used > _impl->settings.keepUnusedFrames) {
            if (it->second.picture != nullptr) {
                SDL_DestroyTexture(it->second.picture);
            }
            it = _impl->prefixes.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Texture* SdlPainter::FrameTexture() const {
    if (_impl->screen == nullptr) {
        return nullptr;
    }
    // Looked up on each call instead of stored, since a resize replaces the texture. Callers
    // should not keep the pointer across frames.
    auto it = _impl->targets.find(_impl->screen);
    return it != _impl->targets.end() ? it->second.texture : nullptr;
}

int SdlPainter::FrameWidth() const {
    // Before the first frame the screen is null, which is not a key in `targets`, so the answer is
    // 0; FrameHeight works the same way.
    auto it = _impl->targets.find(_impl->screen);
    return it != _impl->targets.end() ? it->second.width : 0;
}

int SdlPainter::FrameHeight() const {
    auto it = _impl->targets.find(_impl->screen);
    return it != _impl->targets.end() ? it->second.height : 0;
}

SDL_Renderer* SdlPainter::Renderer() const { return _impl->renderer; }

GraphicsFacts SdlPainter::Graphics() const {
    SDL_RendererInfo info{};
    const std::string renderer =
        SDL_GetRendererInfo(_impl->renderer, &info) == 0 && info.name != nullptr ? info.name : "unknown";
    // A test for the start of the name, so "opengl", "opengles" and "opengles2" go on to ask the
    // driver.
    if (renderer.rfind("opengl", 0) != 0) {
        return {"SDL", renderer, "Software"};
    }
    GraphicsFacts facts{"unknown", renderer, renderer == "opengles2" ? "OpenGL ES" : "OpenGL"};
    // The GL renderer's context is current on this thread: its strings name the device.
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // The function needs a current context, and may still return null for either string; the
    // defaults set above then stay.
    if (get != nullptr && SDL_GL_GetCurrentContext() != nullptr) {
        constexpr unsigned int Vendor = 0x1F00;
        constexpr unsigned int Renderer = 0x1F01;
        if (const unsigned char* v = get(Vendor)) {
            facts.vendor = reinterpret_cast<const char*>(v);
        }
        if (const unsigned char* n = get(Renderer)) {
            facts.name = reinterpret_cast<const char*>(n);
        }
    }
    return facts;
}

bool SdlPainter::ReadFrame(eng::Bitmap& into) {
    // As in ReadBack, held-back draws must be on the texture before it is read.
    _impl->EndLog();
    SDL_Texture* frame = FrameTexture();
    if (frame == nullptr) {
        return false;
    }
    const int w = FrameWidth();
    const int h = FrameHeight();
    if (into.Width() != w || into.Height() != h) {
        into.Resize(w, h);
    }
    // Bound directly, without Bind: the frame's texture exists already, and only the renderer's
    // read position has to change.
    SDL_SetRenderTarget(_impl->renderer, frame);
    auto& rows = _impl->rows;
    rows.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const bool ok = SDL_RenderReadPixels(_impl->renderer, nullptr, PixelFormat, rows.data(), w * 4) == 0;
    // Left unbound, so what the caller draws next goes to the window and not onto the frame.
    SDL_SetRenderTarget(_impl->renderer, nullptr);
    auto& out = into.Pixels();
    for (int y = 0; y < h; ++y) {
        const Color32* src = rows.data() + static_cast<std::ptrdiff_t>(h - 1 - y) * w;
        std::copy(src, src + w, out.data() + static_cast<std::ptrdiff_t>(y) * w);
    }
    // The rows are copied even when the read failed, so the bitmap's contents count only if this
    // is true.
    return ok;
}

long long SdlPainter::TextCacheHits() const { return _impl->textHits; }
// Counts each layout that was not found, including those that ended without a texture.
long long SdlPainter::TextCacheMisses() const { return _impl->textMisses; }
std::size_t SdlPainter::TextCacheSize() const { return _impl->lru.size(); }
long long SdlPainter::PictureUploads() const { return _impl->uploads; }
long long SdlPainter::FramesPainted() const { return _impl->frame; }

}  // namespace Platform::Window
