#pragma once
// The engine's painter on an SDL renderer (software or a window's). Every target (the screen and
// each camera's render texture) is an SDL target texture of its size, kept while it is drawn; the
// screen's is the frame texture the backends show and save.
//
// Drawing rules, shared with the flat painter: cameras come in the engine's order; a pixel is
// covered when its centre lies inside a rectangle; engine pictures start at the bottom row, SDL
// textures at the top, so rows flip at this border. Renderers draw by sorting order and, within
// one order, far to near (there is no depth buffer): meshes as textured, vertex-coloured triangles
// with back faces (counter-clockwise on the screen) culled, sprites as textured quads, particles
// not at all, anything else as its projected bounds in its colour. UI graphics draw in canvas order:
// rectangles, pictures (sprite rectangle, fill amount, greyscale and disabled materials) and texts.
//
// Pictures are uploaded once per change of their change counter. A rendered text is kept in a
// bounded least-recently-used cache keyed by font, size, colour, wrap width, alignment and text;
// its opacity is applied when drawn, so fading a text does not render it again.
//
// On SDL's software renderer, textures hold ARGB words (its fast format), opaque one-coloured
// rectangles of a mesh are copied from a tile of their colour instead of blended, opaque fills are
// not blended, a widget's scaled picture is kept while its source is unchanged, and a target's
// leading mesh draws after its clear (the ground and the painted field) are kept as a picture
// while a frame repeats them: each the pixels SDL's general path paints.

#include "platform/engine/render/CameraPainter.h"

#include <cstddef>
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace Platform::Window {

struct SdlPainterSettings {
    // Where the Debian packages put the two fonts.
    std::string genericFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string japaneseFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    // Texts whose font has this name use the Japanese file; every other name the generic one.
    std::string japaneseFontName = "Japanese";
    // Rendered texts kept: a battle screen shows a few dozen at once.
    std::size_t textCacheCapacity = 256;
    // Frames an unused picture upload or target stays before it is freed.
    long long keepUnusedFrames = 120;
};

// The graphics device a renderer draws with.
struct GraphicsFacts {
    std::string vendor;
    std::string name;
    std::string api;
};

class SdlPainter final : public Platform::Engine::ICameraPainter {
public:
    // The renderer must outlive the painter and support target textures.
    explicit SdlPainter(SDL_Renderer* renderer, SdlPainterSettings settings = {});
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    void BeginFrame(Platform::Engine::RenderTexture& screen) override;
    void Clear(Platform::Engine::RenderTexture& target, Platform::Engine::Color color) override;
    void DrawCamera(Platform::Engine::Camera& camera, Platform::Engine::RenderTexture& target) override;
    void DrawOverlay(Platform::Engine::Engine& engine, Platform::Engine::RenderTexture& screen) override;
    void ReadBack(Platform::Engine::RenderTexture& target, Platform::Engine::Bitmap& into) override;
    void Put(const Platform::Engine::Bitmap& picture, Platform::Engine::RenderTexture& target) override;
    void EndFrame(Platform::Engine::RenderTexture& screen) override;

    // The last frame's screen (null before the first frame), with the renderer's target reset.
    SDL_Texture* FrameTexture() const;
    int FrameWidth() const;
    int FrameHeight() const;
    SDL_Renderer* Renderer() const;
    GraphicsFacts Graphics() const;
    // The last frame, rows from the bottom like engine pictures; false before the first frame.
    bool ReadFrame(Platform::Engine::Bitmap& into);

    long long TextCacheHits() const;
    long long TextCacheMisses() const;
    std::size_t TextCacheSize() const;
    long long PictureUploads() const;
    // Frames begun so far: the frame texture changes only when this moves.
    long long FramesPainted() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Platform::Window
