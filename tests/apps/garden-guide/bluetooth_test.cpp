/*
 * Tests how a Bluetooth choice is parsed, which errors come back from starting or scripting
 * Bluetooth, and how the simulated plug-in behaves under a headless player. The plain tests call
 * Bluetooth directly and look at the returned error. The SimulatedGardenTest ones go the whole
 * way: a scripted walk or advertisement enters through Bluetooth, a frame hook delivers it, and
 * BeaconScanner reports beacons from which the fixture keeps the least distance. Frames advance
 * only in Seconds(), so a script call has to be followed by it before the scanner can show a
 * result.
 */
#include "garden-guide/bluetooth.h"

#include "data/garden_reader.h"
#include "platform/engine/engine.h"
#include "sensing/beacon_scanner.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace garden;
using ::testing::HasSubstr;
using Kind = BleChoice::Kind;

namespace {

TEST(BleChoiceTest, ReadsEveryPluginName)
{
    EXPECT_EQ(BleChoice::Parse("bluez").value(), (BleChoice{Kind::BlueZ, {}}));
    EXPECT_EQ(BleChoice::Parse("sim").value(), (BleChoice{Kind::Sim, {}}));
    EXPECT_EQ(BleChoice::Parse("none").value(), (BleChoice{Kind::None, {}}));
    // The text after "replay:" is taken whole as the file name, blank and slash included.
    EXPECT_EQ(BleChoice::Parse("replay:walks/a b.log").value(), (BleChoice{Kind::Replay, "walks/a b.log"}));
    EXPECT_EQ(BleChoice::Parse("replay:walks/a.log")->ToString(), "replay:walks/a.log");
    // Names match exactly: "BlueZ" fails on case, "simulated" on the extra letters, and both
    // replay forms because the file is missing.
    for (const char* bad : {"", "BlueZ", "replay:", "replay", "simulated"}) {
        auto choice = BleChoice::Parse(bad);
        ASSERT_FALSE(choice) << bad;
        EXPECT_THAT(choice.error().message, HasSubstr("expected bluez, sim, replay:FILE or none")) << bad;
    }
}

TEST(BluetoothTest, UnusableReplayOrRecordFileIsAnError)
{
    TempDir dir;
    engine::Player player;
    auto replay = Bluetooth::Start({Kind::Replay, (dir / "none.log").string()}, "", player);
    ASSERT_FALSE(replay);
    EXPECT_THAT(replay.error().ToString(), HasSubstr("none.log"));
    // The folder "no" is never created, so the record file cannot be opened there.
    EXPECT_FALSE(Bluetooth::Start({Kind::Sim, {}}, (dir / "no/dir.log").string(), player));
}

TEST(BluetoothTest, ScriptControlsNeedTheSimulatedPlugin)
{
    engine::Player player;
    // Starting with None succeeds; it is each script call below that is refused.
    auto bluetooth = Bluetooth::Start({Kind::None, {}}, "", player);
    ASSERT_TRUE(bluetooth);
    auto advertised = (*bluetooth)->Advertise({"e2c56db5-dffb-48d2-b060-d0f5a71096e0", 1, 1, -60, -59});
    ASSERT_FALSE(advertised);
    EXPECT_EQ(advertised.error().message, "beacon needs the simulated Bluetooth LE plug-in, not --ble none");
    EXPECT_FALSE((*bluetooth)->SetAdapter(script::Bluetooth::State::Off));
    EXPECT_FALSE((*bluetooth)->StartWalk("walks/flower_garden.json"));
}

TEST(BluetoothTest, BadWalkFileIsAnErrorAtItsPlace)
{
    TempDir dir;
    engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}};
    auto bluetooth = Bluetooth::Start({Kind::Sim, {}}, "", player);
    ASSERT_TRUE(bluetooth);
    const auto path = (dir / "walk.json").string();
    std::ofstream(path)
        << "{\"garden\": \"garden/garden.json\", \"mapWidth\": 10,\n \"mapHeight\": 10, \"waypoints\": 3}";
    auto started = (*bluetooth)->StartWalk(path);
    ASSERT_FALSE(started);
    EXPECT_THAT(started.error().ToString(), HasSubstr("walk.json:2:"));
    // Reopening truncates the first text. This walk has a valid waypoint list, so the error now
    // comes from the garden it names.
    std::ofstream(path) << "{\"garden\": \"garden/none.json\", \"mapWidth\": 10, \"mapHeight\": 10, "
                           "\"waypoints\": [{\"x\": 0, \"y\": 0}]}";
    started = (*bluetooth)->StartWalk(path);
    ASSERT_FALSE(started);
    EXPECT_THAT(started.error().message, HasSubstr("no beacons"));
}

// The simulated plug-in under a headless player with BeaconScanner, as the map screen runs it.
class SimulatedGardenTest : public ::testing::Test
{
protected:
    engine::CaptureLog log;
    std::unique_ptr<Bluetooth> bluetooth;  // outlives the player's components
    engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}};
    BeaconScanner* scanner = nullptr;
    std::map<std::string, float> nearest;  // beacon key -> least distance estimated

    // Bluetooth is assigned in the body because Start needs the player, which is declared later so
    // that it is destroyed first.
    SimulatedGardenTest()
    {
        bluetooth = std::move(Bluetooth::Start({Kind::Sim, {}}, "", player).value());
        player.AddFrameHook(engine::FramePhase::Devices, [this] { bluetooth->Deliver(); });
        scanner = player.CreateObject("Explorer")->AddComponent<BeaconScanner>();
        scanner->BeaconsDetected.Add([this](const BeaconItemMap& beacons) {
            for (const auto& entry : beacons) {
                // try_emplace keeps an entry that is already there and returns it, so the
                // distances 3, 1.5, 2 leave 1.5.
                auto& least = nearest.try_emplace(entry.key, entry.item.Distance).first->second;
                least = std::min(least, entry.item.Distance);
            }
        });
    }
    // Runs 60 frames per simulated second without waiting for real time: Seconds(0.1) steps 6
    // frames, Seconds(200) steps 12000.
    void Seconds(double seconds)
    {
        for (int i = 0; i < int(seconds * 60); ++i) {
            player.Step(1.0 / 60);
        }
    }
};

TEST_F(SimulatedGardenTest, ShippedWalkComesWithinReachOfAtLeastThreePOIs)
{
    ASSERT_TRUE(bluetooth->StartWalk("walks/flower_garden.json"));
    Seconds(200);
    DataFindings findings;
    const GardenData garden =
        ReadGardenFile(std::string(GARDEN_ASSETS_DIR) + "/garden/garden.json", findings);
    std::vector<std::string> reached;
    for (const auto& category : garden.categories) {
        for (const auto& poi : category.pois) {
            // A POI counts as reached when its least distance over the whole walk is within its
            // own threshold; a beacon that was not detected has no entry and does not count.
            auto found = nearest.find(BeaconKey(poi.beacon->UUID, poi.beacon->Major, poi.beacon->Minor));
            if (found != nearest.end() && found->second <= poi.beacon->DistanceThreshold) {
                reached.push_back(poi.title);
            }
        }
    }
    EXPECT_GE(reached.size(), 3u) << ::testing::PrintToString(reached);
    EXPECT_THAT(reached, ::testing::IsSupersetOf({"Sunflower", "Garden Tulip", "Damask Rose"}));
}

TEST_F(SimulatedGardenTest, BluetoothOffIsEnabledOnRequestAndScanningFollows)
{
    ASSERT_TRUE(bluetooth->SetAdapter(script::Bluetooth::State::Off));
    ASSERT_TRUE(bluetooth->Advertise({"e2c56db5-dffb-48d2-b060-d0f5a71096e0", 3, 14, -62, -59}));
    Seconds(0.1);
    EXPECT_EQ(log.Count("Error: Bluetooth LE Not Enabled"), 1);
    EXPECT_TRUE(scanner->beacons().empty()) << "an advertisement before any scan is not heard";
    Seconds(1);
    // The first advertisement was lost, so the same one is sent again now that a second of frames
    // has let the scan start.
    ASSERT_TRUE(bluetooth->Advertise({"e2c56db5-dffb-48d2-b060-d0f5a71096e0", 3, 14, -62, -59}));
    Seconds(0.1);
    EXPECT_EQ(scanner->beacons().size(), 1u) << "enabled on request, then the scan cycle ran";
}

TEST_F(SimulatedGardenTest, AbsentAdapterIsLoggedAndNothingScans)
{
    ASSERT_TRUE(bluetooth->SetAdapter(script::Bluetooth::State::Absent));
    Seconds(2);
    EXPECT_EQ(log.Count("Error: no Bluetooth adapter found"), 1);
    // Advertising still succeeds without an adapter; the scanner is what must stay empty.
    ASSERT_TRUE(bluetooth->Advertise({"e2c56db5-dffb-48d2-b060-d0f5a71096e0", 3, 14, -62, -59}));
    Seconds(0.1);
    EXPECT_TRUE(scanner->beacons().empty());
}

}  // namespace
