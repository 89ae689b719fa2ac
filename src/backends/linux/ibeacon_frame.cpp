/*
 * Reads an iBeacon frame out of Bluetooth manufacturer data: the outer parser splits off the
 * leading company id, and the inner one checks size and header before reading fields at fixed
 * offsets.
 */
#include "backends/linux/ibeacon_frame.h"

#include <algorithm>

namespace backends::ble {
namespace {

constexpr std::uint8_t kIBeaconType = 0x02;
constexpr std::uint8_t kIBeaconLength = 0x15;  // the bytes after the length byte
constexpr std::size_t kFrameSize = 2 + kIBeaconLength;

}  // namespace

std::optional<IBeaconFrame> ParseIBeaconFrame(std::uint16_t company, std::span<const std::uint8_t> data)
{
    if (company != kAppleCompany || data.size() != kFrameSize || data[0] != kIBeaconType ||
        data[1] != kIBeaconLength) {
        return std::nullopt;
    }
    IBeaconFrame frame;
    std::copy_n(data.begin() + 2, frame.uuid.size(), frame.uuid.begin());
    // Big-endian, unlike the company id: bytes 0x01, 0x02 give 258.
    frame.major = std::uint16_t((data[18] << 8) | data[19]);
    frame.minor = std::uint16_t((data[20] << 8) | data[21]);
    // Signed: 0xC5 reads as -59.
    frame.power = std::int8_t(data[22]);
    return frame;
}

std::optional<IBeaconFrame> ParseManufacturerData(std::span<const std::uint8_t> field)
{
    if (field.size() < 2) {
        return std::nullopt;
    }
    return ParseIBeaconFrame(std::uint16_t(field[0] | (field[1] << 8)), field.subspan(2));
}

}  // namespace backends::ble
