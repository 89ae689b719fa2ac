#pragma once

#include "platform/ui/element.h"
#include "platform/ui/live_picture.h"

#include <memory>

namespace ui {

// Shows a picture in its box by a scale mode, tinted; sized by the picture when its style sets
// no size.
class Image : public Element
{
public:
    static constexpr const char* ussClassName = "image";

    Image();
    std::string_view typeName() const override { return "Image"; }

    // On a panel, a picture whose size is not known is looked up through the panel.
    const Picture& picture() const { return _picture; }
    void SetPicture(Picture picture);
    ScaleMode scaleMode() const { return _scaleMode; }
    void SetScaleMode(ScaleMode mode);
    // A picture whose pixels change while shown (a camera's); it is drawn instead of picture()
    // while set. Shared with whoever replaces its pixels.
    const std::shared_ptr<const LivePicture>& livePicture() const { return _livePicture; }
    void SetLivePicture(std::shared_ptr<const LivePicture> picture);
    // Drawn upside down (a camera delivering its picture mirrored vertically).
    bool flippedVertically() const { return _flippedVertically; }
    void SetFlippedVertically(bool flipped);
    const Color& tint() const { return _tint; }
    void SetTint(Color tint);
    // The live picture, else the picture, when there is either.
    ElementContent content() const override;

    // "picture" (a resource path or url(...)), "scale-mode", "tint", and those of every element.
    std::optional<std::string> SetAttribute(std::string_view name, std::string_view value) override;

protected:
    std::optional<Vec2> MeasureContent(float maxWidth) const override;
    void OnAttachedToPanel() override;
    std::unique_ptr<Element> CloneKind() const override;

private:
    void ResolveSize();

    Picture _picture;
    std::shared_ptr<const LivePicture> _livePicture;
    ScaleMode _scaleMode = ScaleMode::ScaleToFit;
    Color _tint = Color::White();
    bool _flippedVertically = false;
};

}  // namespace ui
