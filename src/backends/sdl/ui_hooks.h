/*
 * Lets a panel measure text and find pictures through the layout and cache that the renderer draws
 * with. Both adapters keep plain references, so the layout and cache must outlive them.
 */
#pragma once

#include "backends/sdl/picture_cache.h"
#include "backends/sdl/text_layout.h"
#include "platform/ui/panel.h"
#include "platform/ui/picture.h"

#include <string>
#include <string_view>

namespace backends::sdl {

// The panel's text measure from the fonts the renderer draws with.
class SdlTextMeasurer : public ui::TextMeasurer
{
public:
    explicit SdlTextMeasurer(TextLayout& layout) : _layout(layout) {}
    ui::Vec2 Measure(std::string_view text, float fontSize, bool wrap, float maxWidth) override
    {
        // The block's size is multiplied by the returned scale: 200 wide at scale 0.5 measures
        // 100.
        auto [block, scale] = _layout.LayAtSize(text, fontSize, wrap, maxWidth);
        return {block.width * scale, block.height * scale};
    }

private:
    TextLayout& _layout;
};

// The panel's pictures from the renderer's picture cache.
class SdlPictureSource : public ui::PictureSource
{
public:
    explicit SdlPictureSource(PictureCache& pictures) : _pictures(pictures) {}
    ui::Picture Find(const std::string& path) override
    {
        // The handle is passed on so that UiRenderer::Find can look up by it instead of the path;
        // a null result gives a default Picture.
        const Picture* picture = _pictures.Get(_pictures.HandleOf(path));
        return picture ? ui::Picture(path, picture->width, picture->height, picture->handle) : ui::Picture();
    }
    void Prefetch(const std::string& path) override { _pictures.Prefetch(path); }

private:
    PictureCache& _pictures;
};

}  // namespace backends::sdl
