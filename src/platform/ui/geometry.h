#pragma once

#include <algorithm>
#include <cmath>

namespace ui {

// A point or a displacement in pixels.
struct Vec2
{
    float x = 0;
    float y = 0;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

// A translation or a position with depth; z is carried along but plays no part on the panel.
struct Vec3
{
    float x = 0;
    float y = 0;
    float z = 0;

    Vec3() = default;
    Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    Vec3(Vec2 v) : x(v.x), y(v.y) {}

    Vec2 xy() const { return {x, y}; }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

// An axis-aligned rectangle: its top-left corner and its size.
struct Rect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 position() const { return {x, y}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open: the right and bottom edges belong to the neighbour.
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < xMax() && p.y < yMax(); }
    friend bool operator==(const Rect& a, const Rect& b) = default;
};

// A 2D affine map: p' = (a*x + c*y + e, b*x + d*y + f).
struct Affine
{
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    float e = 0;
    float f = 0;

    static Affine Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine ScaleRotation(float scale, float degrees)
    {
        if (degrees == 0) {
            return {scale, 0, 0, scale, 0, 0};
        }
        const float radians = degrees * 0.017453292f;
        const float cos = std::cos(radians) * scale;
        const float sin = std::sin(radians) * scale;
        return {cos, sin, -sin, cos, 0, 0};
    }

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // This map after `inner`: (*this * inner)(p) == Apply(inner.Apply(p)).
    friend Affine operator*(const Affine& outer, const Affine& inner)
    {
        return {
            outer.a * inner.a + outer.c * inner.b,           outer.b * inner.a + outer.d * inner.b,
            outer.a * inner.c + outer.c * inner.d,           outer.b * inner.c + outer.d * inner.d,
            outer.a * inner.e + outer.c * inner.f + outer.e, outer.b * inner.e + outer.d * inner.f + outer.f};
    }
    // The inverse map; a degenerate map (scale 0) inverts to one that sends everything far away,
    // so that nothing under it is ever hit.
    Affine Inverse() const
    {
        const float det = a * d - b * c;
        if (det == 0) {
            return {0, 0, 0, 0, INFINITY, INFINITY};
        }
        const float inv = 1 / det;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * f - d * e) * inv, (b * e - a * f) * inv};
    }
    // The axis-aligned box around the image of `r`.
    Rect ApplyToRect(const Rect& r) const
    {
        if (b == 0 && c == 0) {
            // Upright: two corners give the box (a mirror swaps them).
            const Vec2 p = Apply({r.x, r.y});
            const Vec2 q = Apply({r.xMax(), r.yMax()});
            return {std::min(p.x, q.x), std::min(p.y, q.y), std::abs(q.x - p.x), std::abs(q.y - p.y)};
        }
        const Vec2 corners[4] = {Apply({r.x, r.y}), Apply({r.xMax(), r.y}), Apply({r.x, r.yMax()}),
                                 Apply({r.xMax(), r.yMax()})};
        float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const Vec2& p : corners) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

}  // namespace ui
