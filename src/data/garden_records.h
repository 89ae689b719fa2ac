#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garden {

// A point in fractions of the map's laid-out size: x from the left edge, y from the top edge.
struct Vector2
{
    float x = 0;
    float y = 0;

    friend bool operator==(const Vector2&, const Vector2&) = default;
};

// Whether a pin can stand at `position`: finite and at most one map size beyond any edge. A
// position further out is a mistyped number, and its pin would only stand where nobody sees it.
bool PinnableOnMap(Vector2 position);

// The proximity class a platform reports for a beacon reading.
enum class Proximity
{
    Unknown = 0,
    Immediate = 1,
    Near = 2,
    Far = 3
};

// "Unknown", "Immediate", "Near" or "Far"; "Unknown" for a value outside the enumeration.
const char* ProximityName(Proximity proximity);

// One iBeacon: a POI's configured beacon (the first five fields, from the garden file) or a live
// reading made by the scanner (the identity and the last four fields).
struct BeaconItem
{
    std::string UUID;  // compared exactly, letter case included
    std::int32_t Major = 0;
    std::int32_t Minor = 0;
    float DistanceThreshold = 0;  // metres; 0 in a live reading
    std::int32_t iOSProximityThreshold = 0;

    // Live reading only; never read from or written to a file.
    std::int32_t RSSIValue = 0;           // dBm
    std::int32_t AndroidSignalPower = 0;  // advertised power at 1 m, dBm
    float Distance = 0;                   // estimated metres; 0 when not estimated
    Proximity iOSProximity = Proximity::Unknown;

    // "UUID: ..., Major: ..., ..., iOSProximity: Near", numbers in plain decimal form.
    std::string ToString() const;

    friend bool operator==(const BeaconItem&, const BeaconItem&) = default;
};

// What identifies a beacon: its UUID, major and minor. Views the UUID of the beacon it was taken
// from, so it is valid while that beacon lives unchanged.
struct BeaconIdentity
{
    std::string_view UUID;
    std::int32_t Major = 0;
    std::int32_t Minor = 0;

    explicit BeaconIdentity(const BeaconItem& beacon)
        : UUID(beacon.UUID), Major(beacon.Major), Minor(beacon.Minor)
    {}
    BeaconIdentity(std::string_view uuid, std::int32_t major, std::int32_t minor)
        : UUID(uuid), Major(major), Minor(minor)
    {}

    friend bool operator==(const BeaconIdentity&, const BeaconIdentity&) = default;
};

struct BeaconIdentityHash
{
    std::size_t operator()(const BeaconIdentity& identity) const;
};

struct GardenPOI
{
    std::string title;  // the POI's key across the whole garden
    std::string subtitle;
    std::string shortdescription;
    std::string longdescription;
    Vector2 position;
    std::vector<std::string> photos;  // file names with extension; the first is the preview
    // None when the garden file gives no usable beacon; such a POI is never found by a beacon.
    std::optional<BeaconItem> beacon;

    friend bool operator==(const GardenPOI&, const GardenPOI&) = default;
};

struct GardenCategory
{
    std::string name;  // also the label of the category's toggle on the map
    std::vector<GardenPOI> pois;

    friend bool operator==(const GardenCategory&, const GardenCategory&) = default;
};

struct GardenData
{
    std::vector<GardenCategory> categories;

    friend bool operator==(const GardenData&, const GardenData&) = default;
};

struct QRSign
{
    std::string name;
    std::string qrcode;  // the exact text of the sign's code; the sign's key
    std::string pdf;     // file name on the garden site's sign path

    friend bool operator==(const QRSign&, const QRSign&) = default;
};

struct QRSignData
{
    std::vector<QRSign> signs;

    friend bool operator==(const QRSignData&, const QRSignData&) = default;
};

// The image resource of a photo: its name up to the last "." ("rose.jpg" -> "rose"); a name
// without a "." is used whole.
std::string PhotoResource(std::string_view photo);
// The thumbnail resource of a photo: "thumbs/" + its stem + "_thumb" ("rose.jpg" -> "thumbs/rose_thumb").
std::string ThumbnailResource(std::string_view photo);

}  // namespace garden
