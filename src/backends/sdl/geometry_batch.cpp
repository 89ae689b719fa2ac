#include "backends/sdl/geometry_batch.h"

#include "backends/sdl/software_fill.h"

#include "platform/engine/log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace backends::sdl {
namespace {

constexpr int kMaxSegments = 12;

// CSS shrinks all radii by one factor when two of them do not fit along a side.
Radii FitRadii(Radii r, float w, float h)
{
    float factor = 1;
    auto limit = [&](float side, float sum) {
        if (sum > side && sum > 0) {
            factor = std::min(factor, side / sum);
        }
    };
    limit(w, r.topLeft + r.topRight);
    limit(w, r.bottomLeft + r.bottomRight);
    limit(h, r.topLeft + r.bottomLeft);
    limit(h, r.topRight + r.bottomRight);
    return {std::max(0.f, r.topLeft * factor), std::max(0.f, r.topRight * factor),
            std::max(0.f, r.bottomRight * factor), std::max(0.f, r.bottomLeft * factor)};
}

// A local point's screen place rounded to whole pixels.
ui::Vec2 OnPixels(const Affine& toScreen, float x, float y)
{
    const ui::Vec2 at = toScreen.Apply({x, y});
    return {std::round(at.x), std::round(at.y)};
}

}  // namespace

float ScaleOf(const Affine& toScreen)
{
    return std::sqrt(std::abs(toScreen.a * toScreen.d - toScreen.b * toScreen.c));
}

GeometryBatch::GeometryBatch(SDL_Renderer* renderer) : _renderer(renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
        _copies = std::make_unique<ScaledCopies>(renderer);
    }
}

void GeometryBatch::Use(SDL_Texture* texture, bool opaque, bool lasting)
{
    if (texture != _texture || opaque != _textureOpaque) {
        Flush();
        _texture = texture;
        _textureOpaque = opaque;
    }
    _textureLasting = lasting;
}

void GeometryBatch::EndFrame()
{
    if (_copies) {
        _copies->EndFrame();
    }
}

int GeometryBatch::SegmentsFor(float screenRadius)
{
    if (screenRadius < 0.5f) {
        return 0;
    }
    return std::clamp(int(std::ceil(screenRadius / 4)) + 1, 2, kMaxSegments);
}

void GeometryBatch::Outline(float x0, float y0, float x1, float y1, const float (&rx)[4],
                            const float (&ry)[4], int segments, std::vector<ui::Vec2>& points) const
{
    // Corner centres and the angle each corner's arc starts at, clockwise on screen (y down).
    const float cx[4] = {x0 + rx[0], x1 - rx[1], x1 - rx[2], x0 + rx[3]};
    const float cy[4] = {y0 + ry[0], y0 + ry[1], y1 - ry[2], y1 - ry[3]};
    constexpr float kPi = std::numbers::pi_v<float>;
    const float start[4] = {kPi, 1.5f * kPi, 0, 0.5f * kPi};
    points.clear();
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= segments; ++i) {
            float angle = start[corner] + (segments ? 0.5f * kPi * float(i) / float(segments) : 0.25f * kPi);
            float x = cx[corner] + rx[corner] * std::cos(angle);
            float y = cy[corner] + ry[corner] * std::sin(angle);
            if (segments == 0) {  // a sharp corner
                x = corner == 0 || corner == 3 ? x0 : x1;
                y = corner < 2 ? y0 : y1;
            }
            points.push_back({x, y});
        }
    }
}

void GeometryBatch::FillBox(const Affine& toScreen, float w, float h, const Radii& radii, SDL_Color color,
                            const UvMap* uv)
{
    if (w <= 0 || h <= 0 || color.a == 0) {
        return;
    }
    _translucent |= color.a < 255;
    // Square corners (a pin) need no measure of the screen's scale.
    const bool rounded = radii.Any();
    const Radii r = rounded ? FitRadii(radii, w, h) : Radii{};
    float rx[4] = {r.topLeft, r.topRight, r.bottomRight, r.bottomLeft};
    const int segments =
        rounded
            ? SegmentsFor(std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft}) * ScaleOf(toScreen))
            : 0;
    if (!uv && Upright(toScreen)) {
        FillUprightBox(toScreen, w, h, r, color, segments);
        return;
    }
    if (uv && _copies && _textureLasting && _texture && Upright(toScreen) &&
        CopyScaled(toScreen, w, h, r, segments, color, *uv)) {
        return;
    }
    // Texture coordinates follow the local position. The software renderer drops a triangle whose
    // coordinates leave 0..1 by a rounding error, so they are kept inside. Written in place.
    auto vertex = [&](SDL_Vertex& v, ui::Vec2 local) {
        const ui::Vec2 at = toScreen.Apply(local);
        v.position = {at.x, at.y};
        v.color = color;
        v.tex_coord = uv ? SDL_FPoint{std::clamp(uv->u0 + local.x * uv->du, 0.0f, 1.0f),
                                      std::clamp(uv->v0 + local.y * uv->dv, 0.0f, 1.0f)}
                         : SDL_FPoint{0, 0};
    };
    const int base = int(_vertices.size());
    if (segments == 0) {
        // Two triangles: the software renderer draws an upright one as a plain rectangle copy.
        _vertices.resize(size_t(base) + 4);
        SDL_Vertex* quad = &_vertices[size_t(base)];
        vertex(quad[0], {0, 0});
        vertex(quad[1], {w, 0});
        vertex(quad[2], {w, h});
        vertex(quad[3], {0, h});
        const size_t at = _indices.size();
        _indices.resize(at + 6);
        int* index = &_indices[at];
        index[0] = base;
        index[1] = base + 1;
        index[2] = base + 2;
        index[3] = base;
        index[4] = base + 2;
        index[5] = base + 3;
        return;
    }
    Outline(0, 0, w, h, rx, rx, segments, _outer);
    _vertices.resize(size_t(base) + 1 + _outer.size());
    vertex(_vertices[size_t(base)], {w / 2, h / 2});
    for (size_t i = 0; i < _outer.size(); ++i) {
        vertex(_vertices[size_t(base) + 1 + i], _outer[i]);
    }
    int count = int(_outer.size());
    for (int i = 0; i < count; ++i) {
        _indices.insert(_indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % count});
    }
}

// The rectangles of an upright box with rounded corners: the whole box but the corner squares,
// one a band between the corners' tops and bottoms, so that none overlaps another even where
// corners on a diagonal are together longer than the box is high; with edges rounded once on the
// screen so that neighbours and the corners' fans meet without a seam.
int GeometryBatch::BoxRects(const Affine& toScreen, float w, float h, const Radii& r,
                            SDL_Rect (&rects)[kBoxRects])
{
    float breaks[kBoxRects + 1] = {0, r.topLeft, r.topRight, h - r.bottomRight, h - r.bottomLeft, h};
    std::sort(std::begin(breaks), std::end(breaks));
    int count = 0;
    for (int band = 0; band < kBoxRects; ++band) {
        const float middle = (breaks[band] + breaks[band + 1]) / 2;
        const float left = middle < r.topLeft ? r.topLeft : middle > h - r.bottomLeft ? r.bottomLeft : 0;
        const float right = middle < r.topRight          ? w - r.topRight
                            : middle > h - r.bottomRight ? w - r.bottomRight
                                                         : w;
        const ui::Vec2 from = OnPixels(toScreen, left, breaks[band]);
        const ui::Vec2 to = OnPixels(toScreen, right, breaks[band + 1]);
        if (to.x > from.x && to.y > from.y) {
            rects[count++] = {int(from.x), int(from.y), int(to.x - from.x), int(to.y - from.y)};
        }
    }
    return count;
}

// A triangle fan for each rounded corner of an upright box, its vertices made by `vertex` from
// their screen places. Each fills the square BoxRects leaves out, between the box's corner and the
// arc's centre on whole pixels: the software renderer moves a triangle's corners to whole pixels
// (truncating), so the centre and the arc's ends stand on them exactly and the arc between is
// stretched onto that square. A fan then covers no pixel of the rectangles, and no row or column
// between them and it is left out.
template <class Vertex>
void GeometryBatch::CornerFans(const Affine& toScreen, float w, float h, const Radii& r, int segments,
                               Vertex&& vertex)
{
    const float radius[4] = {r.topLeft, r.topRight, r.bottomRight, r.bottomLeft};
    const float cx[4] = {r.topLeft, w - r.topRight, w - r.bottomRight, r.bottomLeft};
    const float cy[4] = {r.topLeft, r.topRight, h - r.bottomRight, h - r.bottomLeft};
    const float sideX[4] = {0, w, w, 0};
    const float sideY[4] = {0, 0, h, h};
    constexpr float kQuarter = 0.5f * std::numbers::pi_v<float>;
    for (int corner = 0; corner < 4; ++corner) {
        if (radius[corner] <= 0) {
            continue;
        }
        const ui::Vec2 centre = OnPixels(toScreen, cx[corner], cy[corner]);
        const ui::Vec2 reach = OnPixels(toScreen, sideX[corner], sideY[corner]) - centre;
        int base = int(_vertices.size());
        _vertices.push_back(vertex(centre));
        for (int i = 0; i <= segments; ++i) {
            // How far toward the side (x) and toward the top or bottom (y) the point lies, from
            // the end nearer to it, so that both ends are exact; clockwise from the corner's start.
            const int fromEnd = std::min(i, segments - i);
            const float angle = kQuarter * float(fromEnd) / float(segments);
            float along[2] = {std::cos(angle), std::sin(angle)};
            if (fromEnd != i) {
                std::swap(along[0], along[1]);
            }
            if (corner % 2) {  // the top-right and bottom-left arcs start at the top or bottom
                std::swap(along[0], along[1]);
            }
            _vertices.push_back(vertex({centre.x + reach.x * along[0], centre.y + reach.y * along[1]}));
            if (i > 0) {
                _indices.insert(_indices.end(), {base, base + i, base + i + 1});
            }
        }
    }
}

// The software renderer fills rectangles ten times faster than triangles: the box is its
// rectangles, so that a translucent colour is blended once everywhere, then a triangle fan for
// each rounded corner.
void GeometryBatch::FillUprightBox(const Affine& toScreen, float w, float h, const Radii& r, SDL_Color color,
                                   int segments)
{
    Use(nullptr);
    Flush();
    const bool translucent = color.a < 255;
    _translucent = translucent;  // for the corners
    SDL_Rect rects[kBoxRects];
    const int count = BoxRects(toScreen, w, h, r, rects);
    if (!translucent || !_target ||
        !_rasterTime.Count([&] { return BlendIntoTarget(rects, count, color); })) {
        SDL_SetRenderDrawBlendMode(_renderer, translucent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
        _rasterTime.Count([&] { return SDL_RenderFillRects(_renderer, rects, count); });
    }
    ++_drawCalls;
    if (segments > 0) {
        CornerFans(toScreen, w, h, r, segments, [&](ui::Vec2 p) {
            return SDL_Vertex{{p.x, p.y}, color, {0, 0}};
        });
    }
}

// SDL's software renderer draws two upright textured triangles as a copy of the texels under
// their corners (truncated to whole texels) onto their pixels (truncated to whole pixels); these
// are the same rectangles, and the copy is drawn one to one in the same colour and blending. A
// box with rounded corners is its rectangles copied one to one and its corners as triangles, all
// from the scaled copy.
bool GeometryBatch::CopyScaled(const Affine& toScreen, float w, float h, const Radii& r, int segments,
                               SDL_Color color, const UvMap& uv)
{
    if (uv.du <= 0 || uv.dv <= 0) {
        return false;  // mirrored: SDL flips the copy
    }
    int textureWidth = 0;
    int textureHeight = 0;
    SDL_QueryTexture(_texture, nullptr, nullptr, &textureWidth, &textureHeight);
    const float tw = float(textureWidth);
    const float th = float(textureHeight);
    const float u0 = std::clamp(uv.u0, 0.0f, 1.0f) * tw;
    const float v0 = std::clamp(uv.v0, 0.0f, 1.0f) * th;
    const float u1 = std::clamp(uv.u0 + w * uv.du, 0.0f, 1.0f) * tw;
    const float v1 = std::clamp(uv.v0 + h * uv.dv, 0.0f, 1.0f) * th;
    SDL_Rect source{int(u0), int(v0), 0, 0};
    source.w = int(u1 - float(source.x));
    source.h = int(v1 - float(source.y));
    const ui::Vec2 from = toScreen.Apply({0, 0});
    const ui::Vec2 to = toScreen.Apply({w, h});
    const SDL_Rect target{int(from.x), int(from.y), std::max(int(to.x - from.x), 1),
                          std::max(int(to.y - from.y), 1)};
    const bool scaled = source.w != target.w || source.h != target.h;
    if (source.w <= 0 || source.h <= 0) {
        return false;
    }
    if (segments == 0 && _target && !_textureOpaque && BlendSprite(source, target, color)) {
        return true;
    }
    if (!scaled && segments == 0) {
        return false;
    }
    Flush();
    // Unscaled, the texture itself serves, from the source's corner.
    SDL_Texture* copy = _texture;
    SDL_Point origin{source.x, source.y};
    if (scaled) {
        copy = _rasterTime.Count([&] { return _copies->Get(_texture, source, target.w, target.h); });
        origin = {0, 0};
    }
    if (!copy) {
        return false;
    }
    SDL_SetTextureBlendMode(copy,
                            color.a < 255 || !_textureOpaque ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(copy, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(copy, color.a);
    ++_drawCalls;
    if (segments == 0) {
        _rasterTime.Count([&] { return SDL_RenderCopy(_renderer, copy, nullptr, &target); });
        return true;
    }
    SDL_Rect rects[kBoxRects];
    const int count = BoxRects(toScreen, w, h, r, rects);
    for (int i = 0; i < count; ++i) {
        SDL_Rect part;
        if (!SDL_IntersectRect(&rects[i], &target, &part)) {
            continue;
        }
        const SDL_Rect texels{part.x - target.x + origin.x, part.y - target.y + origin.y, part.w, part.h};
        _rasterTime.Count([&] { return SDL_RenderCopy(_renderer, copy, &texels, &part); });
    }
    int copyWidth = 0;
    int copyHeight = 0;
    SDL_QueryTexture(copy, nullptr, nullptr, &copyWidth, &copyHeight);
    CornerFans(toScreen, w, h, r, segments, [&](ui::Vec2 p) {
        const float u = (p.x - float(target.x) + float(origin.x)) / float(copyWidth);
        const float v = (p.y - float(target.y) + float(origin.y)) / float(copyHeight);
        return SDL_Vertex{{p.x, p.y}, color, {std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)}};
    });
    _rasterTime.Count([&] {
        return SDL_RenderGeometry(_renderer, copy, _vertices.data(), int(_vertices.size()), _indices.data(),
                                  int(_indices.size()));
    });
    _vertices.clear();
    _indices.clear();
    return true;
}

// What SDL would draw it with: the copy, one to one at the target's pixels, as SDL_BlitSurface
// blends it (see SoftwareSprite).
bool GeometryBatch::BlendSprite(const SDL_Rect& source, const SDL_Rect& target, SDL_Color color)
{
    const SoftwareSprite* sprite = _rasterTime.Count(
        [&] { return _copies->Sprite(_texture, source, target.w, target.h, *_target->format); });
    if (!sprite) {
        return false;
    }
    Flush();
    const SDL_Rect clip = TargetClip();
    _rasterTime.Count([&] {
        sprite->Draw(*_target, target.x, target.y, clip, color);
        return 0;
    });
    ++_drawCalls;
    return true;
}

SDL_Rect GeometryBatch::TargetClip() const
{
    SDL_Rect clip{0, 0, _target->w, _target->h};
    if (SDL_RenderIsClipEnabled(_renderer)) {
        SDL_RenderGetClipRect(_renderer, &clip);
    }
    SDL_RenderFlush(_renderer);  // what is queued lies under what is drawn next
    return clip;
}

bool GeometryBatch::BlendIntoTarget(const SDL_Rect* rects, int count, SDL_Color color)
{
    const SDL_Rect clip = TargetClip();
    for (int i = 0; i < count; ++i) {
        SDL_Rect inside;
        if (SDL_IntersectRect(&rects[i], &clip, &inside) && !BlendFill(*_target, inside, color)) {
            return false;  // the format; the first rectangle already says so
        }
    }
    return true;
}

void GeometryBatch::StrokeBox(const Affine& toScreen, float w, float h, const Radii& radii,
                              const Edges& widths, SDL_Color color)
{
    if (w <= 0 || h <= 0 || color.a == 0 || !widths.Any()) {
        return;
    }
    _translucent |= color.a < 255;
    Radii r = FitRadii(radii, w, h);
    Edges e{std::min(widths.left, w), std::min(widths.top, h), std::min(widths.right, w),
            std::min(widths.bottom, h)};
    float outer[4] = {r.topLeft, r.topRight, r.bottomRight, r.bottomLeft};
    float innerX[4] = {std::max(0.f, r.topLeft - e.left), std::max(0.f, r.topRight - e.right),
                       std::max(0.f, r.bottomRight - e.right), std::max(0.f, r.bottomLeft - e.left)};
    float innerY[4] = {std::max(0.f, r.topLeft - e.top), std::max(0.f, r.topRight - e.top),
                       std::max(0.f, r.bottomRight - e.bottom), std::max(0.f, r.bottomLeft - e.bottom)};
    int segments =
        SegmentsFor(std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft}) * ScaleOf(toScreen));
    Outline(0, 0, w, h, outer, outer, segments, _outer);
    Outline(e.left, e.top, std::max(e.left, w - e.right), std::max(e.top, h - e.bottom), innerX, innerY,
            segments, _inner);

    int base = int(_vertices.size());
    int count = int(_outer.size());
    for (int i = 0; i < count; ++i) {
        ui::Vec2 outerPoint = toScreen.Apply(_outer[size_t(i)]);
        ui::Vec2 innerPoint = toScreen.Apply(_inner[size_t(i)]);
        _vertices.push_back({{outerPoint.x, outerPoint.y}, color, {0, 0}});
        _vertices.push_back({{innerPoint.x, innerPoint.y}, color, {0, 0}});
    }
    for (int i = 0; i < count; ++i) {
        int o0 = base + 2 * i;
        int i0 = o0 + 1;
        int o1 = base + 2 * ((i + 1) % count);
        int i1 = o1 + 1;
        _indices.insert(_indices.end(), {o0, o1, i1, o0, i1, i0});
    }
}

void GeometryBatch::Flush()
{
    if (_indices.empty()) {
        _vertices.clear();
        return;
    }
    SDL_BlendMode mode =
        _translucent || (_texture && !_textureOpaque) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    if (_texture) {
        SDL_SetTextureBlendMode(_texture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, mode);
    }
    const int drawn = _rasterTime.Count([&] {
        return SDL_RenderGeometry(_renderer, _texture, _vertices.data(), int(_vertices.size()),
                                  _indices.data(), int(_indices.size()));
    });
    if (drawn != 0 && !_failureLogged) {
        engine::Log::Warning("Drawing failed: {}", SDL_GetError());
        _failureLogged = true;
    }
    _translucent = false;
    ++_drawCalls;
    _vertices.clear();
    _indices.clear();
}

}  // namespace backends::sdl
