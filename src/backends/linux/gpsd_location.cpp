#include "backends/linux/gpsd_location.h"

#include "platform/engine/log.h"

#include <fmt/format.h>
#include <gps.h>

#include <cerrno>
#include <cmath>

namespace backends::linux {
namespace {

constexpr int kWaitMicroseconds = 50'000;  // how long the reader sleeps between looks at the stop flag

}  // namespace

GpsdLocation::GpsdLocation(std::string host, std::string port)
    : _host(std::move(host)), _port(std::move(port))
{}

GpsdLocation::~GpsdLocation()
{
    _stop = true;
    Join();
}

void GpsdLocation::Join()
{
    if (_reader.joinable()) {
        _reader.join();
    }
}

void GpsdLocation::Start(float, float)
{
    if (_status == devices::LocationStatus::Initializing || _status == devices::LocationStatus::Running) {
        return;
    }
    _stop = true;
    Join();
    _stop = false;
    _status = devices::LocationStatus::Initializing;
    _reader = std::thread([this] { Read(); });
}

void GpsdLocation::Stop()
{
    // The reader sees the flag within one wait; it is joined at the next start or at the end.
    _stop = true;
    _status = devices::LocationStatus::Stopped;
}

devices::LocationStatus GpsdLocation::status() const
{
    return _status.load();
}

devices::LocationFix GpsdLocation::lastFix() const
{
    std::lock_guard lock(_fixLock);
    return _fix;
}

void GpsdLocation::Warn(std::string line)
{
    std::lock_guard lock(_fixLock);
    _warning = std::move(line);
}

void GpsdLocation::Deliver()
{
    std::string line;
    {
        std::lock_guard lock(_fixLock);
        line.swap(_warning);
    }
    if (!line.empty()) {
        engine::Log::Warning(line);
    }
}

// The reader's change of status, unless the main thread stopped the service meanwhile.
bool GpsdLocation::Become(devices::LocationStatus status)
{
    devices::LocationStatus current = _status.load();
    while (current == devices::LocationStatus::Initializing || current == devices::LocationStatus::Running) {
        if (_status.compare_exchange_weak(current, status)) {
            return true;
        }
    }
    return false;
}

// Runs on the reader thread.
void GpsdLocation::Read()
{
    gps_data_t data{};
    if (gps_open(_host.c_str(), _port.c_str(), &data) != 0) {
        Warn(fmt::format("location: cannot reach gpsd at {}:{}: {}", _host, _port, gps_errstr(errno)));
        Become(devices::LocationStatus::Failed);
        return;
    }
    gps_stream(&data, WATCH_ENABLE | WATCH_JSON, nullptr);
    while (!_stop) {
        if (!gps_waiting(&data, kWaitMicroseconds)) {
            continue;
        }
        if (gps_read(&data, nullptr, 0) == -1) {
            if (Become(devices::LocationStatus::Failed)) {
                Warn(fmt::format("location: lost the connection to gpsd at {}:{}", _host, _port));
            }
            break;
        }
        // A report without the receiver's time (a GGA before the first RMC has no date) is no fix
        // yet: its time stamp is what tells a new fix from an old one.
        const bool positioned = (data.set & LATLON_SET) && data.fix.mode >= MODE_2D &&
                                std::isfinite(data.fix.latitude) && std::isfinite(data.fix.longitude) &&
                                data.fix.time.tv_sec > 0;
        if (!positioned) {
            continue;
        }
        devices::LocationFix fix;
        fix.latitude = static_cast<float>(data.fix.latitude);
        fix.longitude = static_cast<float>(data.fix.longitude);
        fix.altitude = std::isfinite(data.fix.altMSL) ? static_cast<float>(data.fix.altMSL) : 0.0f;
        fix.horizontalAccuracy = std::isfinite(data.fix.eph) ? static_cast<float>(data.fix.eph) : 0.0f;
        fix.timestamp = static_cast<double>(data.fix.time.tv_sec) + data.fix.time.tv_nsec * 1e-9;
        {
            std::lock_guard lock(_fixLock);
            _fix = fix;
        }
        Become(devices::LocationStatus::Running);
    }
    gps_stream(&data, WATCH_DISABLE, nullptr);
    gps_close(&data);
}

}  // namespace backends::linux
