/*
 * Chooses, builds and runs the location service, camera and QR decoder for one run. Start reads
 * and checks the settings, picks a backend for location and for camera, and builds only those two.
 * Provide then registers them with the player and adds a frame hook that steps the camera. Fix,
 * SetLocationMode and ShowCamera steer the simulated backends while the player runs, and return an
 * error when another backend was chosen. The SensingDevices object owns the backends and gives the
 * player plain pointers, so it must outlive the player's use of them.
 */
#include "garden-guide/sensing_devices.h"

#include "platform/engine/log.h"

#include <fmt/format.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>

namespace garden {
namespace {

using engine::Json;

engine::Error ConfigError(const std::string& key, const std::string& message, const std::string& file)
{
    return engine::Error{fmt::format("configuration \"{}\": {}", key, message), file};
}

// Reads the configuration's values, keeping the first problem.
class ConfigReader
{
public:
    // Keeps references only, so the settings and the file name must outlive the reader.
    ConfigReader(const Json& settings, const std::string& file) : _settings(settings), _file(file) {}

    // settings[group][key] (settings[key] when `group` is empty) as a T, or `fallback` when absent.
    template <class T>
    T Get(const char* group, const char* key, T fallback)
    {
        // An empty group means the key sits at the top level, as cameraPermission does; otherwise
        // the search moves down into the group first.
        const Json* object = &_settings;
        if (*group) {
            if (!_settings.is_object() || !_settings.contains(group)) {
                return fallback;
            }
            object = &_settings.at(group);
        }
        if (!object->is_object() || !object->contains(key)) {
            return fallback;
        }
        try {
            // A wrong type is recorded under its full name, such as "gpsd.port", and the fallback
            // is returned, so Start can read everything and test error once.
            return object->at(key).get<T>();
        } catch (const Json::exception&) {
            Fail(*group ? std::string(group) + "." + key : key, "has the wrong type");
            return fallback;
        }
    }
    void Fail(const std::string& key, const std::string& message)
    {
        // Keeps the first problem; range checks that run on fallback values cannot hide the type
        // error behind them.
        if (!error) {
            error = ConfigError(key, message, _file);
        }
    }

    std::optional<engine::Error> error;

private:
    const Json& _settings;
    const std::string& _file;
};

// Whether something answers at host:port within a short time (a local gpsd answers at once).
bool Answers(const std::string& host, const std::string& port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
        return false;
    }
    // Stops at the first address that accepts a connection. One that is refused or silent just
    // moves the loop on to the next.
    bool answered = false;
    for (addrinfo* a = found; a && !answered; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answered = true;
        } else if (errno == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            // Being writable only says that the attempt is over, so SO_ERROR must tell whether it
            // succeeded. The limit of 200 ms holds for each address, not for the whole call.
            answered = poll(&wait, 1, 200) == 1 &&
                       getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        // Closed on success as well: the connection is only a test, and nothing is sent over it.
        close(fd);
    }
    freeaddrinfo(found);
    return answered;
}

// Has three results: an error for a bad value, an empty optional when the key is absent, or the
// parsed backend. Start needs the middle case to fall through to its later choices.
template <class Backend>
engine::Result<std::optional<Backend>> Configured(const Json& settings, const char* key,
                                                  engine::Result<Backend> (*parse)(std::string_view),
                                                  const std::string& file)
{
    if (!settings.is_object() || !settings.contains(key)) {
        return std::optional<Backend>();
    }
    if (!settings.at(key).is_string()) {
        return ConfigError(key, "must be a text", file);
    }
    // The parser gets a view of a temporary string that lives only until this statement ends, so
    // it must not keep the view.
    auto parsed = parse(settings.at(key).get<std::string>());
    if (!parsed) {
        // The parsers leave the place of their error empty; here the message gets the key and the
        // file.
        return ConfigError(key, parsed.error().message, file);
    }
    return std::optional<Backend>(parsed.value());
}

}  // namespace

// The match is exact, including case: "sim" is accepted, "Sim" is an error.
engine::Result<LocationBackend> ParseLocationBackend(std::string_view text)
{
    if (text == "gpsd") {
        return LocationBackend::Gpsd;
    }
    if (text == "sim") {
        return LocationBackend::Sim;
    }
    if (text == "none") {
        return LocationBackend::None;
    }
    return engine::Error{fmt::format("\"{}\" is no location service (gpsd, sim or none)", text), ""};
}

engine::Result<CameraBackend> ParseCameraBackend(std::string_view text)
{
    if (text == "v4l2") {
        return CameraBackend::V4l2;
    }
    if (text == "picture") {
        return CameraBackend::Picture;
    }
    if (text == "none") {
        return CameraBackend::None;
    }
    return engine::Error{fmt::format("\"{}\" is no camera (v4l2, picture or none)", text), ""};
}

SensingDevices::Probes SensingDevices::MachineProbes()
{
    // The probes that look at the real machine. Start takes them as a parameter, so a caller can
    // pass others and decide the outcome without a network or a camera.
    return {Answers, [](const backends::linux::V4l2CameraSettings& settings) {
                return backends::linux::V4l2Camera::AnyDevice(settings);
            }};
}

engine::Result<std::unique_ptr<SensingDevices>> SensingDevices::Start(const Options& options,
                                                                      const Probes& probes)
{
    const Json& settings = options.settings;
    const std::string& file = options.configFile;
    std::unique_ptr<SensingDevices> devices(new SensingDevices());

    // ---- Settings ----
    ConfigReader config(settings, file);
    const std::string host = config.Get<std::string>("gpsd", "host", "localhost");
    // Read as raw JSON because a port may be written as 2947 or "2947". Both end up as the text
    // "2947"; a negative number, a fraction, a boolean or an empty text becomes "" and is refused
    // below.
    const Json portValue = config.Get<Json>("gpsd", "port", "2947");
    const std::string port = portValue.is_number_unsigned() ? std::to_string(portValue.get<unsigned>())
                             : portValue.is_string()        ? portValue.get<std::string>()
                                                            : "";
    if (port.empty()) {
        config.Fail("gpsd.port", "must be a port number");
    }
    // May be empty after this, yet it is read unchecked further down. That holds because an empty
    // one always leaves an error in config, and Start returns before using it.
    const auto permission =
        devices::ParsePermissionSetting(config.Get<std::string>("", "cameraPermission", "granted"));
    if (!permission) {
        config.Fail("cameraPermission", "must be granted, denied or ask");
    }
    backends::sim::PictureCameraSettings picture;
    const std::string pictureSource = config.Get<std::string>("pictureCamera", "source", "");
    picture.name = config.Get("pictureCamera", "name", picture.name);
    picture.frontFacing = config.Get("pictureCamera", "frontFacing", false);
    picture.width = config.Get("pictureCamera", "width", 0);
    picture.height = config.Get("pictureCamera", "height", 0);
    picture.mirrored = config.Get("pictureCamera", "mirrored", false);
    picture.rotation = config.Get("pictureCamera", "rotation", 0);
    picture.framesPerSecond = config.Get("pictureCamera", "framesPerSecond", 30.0);
    // Either both sizes are given or neither: 640 by 480 and 0 by 0 pass, 640 by 0 does not.
    // Writing the rate test as a negation refuses NaN too.
    if (picture.width < 0 || picture.height < 0 || (picture.width > 0) != (picture.height > 0) ||
        !(picture.framesPerSecond > 0)) {
        config.Fail("pictureCamera",
                    "width and height must both be above 0 (or both 0), the frame rate above 0");
    }
    backends::linux::V4l2CameraSettings v4l2;
    v4l2.frontFacing = config.Get("v4l2Camera", "frontFacing", std::vector<std::string>());
    v4l2.mirrored = config.Get("v4l2Camera", "mirrored", false);
    v4l2.rotation = config.Get("v4l2Camera", "rotation", 0);
    // All groups have been read by now, so a bad value stops the start even if it belongs to a
    // backend that would not be chosen.
    if (config.error) {
        return *config.error;
    }

    // ---- Choice ----
    auto configuredLocation = Configured<LocationBackend>(settings, "location", ParseLocationBackend, file);
    // Parsed before the choice for the same reason: a misspelt name is an error even when an
    // option overrides it.
    if (!configuredLocation) {
        return configuredLocation.error();
    }
    auto configuredCamera = Configured<CameraBackend>(settings, "camera", ParseCameraBackend, file);
    if (!configuredCamera) {
        return configuredCamera.error();
    }
    // The first rule that applies wins: explicit option, script that needs simulation,
    // configuration, headless run, then the probe. With "gpsd" in the configuration and a script
    // that uses simulation, the result is Sim unless an option says otherwise. The probe comes
    // last because it can take time, so a headless run never waits for it.
    if (options.location) {
        devices->_location = *options.location;
    } else if (options.scriptUsesSimulation) {
        devices->_location = LocationBackend::Sim;
    } else if (configuredLocation.value()) {
        devices->_location = *configuredLocation.value();
    } else if (options.headless) {
        // An empty probe function counts as nothing found, which leads to the simulated service.
        devices->_location = LocationBackend::Sim;
    } else if (probes.gpsdPresent && probes.gpsdPresent(host, port)) {
        devices->_location = LocationBackend::Gpsd;
    } else {
        engine::Log::Info("location: no gpsd at {}:{}; the simulated location service is used", host, port);
        devices->_location = LocationBackend::Sim;
    }
    // Follows the same order as the location, but separately, so a real camera can go with a
    // simulated location. The probe gets the V4L2 settings read above.
    if (options.camera) {
        devices->_camera = *options.camera;
    } else if (options.scriptUsesSimulation) {
        devices->_camera = CameraBackend::Picture;
    } else if (configuredCamera.value()) {
        devices->_camera = *configuredCamera.value();
    } else if (options.headless) {
        devices->_camera = CameraBackend::Picture;
    } else if (probes.cameraPresent && probes.cameraPresent(v4l2)) {
        devices->_camera = CameraBackend::V4l2;
    } else {
        engine::Log::Info("camera: no video capture device; the picture camera is used");
        devices->_camera = CameraBackend::Picture;
    }

    // ---- Backends ----
    switch (devices->_location) {
        case LocationBackend::Gpsd:
            devices->_gpsd = std::make_unique<backends::linux::GpsdLocation>(host, port);
            break;
        case LocationBackend::Sim:
            devices->_simLocation = std::make_unique<backends::sim::SimLocation>();
            break;
        case LocationBackend::None:
            break;
    }
    // Made once and moved into whichever camera is built; only one branch below runs, so it is
    // moved at most once.
    devices::CameraPermission access(*permission, options.asker);
    switch (devices->_camera) {
        case CameraBackend::V4l2:
            devices->_v4l2 = std::make_unique<backends::linux::V4l2Camera>(v4l2, std::move(access));
            break;
        case CameraBackend::Picture:
            devices->_pictureCamera =
                std::make_unique<backends::sim::PictureCamera>(picture, std::move(access));
            if (!pictureSource.empty()) {
                // A picture that cannot be shown fails the start. Returning here also destroys the
                // backends built so far, since devices owns them.
                if (auto shown = devices->_pictureCamera->Show(pictureSource); !shown) {
                    return ConfigError("pictureCamera.source", shown.error().ToString(), file);
                }
            }
            break;
        case CameraBackend::None:
            break;
    }
    return devices;
}

void SensingDevices::Provide(engine::Player& player)
{
    // At most one pointer of each pair is set, so the order of these tests does not matter.
    if (_gpsd) {
        player.Provide<devices::LocationService>(_gpsd.get());
    } else if (_simLocation) {
        player.Provide<devices::LocationService>(_simLocation.get());
    }
    if (_v4l2) {
        player.Provide<devices::Camera>(_v4l2.get());
    } else if (_pictureCamera) {
        player.Provide<devices::Camera>(_pictureCamera.get());
    }
    player.Provide<devices::QRDecoder>(&_decoder);
    // The hook holds this and the player by reference, so both must live as long as it can be
    // called. It also covers a run without a camera, when both tests are false and it does
    // nothing.
    player.AddFrameHook(engine::FramePhase::Input, [this, &player] {
        if (_v4l2) {
            _v4l2->Step();
        }
        if (_pictureCamera) {
            // The picture camera gets its time here, from the player at each step, so its frames
            // follow the player's unscaled time.
            _pictureCamera->Step(player.time().unscaledTime);
        }
    });
}

engine::Result<void> SensingDevices::Fix(float latitude, float longitude, std::optional<float> accuracy)
{
    // Feeding a position makes sense only for the simulated service, so any other choice gives an
    // error that names the option to use. Its place stays empty, as this method does not know
    // which line asked.
    if (!_simLocation) {
        return engine::Error{"gps lines need the simulated location service (--location sim)", ""};
    }
    // A position without an accuracy gets the simulated service's default one.
    _simLocation->Feed(latitude, longitude, accuracy.value_or(backends::sim::SimLocation::kDefaultAccuracy));
    return {};
}

engine::Result<void> SensingDevices::SetLocationMode(backends::sim::SimLocation::Mode mode)
{
    if (!_simLocation) {
        return engine::Error{"gps lines need the simulated location service (--location sim)", ""};
    }
    _simLocation->SetMode(mode);
    return {};
}

engine::Result<void> SensingDevices::ShowCamera(const std::string& source)
{
    if (!_pictureCamera) {
        return engine::Error{"camera lines need the picture camera (--camera picture)", ""};
    }
    // Uses the same call as the configured source in Start, but here a failure is passed on and
    // the camera stays in place.
    return _pictureCamera->Show(source);
}

}  // namespace garden
