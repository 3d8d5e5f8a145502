#pragma once
// What fills pixels. The software renderer keeps the frame's order (cameras by depth, post-render
// hooks, overlay canvases last) and the work on engine pictures; a painter fills the targets.
// Targets are the renderer's screen and the cameras' render textures: a painter may keep their
// pixels on its own side, so the engine bitmaps hold them only after a read-back. Without a
// painter from the render backend, the flat painter fills the engine bitmaps themselves.
//
// The helpers below are the drawing rules every painter shares: which renderers a camera draws in
// which order, and where a UI graphic lands on the target.

#include "platform/engine/Geometry.h"

#include <cstdint>
#include <vector>

namespace Platform::Engine {

class Bitmap;
class Camera;
class Canvas;
class Engine;
class Graphic;
class Renderer;
class RenderTexture;

class ICameraPainter {
public:
    virtual ~ICameraPainter() = default;
    // Once per frame before the first camera; `screen` has the device screen's size.
    virtual void BeginFrame(RenderTexture& screen) = 0;
    virtual void Clear(RenderTexture& target, Color color) = 0;
    // The camera's renderers on the layers it sees, then the canvases placed in front of it.
    virtual void DrawCamera(Camera& camera, RenderTexture& target) = 0;
    // The canvases with no camera, over everything on the screen.
    virtual void DrawOverlay(Engine& engine, RenderTexture& screen) = 0;
    // Copies what is painted on `target` into `into` (of the same size; may be the target itself).
    virtual void ReadBack(RenderTexture& target, Bitmap& into) = 0;
    // `picture` (of the target's size) becomes what is painted on `target`.
    virtual void Put(const Bitmap& picture, RenderTexture& target) = 0;
    // Once per frame after the overlay canvases.
    virtual void EndFrame(RenderTexture& screen) = 0;
};

namespace Painting {

// Enabled renderers on a layer `camera` sees, by sorting order (ties in enable order).
void VisibleRenderers(Engine& engine, const Camera& camera, std::vector<Renderer*>& out);
// Whether `canvas` is drawn by `camera` (null: the overlay canvases).
bool DrawnBy(const Canvas& canvas, const Camera* camera);

enum class UiMaterial : std::uint8_t { Normal, Greyscale, Disabled };

// A UI graphic on the target: its screen rectangle (pixels, lower-left origin; x1 shortened by a
// horizontal fill), its colour with the effective alpha, the picture it samples (null: flat) over
// the uv rectangle, and its UI material.
struct GraphicQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Color color;
    const Bitmap* texture = nullptr;
    Rect uv{0, 0, 1, 1};
    UiMaterial material = UiMaterial::Normal;
};
// False for a graphic without a rectangle.
bool QuadOf(const Graphic& graphic, const Camera* camera, GraphicQuad& out);
// The colour a UI material gives a flat colour.
Color ApplyMaterial(Color c, UiMaterial material);

// Pixels [x0, x1) x [y0, y1) whose centres lie inside the rectangle, clamped to the target.
struct PixelSpan {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};
PixelSpan Covered(float x0, float y0, float x1, float y1, int width, int height);

// The flat painter's fill: the pixels Covered gives, source-over with straight alpha, in `c`
// or (with a texture) in the texture sampled bilinearly over `uv` times `c`. Colours, clipping
// and texel lookups are worked out per rectangle, row or column, not per pixel.
void FillRect(Bitmap& target, float x0, float y0, float x1, float y1, Color c, const Bitmap* texture, Rect uv);

// The screen rectangle of a renderer's projected world bounds.
Rect ProjectedBounds(const Camera& camera, const Renderer& renderer);

}  // namespace Painting

}  // namespace Platform::Engine
