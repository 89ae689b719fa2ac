// Beacon advertisements through the plug-in into BeaconScanner: one at a time with 50 beacons
// known, and a burst of 2,000 in one frame.
#include "backends/linux/ibeacon_frame.h"
#include "platform/devices/beacon_plugin.h"
#include "platform/engine/engine.h"
#include "sensing/beacon_scanner.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kBeacons = 50;

// Manufacturer data as BlueZ hands it over: the garden's UUID, major 1, minor i.
std::vector<std::uint8_t> Frame(int minor)
{
    return {0x02,
            0x15,
            0xe2,
            0xc5,
            0x6d,
            0xb5,
            0xdf,
            0xfb,
            0x48,
            0xd2,
            0xb0,
            0x60,
            0xd0,
            0xf5,
            0xa7,
            0x10,
            0x96,
            0xe0,
            0x00,
            0x01,
            std::uint8_t(minor >> 8),
            std::uint8_t(minor),
            0xc5};
}

// Parses `perPump` frames a pump, cycling through the beacons, as the BlueZ radio would.
class FrameRadio : public devices::BeaconRadio
{
public:
    explicit FrameRadio(int perPump) : _perPump(perPump)
    {
        for (int i = 0; i < kBeacons; ++i) {
            _frames.push_back(Frame(i));
        }
    }
    void Open() override { _open = true; }
    void SetPowered(bool) override {}
    void StartDiscovery() override {}
    void StopDiscovery() override {}
    void Pump(double, devices::BeaconRadioReports& reports) override
    {
        if (std::exchange(_open, false)) {
            reports.RadioReady();
        }
        for (int i = 0; i < _perPump; ++i) {
            auto frame = backends::ble::ParseIBeaconFrame(backends::ble::kAppleCompany, _frames[_next]);
            _next = (_next + 1) % kBeacons;
            devices::BeaconAdvertisement advertisement;
            advertisement.uuid = frame->uuid;
            advertisement.major = frame->major;
            advertisement.minor = frame->minor;
            advertisement.power = frame->power;
            advertisement.rssi = std::int16_t(-60 - _next % 30);
            reports.RadioAdvertisement(advertisement);
        }
    }
    void SetPerPump(int perPump) { _perPump = perPump; }

private:
    std::vector<std::vector<std::uint8_t>> _frames;
    int _perPump;
    int _next = 0;
    bool _open = false;
};

// A headless player with the plug-in pumped before each frame and a scanning BeaconScanner that
// has heard every beacon once, with one subscriber that returns at once.
struct ScanningScreen
{
    FrameRadio* radio = new FrameRadio(0);
    devices::BeaconPlugin plugin{std::unique_ptr<devices::BeaconRadio>(radio)};
    engine::Player player;
    garden::BeaconScanner* scanner;
    int events = 0;

    ScanningScreen()
    {
        engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
        player.Provide<devices::BluetoothLE>(&plugin);
        player.AddFrameHook(engine::FramePhase::Input, [this] { plugin.Pump(player.time().time); });
        scanner = player.CreateObject("Explorer")->AddComponent<garden::BeaconScanner>();
        scanner->BeaconsDetected.Add([this](const garden::BeaconItemMap&) { ++events; });
        for (int i = 0; i < 4; ++i) {
            player.Step(0.25);  // start, ready, the pause, the scan
        }
        radio->SetPerPump(kBeacons);
        player.Step(1.0 / 60);
        radio->SetPerPump(0);
    }
};

void BM_OneAdvertisementWith50BeaconsKnown(benchmark::State& state)
{
    ScanningScreen screen;
    if (screen.scanner->beacons().size() != kBeacons || !screen.plugin.scanning()) {
        state.SkipWithError("the scanner is not scanning 50 beacons");
        return;
    }
    screen.radio->SetPerPump(1);
    for (auto _ : state) {
        screen.plugin.Pump(0);
    }
    benchmark::DoNotOptimize(screen.events);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneAdvertisementWith50BeaconsKnown);

// The app's work of a frame (device phase, Start/Update, tasks) in which 2,000 arrive.
void BM_FrameWithABurstOf2000Advertisements(benchmark::State& state)
{
    ScanningScreen screen;
    screen.radio->SetPerPump(2000);
    for (auto _ : state) {
        screen.player.Step(1.0 / 60);
    }
    if (!screen.plugin.scanning()) {
        state.SkipWithError("the scan stopped");
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FrameWithABurstOf2000Advertisements)->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace
