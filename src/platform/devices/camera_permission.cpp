/*
 * Answers requests for camera access from a setting or by asking the user. Request either settles
 * at once through Answer or leaves the question open until the asker calls back.
 */
#include "platform/devices/camera_permission.h"

#include "platform/engine/log.h"

namespace devices {

std::optional<PermissionSetting> ParsePermissionSetting(std::string_view text)
{
    if (text == "granted") {
        return PermissionSetting::Granted;
    }
    if (text == "denied") {
        return PermissionSetting::Denied;
    }
    if (text == "ask") {
        return PermissionSetting::Ask;
    }
    return std::nullopt;
}

CameraPermission::CameraPermission(PermissionSetting setting, Asker asker)
    : _setting(setting), _asker(std::move(asker))
{}

void CameraPermission::Request()
{
    // While a question is open, further requests join it instead of asking twice.
    if (_asking) {
        return;
    }
    switch (_setting) {
        case PermissionSetting::Granted:
            Answer(true);
            return;
        case PermissionSetting::Denied:
            Answer(false);
            return;
        case PermissionSetting::Ask:
            if (!_asker) {
                engine::Log::Warning("camera: nobody to ask for camera access here; refused");
                Answer(false);
                return;
            }
            // The earlier answer no longer counts as given, though granted() keeps its old value
            // until the new one.
            _answered = false;
            // Set before the call, since the asker may answer at once; set afterwards, it would
            // block later requests.
            _asking = true;
            _asker([this](bool granted) {
                _asking = false;
                Answer(granted);
            });
            return;
    }
}

void CameraPermission::Answer(bool granted)
{
    _answered = true;
    _granted = granted;
}

}  // namespace devices
