#pragma once

#include "platform/devices/beacon_radio.h"
#include "platform/engine/result.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace backends::sim {

// An advertisement log has one line per advertisement heard:
//     SECONDS UUID MAJOR MINOR RSSI POWER
// e.g. "12.350 e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 3 -71 -59": seconds since the log began
// (never going back), the proximity UUID, major and minor (0..65535), the RSSI and the
// advertised power (dBm, -128..127). Blank lines and lines starting with "#" are skipped.
struct LoggedAdvertisement
{
    double seconds = 0;
    devices::BeaconAdvertisement advertisement;
};

// Every line, or the first bad one as an error at "path:line".
engine::Result<std::vector<LoggedAdvertisement>> ParseAdvertisementLog(std::string_view text,
                                                                       const std::string& path);
engine::Result<std::vector<LoggedAdvertisement>> ReadAdvertisementLog(const std::string& path);

// One line of the log, with its newline.
std::string AdvertisementLogLine(double seconds, const devices::BeaconAdvertisement& advertisement);

// Plays a log back: its advertisements come at their times, counted from the first pump after
// the first Open, and are heard only while discovery runs. The adapter is always on.
class ReplayRadio : public devices::BeaconRadio
{
public:
    explicit ReplayRadio(std::vector<LoggedAdvertisement> log) : _log(std::move(log)) {}

    void Open() override { _stateToReport = true; }
    void SetPowered(bool) override {}
    void StartDiscovery() override { _discovering = true; }
    void StopDiscovery() override { _discovering = false; }
    void Pump(double now, devices::BeaconRadioReports& reports) override;

    bool finished() const { return _next >= _log.size(); }

private:
    std::vector<LoggedAdvertisement> _log;
    size_t _next = 0;
    double _start = -1;  // game time of the log's second 0; not yet known while below 0
    bool _stateToReport = false;
    bool _discovering = false;
};

// Writes every advertisement another radio hears to a log file, flushed each frame, so that a
// walk in the real garden can be replayed at the desk.
class RecordingRadio : public devices::BeaconRadio, private devices::BeaconRadioReports
{
public:
    // The file is created (or emptied); an error when it cannot be.
    static engine::Result<std::unique_ptr<RecordingRadio>> Create(std::unique_ptr<devices::BeaconRadio> radio,
                                                                  const std::string& path);
    ~RecordingRadio() override;

    void Open() override { _radio->Open(); }
    void SetPowered(bool on) override { _radio->SetPowered(on); }
    void StartDiscovery() override { _radio->StartDiscovery(); }
    void StopDiscovery() override { _radio->StopDiscovery(); }
    void Pump(double now, devices::BeaconRadioReports& reports) override;

    devices::BeaconRadio& inner() { return *_radio; }

private:
    RecordingRadio(std::unique_ptr<devices::BeaconRadio> radio, std::FILE* file, std::string path);

    void RadioReady() override { _reports->RadioReady(); }
    void RadioFailed(const std::string& message) override { _reports->RadioFailed(message); }
    void RadioAdvertisement(const devices::BeaconAdvertisement& advertisement) override;

    std::unique_ptr<devices::BeaconRadio> _radio;
    std::FILE* _file;
    std::string _path;
    bool _writeFailed = false;
    double _start = -1;
    double _now = 0;
    devices::BeaconRadioReports* _reports = nullptr;  // set during Pump
};

}  // namespace backends::sim
