/*
 * Runs a beacon plug-in over the BlueZ radio against a mock BlueZ on a private bus, and checks
 * what reaches the app. A test arranges adapters and devices on the mock, calls the plug-in, then
 * pumps it until the ready count, the error list or the heard list in the fixture shows the
 * outcome. Checks that something does not arrive pump for a fixed while instead. The last test
 * uses no mock and points the system bus address of the environment at a path that does not exist.
 */
#include "backends/linux/bluez_radio.h"

#include "bluez_mock.h"
#include "platform/devices/beacon_plugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace backends::ble;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr const char* kGarden = "e2c56db5-dffb-48d2-b060-d0f5a71096e0";

// Builds the 23-byte payload: two prefix bytes, the 16 UUID bytes, then major and minor high byte
// first, then the power. Major 1 becomes 00 01, and a power of -59 is stored as its two's
// complement byte 0xC5. The company number is not part of it; callers pass that separately as the
// key.
std::vector<std::uint8_t> Frame(std::uint16_t major, std::uint16_t minor, std::int8_t power)
{
    std::vector<std::uint8_t> bytes = {0x02, 0x15};
    auto uuid = *devices::ParseBeaconUuid(kGarden);
    bytes.insert(bytes.end(), uuid.begin(), uuid.end());
    bytes.insert(bytes.end(), {std::uint8_t(major >> 8), std::uint8_t(major), std::uint8_t(minor >> 8),
                               std::uint8_t(minor), std::uint8_t(power)});
    return bytes;
}

// The plug-in over BlueZ on the mock's private bus, pumped as frames would.
class BluezRadioTest : public ::testing::Test
{
protected:
    // The mock is built here, before SetUp, so a derived fixture has to choose through this
    // argument whether BlueZ runs on the bus.
    explicit BluezRadioTest(bool startBluez = true) : mock(startBluez) {}

    void SetUp() override
    {
        // Skipping returns from SetUp and keeps the test body from running, so the null radio and
        // plugin are not used.
        if (!mock.ok) {
            GTEST_SKIP() << mock.skipReason;
        }
        // The plug-in takes ownership on the next line; the raw pointer is only a view and must
        // not be deleted or used after the plug-in is gone.
        radio = new BluezRadio(mock.address);
        plugin = std::make_unique<devices::BeaconPlugin>(std::unique_ptr<devices::BeaconRadio>(radio));
    }

    void Initialize()
    {
        plugin->Initialize(
            {}, [this] { ++ready; }, [this](const std::string& m) { errors.push_back(m); });
    }
    void Scan()
    {
        // Each reading is flattened to "major:minor rssi power", for example "1:3 -71 -59", so one
        // list comparison checks all four values and their order.
        plugin->ScanForBeacons({std::string(kGarden) + ":a"}, [this](const devices::BeaconReading& r) {
            heard.push_back(std::to_string(r.major) + ":" + std::to_string(r.minor) + " " +
                            std::to_string(r.rssi) + " " + std::to_string(r.power));
        });
    }
    // Frames until `done`, at most 5 s; each pump returns at once.
    bool PumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500; ++i) {
            const auto start = std::chrono::steady_clock::now();
            // The argument grows by 0.01 a pass, in step with the 10 ms sleep below.
            plugin->Pump(i * 0.01);
            // An EXPECT, so a slow pump is reported while the loop still goes on to look for the
            // outcome.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100))
                << "a pump blocked";
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A few more frames, for what should not arrive.
    void Settle()
    {
        // About 200 ms in all. Tests call it before they assert that nothing more was heard.
        for (int i = 0; i < 20; ++i) {
            plugin->Pump(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Declared before the plug-in: members are destroyed in reverse order, so the plug-in and its
    // radio go while the mock still exists.
    BluezMock mock;
    BluezRadio* radio = nullptr;
    std::unique_ptr<devices::BeaconPlugin> plugin;
    int ready = 0;
    std::vector<std::string> errors;
    std::vector<std::string> heard;
};

TEST_F(BluezRadioTest, NoAdapterIsAnErrorCallback)
{
    Initialize();
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
    // The exact list also proves that the error was reported once, not on each pump.
    EXPECT_THAT(errors, ElementsAre("no Bluetooth adapter found"));
    EXPECT_EQ(ready, 0);
}

TEST_F(BluezRadioTest, PoweredOffAdapterIsNotEnabledUntilEnablingPowersIt)
{
    const std::string adapter = mock.AddAdapter("hci0");
    // Switched off before Initialize, so the plug-in meets an adapter that is present but
    // unpowered.
    mock.SetProperty(adapter, "org.bluez.Adapter1", "Powered", sdbus::Variant(false));
    Initialize();
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
    EXPECT_THAT(errors.front(), HasSubstr("Bluetooth LE Not Enabled"));
    EXPECT_EQ(ready, 0);

    // Initialize is not called again: the ready callback given the first time has to fire once the
    // adapter is powered.
    plugin->EnableBluetooth(true);
    ASSERT_TRUE(PumpUntil([&] { return ready > 0; }));
    EXPECT_TRUE(mock.GetProperty(adapter, "org.bluez.Adapter1", "Powered").get<bool>());
}

TEST_F(BluezRadioTest, ScanRunsLeDiscoveryAndReportsTheRegionsIBeacons)
{
    const std::string adapter = mock.AddAdapter("hci0");
    Initialize();
    ASSERT_TRUE(PumpUntil([&] { return ready > 0; }));
    Scan();
    // Polled rather than checked at once, because starting discovery takes a round trip over the
    // bus.
    ASSERT_TRUE(PumpUntil(
        [&] { return mock.GetProperty(adapter, "org.bluez.Adapter1", "Discovering").get<bool>(); }));
    const auto filter = mock.GetProperty(adapter, "org.bluez.Adapter1", "DiscoveryFilter")
                            .get<std::map<std::string, sdbus::Variant>>();
    EXPECT_EQ(filter.at("Transport").get<std::string>(), "le");
    // Without duplicate data, BlueZ may hold back repeated advertisements of one device, and a
    // scan needs those for fresh signal strengths.
    EXPECT_TRUE(filter.at("DuplicateData").get<bool>());

    // A beacon found by InterfacesAdded, then heard again through PropertiesChanged.
    mock.DeviceAppeared(adapter + "/dev_C0_00_00_00_00_01",
                        {{"ManufacturerData", BluezMock::ManufacturerData(0x004c, Frame(1, 3, -59))},
                         {"RSSI", sdbus::Variant(std::int16_t(-71))}});
    // Each reading is awaited before the next advertisement is sent, which fixes the order
    // compared below.
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 1; }));
    const std::string beacon = mock.AddDevice("hci0", "C0:00:00:00:00:02", "beacon");
    mock.Advertise(beacon, {{"ManufacturerData", BluezMock::ManufacturerData(0x004c, Frame(2, 9, -60))},
                            {"RSSI", sdbus::Variant(std::int16_t(-80))}});
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 2; }));
    // Only the signal strength changes here, yet the expected third entry still reads 2:9 and -60,
    // so the identity has to come from what was known of the device before.
    mock.Advertise(beacon, {{"RSSI", sdbus::Variant(std::int16_t(-66))}});
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 3; }));
    EXPECT_THAT(heard, ElementsAre("1:3 -71 -59", "2:9 -80 -60", "2:9 -66 -60"));

    plugin->StopScan();
    // Discovery has to be seen off before the beacon is heard again; otherwise a reading could
    // still belong to the running scan.
    ASSERT_TRUE(PumpUntil(
        [&] { return !mock.GetProperty(adapter, "org.bluez.Adapter1", "Discovering").get<bool>(); }));
    mock.Advertise(beacon, {{"RSSI", sdbus::Variant(std::int16_t(-50))}});
    Settle();
    EXPECT_EQ(heard.size(), 3u) << "nothing after the scan stopped";
}

TEST_F(BluezRadioTest, OtherDataAndBadFramesAreIgnored)
{
    const std::string adapter = mock.AddAdapter("hci0");
    Initialize();
    ASSERT_TRUE(PumpUntil([&] { return ready > 0; }));
    Scan();
    // One byte too few (22) and one too many (24) around the valid 23, to pin the length check on
    // both sides.
    auto shortFrame = Frame(1, 1, -59);
    shortFrame.pop_back();
    auto longFrame = Frame(1, 2, -59);
    longFrame.push_back(0);
    // In order: another company number, the two wrong lengths, an empty payload, a value that is
    // no dictionary, and a dictionary whose entry is an integer instead of bytes. The last two
    // have the wrong D-Bus type, so reading them must fail without an error callback.
    const std::vector<std::pair<std::string, sdbus::Variant>> others = {
        {"dev_C0_00_00_00_00_10", BluezMock::ManufacturerData(0x0059, Frame(1, 4, -59))},
        {"dev_C0_00_00_00_00_11", BluezMock::ManufacturerData(0x004c, shortFrame)},
        {"dev_C0_00_00_00_00_12", BluezMock::ManufacturerData(0x004c, longFrame)},
        {"dev_C0_00_00_00_00_13", BluezMock::ManufacturerData(0x004c, {})},
        {"dev_C0_00_00_00_00_14", sdbus::Variant(std::string("not a dictionary"))},
        {"dev_C0_00_00_00_00_15",
         sdbus::Variant(std::map<std::uint16_t, sdbus::Variant>{{0x004c, sdbus::Variant(std::int32_t(5))}})},
    };
    for (const auto& [name, data] : others) {
        mock.DeviceAppeared(adapter + "/" + name,
                            {{"ManufacturerData", data}, {"RSSI", sdbus::Variant(std::int16_t(-60))}});
    }
    // Another UUID, then the garden's: only the garden's is reported, after all the rest.
    auto otherUuid = Frame(1, 5, -59);
    // Index 2 is the first UUID byte, after the two prefix bytes; 0xe2 becomes 0xaa and the rest
    // stays a valid frame.
    otherUuid[2] = 0xaa;
    mock.DeviceAppeared(adapter + "/dev_C0_00_00_00_00_16",
                        {{"ManufacturerData", BluezMock::ManufacturerData(0x004c, otherUuid)},
                         {"RSSI", sdbus::Variant(std::int16_t(-60))}});
    mock.DeviceAppeared(adapter + "/dev_C0_00_00_00_00_17",
                        {{"ManufacturerData", BluezMock::ManufacturerData(0x004c, Frame(7, 7, -59))},
                         {"RSSI", sdbus::Variant(std::int16_t(-60))}});
    ASSERT_TRUE(PumpUntil([&] { return !heard.empty(); }));
    // Gives a wrongly accepted frame time to show up after the good one.
    Settle();
    EXPECT_THAT(heard, ElementsAre("7:7 -60 -59"));
    EXPECT_TRUE(errors.empty());
}

class BluezAbsentTest : public BluezRadioTest
{
protected:
    // TEST_F needs a default constructor, so the choice of a bus without BlueZ is fixed here.
    BluezAbsentTest() : BluezRadioTest(false) {}
};

TEST_F(BluezAbsentTest, BusWithoutBluezIsAnErrorCallback)
{
    Initialize();
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
    EXPECT_THAT(errors.front(), HasSubstr("BlueZ does not answer"));
    // The static check must also give a plain false when nothing owns the BlueZ name, without a
    // radio being built.
    EXPECT_FALSE(BluezRadio::AdapterPresent(mock.address));
}

TEST(BluezRadioNoBus, UnreachableBusIsAnErrorCallback)
{
    // The system bus the app uses, moved out of reach.
    const char* saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Copied because a later setenv may invalidate the text getenv returned; after this, the
    // pointer serves only to tell whether the variable was set.
    const std::string restore = saved ? saved : "";
    // Must come before the radio is built and initialized, since the radio is given no address of
    // its own.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/garden-bus", 1);
    devices::BeaconPlugin plugin(std::make_unique<BluezRadio>());
    std::vector<std::string> errors;
    plugin.Initialize(
        {}, [] {}, [&](const std::string& m) { errors.push_back(m); });
    // A single pump is enough here: the failed connection has to be reported by then, exactly
    // once.
    plugin.Pump(0);
    // Restored before the assertions, because a failing ASSERT returns from the test and would
    // leave the changed address to later tests. A variable that was unset is removed again, not
    // set to empty.
    saved ? setenv("DBUS_SYSTEM_BUS_ADDRESS", restore.c_str(), 1) : unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("cannot reach the D-Bus system bus"));
}

}  // namespace
