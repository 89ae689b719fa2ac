// Advertisements from the air: any manufacturer data with any RSSI goes through the frame parser,
// the plug-in and BeaconScanner without a crash, and what is stored is what was heard.
//
// The input is a sequence of records: a length byte, that many bytes of manufacturer data (the
// company identifier first, little-endian), then two bytes of RSSI (big-endian, signed).
#include "backends/linux/ibeacon_frame.h"
#include "fuzz/fuzz_support.h"
#include "platform/devices/beacon_plugin.h"
#include "sensing/beacon_scanner.h"

#include <cmath>
#include <span>
#include <vector>

namespace {

// Hands the plug-in what the test parsed, as the BlueZ radio does.
class FrameRadio : public devices::BeaconRadio
{
public:
    std::vector<devices::BeaconAdvertisement> heard;
    void Open() override {}
    void SetPowered(bool) override {}
    void StartDiscovery() override {}
    void StopDiscovery() override {}
    void Pump(double, devices::BeaconRadioReports& reports) override
    {
        for (const auto& advertisement : heard) {
            reports.RadioAdvertisement(advertisement);
        }
        heard.clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog();
    auto* radio = new FrameRadio;
    devices::BeaconPlugin plugin{std::unique_ptr<devices::BeaconRadio>(radio)};
    garden::BeaconItemMap items;
    int frames = 0;
    plugin.ScanForBeacons(
        {"e2c56db5-dffb-48d2-b060-d0f5a71096e0:a", "00000000-0000-0000-0000-000000000000:b"},
        [&](const devices::BeaconReading& reading) {
            garden::BeaconItem item = garden::BeaconScanner::PopulateBeacon(reading);
            fuzz::Expect(!std::isnan(item.Distance) && item.Distance >= 0,
                         "a distance is a number, 0 or more");
            fuzz::Expect(item.UUID.size() == 36, "the UUID is 36 characters");
            items.Store(garden::BeaconKey(item.UUID, item.Major, item.Minor), std::move(item));
        });
    std::span<const std::uint8_t> rest(data, size);
    while (!rest.empty()) {
        const size_t length = std::min<size_t>(rest[0], rest.size() - 1);
        auto field = rest.subspan(1, length);
        rest = rest.subspan(1 + length);
        std::int16_t rssi = -60;
        if (rest.size() >= 2) {
            rssi = std::int16_t((rest[0] << 8) | rest[1]);
            rest = rest.subspan(2);
        }
        auto frame = backends::ble::ParseManufacturerData(field);
        if (!frame) {
            continue;
        }
        fuzz::Expect(
            field.size() == 25 && field[0] == 0x4c && field[1] == 0 && field[2] == 0x02 && field[3] == 0x15,
            "only a whole iBeacon frame parses");
        ++frames;
        radio->heard.push_back({frame->uuid, frame->major, frame->minor, frame->power, rssi});
    }
    plugin.Pump(0);
    fuzz::Expect(items.size() <= size_t(frames), "no more beacons than frames heard");
    return 0;
}
