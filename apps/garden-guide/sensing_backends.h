#pragma once

#include "garden-guide/devices.h"
#include "platform/devices/camera.h"
#include "platform/devices/location.h"
#include "platform/devices/qr_decoder.h"
#include "platform/engine/result.h"

#include <memory>

namespace garden {

// The makers of the location, camera and QR backends of the device table, with their settings:
//   "gpsd_host" (GARDEN_GPSD_HOST, default localhost), "gpsd_port" (GARDEN_GPSD_PORT, 2947);
//   "camera_permission" (GARDEN_CAMERA_PERMISSION): "granted" (default), "denied" or "ask" (a
//   small dialog in a window; refused headless);
//   "picture_camera": {"source", "name", "frontFacing", "width", "height", "mirrored",
//   "rotation", "framesPerSecond"}; "v4l2_camera": {"frontFacing": [names], "mirrored",
//   "rotation"}.
// A bad value is an error at its place.
namespace sensing_backends {

engine::Result<std::unique_ptr<devices::LocationService>> Gpsd(const DeviceContext& context);
// Whether gpsd answers at the configured place (a local one answers at once).
bool GpsdAnswers(const engine::Configuration& configuration);
engine::Result<std::unique_ptr<devices::LocationService>> SimLocation(const DeviceContext& context);
engine::Result<std::unique_ptr<devices::LocationService>> NoLocation(const DeviceContext& context);

engine::Result<std::unique_ptr<devices::Camera>> V4l2(const DeviceContext& context);
bool V4l2Present(const engine::Configuration& configuration);
engine::Result<std::unique_ptr<devices::Camera>> PictureCamera(const DeviceContext& context);
engine::Result<std::unique_ptr<devices::Camera>> NoCamera(const DeviceContext& context);

engine::Result<std::unique_ptr<devices::QRDecoder>> ZXing(const DeviceContext& context);

}  // namespace sensing_backends
}  // namespace garden
