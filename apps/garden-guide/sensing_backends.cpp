/*
 * Makes the location, camera and QR backends from the configuration, and probes whether gpsd or a
 * capture device is there. Each maker reads its settings through Text or ObjectSetting, returns
 * the first problem as an error, and otherwise hands the caller a device it owns. A probe reads
 * its settings through the same helper as the matching maker, GpsdPlace or V4l2Settings, so both
 * look at the same place. Both real camera makers also go through Permission, which decides how a
 * request for access is answered.
 */
#include "garden-guide/sensing_backends.h"

#include "backends/linux/gpsd_location.h"
#include "backends/linux/v4l2_camera.h"
#include "backends/linux/zxing_qr_decoder.h"
#include "backends/sim/absent_devices.h"
#include "backends/sim/picture_camera.h"
#include "backends/sim/sim_location.h"

#include <SDL_messagebox.h>
#include <fmt/format.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace garden::sensing_backends {
namespace {

using engine::Json;

// What a maker returns: a device owned by the caller, or the error that kept it from being made.
template <class T>
using Made = engine::Result<std::unique_ptr<T>>;

// A text setting with its default.
engine::Result<std::string> Text(const engine::Configuration& c, const char* key, const char* variable,
                                 const char* fallback)
{
    // Two layers: an error from the lookup is passed on, while a setting that is merely absent
    // gives the fallback.
    auto setting = c.Text(key, variable);
    if (!setting) {
        return setting.error();
    }
    return setting.value() ? setting.value()->value : std::string(fallback);
}

// The fields of an object setting, each of type T or absent; the first problem is kept.
class ObjectSetting
{
public:
    // When the setting is absent or not an object, _object stays null and each Get returns its
    // fallback. Callers can therefore read all the fields first and check error once at the end.
    ObjectSetting(const engine::Configuration& c, const char* key) : _key(key), _where(c.Where(key))
    {
        const Json* value = c.Find(key);
        if (value && !value->is_object()) {
            Fail("must be an object");
        } else if (value) {
            _object = value;
        }
    }

    template <class T>
    T Get(const char* field, T fallback)
    {
        if (!_object || !_object->contains(field)) {
            return fallback;
        }
        // A value of the wrong type is noted and replaced by the fallback, so reading goes on; the
        // caller must look at error before using the results.
        try {
            return _object->at(field).get<T>();
        } catch (const Json::exception&) {
            Fail(fmt::format("\"{}\" has the wrong type", field));
            return fallback;
        }
    }
    void Fail(const std::string& message)
    {
        // Later problems are often caused by the first one, so they must not replace it.
        if (!error) {
            error = engine::Error{fmt::format("setting '{}': {}", _key, message), _where};
        }
    }

    std::optional<engine::Error> error;

private:
    // The key and its place are copied for messages; the JSON value below is only borrowed from
    // the configuration, which must outlive this reader.
    std::string _key;
    std::string _where;
    const Json* _object = nullptr;
};

bool Answers(const std::string& host, const std::string& port)
{
    addrinfo hints{};
    // The address family stays unspecified, so IPv4 and IPv6 addresses are both tried; fixing the
    // socket type avoids getting the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
        return false;
    }
    bool answered = false;
    for (addrinfo* a = found; a && !answered; a = a->ai_next) {
        // Non-blocking, so that connect returns at once and the wait is bounded by poll below
        // rather than by the system's long connect timeout.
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
            // Waits up to 200 ms per address, so a name with two silent addresses can take 400 ms
            // besides the lookup. A socket also becomes writable when the connection failed, hence
            // the look at SO_ERROR; a timeout or a poll error counts as no answer.
            answered = poll(&wait, 1, 200) == 1 &&
                       getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        close(fd);
    }
    freeaddrinfo(found);
    return answered;
}

// The platform's question for camera access, in a window: a small dialog; the frame waits for it.
void AskInAWindow(std::function<void(bool)> answer)
{
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Don't allow"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Allow"},
    };
    const SDL_MessageBoxData box{
        SDL_MESSAGEBOX_INFORMATION,
        nullptr,
        "Garden Guide",
        "Allow Garden Guide to use the camera to read the QR codes of the garden's signs?",
        2,
        buttons,
        nullptr};
    int chosen = 0;
    // Calls back before returning, as the message box blocks. Only the Allow button, number 1,
    // grants access; a dialog that fails to open or is closed counts as a refusal.
    answer(SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1);
}

engine::Result<devices::CameraPermission> Permission(const DeviceContext& c)
{
    auto text = Text(c.configuration, "camera_permission", "GARDEN_CAMERA_PERMISSION", "granted");
    if (!text) {
        return text.error();
    }
    const auto setting = devices::ParsePermissionSetting(text.value());
    if (!setting) {
        return engine::Error{
            fmt::format("setting 'camera_permission' must be granted, denied or ask, not \"{}\"",
                        text.value()),
            c.configuration.Where("camera_permission")};
    }
    // A headless run has no window for the dialog, so it gets a default-made Asker instead.
    return devices::CameraPermission(*setting,
                                     c.headless ? devices::CameraPermission::Asker() : AskInAWindow);
}

// The port stays text because getaddrinfo takes it as a string.
engine::Result<std::pair<std::string, std::string>> GpsdPlace(const engine::Configuration& c)
{
    auto host = Text(c, "gpsd_host", "GARDEN_GPSD_HOST", "localhost");
    if (!host) {
        return host.error();
    }
    auto port = Text(c, "gpsd_port", "GARDEN_GPSD_PORT", "2947");
    if (!port) {
        return port.error();
    }
    return std::pair(host.value(), port.value());
}

// Always returns settings, with fallbacks for bad fields, and reports the first problem through
// error; the caller decides whether that matters.
backends::linux::V4l2CameraSettings V4l2Settings(const engine::Configuration& c,
                                                 std::optional<engine::Error>& error)
{
    ObjectSetting object(c, "v4l2_camera");
    backends::linux::V4l2CameraSettings settings;
    settings.frontFacing = object.Get("frontFacing", std::vector<std::string>());
    settings.mirrored = object.Get("mirrored", false);
    settings.rotation = object.Get("rotation", 0);
    error = object.error;
    return settings;
}

}  // namespace

Made<devices::LocationService> Gpsd(const DeviceContext& c)
{
    auto place = GpsdPlace(c.configuration);
    if (!place) {
        return place.error();
    }
    return std::unique_ptr<devices::LocationService>(
        std::make_unique<backends::linux::GpsdLocation>(place->first, place->second));
}

bool GpsdAnswers(const engine::Configuration& c)
{
    auto place = GpsdPlace(c);
    // A setting that cannot be read counts as no answer; Gpsd reports the error itself when asked
    // to make the service.
    return place && Answers(place->first, place->second);
}

Made<devices::LocationService> SimLocation(const DeviceContext&)
{
    return std::unique_ptr<devices::LocationService>(std::make_unique<backends::sim::SimLocation>());
}

Made<devices::LocationService> NoLocation(const DeviceContext&)
{
    // Hands out a real object that stands for a missing service, not a null pointer.
    return std::unique_ptr<devices::LocationService>(std::make_unique<backends::sim::AbsentLocation>());
}

Made<devices::Camera> V4l2(const DeviceContext& c)
{
    std::optional<engine::Error> error;
    auto settings = V4l2Settings(c.configuration, error);
    if (error) {
        return *error;
    }
    auto permission = Permission(c);
    if (!permission) {
        return permission.error();
    }
    return std::unique_ptr<devices::Camera>(
        std::make_unique<backends::linux::V4l2Camera>(std::move(settings), std::move(permission.value())));
}

bool V4l2Present(const engine::Configuration& c)
{
    std::optional<engine::Error> error;
    // The error is ignored here, since a probe can only say yes or no; V4l2 returns it when it
    // makes the camera.
    return backends::linux::V4l2Camera::AnyDevice(V4l2Settings(c, error));
}

Made<devices::Camera> PictureCamera(const DeviceContext& c)
{
    ObjectSetting object(c.configuration, "picture_camera");
    backends::sim::PictureCameraSettings settings;
    const std::string source = object.Get<std::string>("source", "");
    settings.name = object.Get("name", settings.name);
    settings.frontFacing = object.Get("frontFacing", false);
    settings.width = object.Get("width", 0);
    settings.height = object.Get("height", 0);
    settings.mirrored = object.Get("mirrored", false);
    settings.rotation = object.Get("rotation", 0);
    settings.framesPerSecond = object.Get("framesPerSecond", 30.0);
    // A size of 640 by 0 is refused, 0 by 0 is accepted. The negated comparison also refuses a NaN
    // frame rate. If width had the wrong type it reads as 0 and may trip this test as well, but
    // the type error came first and is the one kept.
    if (settings.width < 0 || settings.height < 0 || (settings.width > 0) != (settings.height > 0) ||
        !(settings.framesPerSecond > 0)) {
        object.Fail("width and height must both be above 0 (or both 0), the frame rate above 0");
    }
    if (object.error) {
        return *object.error;
    }
    auto permission = Permission(c);
    if (!permission) {
        return permission.error();
    }
    // The lambda keeps a pointer to the player's time and reads it at each call, so the camera
    // sees the current value. The player must outlive the camera; the context c need not.
    const engine::Time* time = &c.player.time();
    auto camera = std::make_unique<backends::sim::PictureCamera>(
        std::move(settings), std::move(permission.value()), [time] { return time->unscaledTime; });
    // Without a source the camera is made with no picture shown. A source that cannot be shown
    // fails the whole call, and the camera is destroyed with it.
    if (!source.empty()) {
        if (auto shown = camera->Show(source); !shown) {
            return engine::Error{"setting 'picture_camera': " + shown.error().ToString(),
                                 c.configuration.Where("picture_camera")};
        }
    }
    return std::unique_ptr<devices::Camera>(std::move(camera));
}

Made<devices::Camera> NoCamera(const DeviceContext&)
{
    return std::unique_ptr<devices::Camera>(std::make_unique<backends::sim::AbsentCamera>());
}

Made<devices::QRDecoder> ZXing(const DeviceContext&)
{
    return std::unique_ptr<devices::QRDecoder>(std::make_unique<backends::linux::ZXingQRDecoder>());
}

}  // namespace garden::sensing_backends
