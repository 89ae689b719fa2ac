/*
 * Computes pinch scales and keeps a zoomed or moved element over its container through its
 * transform origin and translation. ZoomAbout turns a panel point into a percent origin and passes
 * it to SetTransformOrigin, which offsets the jump a new origin causes.
 * CheckForEmptySpaceAroundMediaItem measures the gaps whose bits and sizes CloseGaps takes.
 * Nothing is stored here: callers keep the scale and the pinch's start values.
 */
#include "map/geometry/common_utils.h"

#include <algorithm>
#include <cmath>

namespace garden {

ui::Vec2 CommonUtils::TouchToPanel(const ui::Panel& panel, float screenHeight, ui::Vec2 touch)
{
    return panel.ScreenTopLeftToPanel({touch.x, screenHeight - touch.y});
}

bool CommonUtils::PinchInProgress(float startZoomDistance)
{
    // The idle value -1 gives 0 here, while a real distance is never negative and gives at least
    // 1.
    return std::abs(startZoomDistance + 1) > ZoomTolerance;
}

float CommonUtils::PinchScale(float startScale, float startZoomDistance, float distance, float zoomMultiplier,
                              float minZoom, float maxZoom)
{
    // Start scale 1, multiplier 0.01 and fingers going from 100 to 150 apart give 1.5.
    const float s = startScale + (distance - startZoomDistance) * zoomMultiplier;
    // std::clamp is undefined when its lower bound exceeds the upper, hence the inner max.
    return std::clamp(s, minZoom, std::max(minZoom, maxZoom));
}

void CommonUtils::ZoomAbout(ui::Element& element, const ui::Element& container, ui::Vec2 panelPoint)
{
    const ui::Rect& box = element.layout();
    if (box.width <= 0 || box.height <= 0) {
        return;
    }
    const ui::Vec2 m = element.WorldToLocal(panelPoint);
    // A point 50 into an element 200 wide becomes 25 percent; a point outside gives less than 0 or
    // more than 100.
    SetTransformOrigin(element, container, ui::Length::Percent(m.x / box.width * 100),
                       ui::Length::Percent(m.y / box.height * 100));
}

bool CommonUtils::LeavesOppositeGaps(int flags)
{
    constexpr int kVertical = kEmptyTop | kEmptyBottom;
    constexpr int kHorizontal = kEmptyLeft | kEmptyRight;
    // Top and bottom (10) match the vertical mask in full; left and top (3) fill neither mask.
    return (flags & kVertical) == kVertical || (flags & kHorizontal) == kHorizontal;
}

void CommonUtils::CloseGaps(ui::Element& element, int flags, ui::Vec2 topleft, ui::Vec2 bottomRight,
                            float share)
{
    if (flags == 0) {
        return;
    }
    ui::Vec3 t = element.translate();
    if (flags & kEmptyLeft) {
        // A left gap of 40 with share 0.5 moves the element 20 to the left.
        t.x -= share * topleft.x;
    }
    if (flags & kEmptyTop) {
        t.y -= share * topleft.y;
    }
    if (flags & kEmptyRight) {
        t.x += share * bottomRight.x;
    }
    if (flags & kEmptyBottom) {
        t.y += share * bottomRight.y;
    }
    element.SetTranslate(t);
}

int CommonUtils::CheckForEmptySpaceAroundMediaItem(const ui::Element& element, const ui::Element& container,
                                                   ui::Vec2& topleft, ui::Vec2& bottomRight)
{
    const ui::Rect& box = element.layout();
    const ui::Rect& area = container.layout();
    const ui::Vec2 tl = element.ChangeCoordinatesTo(container, ui::Vec2{0, 0});
    const ui::Vec2 br = element.ChangeCoordinatesTo(container, ui::Vec2{box.width, box.height});
    topleft = tl;
    bottomRight = {area.width - br.x, area.height - br.y};
    int flags = 0;
    if (tl.x > 0) {
        flags |= kEmptyLeft;
    }
    if (tl.y > 0) {
        flags |= kEmptyTop;
    }
    if (br.x < area.width) {
        flags |= kEmptyRight;
    }
    if (br.y < area.height) {
        flags |= kEmptyBottom;
    }
    return flags;
}

void CommonUtils::SetTransformOrigin(ui::Element& element, const ui::Element& container, ui::Length x,
                                     ui::Length y)
{
    const ui::Vec2 before = element.ChangeCoordinatesTo(container, ui::Vec2{0, 0});
    element.SetTransformOrigin(ui::TransformOrigin{x, y, 0});
    // Measured between the two setters, so the difference is the origin's effect alone. At scale
    // 2, an origin going from 0 to 50 percent of a width of 100 shifts the corner by -50, and the
    // translation gains 50.
    const ui::Vec2 after = element.ChangeCoordinatesTo(container, ui::Vec2{0, 0});
    const ui::Vec3 t = element.translate();
    element.SetTranslate({t.x + before.x - after.x, t.y + before.y - after.y, t.z});
}

void CommonUtils::SetTransformOrigin(ui::Element& element, const ui::Element& container,
                                     const ui::TransformOrigin& to)
{
    SetTransformOrigin(element, container, to.x, to.y);
}

}  // namespace garden
