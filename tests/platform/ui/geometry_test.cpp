#include "platform/ui/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ui {
namespace {

// The box around a rectangle's image is the box around its four mapped corners, for maps that
// keep it upright (mirrored or not) and for those that turn it.
TEST(Affine, TheBoxAroundARectangleHoldsItsFourCornersAndNoMore)
{
    struct MapCase
    {
        const char* what;
        Affine map;
    };
    const MapCase cases[] = {
        {"moved", {1, 0, 0, 1, 10, -20}},
        {"scaled", {2.5f, 0, 0, 0.5f, 3, 4}},
        {"mirrored left to right", {-2, 0, 0, 1, 100, 0}},
        {"mirrored top to bottom", {1, 0, 0, -3, 0, 50}},
        {"turned half", {-1, 0, 0, -1, 5, 5}},
        {"turned a quarter", {0, 1, -1, 0, 7, 8}},
        {"turned a little", Affine::ScaleRotation(1.5f, 30) * Affine::Translation(2, 3)},
    };
    const Rect rect{4, 6, 20, 10};
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 corners[4] = {c.map.Apply({rect.x, rect.y}), c.map.Apply({rect.xMax(), rect.y}),
                                 c.map.Apply({rect.x, rect.yMax()}), c.map.Apply({rect.xMax(), rect.yMax()})};
        float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const Vec2& p : corners) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        const Rect box = c.map.ApplyToRect(rect);
        EXPECT_FLOAT_EQ(box.x, x0);
        EXPECT_FLOAT_EQ(box.y, y0);
        EXPECT_FLOAT_EQ(box.xMax(), x1);
        EXPECT_FLOAT_EQ(box.yMax(), y1);
    }
}

}  // namespace
}  // namespace ui
