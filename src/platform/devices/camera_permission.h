#pragma once

#include "platform/devices/camera.h"

#include <functional>
#include <optional>
#include <string_view>

namespace devices {

// How a desktop answers a request for camera access: a setting, or a question to the user.
enum class PermissionSetting
{
    Granted,
    Denied,
    Ask
};

// "granted", "denied", "ask"; nothing for any other text.
std::optional<PermissionSetting> ParsePermissionSetting(std::string_view text);

// Camera access on a desktop, for the camera backends. Granted and denied are answered at the
// request; ask hands the question to the asker (a small dialog in a window), whose answer may
// come any time later. Asking with no asker (headless) is refused with a warning. Main thread
// only.
class CameraPermission
{
public:
    // Shows the question and calls `answer` once, now or later, with the user's choice.
    using Asker = std::function<void(std::function<void(bool granted)> answer)>;

    explicit CameraPermission(PermissionSetting setting = PermissionSetting::Granted, Asker asker = {});

    void Request();
    bool answered() const { return _answered; }
    bool granted() const { return _granted; }
    PermissionSetting setting() const { return _setting; }
    void SetSetting(PermissionSetting setting) { _setting = setting; }

private:
    void Answer(bool granted);

    PermissionSetting _setting;
    Asker _asker;
    bool _answered = false;
    bool _granted = false;
    bool _asking = false;
};

// A desktop's camera capture: its access follows a CameraPermission.
class PermittedCamera : public Camera
{
public:
    explicit PermittedCamera(CameraPermission permission) : _permission(std::move(permission)) {}

    CameraPermission& permission() { return _permission; }
    void RequestAccess() override { _permission.Request(); }
    bool accessAnswered() const override { return _permission.answered(); }
    bool HasAccess() const override { return _permission.granted(); }

private:
    CameraPermission _permission;
};

}  // namespace devices
