#include "backends/sdl/ui_renderer.h"

#include "backends/sdl/picture_cache.h"
#include "backends/sdl/text_layout.h"
#include "backends/sdl/text_textures.h"
#include "backends/sdl/tiled_picture.h"
#include "platform/ui/child_bounds.h"
#include "platform/ui/element.h"
#include "platform/ui/panel.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace backends::sdl {
namespace {

// Rounded half away from zero, as lround does, without a call per channel of every pin: the
// fraction of a value in 0..255 is exact.
Uint8 Channel(float value)
{
    const float scaled = std::clamp(value, 0.0f, 1.0f) * 255;
    const int whole = int(scaled);
    return Uint8(whole + (scaled - float(whole) >= 0.5f ? 1 : 0));
}

SDL_Color ToSdl(ui::Color color, float opacity)
{
    return {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a * opacity)};
}

// The whole screen pixels covered by the box around `rect` under `toScreen`.
SDL_Rect ScreenRect(const Affine& toScreen, const ui::Rect& rect)
{
    ui::Rect bound = toScreen.ApplyToRect(rect);
    int x0 = int(std::lround(bound.x));
    int y0 = int(std::lround(bound.y));
    return {x0, y0, int(std::lround(bound.xMax())) - x0, int(std::lround(bound.yMax())) - y0};
}

bool Encloses(const SDL_Rect& outer, const SDL_Rect& inner)
{
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
}

// How many elements the search for a cover looks at, and the most children it looks among (a
// cover is an overlay or a screen, not one of a map's thousands of pins).
constexpr int kCoverSearch = 256;
constexpr int kCoverChildren = 64;

}  // namespace

UiRenderer::UiRenderer(SDL_Renderer* renderer, TextLayout& layout, TextTextures& textures,
                       PictureCache& pictures)
    : _renderer(renderer),
      _pictures(pictures),
      _layout(layout),
      _textures(textures),
      _live(renderer),
      _batch(renderer),
      _text(layout, textures, _batch)
{}

void UiRenderer::Draw(const ui::Panel& panel, bool settled)
{
    _settled = settled;
    _drawnPanel = &panel;
    _drawnRevision = panel.revision();
    _batch.ResetCounters();
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    const float scale = panel.scaleFactor();
    const Affine panelToScreen{scale, 0, 0, scale, panel.screenOffset().x, panel.screenOffset().y};
    _clip = ScreenRect(panelToScreen, {0, 0, panel.size().x, panel.size().y});
    // The letterbox, where the panel leaves some of the screen (the software renderer fills every
    // pixel it is asked to, so a panel that covers the screen is not cleared first).
    int screenWidth = 0;
    int screenHeight = 0;
    SDL_GetRendererOutputSize(_renderer, &screenWidth, &screenHeight);
    if (_clip.x > 0 || _clip.y > 0 || _clip.x + _clip.w < screenWidth || _clip.y + _clip.h < screenHeight) {
        SDL_SetRenderDrawColor(_renderer, kLetterbox.r, kLetterbox.g, kLetterbox.b, kLetterbox.a);
        _batch.rasterTime().Count([&] { return SDL_RenderClear(_renderer); });
    }
    _panelClip = _clip;
    _coverPath.clear();
    _coverDepth = 0;
    int budget = kCoverSearch;
    if (FindCover(panel.visualTree(), panelToScreen, 1, budget)) {
        std::reverse(_coverPath.begin(), _coverPath.end());
    } else {
        SDL_SetRenderDrawColor(_renderer, kPanelBackground.r, kPanelBackground.g, kPanelBackground.b, 255);
        _batch.rasterTime().Count([&] { return SDL_RenderFillRect(_renderer, &_clip); });
    }
    SDL_RenderSetClipRect(_renderer, &_clip);

    DrawElement(panel.visualTree(), panelToScreen, 1);
    _batch.Flush();
    SDL_RenderSetClipRect(_renderer, nullptr);
}

bool UiRenderer::NeedsDrawing(const ui::Panel& panel) const
{
    return &panel != _drawnPanel || panel.revision() != _drawnRevision || _live.Changed() ||
           _pictures.Pending();
}

void UiRenderer::EndFrame()
{
    _batch.EndFrame();
    _layout.EndFrame();
    _textures.EndFrame();
    _live.EndFrame();
    _pictures.EndFrame();
}

void UiRenderer::SetClip(const SDL_Rect& clip)
{
    _batch.Flush();
    _clip = clip;
    SDL_RenderSetClipRect(_renderer, &_clip);
}

bool UiRenderer::Visible(const Affine& toScreen, float w, float h) const
{
    // Compared unrounded, with a pixel of slack: a box thinner than a pixel still shows when it is
    // on the screen, and one that rounds to a pixel beside the clip costs only its clipped drawing.
    const ui::Rect bound = toScreen.ApplyToRect({0, 0, w, h});
    return bound.xMax() + 1 > float(_clip.x) && bound.x - 1 < float(_clip.x + _clip.w) &&
           bound.yMax() + 1 > float(_clip.y) && bound.y - 1 < float(_clip.y + _clip.h);
}

// Children are painted after their parent, in order, the top child last; the search goes the
// other way, so the first cover it finds is the last painted.
bool UiRenderer::FindCover(const ui::Element& element, const Affine& parentToScreen, float parentOpacity,
                           int& budget)
{
    if (--budget < 0) {
        return false;
    }
    const ui::ComputedStyle& style = element.computedStyle();
    const float opacity = parentOpacity * std::clamp(style.opacity, 0.0f, 1.0f);
    if (style.display == ui::Display::None || opacity * 255 < 0.5f) {
        return false;
    }
    const Affine toScreen = parentToScreen * element.LocalToParent();
    const ui::Rect& box = element.layout();
    // Children cut to less than the panel cannot cover it.
    const bool clipped =
        style.overflow == ui::Overflow::Hidden &&
        !Encloses(ScreenRect(toScreen, {style.borderLeftWidth, style.borderTopWidth,
                                        box.width - style.borderLeftWidth - style.borderRightWidth,
                                        box.height - style.borderTopWidth - style.borderBottomWidth}),
                  _panelClip);
    const int count = element.hierarchyChildCount();
    if (!clipped && count <= kCoverChildren) {
        const ui::Element* top = element.topChild();
        bool found = top && FindCover(*top, toScreen, opacity, budget);
        for (int i = count - 1; i >= 0 && !found; --i) {
            const ui::Element* child = element.HierarchyChildAt(i);
            found = child != top && FindCover(*child, toScreen, opacity, budget);
        }
        if (found) {
            _coverPath.push_back(&element);
            return true;
        }
    }
    if (Covers(element, style, toScreen, opacity)) {
        _coverPath.push_back(&element);
        return true;
    }
    return false;
}

// An upright box with square corners over the whole panel, in an opaque colour or an opaque
// picture stretched or cropped over it. A picture's edges are rounded to whole pixels one way or
// another, so each edge of its box lies a pixel beyond the panel's or on a whole pixel.
bool UiRenderer::Covers(const ui::Element& element, const ui::ComputedStyle& style, const Affine& toScreen,
                        float opacity)
{
    if (style.visibility != ui::Visibility::Visible || !Upright(toScreen) || style.borderTopLeftRadius > 0 ||
        style.borderTopRightRadius > 0 || style.borderBottomRightRadius > 0 ||
        style.borderBottomLeftRadius > 0) {
        return false;
    }
    const ui::Rect bound = toScreen.ApplyToRect({0, 0, element.layout().width, element.layout().height});
    if (!Encloses(ScreenRect(toScreen, {0, 0, element.layout().width, element.layout().height}),
                  _panelClip)) {
        return false;
    }
    if (ToSdl(style.backgroundColor, opacity).a == 255) {
        return true;
    }
    if (style.backgroundImage.empty() || style.backgroundScaleMode == ui::ScaleMode::ScaleToFit ||
        ToSdl(style.backgroundImageTint, opacity).a < 255) {
        return false;
    }
    const Picture* picture = Find(style.backgroundImage);
    if (!picture || !picture->opaque) {
        return false;
    }
    // Each edge on a whole pixel at or beyond the panel's, or a pixel beyond it.
    auto before = [](float edge, int panel) {
        return edge <= float(panel) - 1 || (edge <= float(panel) && edge == std::floor(edge));
    };
    auto after = [](float edge, int panel) {
        return edge >= float(panel) + 1 || (edge >= float(panel) && edge == std::floor(edge));
    };
    return before(bound.x, _panelClip.x) && before(bound.y, _panelClip.y) &&
           after(bound.xMax(), _panelClip.x + _panelClip.w) &&
           after(bound.yMax(), _panelClip.y + _panelClip.h);
}

void UiRenderer::DrawElement(const ui::Element& element, const Affine& parentToScreen, float parentOpacity)
{
    // Until the cover, only its ancestors are walked, their own boxes unpainted.
    bool paints = true;
    if (_coverDepth < _coverPath.size()) {
        if (&element != _coverPath[_coverDepth]) {
            return;
        }
        paints = ++_coverDepth == _coverPath.size();
    }
    const ui::ComputedStyle& style = element.computedStyle();
    const float opacity = parentOpacity * std::clamp(style.opacity, 0.0f, 1.0f);
    // Below half a step of alpha nothing of the subtree can show.
    if (style.display == ui::Display::None || opacity * 255 < 0.5f) {
        return;
    }
    const Affine toScreen = parentToScreen * element.LocalToParent();
    const ui::Rect& box = element.layout();
    if (paints && style.visibility == ui::Visibility::Visible && Visible(toScreen, box.width, box.height)) {
        DrawBox(element, style, toScreen, opacity);
    }
    if (element.hierarchyChildCount() == 0) {
        return;
    }

    const SDL_Rect outer = _clip;
    const bool clips = style.overflow == ui::Overflow::Hidden;
    if (clips) {
        ui::Rect padding{style.borderLeftWidth, style.borderTopWidth,
                         box.width - style.borderLeftWidth - style.borderRightWidth,
                         box.height - style.borderTopWidth - style.borderBottomWidth};
        SDL_Rect inside = ScreenRect(toScreen, padding);
        SDL_Rect clip;
        if (padding.width <= 0 || padding.height <= 0 || !SDL_IntersectRect(&inside, &outer, &clip)) {
            return;
        }
        SetClip(clip);
    }
    const ui::Element* top = element.topChild();
    if (const ui::ChildBounds* bounds = element.childBounds()) {
        // Many children (the map's pins): those whose subtrees lie off the clip are left unvisited.
        // The area has the pixel of slack that Visible allows.
        const ui::Rect area{float(_clip.x) - 1, float(_clip.y) - 1, float(_clip.w) + 2, float(_clip.h) + 2};
        const std::vector<int>& shown = bounds->Shown(toScreen, area);
        constexpr size_t kAhead = 4;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (i + kAhead < shown.size()) {
                ui::PrefetchForWalk(element.HierarchyChildAt(shown[i + kAhead]));
            }
            const ui::Element* child = element.HierarchyChildAt(shown[i]);
            if (child != top) {
                DrawElement(*child, toScreen, opacity);
            }
        }
    } else {
        for (const ui::Element* child : element.HierarchyChildren()) {
            if (child != top) {
                DrawElement(*child, toScreen, opacity);
            }
        }
    }
    if (top) {
        DrawElement(*top, toScreen, opacity);
    }
    if (clips) {
        SetClip(outer);
    }
}

void UiRenderer::DrawBox(const ui::Element& element, const ui::ComputedStyle& style, const Affine& toScreen,
                         float opacity)
{
    const float w = element.layout().width;
    const float h = element.layout().height;
    const Radii radii{style.borderTopLeftRadius, style.borderTopRightRadius, style.borderBottomRightRadius,
                      style.borderBottomLeftRadius};
    if (style.backgroundColor.a > 0) {
        _batch.Use(nullptr);
        _batch.FillBox(toScreen, w, h, radii, ToSdl(style.backgroundColor, opacity));
    }
    if (!style.backgroundImage.empty()) {
        DrawPicture(Find(style.backgroundImage), style.backgroundScaleMode, style.backgroundImageTint,
                    toScreen, w, h, radii, opacity);
    }
    const Edges border{style.borderLeftWidth, style.borderTopWidth, style.borderRightWidth,
                       style.borderBottomWidth};
    if (border.Any() && style.borderColor.a > 0) {
        _batch.Use(nullptr);
        _batch.StrokeBox(toScreen, w, h, radii, border, ToSdl(style.borderColor, opacity));
    }
    assert(element.mayHaveContent() || element.content().kind == ui::ElementContent::Kind::None);
    if (element.mayHaveContent()) {
        DrawContent(element, style, toScreen, opacity);
    }
}

const Picture* UiRenderer::Find(const ui::Picture& picture)
{
    return picture.handle ? _pictures.Get(picture.handle) : _pictures.Get(picture.path);
}

void UiRenderer::DrawPicture(const Picture* picture, ui::ScaleMode mode, ui::Color tint,
                             const Affine& toScreen, float w, float h, const Radii& radii, float opacity,
                             bool flipped)
{
    // Upside down: the rows are read from the bottom of the picture.
    auto flip = [flipped](UvMap uv, float height) {
        return flipped ? UvMap{uv.u0, uv.v0 + height * uv.dv, uv.du, -uv.dv} : uv;
    };
    if (!picture || w <= 0 || h <= 0 || tint.a <= 0) {
        return;
    }
    const float pw = float(picture->width);
    const float ph = float(picture->height);
    const SDL_Color color = ToSdl(tint, opacity);
    if (picture->tiled && mode == ui::ScaleMode::StretchToFill && !flipped && !radii.Any() &&
        Upright(toScreen)) {
        _batch.Flush();
        // Its tile copies (and the tiles it makes for a new size) are raster time.
        bool drawn = false;
        _batch.rasterTime().Count([&] {
            drawn = picture->tiled->Draw(toScreen, w, h, color, _clip, _settled);
            return 0;
        });
        if (drawn) {
            return;
        }
    }
    _batch.Use(picture->Whole(), picture->opaque, !picture->tiled && picture->handle != 0);
    switch (mode) {
        case ui::ScaleMode::StretchToFill: {
            UvMap uv = flip({0, 0, 1 / w, 1 / h}, h);
            _batch.FillBox(toScreen, w, h, radii, color, &uv);
            return;
        }
        case ui::ScaleMode::ScaleAndCrop: {
            // The picture covers the box; the middle part of it shows.
            const float scale = std::max(w / pw, h / ph);
            const float shownU = w / (pw * scale);
            const float shownV = h / (ph * scale);
            UvMap uv = flip({(1 - shownU) / 2, (1 - shownV) / 2, shownU / w, shownV / h}, h);
            _batch.FillBox(toScreen, w, h, radii, color, &uv);
            return;
        }
        case ui::ScaleMode::ScaleToFit: {
            // The whole picture, centred, as large as the box allows.
            const float scale = std::min(w / pw, h / ph);
            const float dw = pw * scale;
            const float dh = ph * scale;
            UvMap uv = flip({0, 0, 1 / dw, 1 / dh}, dh);
            _batch.FillBox(Translated(toScreen, (w - dw) / 2, (h - dh) / 2), dw, dh, {}, color, &uv);
            return;
        }
    }
}

// What an element shows inside its padding, as it describes it: a text run with its caret, or a
// picture.
void UiRenderer::DrawContent(const ui::Element& element, const ui::ComputedStyle& style,
                             const Affine& toScreen, float opacity)
{
    const ui::ElementContent content = element.content();
    if (content.kind == ui::ElementContent::Kind::None) {
        return;
    }
    const ui::Rect box = element.contentRect();
    if (box.width <= 0 || box.height <= 0) {
        return;
    }
    const Affine toContent = Translated(toScreen, box.x, box.y);
    if (content.kind == ui::ElementContent::Kind::Text) {
        TextStyle textStyle{style.fontSize, ToSdl(style.color, opacity), style.textAlign, style.verticalAlign,
                            style.whiteSpace == ui::WhiteSpace::Normal};
        _text.Draw(toContent, box.width, box.height, content.text, textStyle);
        if (content.caret >= 0) {
            _text.DrawCaret(toContent, box.width, box.height, content.text, content.caret, textStyle);
        }
        return;
    }
    const Picture* picture = content.livePicture ? _live.Get(*content.livePicture) : Find(*content.picture);
    DrawPicture(picture, content.scaleMode, content.tint, toContent, box.width, box.height, {}, opacity,
                content.flipped);
}

}  // namespace backends::sdl
