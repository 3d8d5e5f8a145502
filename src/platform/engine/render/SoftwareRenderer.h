#pragma once
// The headless picture: a screen framebuffer the size of the device screen, cameras drawn into it
// (or into their render textures) in ascending depth during the frame's render step, a pool of
// temporary render textures and the blits between pictures.
//
// A camera's draw: clear (solid colour, or keep what is there for depth only); fill the projected
// world bounds of each enabled renderer on a layer it sees (sorting order, then enable order) with
// the renderer's colour; draw the UI canvases placed in front of it (graphics in drawing order,
// flat colour times effective alpha, raw images sampled); then, with a post-render hook, hand the
// picture to the hook, which writes the output. Overlay canvases go on the screen after the last
// camera. Drawing blends source-over with straight alpha.
//
// The pixels are filled by a painter (CameraPainter.h): the render backend's when it offers one,
// else the flat painter below, which fills the engine bitmaps as described above. With the
// backend's painter a post-render hook's source is the target read back, the hook's output is put
// back, a camera drawn outside the frame is read back at once, and the screen is read back when
// something reads it.
//
// Drawing only changes: with it on, the render step first takes a digest of everything the frame's
// drawing reads (the screen's size; each camera's place, lens, clearing and target; the renderers
// and canvas graphics it draws with their places, colours, texts and materials; the change counts
// of the pictures and meshes they sample). A frame whose digest equals the last drawn frame's is
// not drawn: the painter keeps that frame. A camera with a post-render hook, or one drawn outside
// the frame since, always draws the next frame.

#include "foundation/Event.h"
#include "platform/engine/render/CameraPainter.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/render/Texture.h"

#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Engine {

class Camera;
class Canvas;
class Engine;
class Graphic;
class Material;
class Renderer;

// A material pass: the output colour at uv of the source picture.
using ShaderPass = std::function<Color(const Material& material, int pass, const Bitmap& source, float u, float v)>;

// Flat fills into the engine bitmaps: renderers as their projected bounds in their colour, UI
// graphics as their rectangles (texts included) in their colour, pictures sampled bilinearly.
class FlatPainter final : public ICameraPainter {
public:
    explicit FlatPainter(Engine& engine);
    void BeginFrame(RenderTexture&) override {}
    void Clear(RenderTexture& target, Color color) override;
    void DrawCamera(Camera& camera, RenderTexture& target) override;
    void DrawOverlay(Engine& engine, RenderTexture& screen) override;
    void ReadBack(RenderTexture& target, Bitmap& into) override;
    void Put(const Bitmap& picture, RenderTexture& target) override;
    void EndFrame(RenderTexture&) override {}

private:
    void DrawCanvas(const Canvas& canvas, const Camera* camera, Bitmap& target);

    Engine* _engine;
    std::vector<Renderer*> _renderers;
    std::vector<Graphic*> _graphics;
};

class SoftwareRenderer {
public:
    explicit SoftwareRenderer(Engine& engine);

    // Resized to the device screen at each frame's render step.
    RenderTexture& Screen() { return _screen; }

    // A render texture of that size and depth flag, reused from the released ones when one fits.
    std::shared_ptr<RenderTexture> GetTemporary(int width, int height, bool depthBuffer = false);
    void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    std::size_t PooledCount() const { return _pool.size(); }
    std::size_t TemporaryInUse() const { return _inUse; }

    // Bilinear resample of the whole source onto the whole destination.
    static void Blit(const Bitmap& source, Bitmap& destination);
    // Through the material's shader pass; an unknown shader copies.
    void Blit(const Bitmap& source, Bitmap& destination, const Material& material, int pass = 0) const;
    // Copies `source` (screen pixels, lower-left origin) of the screen into `destination` at
    // (x, y); an RGB texture keeps its alpha at 1. Reads the painted screen back first when the
    // painter keeps it.
    void ReadScreenPixels(Texture2D& destination, Rect source, int x, int y);

    void RegisterShader(std::string name, ShaderPass pass) { _shaders[std::move(name)] = std::move(pass); }
    // Headless effects run on the CPU, so they are supported unless a test says otherwise.
    bool SupportsImageEffects() const { return _supportsImageEffects; }
    void SetSupportsImageEffects(bool b) { _supportsImageEffects = b; }

    // Draws one camera into its target now (outside the frame: its target holds the picture after).
    void RenderCamera(Camera& camera) { RenderCamera(camera, false); }
    long long FramesRendered() const { return _frames; }
    // For headless tests that look at the pixels of a few frames only: while off, the frame's
    // render step draws nothing (no camera, hook or overlay) and the screen keeps its last picture;
    // a camera rendered on request still draws.
    void SetDrawsFrames(bool draws) { _drawsFrames = draws; }
    bool DrawsFrames() const { return _drawsFrames; }
    // The render backend's painter, else the flat one.
    ICameraPainter& Painter();
    // Targets copied out of the painter into engine bitmaps so far.
    long long ReadBackCount() const { return _readBacks; }

    // Off by default: every frame draws. A host that shows frames turns it on.
    void SetDrawOnlyChanges(bool on) { _drawOnlyChanges = on; }
    bool DrawOnlyChanges() const { return _drawOnlyChanges; }
    // Whether the last render step drew (false: the picture was unchanged and kept).
    bool LastFrameDrawn() const { return _lastFrameDrawn; }
    long long FramesKept() const { return _framesKept; }
    // The digest of what a frame drawn now would read (see the top of this file).
    std::uint64_t PictureDigest();

private:
    void RenderFrame();
    void RenderCamera(Camera& camera, bool inFrame);
    void ReadBack(ICameraPainter& painter, RenderTexture& target, Bitmap& into);
    void DigestCanvases(const Camera* camera, std::uint64_t& h);

    Engine* _engine;
    FlatPainter _flat;
    Modules::Common::Connection _step;
    RenderTexture _screen{0, 0};
    std::vector<std::shared_ptr<RenderTexture>> _pool;
    std::size_t _inUse = 0;
    std::map<std::string, ShaderPass, std::less<>> _shaders;
    bool _supportsImageEffects = true;
    bool _drawsFrames = true;
    // Whether the engine's screen bitmap holds the painted screen.
    bool _screenRead = true;
    long long _frames = 0;
    long long _readBacks = 0;
    bool _drawOnlyChanges = false;
    bool _lastFrameDrawn = false;
    // Set when nothing drawn may be kept: no frame yet, or a camera drew outside the frame.
    bool _mustDraw = true;
    std::uint64_t _lastDigest = 0;
    long long _framesKept = 0;
    // Scratch of the digest, kept for its capacity.
    std::vector<Renderer*> _digestRenderers;
    std::vector<Graphic*> _digestGraphics;
};

}  // namespace Platform::Engine
