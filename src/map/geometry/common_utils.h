#pragma once

#include "platform/ui/element.h"

namespace garden {

// Sides of a container that an element leaves uncovered.
enum EmptySpace : int
{
    kEmptyLeft = 1,
    kEmptyTop = 2,
    kEmptyRight = 4,
    kEmptyBottom = 8,
};

// Geometry shared by the map and the photo viewer: zooming an element about a chosen point and
// finding where a moved or zoomed element uncovers its container. Positions are local spaces of
// the UI tree, so every layout offset, translation, scale and origin on the way counts.
class CommonUtils
{
public:
    // The EmptySpace bits of the sides of `container` that `element` does not cover. `topleft` gets
    // the element's top-left corner in the container's space (positive parts are the left and top
    // gaps); `bottomRight` the container's size minus the element's bottom-right corner there
    // (positive parts are the right and bottom gaps). An edge exactly on the container's edge
    // leaves no gap.
    static int CheckForEmptySpaceAroundMediaItem(const ui::Element& element, const ui::Element& container,
                                                 ui::Vec2& topleft, ui::Vec2& bottomRight);

    // Moves the element's transform origin to (x, y, 0) without moving it on screen: the
    // translation takes up the difference, so only the next change of scale shows the new origin.
    static void SetTransformOrigin(ui::Element& element, const ui::Element& container, ui::Length x,
                                   ui::Length y);
    // The same with an origin value; its z is ignored.
    static void SetTransformOrigin(ui::Element& element, const ui::Element& container,
                                   const ui::TransformOrigin& to);
};

}  // namespace garden
