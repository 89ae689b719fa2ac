/*
 * Simulates what a walker hears from beacons while following waypoints across a map. A JSON plan
 * is checked key by key, and the first problem found is returned with its place in the file. The
 * constructor turns the waypoints into timed legs and draws a first advertisement time for each
 * beacon. AdvanceTo then takes the advertisements due in order of time, places the walker at that
 * moment and reports those that survive distance, noise and dropout. The random draws share one
 * seeded generator, so their order is part of the result.
 */
#include "backends/sim/garden_walk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace backends::sim {
namespace {

using engine::Json;

// Reads the number at `key` of `object` into `value` within lo..hi; absent keeps the default
// unless `required`.
std::optional<engine::Error> ReadNumber(const engine::JsonFile& file, const std::string& pointer,
                                        const Json& object, const char* key, double& value, double lo,
                                        double hi, bool required = false)
{
    if (!object.contains(key)) {
        if (required) {
            return file.ErrorAt(Json::json_pointer(pointer), fmt::format("missing \"{}\"", key));
        }
        return std::nullopt;
    }
    // From here on a bad value is an error even for an optional key, and `value` is left as it
    // was.
    const Json& found = object.at(key);
    const std::string at = pointer + "/" + key;
    if (!found.is_number() || !std::isfinite(found.get<double>()) || found.get<double>() < lo ||
        found.get<double>() > hi) {
        return file.ErrorAt(Json::json_pointer(at),
                            fmt::format("\"{}\" must be a number from {} to {}", key, lo, hi));
    }
    value = found.get<double>();
    return std::nullopt;
}

// Makes a misspelt optional key an error; otherwise its default would quietly stay in force.
std::optional<engine::Error> RejectUnknown(const engine::JsonFile& file, const std::string& pointer,
                                           const Json& object, std::initializer_list<const char*> known)
{
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
            // The pointer's own operator escapes a key's "~" and "/".
            return file.ErrorAt(Json::json_pointer(pointer) / key, fmt::format("unknown key \"{}\"", key));
        }
    }
    return std::nullopt;
}

constexpr double kMaxMetres = 100000;

}  // namespace

// Optional keys that are absent keep the defaults WalkPlan starts with.
engine::Result<WalkPlan> ReadWalkPlan(const engine::JsonFile& file)
{
    const Json& root = file.json();
    if (!root.is_object()) {
        return file.ErrorAt(Json::json_pointer(), "a walk file must be an object");
    }
    if (auto bad = RejectUnknown(
            file, "", root, {"garden", "mapWidth", "mapHeight", "speed", "seed", "waypoints", "radio"})) {
        return *bad;
    }
    WalkPlan plan;
    if (!root.contains("garden") || !root["garden"].is_string() ||
        root["garden"].get<std::string>().empty()) {
        // A missing key has no place of its own, so the error then points at the root object.
        return file.ErrorAt(Json::json_pointer(root.contains("garden") ? "/garden" : ""),
                            "\"garden\" must name the garden file");
    }
    plan.garden = root["garden"].get<std::string>();
    // Read as a double like the other numbers; up to the bound below a double holds every whole
    // number exactly, so the cast back loses nothing.
    double seed = double(plan.seed);
    // Every read in the list runs, in this order, before the loop starts, so with several bad
    // values the first listed is reported.
    for (auto bad : {ReadNumber(file, "", root, "mapWidth", plan.mapWidth, 1, kMaxMetres, true),
                     ReadNumber(file, "", root, "mapHeight", plan.mapHeight, 1, kMaxMetres, true),
                     ReadNumber(file, "", root, "speed", plan.speed, 0.01, 100),
                     ReadNumber(file, "", root, "seed", seed, 0, 9007199254740991.0)}) {
        if (bad) {
            return *bad;
        }
    }
    if (std::floor(seed) != seed) {
        return file.ErrorAt(Json::json_pointer("/seed"), "\"seed\" must be a whole number");
    }
    plan.seed = std::uint64_t(seed);

    if (!root.contains("waypoints") || !root["waypoints"].is_array() || root["waypoints"].empty()) {
        return file.ErrorAt(Json::json_pointer(root.contains("waypoints") ? "/waypoints" : ""),
                            "\"waypoints\" must be a list of at least one {\"x\", \"y\"}");
    }
    const Json& waypoints = root["waypoints"];
    for (size_t i = 0; i < waypoints.size(); ++i) {
        const std::string at = fmt::format("/waypoints/{}", i);
        const Json& point = waypoints[i];
        if (!point.is_object()) {
            return file.ErrorAt(Json::json_pointer(at),
                                "a waypoint must be an object {\"x\", \"y\", \"pause\"}");
        }
        WalkPlan::Waypoint waypoint;
        // x and y are fractions of the map's width and height, from 0 to 1; the constructor turns
        // them into metres.
        for (auto bad : {RejectUnknown(file, at, point, {"x", "y", "pause"}),
                         ReadNumber(file, at, point, "x", waypoint.x, 0, 1, true),
                         ReadNumber(file, at, point, "y", waypoint.y, 0, 1, true),
                         ReadNumber(file, at, point, "pause", waypoint.pause, 0, 86400)}) {
            if (bad) {
                return *bad;
            }
        }
        plan.waypoints.push_back(waypoint);
    }

    if (root.contains("radio")) {
        const Json& radio = root["radio"];
        if (!radio.is_object()) {
            return file.ErrorAt(Json::json_pointer("/radio"), "\"radio\" must be an object");
        }
        auto& r = plan.radio;
        // The lower bound on the interval matters to AdvanceTo: with interval and jitter both 0 a
        // beacon's next time would never move on and its loop would not end.
        for (auto bad :
             {RejectUnknown(file, "/radio", radio,
                            {"power", "exponent", "shadowing", "dropout", "interval", "jitter", "floor"}),
              ReadNumber(file, "/radio", radio, "power", r.power, -127, 20),
              ReadNumber(file, "/radio", radio, "exponent", r.exponent, 1, 6),
              ReadNumber(file, "/radio", radio, "shadowing", r.shadowing, 0, 30),
              ReadNumber(file, "/radio", radio, "dropout", r.dropout, 0, 1),
              ReadNumber(file, "/radio", radio, "interval", r.interval, 0.02, 10),
              ReadNumber(file, "/radio", radio, "jitter", r.jitter, 0, 1),
              ReadNumber(file, "/radio", radio, "floor", r.floor, -127, 0)}) {
            if (bad) {
                return *bad;
            }
        }
    }
    return plan;
}

engine::Result<WalkPlan> ReadWalkFile(const std::string& path)
{
    auto file = engine::JsonFile::Read(path);
    if (!file) {
        return file.error();
    }
    return ReadWalkPlan(file.value());
}

GardenWalk::GardenWalk(WalkPlan plan, std::vector<PlacedBeacon> beacons)
    : _plan(std::move(plan)), _beacons(std::move(beacons)), _random(_plan.seed)
{
    // Each leg holds a waypoint with its arrival and departure times in seconds from the start. At
    // speed 1, with a pause of 5 at the first point and the second 10 m away, the first leg runs
    // from 0 to 5 and the second arrives at 15.
    double time = 0;
    for (const auto& waypoint : _plan.waypoints) {
        const Point at{waypoint.x * _plan.mapWidth, waypoint.y * _plan.mapHeight};
        if (!_legs.empty()) {
            const Point from = _legs.back().at;
            time += std::hypot(at.x - from.x, at.y - from.y) / _plan.speed;
        }
        _legs.push_back({at, time, time + waypoint.pause});
        time += waypoint.pause;
    }
    // Each beacon starts at its own random phase of the interval.
    for (size_t i = 0; i < _beacons.size(); ++i) {
        // One entry per beacon at the same index, which AdvanceTo relies on to find the beacon
        // again.
        _nextAdvertisement.push_back(Uniform() * _plan.radio.interval);
    }
}

// Gives a number from 0 up to but not including 1; Gaussian depends on 1 being left out.
double GardenWalk::Uniform()
{
    // 53 random bits: the same numbers from every standard library, unlike its distributions.
    return double(_random() >> 11) * 0x1.0p-53;
}

// A normally distributed number with mean 0 and deviation 1, by the Box-Muller transform. Each
// call takes exactly two uniform draws and keeps nothing for the next.
double GardenWalk::Gaussian()
{
    const double u1 = 1 - Uniform();  // in (0, 1], so the logarithm is finite
    const double u2 = Uniform();
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

// Jitter only lengthens the gap: interval 0.1 and jitter 0.01 give 0.1 up to just under 0.11.
double GardenWalk::IntervalAfter()
{
    return _plan.radio.interval + Uniform() * _plan.radio.jitter;
}

GardenWalk::Point GardenWalk::WalkerAt(double seconds) const
{
    if (_legs.empty()) {
        return {};
    }
    for (size_t i = 0; i < _legs.size(); ++i) {
        const Leg& leg = _legs[i];
        // The legs are in order of time, so the first one not yet departed decides: the walker is
        // either pausing there or still on the way from the leg before. With departure at 5 and
        // arrival at 15, second 10 gives t = 0.5, halfway.
        if (seconds <= leg.departs) {
            if (i == 0 || seconds >= leg.arrives) {
                return leg.at;
            }
            const Leg& from = _legs[i - 1];
            const double span = leg.arrives - from.departs;
            const double t = span > 0 ? (seconds - from.departs) / span : 1;
            return {from.at.x + (leg.at.x - from.at.x) * t, from.at.y + (leg.at.y - from.at.y) * t};
        }
    }
    // Past the last departure the walker stays at the last waypoint.
    return _legs.back().at;
}

std::optional<GardenWalk::Point> GardenWalk::FractionAt(double now) const
{
    // Until the first AdvanceTo has set the start there is no position to give.
    if (_start < 0 || _plan.mapWidth <= 0 || _plan.mapHeight <= 0) {
        return std::nullopt;
    }
    const Point at = WalkerAt(now - _start);
    return Point{at.x / _plan.mapWidth, at.y / _plan.mapHeight};
}

void GardenWalk::AdvanceTo(double now, const std::function<void(const devices::BeaconAdvertisement&)>& heard)
{
    if (_start < 0) {
        _start = now;
    }
    // However far `now` has jumped, each advertisement due since the last call is worked out at
    // its own time, so the size of the steps does not change what is heard.
    const double elapsed = now - _start;
    const auto& radio = _plan.radio;
    while (!_beacons.empty()) {
        // Taking the earliest across all beacons keeps the shared random draws in order of time;
        // on a tie the lower index goes first.
        const auto next = std::min_element(_nextAdvertisement.begin(), _nextAdvertisement.end());
        if (*next > elapsed) {
            break;
        }
        const double at = *next;
        const PlacedBeacon& beacon = _beacons[size_t(next - _nextAdvertisement.begin())];
        *next = at + IntervalAfter();

        const Point walker = WalkerAt(at);
        // The distance is held at 0.1 m or more, as the logarithm of 0 is not finite.
        const double metres = std::max(
            0.1, std::hypot(beacon.x * _plan.mapWidth - walker.x, beacon.y * _plan.mapHeight - walker.y));
        // Every advertisement draws the same numbers, heard or not, so the sequence never shifts.
        const double shadow = Gaussian() * radio.shadowing;
        const bool lost = Uniform() < radio.dropout;
        // Log-distance path loss: `power` is the level at 1 m, where the logarithm is 0. With
        // power -59 and exponent 2, 10 m gives -59 - 20 = -79 before the shadowing is added.
        const double rssi = std::round(radio.power - 10 * radio.exponent * std::log10(metres) + shadow);
        if (lost || rssi < radio.floor) {
            continue;
        }
        devices::BeaconAdvertisement advertisement;
        advertisement.uuid = beacon.uuid;
        advertisement.major = beacon.major;
        advertisement.minor = beacon.minor;
        advertisement.power = std::int8_t(std::lround(radio.power));
        // Close to a strong beacon the formula can rise above 0: power -10 and exponent 2 at 0.1 m
        // give 10, which is reported as -1.
        advertisement.rssi = std::int16_t(std::clamp(rssi, -127.0, -1.0));
        heard(advertisement);
    }
}

}  // namespace backends::sim
