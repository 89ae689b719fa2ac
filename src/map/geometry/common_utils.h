#pragma once

#include "platform/ui/element.h"
#include "platform/ui/panel.h"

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
    // Tolerance of the test for a pinch in progress: its start distance is -1 while there is none.
    static constexpr double ZoomTolerance = 0.0001;
    // What a settling step adds to the scale of an element that leaves gaps on opposite sides.
    static constexpr float GrowthStep = 0.1f;

    // A touch position (screen pixels, origin bottom-left, y upwards) in panel pixels (origin
    // top-left, y downwards), on a screen `screenHeight` pixels high.
    static ui::Vec2 TouchToPanel(const ui::Panel& panel, float screenHeight, ui::Vec2 touch);

    // Whether a pinch has taken its start distance.
    static bool PinchInProgress(float startZoomDistance);
    // The scale of a pinch: linear in the change of the fingers' distance since the pinch began,
    // held within [minZoom, maxZoom] (a maximum below the minimum counts as the minimum).
    static float PinchScale(float startScale, float startZoomDistance, float distance, float zoomMultiplier,
                            float minZoom, float maxZoom);
    // From the next change of scale on, `element` zooms about `panelPoint`: its transform origin
    // moves there (in percent of its size) without moving it on screen. An element without a
    // size keeps its origin.
    static void ZoomAbout(ui::Element& element, const ui::Element& container, ui::Vec2 panelPoint);

    // Whether the EmptySpace bits name two opposite sides, which no move can cover: the element
    // has to grow.
    static bool LeavesOppositeGaps(int flags);
    // Moves `element` to shrink each gap that the bits name by `share` of it (1 closes it), in
    // the order left, top, right, bottom; `topleft` and `bottomRight` as the test below gives them.
    static void CloseGaps(ui::Element& element, int flags, ui::Vec2 topleft, ui::Vec2 bottomRight,
                          float share);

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
