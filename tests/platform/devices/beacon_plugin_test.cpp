/*
 * These tests put a scripted radio under the beacon plugin and check both sides of it: the calls
 * the plugin makes to the radio and the callbacks it passes to its user. A test queues radio
 * reports, and nothing is delivered until Pump runs them through the plugin, which filters
 * advertisements by the scanned region. Initialize comes before a scan, as it opens the radio and
 * sets the ready and error callbacks. The last two tests check UUID text and proximity classes
 * without a radio.
 */
#include "platform/devices/beacon_plugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace devices;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr const char* kGarden = "e2c56db5-dffb-48d2-b060-d0f5a71096e0";

// A radio the test drives: what it is asked is written down, and what it reports at the next
// pump is queued by the test.
class ScriptedRadio : public BeaconRadio
{
public:
    std::vector<std::string> calls;
    std::vector<std::function<void(BeaconRadioReports&)>> queued;

    void Open() override { calls.push_back("Open"); }
    void SetPowered(bool on) override { calls.push_back(on ? "Power on" : "Power off"); }
    void StartDiscovery() override { calls.push_back("Start"); }
    void StopDiscovery() override { calls.push_back("Stop"); }
    void Pump(double, BeaconRadioReports& reports) override
    {
        // The queue is emptied before the reports run, so anything a callback queues waits for the
        // next pump and cannot disturb this loop.
        for (auto& report : std::exchange(queued, {})) {
            report(reports);
        }
    }
    void Hear(std::string_view uuid, int major, int minor, int rssi, int power)
    {
        BeaconAdvertisement advertisement;
        // The parse result is used unchecked, so the test must pass a well-formed UUID.
        advertisement.uuid = *ParseBeaconUuid(uuid);
        advertisement.major = std::uint16_t(major);
        advertisement.minor = std::uint16_t(minor);
        advertisement.rssi = std::int16_t(rssi);
        advertisement.power = std::int8_t(power);
        // Captured by value, because the local advertisement is gone by the time Pump runs the
        // report.
        queued.push_back([advertisement](BeaconRadioReports& r) { r.RadioAdvertisement(advertisement); });
    }
};

class BeaconPluginTest : public ::testing::Test
{
protected:
    // Must stay declared before `plugin`, which takes ownership of it during construction. This
    // pointer is for looking on and is valid as long as the plugin keeps its radio.
    ScriptedRadio* radio = new ScriptedRadio;
    BeaconPlugin plugin{std::unique_ptr<BeaconRadio>(radio)};
    std::vector<std::string> heard;  // "uuid major minor rssi power proximity"
    std::vector<std::string> errors;
    int readyCount = 0;

    void Initialize()
    {
        plugin.Initialize(
            {}, [this] { ++readyCount; }, [this](const std::string& m) { errors.push_back(m); });
    }
    void Scan(std::vector<std::string> regions = {std::string(kGarden) + ":a"})
    {
        plugin.ScanForBeacons(regions, [this](const BeaconReading& r) {
            heard.push_back(std::string(r.uuid) + " " + std::to_string(r.major) + " " +
                            std::to_string(r.minor) + " " + std::to_string(r.rssi) + " " +
                            std::to_string(r.power) + " " + std::to_string(int(r.proximity)));
        });
    }
};

TEST_F(BeaconPluginTest, CallbacksComeOnlyFromThePump)
{
    Initialize();
    radio->queued.push_back([](BeaconRadioReports& r) { r.RadioReady(); });
    radio->queued.push_back([](BeaconRadioReports& r) { r.RadioFailed("Bluetooth LE Not Enabled"); });
    // Both reports are already queued, yet nothing has arrived: callbacks run on the caller's own
    // pump and at no other time.
    EXPECT_EQ(readyCount, 0);
    plugin.Pump(0);
    EXPECT_EQ(readyCount, 1);
    EXPECT_THAT(errors, ElementsAre("Bluetooth LE Not Enabled"));
    EXPECT_THAT(radio->calls, ElementsAre("Open"));
}

TEST_F(BeaconPluginTest, OnlyBeaconsOfTheRegionUuidAreReportedAsLowerCaseText)
{
    Initialize();
    // The region is given in upper case, but matching compares UUIDs regardless of case and the
    // readings come out in lower case.
    Scan({"E2C56DB5-DFFB-48D2-B060-D0F5A71096E0:a"});
    radio->Hear(kGarden, 1, 3, -70, -59);
    radio->Hear("aaaaaaaa-dffb-48d2-b060-d0f5a71096e0", 1, 3, -70, -59);
    // 65535 is the largest 16-bit major; it must come through as a positive number, not as -1.
    radio->Hear(kGarden, 65535, 0, -50, -59);
    plugin.Pump(0);
    EXPECT_THAT(heard, ElementsAre(std::string(kGarden) + " 1 3 -70 -59 3",
                                   std::string(kGarden) + " 65535 0 -50 -59 1"));
    EXPECT_THAT(radio->calls, ElementsAre("Open", "Start"));
}

TEST_F(BeaconPluginTest, MalformedRegionIsAnErrorCallbackAndStartsNothing)
{
    Initialize();
    // In order: no colon part, a UUID that is too short, nothing after the colon, a character that
    // is not hexadecimal, and an empty entry. Each gives one error, and the radio never gets a
    // "Start".
    for (const char* entry :
         {"e2c56db5-dffb-48d2-b060-d0f5a71096e0", "e2c56db5-dffb-48d2-b060:a",
          "e2c56db5-dffb-48d2-b060-d0f5a71096e0:", "zzc56db5-dffb-48d2-b060-d0f5a71096e0:a", ""}) {
        Scan({entry});
    }
    plugin.Pump(0);
    EXPECT_EQ(errors.size(), 5u);
    EXPECT_THAT(errors[0],
                ::testing::HasSubstr("bad beacon region \"e2c56db5-dffb-48d2-b060-d0f5a71096e0\""));
    EXPECT_THAT(radio->calls, ElementsAre("Open"));
}

TEST_F(BeaconPluginTest, StoppedScanHearsNothingAndACallbackMayStopIt)
{
    Initialize();
    plugin.ScanForBeacons({std::string(kGarden) + ":a"}, [this](const BeaconReading&) {
        heard.push_back("one");
        // Stops the scan from inside its own callback. The second advertisement is delivered in
        // the same pump and must already be dropped, so "one" is heard once.
        plugin.StopScan();
    });
    radio->Hear(kGarden, 1, 1, -60, -59);
    radio->Hear(kGarden, 1, 2, -60, -59);
    plugin.Pump(0);
    EXPECT_THAT(heard, ElementsAre("one"));
    EXPECT_THAT(radio->calls, ElementsAre("Open", "Start", "Stop"));
}

TEST_F(BeaconPluginTest, DeInitializeDropsEveryCallback)
{
    Initialize();
    Scan();
    plugin.DeInitialize();
    // Queued after DeInitialize, so the radio still reports; the plugin has to swallow both
    // reports. The "Stop" below shows that it also ended the running scan.
    radio->queued.push_back([](BeaconRadioReports& r) { r.RadioReady(); });
    radio->Hear(kGarden, 1, 1, -60, -59);
    plugin.Pump(0);
    EXPECT_EQ(readyCount, 0);
    EXPECT_THAT(heard, IsEmpty());
    EXPECT_THAT(radio->calls, ElementsAre("Open", "Start", "Stop"));
}

TEST_F(BeaconPluginTest, EnablingAsksTheRadioToPowerOn)
{
    Initialize();
    plugin.EnableBluetooth(true);
    plugin.SetScanMode(BleScanMode::LowLatency);
    plugin.SetConnectionPriority(BleConnectionPriority::High);
    // The scan mode and the connection priority are kept in the plugin and cause no radio call;
    // enabling alone reaches the radio.
    EXPECT_THAT(radio->calls, ElementsAre("Open", "Power on"));
    EXPECT_EQ(plugin.scanMode(), BleScanMode::LowLatency);
    EXPECT_EQ(plugin.connectionPriority(), BleConnectionPriority::High);
}

TEST(BeaconUuidTest, ParsesEitherCaseAndFormatsLowerCase)
{
    auto uuid = ParseBeaconUuid("E2C56DB5-dffb-48D2-b060-D0F5A71096E0");
    ASSERT_TRUE(uuid);
    // First and last byte are checked to pin the order: the text is read left to right into bytes
    // 0 to 15.
    EXPECT_EQ((*uuid)[0], 0xe2);
    EXPECT_EQ((*uuid)[15], 0xe0);
    EXPECT_EQ(BeaconUuidText(*uuid), kGarden);
    // Besides the empty text: no dashes, one digit short, one digit too many, a '+' where a dash
    // belongs, and a 'g' that is not hexadecimal.
    for (const char* bad : {"", "e2c56db5dffb48d2b060d0f5a71096e0", "e2c56db5-dffb-48d2-b060-d0f5a71096e",
                            "e2c56db5-dffb-48d2-b060-d0f5a71096e00", "e2c56db5+dffb-48d2-b060-d0f5a71096e0",
                            "g2c56db5-dffb-48d2-b060-d0f5a71096e0"}) {
        EXPECT_FALSE(ParseBeaconUuid(bad)) << bad;
    }
}

TEST(BeaconProximityTest, ClassFollowsTheLossBelowThePower)
{
    // Zero in either value means that there is nothing to compare, so the class is Unknown.
    EXPECT_EQ(BeaconPlugin::ProximityOf(0, -59), BeaconProximity::Unknown);
    EXPECT_EQ(BeaconPlugin::ProximityOf(-60, 0), BeaconProximity::Unknown);
    // The loss is power minus rssi: -59 - (-45) = -14, louder than the reference, is Immediate; 0
    // is Near; -59 - (-80) = 21 is Far.
    EXPECT_EQ(BeaconPlugin::ProximityOf(-45, -59), BeaconProximity::Immediate);
    EXPECT_EQ(BeaconPlugin::ProximityOf(-59, -59), BeaconProximity::Near);
    EXPECT_EQ(BeaconPlugin::ProximityOf(-80, -59), BeaconProximity::Far);
}

}  // namespace
