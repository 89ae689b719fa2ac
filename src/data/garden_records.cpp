/*
 * Helpers behind the garden records: a range test for map positions, text forms of a beacon
 * reading for the log, the hash that goes with a beacon's identity, and the resource names derived
 * from a photo's file name.
 */
#include "data/garden_records.h"

#include <fmt/format.h>

#include <charconv>
#include <functional>

namespace garden {
namespace {

// The shortest text that reads back as `value`, without an exponent ("1.5", "0", "0.00001").
std::string PlainDecimal(float value)
{
    char buffer[64];
    // Fixed form without a precision gives the fewest digits that read back, so 0.1f is "0.1". No
    // terminator is written, hence the string made from both ends.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) {
        return fmt::format("{}", value);
    }
    return std::string(buffer, end);
}

}  // namespace

bool PinnableOnMap(Vector2 position)
{
    auto near = [](float fraction) { return fraction >= -1 && fraction <= 2; };  // false for NaN
    return near(position.x) && near(position.y);
}

const char* ProximityName(Proximity proximity)
{
    switch (proximity) {
        case Proximity::Unknown:
            return "Unknown";
        case Proximity::Immediate:
            return "Immediate";
        case Proximity::Near:
            return "Near";
        case Proximity::Far:
            return "Far";
    }
    return "Unknown";
}

std::string BeaconItem::ToString() const
{
    return fmt::format(
        "UUID: {}, Major: {}, Minor: {}, DistanceThreshold: {}, iOSProximityThreshold: {}, -=> RSSIValue: "
        "{}, "
        "AndroidSignalPower: {}, Distance: {}, iOSProximity: {}",
        UUID, Major, Minor, PlainDecimal(DistanceThreshold), iOSProximityThreshold, RSSIValue,
        AndroidSignalPower, PlainDecimal(Distance), ProximityName(iOSProximity));
}

std::size_t BeaconIdentityHash::operator()(const BeaconIdentity& identity) const
{
    std::size_t hash = std::hash<std::string_view>()(identity.UUID);
    // Major takes the high half and Minor the low: 1 and 2 give 0x0000000100000002. Without the
    // uint32_t step a negative Minor would sign-extend over Major's half.
    const auto numbers = (std::uint64_t(std::uint32_t(identity.Major)) << 32) | std::uint32_t(identity.Minor);
    return hash ^ (std::hash<std::uint64_t>()(numbers) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2));
}

std::string PhotoResource(std::string_view photo)
{
    // Without a "." rfind gives npos and substr takes everything; "a.b.jpg" gives "a.b".
    return std::string(photo.substr(0, photo.rfind('.')));
}

std::string ThumbnailResource(std::string_view photo)
{
    return "thumbs/" + PhotoResource(photo) + "_thumb";
}

}  // namespace garden
