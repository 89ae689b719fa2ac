#pragma once

#include "backends/linux/gpsd_location.h"
#include "backends/linux/v4l2_camera.h"
#include "backends/linux/zxing_qr_decoder.h"
#include "backends/sim/picture_camera.h"
#include "backends/sim/sim_location.h"
#include "platform/engine/json_file.h"
#include "platform/engine/player.h"
#include "platform/engine/result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace garden {

enum class LocationBackend
{
    Gpsd,
    Sim,
    None
};
enum class CameraBackend
{
    V4l2,
    Picture,
    None
};
// "gpsd", "sim", "none" / "v4l2", "picture", "none"; anything else is an error saying which are.
engine::Result<LocationBackend> ParseLocationBackend(std::string_view text);
engine::Result<CameraBackend> ParseCameraBackend(std::string_view text);

// The run's location service, camera capture and QR decoder, chosen at start:
//   a flag (--location, --camera) first; then a script with `gps` or `camera` lines runs on the
//   simulated ones; then the configuration's "location" and "camera"; then headless runs take
//   the simulated location service and the picture camera, a window gpsd and V4L2 where present,
//   else the simulated ones with an info line each.
// Configuration keys besides those two: "gpsd" {"host", "port"}; "cameraPermission" ("granted",
// "denied" or "ask"); "pictureCamera" {"source", "name", "frontFacing", "width", "height",
// "mirrored", "rotation", "framesPerSecond"}; "v4l2Camera" {"frontFacing": [names], "mirrored",
// "rotation"}. Main thread only; outlives the player it provides to.
class SensingDevices
{
public:
    struct Options
    {
        bool headless = true;
        bool scriptUsesSimulation = false;
        std::optional<LocationBackend> location;  // the flags
        std::optional<CameraBackend> camera;
        engine::Json settings = engine::Json::object();  // the configuration
        std::string configFile;                          // where the settings came from, for errors
        devices::CameraPermission::Asker asker;          // the question of "ask", in a window
    };
    // Whether the real devices are there; the app asks the machine, tests answer themselves.
    struct Probes
    {
        std::function<bool(const std::string& host, const std::string& port)> gpsdPresent;
        std::function<bool(const backends::linux::V4l2CameraSettings&)> cameraPresent;
    };
    static Probes MachineProbes();

    static engine::Result<std::unique_ptr<SensingDevices>> Start(const Options& options,
                                                                 const Probes& probes);

    // Provides the chosen devices (none for "none") and the QR decoder, and delivers camera
    // frames first thing in every frame.
    void Provide(engine::Player& player);

    LocationBackend location() const { return _location; }
    CameraBackend camera() const { return _camera; }
    // The simulated ones, or null when the run uses others.
    backends::sim::SimLocation* simLocation() { return _simLocation.get(); }
    backends::sim::PictureCamera* pictureCamera() { return _pictureCamera.get(); }

    // The script's `gps LAT LON [ACCURACY]`, `gps fail`, `gps initializing` and `camera SOURCE`;
    // an error when the run uses another device.
    engine::Result<void> Fix(float latitude, float longitude, std::optional<float> accuracy);
    engine::Result<void> SetLocationMode(backends::sim::SimLocation::Mode mode);
    engine::Result<void> ShowCamera(const std::string& source);

private:
    SensingDevices() = default;

    LocationBackend _location = LocationBackend::None;
    CameraBackend _camera = CameraBackend::None;
    std::unique_ptr<backends::sim::SimLocation> _simLocation;
    std::unique_ptr<backends::linux::GpsdLocation> _gpsd;
    std::unique_ptr<backends::sim::PictureCamera> _pictureCamera;
    std::unique_ptr<backends::linux::V4l2Camera> _v4l2;
    backends::linux::ZXingQRDecoder _decoder;
};

}  // namespace garden
