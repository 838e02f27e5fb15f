// Plain 2-D value types shared by the whole engine: points, sizes, rectangles, colours
// and affine transforms. Depends on nothing.
#pragma once

#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const;
    float DistanceTo(Vec2 o) const { return (*this - o).Length(); }
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr float MinX() const { return origin.x; }
    constexpr float MaxX() const { return origin.x + size.width; }
    constexpr float MinY() const { return origin.y; }
    constexpr float MaxY() const { return origin.y + size.height; }
    constexpr float MidX() const { return origin.x + size.width * 0.5f; }
    constexpr float MidY() const { return origin.y + size.height * 0.5f; }
    // Edges count as inside.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= MinX() && p.x <= MaxX() && p.y >= MinY() && p.y <= MaxY();
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3 {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    constexpr bool operator==(const Color3&) const = default;
};

struct Color4 {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    constexpr bool operator==(const Color4&) const = default;
};

// p' = (a·x + c·y + tx, b·x + d·y + ty). No rotation is needed by the game, but the
// general form keeps composition honest.
struct Affine {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (*this) after `inner`: first inner, then this.
    constexpr Affine operator*(const Affine& in) const {
        return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
                b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
    }
    Affine Inverse() const;
    // Axis-aligned box of the transformed rectangle.
    Rect ApplyToRect(const Rect& r) const;
    constexpr bool operator==(const Affine&) const = default;
};

}  // namespace eng
