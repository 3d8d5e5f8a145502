/*
 * Decides whether six indices describe an axis-aligned rectangle cut along a diagonal, and which
 * pixels and colour fill it. The index checks come first, then positions, colour and pixel
 * alignment, and the first that fails settles the answer. `rect` and `color` are written only when
 * that answer is Rect.
 */
#include "platform/window/SoftwareQuads.h"

#include <algorithm>
#include <cmath>

namespace Platform::Window {

namespace {

// The bound turns away infinity and values too large to cast to int; NaN already fails the first
// comparison.
bool Whole(float v) { return v == std::floor(v) && std::abs(v) < 1e7f; }

bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

QuadFill QuadFillOf(const SDL_Vertex* vertices, const int* six, SDL_Rect& rect, SDL_Color& color) {
    int corners[4];
    int count = 0;
    for (int k = 0; k < 6; ++k) {
        // Gathers the distinct indices: 0,1,2,2,3,0 gives 0,1,2,3. Corners are told apart by
        // index, not position, so six separate vertices give None.
        if (std::find(corners, corners + count, six[k]) == corners + count) {
            if (count == 4) {
                return QuadFill::None;
            }
            corners[count++] = six[k];
        }
    }
    if (count != 4) {
        return QuadFill::None;
    }
    // The shared edge: both triangles hold its two ends.
    int shared[2];
    // Cannot pass 2: if the second triangle held all three indices of the first, there would be at
    // most three distinct corners.
    int sharedCount = 0;
    for (int a = 0; a < 3; ++a) {
        if (std::find(six + 3, six + 6, six[a]) != six + 6) {
            shared[sharedCount++] = six[a];
        }
    }
    if (sharedCount != 2) {
        return QuadFill::None;
    }
    const SDL_FPoint first = vertices[corners[0]].position;
    float x0 = first.x;
    float x1 = first.x;
    float y0 = first.y;
    float y1 = first.y;
    for (int corner : corners) {
        const SDL_FPoint p = vertices[corner].position;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Negated so that a NaN from the first corner is turned away as well as an empty box.
    if (!(x1 > x0) || !(y1 > y0)) {
        return QuadFill::None;
    }
    int seen = 0;
    for (int corner : corners) {
        const SDL_FPoint p = vertices[corner].position;
        if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) {
            return QuadFill::None;
        }
        // One bit for each corner of the box: 1 top left, 2 top right, 4 bottom left, 8 bottom
        // right. Only four different corners add up to 15.
        seen |= 1 << ((p.x == x1 ? 1 : 0) + (p.y == y1 ? 2 : 0));
    }
    if (seen != 15) {
        return QuadFill::None;
    }
    // The shared edge must be a diagonal: its ends differ in both x and y.
    const SDL_FPoint d0 = vertices[shared[0]].position;
    const SDL_FPoint d1 = vertices[shared[1]].position;
    if (d0.x == d1.x || d0.y == d1.y) {
        return QuadFill::None;
    }
    const SDL_Color c = vertices[corners[0]].color;
    for (int corner : corners) {
        if (!SameColor(vertices[corner].color, c)) {
            return QuadFill::Geometry;
        }
    }
    const bool whole = Whole(x0) && Whole(x1) && Whole(y0) && Whole(y1);
    // Ends (0,0) and (4,3) agree on both axes, so the diagonal falls; (4,0) and (0,3) agree on one
    // only, so it rises.
    const bool fallingDiagonal = (d0.x == x0) == (d0.y == y0);
    if (!whole && !fallingDiagonal) {
        return QuadFill::Geometry;
    }
    // As SDL makes it: the corner and the size, each cut to whole pixels towards zero.
    const float w = x1 - x0;
    const float h = y1 - y0;
    // From x 1.5 to 4.25 this gives x 1 and width 2; a width of 0.5 still fills one pixel.
    rect = {static_cast<int>(x0), static_cast<int>(y0), std::max(static_cast<int>(w), 1), std::max(static_cast<int>(h), 1)};
    color = c;
    return QuadFill::Rect;
}

}  // namespace Platform::Window
