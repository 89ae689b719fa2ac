#pragma once

#include "platform/devices/beacon_radio.h"

#include <cstdint>
#include <optional>
#include <span>

namespace backends::ble {

// Apple's company identifier, under which iBeacons advertise.
inline constexpr std::uint16_t kAppleCompany = 0x004C;

struct IBeaconFrame
{
    devices::BeaconUuid uuid{};
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::int8_t power = 0;  // calibrated power at 1 m, dBm
};

// The iBeacon frame in the manufacturer-specific data of company `company` (the bytes after the
// company identifier): 0x02 0x15, the 16-byte proximity UUID, major and minor big-endian, the
// signed measured power; exactly 23 bytes. None for anything else.
std::optional<IBeaconFrame> ParseIBeaconFrame(std::uint16_t company, std::span<const std::uint8_t> data);

// The same from a whole manufacturer-specific data field: the company identifier in its first
// two bytes (little-endian), then the data.
std::optional<IBeaconFrame> ParseManufacturerData(std::span<const std::uint8_t> field);

}  // namespace backends::ble
