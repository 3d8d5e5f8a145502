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

#include "foundation/Event.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/render/Texture.h"

#include <functional>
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
    // (x, y); an RGB texture keeps its alpha at 1.
    void ReadScreenPixels(Texture2D& destination, Rect source, int x, int y) const;

    void RegisterShader(std::string name, ShaderPass pass) { _shaders[std::move(name)] = std::move(pass); }
    // Headless effects run on the CPU, so they are supported unless a test says otherwise.
    bool SupportsImageEffects() const { return _supportsImageEffects; }
    void SetSupportsImageEffects(bool b) { _supportsImageEffects = b; }

    // Draws one camera into its target now.
    void RenderCamera(Camera& camera);
    long long FramesRendered() const { return _frames; }

private:
    void RenderFrame();
    void DrawScene(Camera& camera, Bitmap& target);
    void DrawCanvas(const Canvas& canvas, const Camera* camera, Bitmap& target);
    static void FillRect(Bitmap& target, float x0, float y0, float x1, float y1, Color c, const Bitmap* texture,
                         Rect uv);

    Engine* _engine;
    Modules::Common::Connection _step;
    RenderTexture _screen{0, 0};
    std::vector<std::shared_ptr<RenderTexture>> _pool;
    std::size_t _inUse = 0;
    std::map<std::string, ShaderPass, std::less<>> _shaders;
    std::vector<Renderer*> _renderers;
    std::vector<Graphic*> _graphics;
    Bitmap _pixel{1, 1};
    std::shared_ptr<RenderTexture> _postSource;
    bool _supportsImageEffects = true;
    long long _frames = 0;
};

}  // namespace Platform::Engine
