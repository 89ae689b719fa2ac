/*
 * Tests the beacon scanner against a fake Bluetooth plug-in, with game time advanced frame by
 * frame. The fake lists the calls it gets, and the test answers through the callbacks it has kept.
 * Ready has to come first, and a reading arrives only once two more quarter-second frames have
 * started the scan. Readings go into the scanner's map, and the fixture notes the map's keys at
 * each event. The last tests need no plug-in: they check the error logged without one, the
 * distance formula and the key format.
 */
#include "sensing/beacon_scanner.h"

#include "fake_bluetooth_le.h"
#include "platform/engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace garden;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr const char* kUuid = "e2c56db5-dffb-48d2-b060-d0f5a71096e0";

class BeaconScannerTest : public ::testing::Test
{
protected:
    engine::CaptureLog log;
    // Declared before the player and so destroyed after it: a scanner calls DeInitialize on the
    // plug-in when it is destroyed.
    FakeBluetoothLE ble;
    engine::Player player;
    BeaconScanner* scanner = nullptr;
    std::vector<std::vector<std::string>> events;  // the keys of each BeaconsDetected, in map order

    BeaconScannerTest()
    {
        player.Provide<devices::BluetoothLE>(&ble);
        scanner = player.CreateObject("Explorer")->AddComponent<BeaconScanner>();
        // Copies the keys at each event, so an entry keeps the map as it stood then while the map
        // goes on growing.
        scanner->BeaconsDetected.Add([this](const BeaconItemMap& beacons) {
            std::vector<std::string> keys;
            for (const auto& entry : beacons) {
                keys.push_back(entry.key);
            }
            events.push_back(keys);
        });
    }

    // Frames of `seconds` of game time each (exact binary fractions keep the countdown exact).
    void Frames(int n, double seconds = 0.25)
    {
        // At the default 0.25 s, the 0.5 s pause takes 2 frames and the 10 s scan takes 40; the
        // counts in the tests build on this.
        for (int i = 0; i < n; ++i) {
            player.Step(seconds);
        }
    }
    // Started and initialised: the first scan starts 0.5 s later.
    void Ready()
    {
        // The first frame makes the scanner call Initialize, which hands its callbacks to the
        // fake.
        Frames(1);
        ASSERT_TRUE(ble.ready);
        ble.ready();
        // Drops the set-up calls, so that a test sees only those of the pause and scan cycle.
        ble.calls.clear();
    }
    int Count(const std::string& call) const
    {
        return int(std::count(ble.calls.begin(), ble.calls.end(), call));
    }
};

TEST_F(BeaconScannerTest, InitialisesAsCentralWithPermissionAndStaysIdleUntilReady)
{
    // Five seconds, ten times the pause: time alone starts no scan before the plug-in is ready.
    Frames(20);
    EXPECT_THAT(ble.calls, ElementsAre("Initialize"));
    EXPECT_TRUE(ble.options.asCentral);
    EXPECT_FALSE(ble.options.asPeripheral);
    EXPECT_TRUE(ble.options.askForPermission);

    ble.ready();
    // Both settings are made inside the ready callback, as no frame has run since.
    EXPECT_THAT(ble.calls, ElementsAre("Initialize", "ScanMode LowLatency", "Priority High"));
}

TEST_F(BeaconScannerTest, DutyCycleIsHalfASecondIdleThenTenSecondsScanning)
{
    Ready();
    Frames(1);
    EXPECT_THAT(ble.calls, IsEmpty()) << "0.25 s of the 0.5 s pause";
    Frames(1);
    EXPECT_THAT(ble.calls, ElementsAre("Scan"));
    EXPECT_THAT(ble.regions, ElementsAre("e2c56db5-dffb-48d2-b060-d0f5a71096e0:a"));
    Frames(39);
    EXPECT_EQ(Count("Stop"), 0) << "9.75 s into the scan";
    Frames(1);
    EXPECT_THAT(ble.calls, ElementsAre("Scan", "Stop"));
    Frames(2);
    EXPECT_THAT(ble.calls, ElementsAre("Scan", "Stop", "Scan"));
}

TEST_F(BeaconScannerTest, LongFrameEndsThePhaseWithoutCarryingOver)
{
    Ready();
    player.SetTimeScale(2);
    // The real 0.35 s is shorter than the pause and only the doubled time exceeds it, so the scan
    // starts here because the countdown follows scaled game time.
    Frames(1, 0.35);  // 0.7 s of game time in a 0.5 s pause
    player.SetTimeScale(1);
    EXPECT_THAT(ble.calls, ElementsAre("Scan"));
    Frames(39);
    EXPECT_EQ(Count("Stop"), 0) << "the scan still lasts its full 10 s";
    Frames(1);
    EXPECT_EQ(Count("Stop"), 1);
}

TEST_F(BeaconScannerTest, InitialisationErrorIsLoggedAndOnlyBluetoothOffAsksToEnable)
{
    Frames(1);
    ble.error("Bluetooth LE Not Enabled");
    ble.error("Location permission denied");
    Frames(10);
    EXPECT_THAT(ble.logLines,
                ElementsAre("Error: Bluetooth LE Not Enabled", "Error: Location permission denied"));
    EXPECT_THAT(ble.calls, ElementsAre("Initialize", "Enable on")) << "no scan before a success";

    // The callback handed over at the start still works after errors, and the scanner does not
    // initialise again.
    ble.ready();  // Bluetooth came on
    Frames(2);
    EXPECT_EQ(Count("Scan"), 1);
}

TEST_F(BeaconScannerTest, SecondReadingOfABeaconReplacesTheFirstInItsPlace)
{
    Ready();
    Frames(2);
    ASSERT_TRUE(ble.Advertise(kUuid, 1, 2, -70, -59));
    ASSERT_TRUE(ble.Advertise(kUuid, 1, 10, -80, -59));
    ASSERT_TRUE(ble.Advertise(kUuid, 1, 2, -60, -59));

    const std::string first = std::string(kUuid) + ":1:2";
    const std::string second = std::string(kUuid) + ":1:10";
    // The keys keep the order of arrival. Sorted as text, ":1:10" would come before ":1:2". The
    // third reading fires an event too, although it adds no key.
    EXPECT_THAT(events,
                ElementsAre(ElementsAre(first), ElementsAre(first, second), ElementsAre(first, second)));
    ASSERT_EQ(scanner->beacons().size(), 2u);
    EXPECT_EQ(scanner->beacons().Find(first)->RSSIValue, -60);
    EXPECT_EQ(log.Count("new beacon item"), 2);
}

TEST_F(BeaconScannerTest, SilentBeaconKeepsItsLastReadingInEveryLaterEvent)
{
    Ready();
    Frames(2);
    ble.Advertise(kUuid, 3, 14, -75, -59);
    // 40 frames finish the first scan and 2 the pause, so the second scan has just begun.
    Frames(42);  // a stop, a pause, the next scan
    ASSERT_EQ(Count("Scan"), 2);
    ble.Advertise(kUuid, 4, 20, -65, -59);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back().front(), std::string(kUuid) + ":3:14");
    EXPECT_EQ(scanner->beacons().Find(std::string(kUuid) + ":3:14")->RSSIValue, -75);
}

TEST_F(BeaconScannerTest, ReadingCarriesTheAdvertisementWithItsDistance)
{
    Ready();
    Frames(2);
    // The signal is 25 dB below the advertised power: 25 / (10 * 2.5) = 1, and 10 to the power of
    // 1 gives the 10 metres checked below.
    ble.Advertise(kUuid, 2, 9, -84, -59, devices::BeaconProximity::Far);
    const BeaconItem* item = scanner->beacons().Find(std::string(kUuid) + ":2:9");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->UUID, kUuid);
    EXPECT_EQ(item->Major, 2);
    EXPECT_EQ(item->Minor, 9);
    EXPECT_EQ(item->RSSIValue, -84);
    EXPECT_EQ(item->AndroidSignalPower, -59);
    EXPECT_EQ(item->iOSProximity, Proximity::Far);
    EXPECT_FLOAT_EQ(item->Distance, 10);
    EXPECT_EQ(item->DistanceThreshold, 0);
    EXPECT_EQ(item->iOSProximityThreshold, 0);
}

TEST_F(BeaconScannerTest, DisablingDuringAScanStopsItAndFreezesTheCountdown)
{
    Ready();
    Frames(2 + 20);  // 5 s into the scan
    ble.calls.clear();
    scanner->SetEnabled(false);
    EXPECT_THAT(ble.calls, ElementsAre("Stop"));
    // Stopping has dropped the reading callback, so the fake has nobody to deliver to.
    EXPECT_FALSE(ble.Advertise(kUuid, 1, 1, -60, -59));
    Frames(200);
    EXPECT_THAT(ble.calls, ElementsAre("Stop")) << "no per-frame work while disabled";

    scanner->SetEnabled(true);
    // 5 s of the scan phase were left, which is 20 frames. Enabling alone does not scan again; the
    // rest of the phase runs out first and ends with a second Stop.
    Frames(19);
    EXPECT_THAT(ble.calls, ElementsAre("Stop"));
    Frames(1);  // the rest of the cut-short scan phase, then the usual pause
    EXPECT_THAT(ble.calls, ElementsAre("Stop", "Stop"));
    Frames(2);
    EXPECT_THAT(ble.calls, ElementsAre("Stop", "Stop", "Scan"));
}

TEST_F(BeaconScannerTest, NoEventWithoutSubscribersAndDestroyDropsTheCallbacks)
{
    // Removes the fixture's own subscriber. The reading is still stored in the map.
    scanner->BeaconsDetected.Clear();
    Ready();
    Frames(2);
    ble.Advertise(kUuid, 1, 1, -60, -59);
    EXPECT_EQ(scanner->beacons().size(), 1u);
    EXPECT_TRUE(events.empty());

    player.Destroy(scanner);
    // Lets the destruction take effect before the calls are checked.
    Frames(1);
    EXPECT_EQ(ble.calls.back(), "DeInitialize");
    EXPECT_FALSE(ble.ready);
    EXPECT_FALSE(ble.Advertise(kUuid, 1, 1, -60, -59));
}

TEST(BeaconScannerNoPlugin, LogsAnErrorAndStaysIdle)
{
    engine::CaptureLog log;
    engine::Player player;
    player.CreateObject("Explorer")->AddComponent<BeaconScanner>();
    player.Step(0.25);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "BeaconScanner: no Bluetooth LE plug-in"), 1);
}

// One reading and its expected distance in metres, which is 10 to the power of (power - rssi) /
// 25.
struct DistanceCase
{
    const char* name;
    int power;
    int rssi;
    float distance;
};
// GoogleTest finds this overload by the argument's type and uses it to print a failing case by its
// name.
void PrintTo(const DistanceCase& c, std::ostream* out)
{
    *out << c.name;
}

class PopulateBeaconDistance : public ::testing::TestWithParam<DistanceCase>
{
};

TEST_P(PopulateBeaconDistance, UsesExponentTwoAndAHalf)
{
    const auto& c = GetParam();
    // The reading takes the signal strength before the power, the reverse of the order in
    // DistanceCase.
    const BeaconItem item = BeaconScanner::PopulateBeacon({kUuid, 1, 1, c.rssi, c.power});
    EXPECT_FLOAT_EQ(item.Distance, c.distance);
}

// A power 5 below the signal gives 10 to the power of -0.2, about 0.63 m. A power of 0 counts as
// not advertised and gives 0, where the formula would give about 630 m for -70. The extremes
// differ by 255, so the exponent is -10.2 and the result tiny but finite.
INSTANTIATE_TEST_SUITE_P(Readings, PopulateBeaconDistance,
                         ::testing::Values(DistanceCase{"TwentyFiveDbBelowPowerIsTenMetres", -59, -84, 10},
                                           DistanceCase{"RssiEqualToPowerIsOneMetre", -59, -59, 1},
                                           DistanceCase{"NoAdvertisedPowerIsNoDistance", 0, -70, 0},
                                           DistanceCase{"StrongerThanPowerIsUnderAMetre", -59, -54,
                                                        float(std::pow(10.0, -0.2))},
                                           DistanceCase{"ExtremeValuesStayFinite", -128, 127,
                                                        float(std::pow(10.0, double(-255.0f / 25.0f)))}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BeaconScannerDistance, PathLossExponentTwo)
{
    // With exponent 2 the divisor is 20, so 20 dB already make 10 metres. Equal values give 1
    // metre whatever the exponent.
    EXPECT_FLOAT_EQ(BeaconScanner::Distance(-59, -79, 2), 10);
    EXPECT_FLOAT_EQ(BeaconScanner::Distance(-59, -59, 2.5f), 1);
}

TEST(BeaconKeyTest, IsUuidMajorMinorInPlainDecimal)
{
    EXPECT_EQ(BeaconKey(kUuid, 0, 65535), std::string(kUuid) + ":0:65535");
    // The key is plain joining: neither the UUID's form nor the range of the numbers is checked.
    EXPECT_EQ(BeaconKey("X", -1, 7), "X:-1:7");
}

}  // namespace
