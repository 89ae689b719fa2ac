#pragma once

namespace garden {

// A point on the earth: `x` latitude, `y` longitude, degrees.
struct GeoPoint
{
    float x = 0;
    float y = 0;
};

// The corners of the area the garden's map picture shows (north up, east right). The GPS walk
// log (tools/make_gps_walk.py) reads them from here.
inline constexpr GeoPoint kGardenTopLeft{38.0772f, 23.8121f};
inline constexpr GeoPoint kGardenBottomRight{38.0746f, 23.8160f};

// The point at fractions (`fx` east, `fy` south) of the map picture.
inline constexpr GeoPoint GardenPointAt(float fx, float fy)
{
    return {kGardenTopLeft.x + fy * (kGardenBottomRight.x - kGardenTopLeft.x),
            kGardenTopLeft.y + fx * (kGardenBottomRight.y - kGardenTopLeft.y)};
}

}  // namespace garden
