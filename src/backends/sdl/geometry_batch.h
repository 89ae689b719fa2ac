#pragma once

#include "backends/sdl/scaled_copies.h"
#include "platform/ui/geometry.h"

#include <SDL_render.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace backends::sdl {

using ui::Affine;

// How many screen pixels one local unit covers under `toScreen` (its uniform scale).
float ScaleOf(const Affine& toScreen);
// Whether `toScreen` keeps boxes upright: no rotation, no mirroring.
inline bool Upright(const Affine& m)
{
    return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
}
// `toScreen` for a box whose local origin sits at (x, y) of the current local space.
inline Affine Translated(const Affine& toScreen, float x, float y)
{
    return toScreen * Affine::Translation(x, y);
}

// Corner radii of a box: top-left, top-right, bottom-right, bottom-left.
struct Radii
{
    float topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    bool Any() const { return topLeft > 0 || topRight > 0 || bottomRight > 0 || bottomLeft > 0; }
};

struct Edges
{
    float left = 0, top = 0, right = 0, bottom = 0;
    bool Any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

// Texture coordinates of a local point: u = u0 + x du, v = v0 + y dv.
struct UvMap
{
    float u0 = 0, v0 = 0, du = 0, dv = 0;
};

// The time spent in SDL's raster calls, counted only while asked for (frame statistics): the
// software renderer of a headless screen rasters at once rather than when the frame is flushed.
class RasterTime
{
public:
    void SetCounting(bool on) { _counting = on; }
    template <class Call>
    decltype(auto) Count(Call&& call)
    {
        if (!_counting) {
            return call();
        }
        struct Stopwatch
        {
            std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
            std::int64_t& spent;
            ~Stopwatch()
            {
                spent += std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
            }
        } stopwatch{.spent = _nanoseconds};
        return call();
    }
    // Nanoseconds counted since the last call.
    std::int64_t Take() { return std::exchange(_nanoseconds, 0); }

private:
    bool _counting = false;
    std::int64_t _nanoseconds = 0;
};

// Triangles for SDL_RenderGeometry, gathered while they share one texture and one clip
// rectangle, then drawn in one call. Shapes are given in a box's local space (0,0)-(w,h) and
// mapped to the screen by an Affine. Keeps its buffers between frames (no allocation once warm).
class GeometryBatch
{
public:
    explicit GeometryBatch(SDL_Renderer* renderer);

    // Draws what is gathered when the texture changes; null texture is plain colour. An opaque
    // texture (no alpha) drawn in opaque colours is copied without blending, which the software
    // renderer does many times faster. A `lasting` texture lives while the batch does (a
    // picture's): with the software renderer, its upright boxes drawn at another size than its
    // own are copied from a copy scaled once (see ScaledCopies).
    void Use(SDL_Texture* texture, bool opaque = false, bool lasting = false);
    // The box (0,0)-(w,h) with rounded corners, filled with `color` (times the texture at `uv`).
    void FillBox(const Affine& toScreen, float w, float h, const Radii& radii, SDL_Color color,
                 const UvMap* uv = nullptr);
    // The ring between the box's outline and the outline inset by `widths`.
    void StrokeBox(const Affine& toScreen, float w, float h, const Radii& radii, const Edges& widths,
                   SDL_Color color);
    // Draws everything gathered; call before changing the clip rectangle and at the end of a frame.
    void Flush();

    // The software renderer's pixels (Screen::softwareSurface), or null: translucent upright
    // boxes are then blended into them directly (see BlendFill), and so are upright pictures with
    // alpha and square corners of a lasting texture (see SoftwareSprite).
    void SetTarget(SDL_Surface* target) { _target = target; }
    // Forgets the scaled copies no frame drew lately; once per drawn frame.
    void EndFrame();

    size_t drawCalls() const { return _drawCalls; }
    void ResetCounters() { _drawCalls = 0; }
    RasterTime& rasterTime() { return _rasterTime; }
    // Null unless the renderer is SDL's software one.
    const ScaledCopies* scaledCopies() const { return _copies.get(); }

private:
    // The outline of a box with elliptic corners in local space, clockwise from the top-left
    // corner's start; (segments + 1) points a corner.
    void Outline(float x0, float y0, float x1, float y1, const float (&rx)[4], const float (&ry)[4],
                 int segments, std::vector<ui::Vec2>& points) const;
    static int SegmentsFor(float screenRadius);
    static constexpr int kBoxRects = 5;  // at most, one a band between corners' edges
    static int BoxRects(const Affine& toScreen, float w, float h, const Radii& r,
                        SDL_Rect (&rects)[kBoxRects]);
    template <class Vertex>
    void CornerFans(const Affine& toScreen, float w, float h, const Radii& r, int segments, Vertex&& vertex);
    void FillUprightBox(const Affine& toScreen, float w, float h, const Radii& fitted, SDL_Color color,
                        int segments);
    // An upright textured box from the scaled copy of what it shows, or from its sprite; false when
    // it is neither scaled nor rounded nor a sprite, or has no copy.
    bool CopyScaled(const Affine& toScreen, float w, float h, const Radii& r, int segments, SDL_Color color,
                    const UvMap& uv);
    // The rectangles, within the renderer's clip, blended into the target; false when its format
    // is not one BlendFill knows.
    bool BlendIntoTarget(const SDL_Rect* rects, int count, SDL_Color color);
    // The `source` texels of the texture with alpha at `target`'s size, from their sprite, blended
    // into the target at `target` within the renderer's clip; false when it has no sprite.
    bool BlendSprite(const SDL_Rect& source, const SDL_Rect& target, SDL_Color color);
    // The renderer's clip on the target, once what SDL has queued is drawn.
    SDL_Rect TargetClip() const;

    SDL_Renderer* _renderer;
    SDL_Texture* _texture = nullptr;
    bool _textureOpaque = false;
    bool _textureLasting = false;
    std::unique_ptr<ScaledCopies> _copies;
    SDL_Surface* _target = nullptr;
    bool _translucent = false;  // a shape gathered since the last flush has alpha below 255
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    std::vector<ui::Vec2> _outer;
    std::vector<ui::Vec2> _inner;
    bool _failureLogged = false;
    size_t _drawCalls = 0;
    RasterTime _rasterTime;
};

}  // namespace backends::sdl
