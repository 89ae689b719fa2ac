#pragma once

#include "platform/devices/location.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace backends::linux {

// Fixes from gpsd (libgps, JSON watch). A reader thread connects and waits for reports, so no
// call blocks the main thread (Stop leaves the thread to end by itself within 50 ms): initializing until the
// first fix of mode 2D or better, running after, failed when gpsd cannot be reached or the connection drops
// (a warning says why).
class GpsdLocation : public devices::LocationService
{
public:
    GpsdLocation(std::string host, std::string port);
    ~GpsdLocation() override;

    void Start(float desiredAccuracyMetres, float updateDistanceMetres) override;
    void Stop() override;
    devices::LocationStatus status() const override;
    devices::LocationFix lastFix() const override;
    // Writes the reader's warnings, on the main thread.
    void Deliver() override;

private:
    void Read();
    void Join();
    // The reader's warnings wait for the main thread, where the log is written.
    void Warn(std::string line);
    bool Become(devices::LocationStatus status);

    std::string _host;
    std::string _port;
    std::thread _reader;
    std::atomic<bool> _stop{false};
    std::atomic<devices::LocationStatus> _status{devices::LocationStatus::Stopped};
    mutable std::mutex _fixLock;  // guards _fix between the reader and the main thread
    devices::LocationFix _fix;
    std::string _warning;  // guarded by _fixLock
};

}  // namespace backends::linux
