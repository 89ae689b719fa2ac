/*
 * Holds a still picture and a live one and gives them out for drawing and measuring, the live one
 * winning in both. Setters that can alter the measured size mark the layout dirty; those that
 * alter only the look mark a change, and only for a new value. A still picture of unknown size
 * needs a panel to load it, so SetPicture tries at once and attaching to a panel tries again.
 */
#include "platform/ui/image.h"

#include "platform/ui/panel.h"
#include "platform/ui/style_parser.h"

namespace ui {

Image::Image()
{
    AddClass(ussClassName);
    SetMayHaveContent();
}

void Image::SetPicture(Picture picture)
{
    _picture = std::move(picture);
    ResolveSize();
    MarkLayoutDirty();
}

void Image::SetLivePicture(std::shared_ptr<const LivePicture> picture)
{
    _livePicture = std::move(picture);
    MarkLayoutDirty();
}

void Image::SetScaleMode(ScaleMode mode)
{
    if (mode != _scaleMode) {
        _scaleMode = mode;
        MarkChanged();
    }
}

void Image::SetFlippedVertically(bool flipped)
{
    if (flipped != _flippedVertically) {
        _flippedVertically = flipped;
        MarkChanged();
    }
}

void Image::SetTint(Color tint)
{
    if (tint != _tint) {
        _tint = tint;
        MarkChanged();
    }
}

ElementContent Image::content() const
{
    if (!_livePicture && _picture.empty()) {
        return {};
    }
    ElementContent content;
    content.kind = ElementContent::Kind::Picture;
    // Both pointers lead to this image's own fields, so the result must not outlive the image.
    content.picture = &_picture;
    content.livePicture = _livePicture ? &_livePicture : nullptr;
    content.scaleMode = _scaleMode;
    content.tint = _tint;
    content.flipped = _flippedVertically;
    return content;
}

void Image::ResolveSize()
{
    if (panel() && !_picture.empty() && !_picture.sizeKnown()) {
        _picture = panel()->LoadPicture(_picture.path);
    }
}

void Image::OnAttachedToPanel()
{
    ResolveSize();
}

std::unique_ptr<Element> Image::CloneKind() const
{
    std::unique_ptr<Element> copy = NewOfKind<Image>();
    if (auto* image = static_cast<Image*>(copy.get())) {
        image->_picture = _picture;
        // Shared, not copied: the clone shows the same changing pixels.
        image->_livePicture = _livePicture;
        image->_scaleMode = _scaleMode;
        image->_tint = _tint;
        image->_flippedVertically = _flippedVertically;
    }
    return copy;
}

// The width offered is ignored: a 200 by 100 picture still measures 100 high in a box 100 wide.
std::optional<Vec2> Image::MeasureContent(float) const
{
    if (_livePicture) {
        return Vec2{static_cast<float>(_livePicture->width()), static_cast<float>(_livePicture->height())};
    }
    return Vec2{static_cast<float>(_picture.width), static_cast<float>(_picture.height)};
}

std::optional<std::string> Image::SetAttribute(std::string_view name, std::string_view value)
{
    if (name == "picture") {
        // Parsed into a local, so that a faulty url(...) returns its error and leaves the current
        // picture in place.
        Picture picture;
        if (value.substr(0, 4) == "url(") {
            if (auto error = ParsePicture(value, picture)) {
                return error;
            }
        } else {
            picture = Picture(std::string(value));
        }
        SetPicture(std::move(picture));
        return std::nullopt;
    }
    if (name == "scale-mode") {
        return ParseKeyword(value, _scaleMode);
    }
    if (name == "tint") {
        return ParseColor(value, _tint);
    }
    return Element::SetAttribute(name, value);
}

}  // namespace ui
