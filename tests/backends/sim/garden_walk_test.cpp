/*
 * Checks a simulated walk past beacons, the JSON plan that describes it, and a radio whose state
 * and advertisements are set by hand. GardenWalk moves a walker along waypoints and, on AdvanceTo,
 * passes the readings due since the last call to a callback. Its clock starts at the first
 * AdvanceTo, so FractionAt has no value before that. Plan and Beacons give most walk tests one
 * shared setting, which they change where needed. SimulatedRadio keeps its state changes and
 * injected advertisements until Pump reports them.
 */
#include "backends/sim/garden_walk.h"

#include "backends/sim/simulated_radio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace backends::sim;
using ::testing::ElementsAre;

namespace {

const devices::BeaconUuid kGarden = *devices::ParseBeaconUuid("e2c56db5-dffb-48d2-b060-d0f5a71096e0");

WalkPlan Plan()
{
    WalkPlan plan;
    // The beacons come from Beacons() here, not from this path.
    plan.garden = "garden/garden.json";
    plan.mapWidth = 100;
    plan.mapHeight = 50;
    plan.speed = 1;
    plan.seed = 42;
    // Positions are fractions of the map: 0.3 of 100 m is 30 m across, and 0.8 of 50 m is 40 m
    // down.
    plan.waypoints = {{0, 0, 0}, {0.3, 0, 2}, {0.3, 0.8, 0}};  // 30 m, a 2 s pause, 40 m
    return plan;
}

std::vector<PlacedBeacon> Beacons()
{
    // In metres these stand at (30, 0), (30, 40) and (90, 45), the first two on the walker's path.
    return {{kGarden, 1, 1, 0.3, 0}, {kGarden, 1, 2, 0.3, 0.8}, {kGarden, 1, 3, 0.9, 0.9}};
}

// One reading without its time, so two walks compare by the order and strength of what was heard,
// not by the frame that delivered it.
struct Heard
{
    int minor;
    int rssi;
    friend bool operator==(const Heard&, const Heard&) = default;
};

std::vector<Heard> Walk(WalkPlan plan, double frame, double seconds)
{
    GardenWalk walk(std::move(plan), Beacons());
    std::vector<Heard> heard;
    // Starting at 100 shows that the walk counts from its first frame and not from 0. The 1e-9
    // keeps the last frame when the added-up steps land slightly past the end.
    for (double t = 100; t <= 100 + seconds + 1e-9; t += frame) {
        walk.AdvanceTo(t, [&](const devices::BeaconAdvertisement& a) { heard.push_back({a.minor, a.rssi}); });
    }
    return heard;
}

TEST(GardenWalkTest, WalkerFollowsTheWaypointsAtItsSpeedWithPauses)
{
    GardenWalk walk(Plan(), Beacons());
    // 30 m and 40 m at 1 m/s, plus the pause of 2 s.
    EXPECT_DOUBLE_EQ(walk.duration(), 72);
    auto at = [&](double s) {
        // WalkerAt takes seconds of the walk and answers in metres, whereas FractionAt takes the
        // caller's clock and answers in fractions of the map.
        auto p = walk.WalkerAt(s);
        return std::vector<double>{p.x, p.y};
    };
    EXPECT_THAT(at(0), ElementsAre(0, 0));
    EXPECT_THAT(at(15), ElementsAre(15, 0));
    EXPECT_THAT(at(31), ElementsAre(30, 0)) << "pausing";
    // The pause lasts from 30 to 32 s, so at 42 s the walker is 10 m into the second leg.
    EXPECT_THAT(at(42), ElementsAre(30, 10));
    EXPECT_THAT(at(1000), ElementsAre(30, 40)) << "stays at the end";
}

TEST(GardenWalkTest, FractionOfTheMapFromTheWalksStart)
{
    GardenWalk walk(Plan(), Beacons());
    EXPECT_FALSE(walk.FractionAt(100).has_value()) << "not started";
    walk.AdvanceTo(100, [](const devices::BeaconAdvertisement&) {});
    // 142 is 42 s after the start at 100, where the walker is at (30, 10) m.
    const auto at = walk.FractionAt(142);
    ASSERT_TRUE(at.has_value());
    EXPECT_DOUBLE_EQ(at->x, 0.3);
    EXPECT_DOUBLE_EQ(at->y, 0.2);  // 10 m of 50
}

TEST(GardenWalkTest, SameSeedSameReadingsHoweverTheFramesFall)
{
    const auto a = Walk(Plan(), 1.0 / 60, 20);
    const auto b = Walk(Plan(), 0.25, 20);
    // Guards the next check, since two empty lists would be equal too.
    ASSERT_GT(a.size(), 250u);
    EXPECT_EQ(a, b);
    WalkPlan other = Plan();
    other.seed = 43;
    EXPECT_NE(Walk(other, 0.25, 20), a);
}

TEST(GardenWalkTest, EachBeaconAdvertisesEveryIntervalLessDropouts)
{
    WalkPlan plan = Plan();
    // Low enough that distance hides no beacon: the farthest is about 100 m off, near -59 - 25
    // log10(100) = -109. What is missing is then due to dropouts.
    plan.radio.floor = -127;
    const auto heard = Walk(plan, 0.1, 60);
    for (int minor : {1, 2, 3}) {
        // About 60 / 0.105 = 571 advertisements, of which 95 % are some 543. The upper bound of
        // 600 is what the shortest interval would give with none lost.
        const auto count =
            std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.minor == minor; });
        // 60 s at one every 0.1 to 0.11 s, 5 % of them lost.
        EXPECT_GT(count, 480) << minor;
        EXPECT_LT(count, 600) << minor;
    }
}

TEST(GardenWalkTest, SignalFollowsThePathLossModelAndFadesOutOfRange)
{
    WalkPlan plan = Plan();
    // No shadowing and no dropout leave the bare formula, so the RSSI can be compared exactly.
    plan.radio.shadowing = 0;
    plan.radio.dropout = 0;
    // Just under the -84 of beacon 1. Beacon 2 at 30 m comes to about -96 and beacon 3 at about 69
    // m to -105, both too weak to be heard.
    plan.radio.floor = -85;
    plan.waypoints = {{0.3, 0.2, 0}};  // standing 10 m from beacon 1, 30 m from beacon 2
    const auto heard = Walk(plan, 0.5, 5);
    ASSERT_FALSE(heard.empty());
    for (const Heard& h : heard) {
        EXPECT_EQ(h.minor, 1) << "beacons 2 and 3 are below the floor";
        EXPECT_EQ(h.rssi, -84) << "-59 - 25 log10(10)";
    }
}

struct BadWalk
{
    const char* name;
    const char* json;
    const char* message;
};
void PrintTo(const BadWalk& c, std::ostream* out)
{
    *out << c.name;
}

class WalkPlanRejects : public ::testing::TestWithParam<BadWalk>
{
};

TEST_P(WalkPlanRejects, WithItsPlace)
{
    auto file = engine::JsonFile::Parse("walk.json", GetParam().json);
    // The text of each case is valid JSON, so the refusal has to come from ReadWalkPlan and not
    // from the parser.
    ASSERT_TRUE(file);
    auto plan = ReadWalkPlan(file.value());
    ASSERT_FALSE(plan);
    EXPECT_THAT(plan.error().ToString(), ::testing::HasSubstr("walk.json:"));
    EXPECT_THAT(plan.error().message, ::testing::HasSubstr(GetParam().message));
}

// Supplies a valid garden and map size, so that the fault in the rest is the one reported. The
// argument must be a string literal, as the pieces are joined by the compiler.
#define WALK(rest) "{\"garden\": \"g.json\", \"mapWidth\": 100, \"mapHeight\": 50, " rest "}"
// The keys "a~b/c" and "sped" must come back as written; "~" and "/" are characters that a JSON
// Pointer would escape.
INSTANTIATE_TEST_SUITE_P(
    Files, WalkPlanRejects,
    ::testing::Values(
        BadWalk{"NotAnObject", "[]", "must be an object"},
        BadWalk{"NoGarden", "{\"mapWidth\": 1, \"mapHeight\": 1, \"waypoints\": [{\"x\":0,\"y\":0}]}",
                "garden"},
        BadWalk{"NoMapWidth", "{\"garden\": \"g\", \"mapHeight\": 1, \"waypoints\": [{\"x\":0,\"y\":0}]}",
                "mapWidth"},
        BadWalk{"NoWaypoints", WALK("\"speed\": 1"), "waypoints"},
        BadWalk{"EmptyWaypoints", WALK("\"waypoints\": []"), "waypoints"},
        BadWalk{"WaypointOutsideTheMap", WALK("\"waypoints\": [{\"x\": 1.5, \"y\": 0}]"), "\"x\""},
        BadWalk{"WaypointWithoutY", WALK("\"waypoints\": [{\"x\": 0.5}]"), "missing \"y\""},
        BadWalk{"NegativePause", WALK("\"waypoints\": [{\"x\": 0, \"y\": 0, \"pause\": -1}]"), "pause"},
        BadWalk{"ZeroSpeed", WALK("\"speed\": 0, \"waypoints\": [{\"x\": 0, \"y\": 0}]"), "speed"},
        BadWalk{"FractionalSeed", WALK("\"seed\": 1.5, \"waypoints\": [{\"x\": 0, \"y\": 0}]"), "seed"},
        BadWalk{"UnknownKey", WALK("\"sped\": 1, \"waypoints\": [{\"x\": 0, \"y\": 0}]"),
                "unknown key \"sped\""},
        BadWalk{"UnknownKeyWithPointerCharacters",
                WALK("\"a~b/c\": 1, \"waypoints\": [{\"x\": 0, \"y\": 0}]"), "unknown key \"a~b/c\""},
        BadWalk{"BadRadio", WALK("\"radio\": {\"dropout\": 2}, \"waypoints\": [{\"x\": 0, \"y\": 0}]"),
                "dropout"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef WALK

TEST(WalkPlanTest, ReadsAFullPlan)
{
    auto file = engine::JsonFile::Parse(
        "walk.json",
        R"({"garden": "garden/garden.json", "mapWidth": 120, "mapHeight": 101.5, "speed": 1.2, "seed": 7,
            "waypoints": [{"x": 0.5, "y": 0.9}, {"x": 0.45, "y": 0.5, "pause": 3}],
            "radio": {"power": -65, "exponent": 2, "shadowing": 0, "dropout": 0, "interval": 0.2}})");
    ASSERT_TRUE(file);
    auto plan = ReadWalkPlan(file.value());
    ASSERT_TRUE(plan) << plan.error().ToString();
    EXPECT_EQ(plan->mapHeight, 101.5);
    EXPECT_EQ(plan->seed, 7u);
    ASSERT_EQ(plan->waypoints.size(), 2u);
    EXPECT_EQ(plan->waypoints[1].pause, 3);
    EXPECT_EQ(plan->radio.power, -65);
    // The plan's "radio" has no jitter, so the default stays beside the values that were given.
    EXPECT_EQ(plan->radio.jitter, 0.01) << "a default";
}

struct Reports : devices::BeaconRadioReports
{
    std::vector<std::string> lines;
    void RadioReady() override { lines.push_back("ready"); }
    void RadioFailed(const std::string& message) override { lines.push_back(message); }
    void RadioAdvertisement(const devices::BeaconAdvertisement& a) override
    {
        lines.push_back("heard " + std::to_string(a.minor));
    }
};

TEST(SimulatedRadioTest, AdapterStatesAreReportedOnceOpen)
{
    SimulatedRadio radio;
    Reports reports;
    // Set before Open, this state is held back until the first Pump after it.
    radio.SetAdapter(SimulatedRadio::Adapter::Off);
    radio.Pump(0, reports);
    EXPECT_TRUE(reports.lines.empty()) << "not opened yet";
    radio.Open();
    radio.Pump(0, reports);
    radio.SetPowered(true);  // the visitor agrees to switch it on
    radio.Pump(0, reports);
    radio.SetAdapter(SimulatedRadio::Adapter::Absent);
    // Power cannot bring back an adapter that is absent, so no second "ready" follows. The extra
    // Pump shows that a state is reported once and not on each frame.
    radio.SetPowered(true);
    radio.Pump(0, reports);
    radio.Pump(0, reports);
    EXPECT_THAT(reports.lines,
                ElementsAre("Bluetooth LE Not Enabled", "ready", "no Bluetooth adapter found"));
}

TEST(SimulatedRadioTest, InjectedAdvertisementIsHeardOnlyWhileDiscoveringWithTheAdapterOn)
{
    SimulatedRadio radio;
    Reports reports;
    radio.Open();
    devices::BeaconAdvertisement advertisement{kGarden, 1, 7, -59, -60};
    // Sent before discovery, minor 7 is dropped rather than kept: it does not turn up after
    // StartDiscovery.
    radio.Inject(advertisement);
    radio.Pump(0, reports);
    radio.StartDiscovery();
    advertisement.minor = 8;
    radio.Inject(advertisement);
    radio.Pump(0, reports);
    radio.SetAdapter(SimulatedRadio::Adapter::Off);
    advertisement.minor = 9;
    // With the adapter off, the Pump reports the failure and minor 9 is lost, although discovery
    // was not stopped.
    radio.Inject(advertisement);
    radio.Pump(0, reports);
    EXPECT_THAT(reports.lines, ElementsAre("ready", "heard 8", "Bluetooth LE Not Enabled"));
}

}  // namespace
