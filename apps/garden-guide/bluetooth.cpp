/*
 * Turns a Bluetooth LE choice into a running plug-in and lets a script drive it. Parse reads the
 * choice, MakeRadio makes the radio for it, and Start may wrap that radio in a recorder before
 * handing it to the BeaconPlugin that the player gets. Advertise, StartWalk and SetAdapter act on
 * the simulated radio through a raw pointer that Start keeps, and fail when the run uses another
 * radio. PlacedBeacons supplies a walk with the garden's beacons.
 */
#include "garden-guide/bluetooth.h"

#include "backends/linux/bluez_radio.h"
#include "backends/sim/advertisement_log.h"
#include "data/garden_reader.h"
#include "garden-guide/script.h"
#include "platform/engine/log.h"

#include <fmt/format.h>

#include <filesystem>

namespace garden {
namespace {

constexpr std::string_view kReplay = "replay:";

// A run without Bluetooth LE: the plug-in is never ready.
class NoRadio : public devices::BeaconRadio
{
public:
    void Open() override { _toReport = true; }
    void SetPowered(bool) override {}
    void StartDiscovery() override {}
    void StopDiscovery() override {}
    void Pump(double, devices::BeaconRadioReports& reports) override
    {
        // exchange clears the flag as it reads it, so one report follows an Open, however many
        // frames pump the radio.
        if (std::exchange(_toReport, false)) {
            reports.RadioFailed("Bluetooth LE is off for this run (--ble none)");
        }
    }

private:
    bool _toReport = false;
};

engine::Result<std::unique_ptr<devices::BeaconRadio>> MakeRadio(const BleChoice& choice)
{
    switch (choice.kind) {
        case BleChoice::Kind::BlueZ:
            return std::unique_ptr<devices::BeaconRadio>(std::make_unique<backends::ble::BluezRadio>());
        case BleChoice::Kind::Sim:
            return std::unique_ptr<devices::BeaconRadio>(std::make_unique<backends::sim::SimulatedRadio>());
        case BleChoice::Kind::Replay: {
            auto log = backends::sim::ReadAdvertisementLog(choice.file);
            if (!log) {
                return log.error();
            }
            return std::unique_ptr<devices::BeaconRadio>(
                std::make_unique<backends::sim::ReplayRadio>(std::move(log.value())));
        }
        case BleChoice::Kind::None:
            break;
    }
    // None leaves the switch and ends here, so the player still gets a plug-in, one whose radio
    // reports a failure.
    return std::unique_ptr<devices::BeaconRadio>(std::make_unique<NoRadio>());
}

}  // namespace

engine::Result<BleChoice> BleChoice::Parse(std::string_view text)
{
    if (text == "bluez") {
        return BleChoice{Kind::BlueZ, {}};
    }
    if (text == "sim") {
        return BleChoice{Kind::Sim, {}};
    }
    if (text == "none") {
        return BleChoice{Kind::None, {}};
    }
    // "replay:" alone is refused, since a replay needs a file; "replay:walk.log" gives the file
    // "walk.log". A text shorter than the prefix is fine, as substr cuts at its end.
    if (text.substr(0, kReplay.size()) == kReplay && text.size() > kReplay.size()) {
        return BleChoice{Kind::Replay, std::string(text.substr(kReplay.size()))};
    }
    return engine::Error{
        fmt::format("unknown Bluetooth LE plug-in \"{}\": expected bluez, sim, replay:FILE or none", text),
        ""};
}

// Gives back the form Parse accepts, so a choice that Parse made survives the round trip; the
// error in Simulated shows it as the --ble value.
std::string BleChoice::ToString() const
{
    switch (kind) {
        case Kind::BlueZ:
            return "bluez";
        case Kind::Sim:
            return "sim";
        case Kind::Replay:
            return std::string(kReplay) + file;
        case Kind::None:
            break;
    }
    return "none";
}

engine::Result<std::unique_ptr<Bluetooth>> Bluetooth::Start(const BleChoice& choice,
                                                            const std::string& recordFile,
                                                            engine::Player& player)
{
    auto bluetooth = std::unique_ptr<Bluetooth>(new Bluetooth(player));
    bluetooth->_choice = choice;
    auto radio = MakeRadio(choice);
    if (!radio) {
        return radio.error();
    }
    // Taken before the radio may be wrapped: afterwards the cast would look at the recorder
    // instead, and a recorded simulated run would lose its script controls. The pointer does not
    // own the radio.
    bluetooth->_simulated = dynamic_cast<backends::sim::SimulatedRadio*>(radio.value().get());
    if (!recordFile.empty()) {
        auto recording = backends::sim::RecordingRadio::Create(std::move(radio.value()), recordFile);
        if (!recording) {
            return recording.error();
        }
        radio = std::unique_ptr<devices::BeaconRadio>(std::move(recording.value()));
    }
    bluetooth->_plugin = std::make_unique<devices::BeaconPlugin>(std::move(radio.value()));
    // The player gets plain pointers and the caller the ownership. The steps that return errors
    // come first, so a failed start registers nothing here.
    player.Provide<devices::BluetoothLE>(bluetooth->_plugin.get());
    player.Provide<Bluetooth>(bluetooth.get());
    return bluetooth;
}

// The gate for the script's lines; `line` is the script keyword named in the error.
engine::Result<backends::sim::SimulatedRadio*> Bluetooth::Simulated(const char* line)
{
    if (!_simulated) {
        return engine::Error{fmt::format("{} needs the simulated Bluetooth LE plug-in, not --ble {}", line,
                                         _choice.ToString()),
                             ""};
    }
    return _simulated;
}

engine::Result<void> Bluetooth::Advertise(const script::Beacon& beacon)
{
    auto radio = Simulated("beacon");
    if (!radio) {
        return radio.error();
    }
    devices::BeaconAdvertisement advertisement;
    advertisement.uuid = devices::ParseBeaconUuid(beacon.uuid).value_or(devices::BeaconUuid{});
    advertisement.major = std::uint16_t(beacon.major);
    advertisement.minor = std::uint16_t(beacon.minor);
    advertisement.rssi = std::int16_t(beacon.rssi);
    advertisement.power = std::int8_t(beacon.power);
    radio.value()->Inject(advertisement);
    return {};
}

engine::Result<void> Bluetooth::StartWalk(const std::string& file)
{
    auto radio = Simulated("walk");
    if (!radio) {
        return radio.error();
    }
    const std::string& assets = _player.options().assetsRoot;
    const std::string path = ScriptFilePath(file, assets);
    auto plan = backends::sim::ReadWalkFile(path);
    if (!plan) {
        return plan.error();
    }
    DataFindings findings;
    // The garden file is looked up under the assets, not beside the walk file; an absolute path
    // would replace the folder, as the path's / operator does.
    const std::string gardenPath = (std::filesystem::path(assets) / plan->garden).string();
    // The garden's own problems are the map screen's to report; the walk needs only its beacons.
    auto beacons = PlacedBeacons(ReadGardenFile(gardenPath, findings));
    // Findings do not stop a walk as long as one beacon is usable; when none is, the first finding
    // is added as the likely reason.
    if (beacons.empty()) {
        return engine::Error{
            "its garden has no beacons to walk past" +
                (findings.empty() ? std::string() : " (" + findings.front().ToString() + ")"),
            path};
    }
    radio.value()->StartWalk(
        std::make_unique<backends::sim::GardenWalk>(std::move(plan.value()), std::move(beacons)));
    return {};
}

engine::Result<void> Bluetooth::SetAdapter(script::Bluetooth::State state)
{
    auto radio = Simulated("bluetooth");
    if (!radio) {
        return radio.error();
    }
    using Adapter = backends::sim::SimulatedRadio::Adapter;
    using State = script::Bluetooth::State;
    // Any state other than On and Off maps to Absent.
    radio.value()->SetAdapter(state == State::On    ? Adapter::On
                              : state == State::Off ? Adapter::Off
                                                    : Adapter::Absent);
    return {};
}

std::vector<backends::sim::PlacedBeacon> PlacedBeacons(const GardenData& garden)
{
    std::vector<backends::sim::PlacedBeacon> placed;
    for (const GardenCategory& category : garden.categories) {
        for (const GardenPOI& poi : category.pois) {
            if (!poi.beacon) {
                continue;
            }
            const BeaconItem& beacon = *poi.beacon;
            auto uuid = devices::ParseBeaconUuid(beacon.UUID);
            // Checked before the casts below: 65536 would wrap to 0 as a uint16 and place a beacon
            // the garden does not have.
            if (!uuid || beacon.Major < 0 || beacon.Major > 65535 || beacon.Minor < 0 ||
                beacon.Minor > 65535) {
                continue;
            }
            placed.push_back({*uuid, std::uint16_t(beacon.Major), std::uint16_t(beacon.Minor), poi.position.x,
                              poi.position.y});
        }
    }
    return placed;
}

}  // namespace garden
