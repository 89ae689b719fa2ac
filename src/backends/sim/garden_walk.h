#pragma once

#include "platform/devices/beacon_radio.h"
#include "platform/engine/json_file.h"
#include "platform/engine/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace backends::sim {

// A walk through the garden, from a walk file (JSON):
//     {"garden": "garden/garden.json", "mapWidth": 120, "mapHeight": 101.5, "speed": 1.0,
//      "seed": 7, "waypoints": [{"x": 0.45, "y": 0.95}, {"x": 0.46, "y": 0.82, "pause": 4}, ...],
//      "radio": {"power": -59, "exponent": 2.5, "shadowing": 2, "dropout": 0.05,
//                "interval": 0.1, "jitter": 0.01, "floor": -100}}
// The map's size is in metres; waypoints are fractions of it (x from the left, y from the top),
// with an optional pause in seconds; the speed is in metres a second. The garden file, relative
// to the assets, places the beacons at their POIs. "radio" is optional; its keys have the
// defaults above: the beacons' calibrated power, the path-loss exponent, the standard deviation
// of the shadowing in dB, the chance that an advertisement is lost, the advertising interval and
// its random extra delay in seconds, and the weakest RSSI still heard.
struct WalkPlan
{
    struct Waypoint
    {
        double x = 0;
        double y = 0;
        double pause = 0;
    };
    struct Radio
    {
        double power = -59;
        double exponent = 2.5;
        double shadowing = 2;
        double dropout = 0.05;
        double interval = 0.1;
        double jitter = 0.01;
        double floor = -100;
    };

    std::string garden;
    double mapWidth = 0;
    double mapHeight = 0;
    double speed = 1;
    std::uint64_t seed = 1;
    std::vector<Waypoint> waypoints;
    Radio radio;
};

// The plan, or the first problem as an error at its place in the file.
engine::Result<WalkPlan> ReadWalkPlan(const engine::JsonFile& file);
engine::Result<WalkPlan> ReadWalkFile(const std::string& path);

// A beacon standing at a map position (fractions of the map).
struct PlacedBeacon
{
    devices::BeaconUuid uuid{};
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    double x = 0;
    double y = 0;
};

// The walk on game time: the walker goes from waypoint to waypoint at the plan's speed, pausing
// where asked, and stays at the last one. Every beacon advertises every interval plus a random
// delay; an advertisement's RSSI follows the log-distance path-loss model with Gaussian
// shadowing, and some are lost. The same plan and seed give the same advertisements, however
// the time is cut into frames.
class GardenWalk
{
public:
    GardenWalk(WalkPlan plan, std::vector<PlacedBeacon> beacons);

    // The advertisements made up to `now`, in time order. The walk starts at the first call.
    void AdvanceTo(double now, const std::function<void(const devices::BeaconAdvertisement&)>& heard);

    struct Point
    {
        double x = 0;  // metres from the map's left edge
        double y = 0;  // metres from the map's top edge
    };
    // Where the walker is `seconds` after the start.
    Point WalkerAt(double seconds) const;
    // Where the walker is at `now` (the time AdvanceTo is given), as fractions of the map (x from
    // the left, y from the top); nothing before the walk has started.
    std::optional<Point> FractionAt(double now) const;
    // Seconds from the start to the arrival at the last waypoint, its pause included.
    double duration() const { return _legs.empty() ? 0 : _legs.back().departs; }
    const std::vector<PlacedBeacon>& beacons() const { return _beacons; }

private:
    struct Leg  // arriving at a waypoint
    {
        Point at;
        double arrives = 0;
        double departs = 0;
    };

    double Uniform();
    double Gaussian();
    double IntervalAfter();

    WalkPlan _plan;
    std::vector<PlacedBeacon> _beacons;
    std::vector<Leg> _legs;
    std::vector<double> _nextAdvertisement;  // per beacon, seconds after the start
    std::mt19937_64 _random;
    double _start = -1;
};

}  // namespace backends::sim
