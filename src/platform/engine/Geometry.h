/*
 * Small constexpr value types whose operators return new values and leave their operands alone.
 * Nothing is clamped or checked: a colour sum may pass 1 and a rectangle may carry a negative
 * size. Equality compares the fields exactly, with no tolerance, so float results that should
 * match on paper can still differ.
 */
#pragma once
// Plane values of screens and pictures: 2D and 4D vectors, rectangles and colours (0..1).

#include <algorithm>

namespace Platform::Engine {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
    // Component by component, not a dot product: {2, 3} and {4, 5} give {8, 15}.
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vector4&) const = default;
};

// x, y is the lower-left corner.
struct Rect {
    // Sizes are taken as given; when a negative width puts XMax below XMin, Contains is false for
    // every point.
    float x = 0, y = 0, width = 0, height = 0;

    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    // Edges included, like a mature engine's hit test.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax(); }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color {
    // Alpha starts at 1, so a default Color is opaque and equals Black(), not Clear().
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled too, so White() * 0.5f is half transparent as well as grey.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr bool operator==(const Color&) const = default;
    // Rec. 601 luma, the usual weights of a greyscale pass.
    constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

}  // namespace Platform::Engine
