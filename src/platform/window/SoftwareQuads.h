#pragma once
// SDL's software renderer fills two triangles that form an axis-aligned, one-coloured rectangle as
// a rectangle, but blends it a pixel at a time even when the colour is opaque. Drawing the same
// rectangle unblended paints the same pixels at a fraction of the cost, where the rectangle SDL
// would take is known: on whole pixels for either diagonal, off them for the diagonal from the top
// left corner to the bottom right (SDL's rows run downwards).

// Unlike the library's other headers it names SDL types: only the painter and its tests include it.

#include <SDL.h>

namespace Platform::Window {

enum class QuadFill {
    None,      // not two triangles of one axis-aligned rectangle
    Geometry,  // a rectangle, but left to SDL's own path
    Rect,      // the fill rectangle SDL would make
};

// Looks at the two triangles `six` (indices into `vertices`) and, for QuadFill::Rect, sets `rect`
// and `color`.
QuadFill QuadFillOf(const SDL_Vertex* vertices, const int* six, SDL_Rect& rect, SDL_Color& color);

}  // namespace Platform::Window
