#include "data/garden_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace garden {
namespace {

using engine::Json;
using engine::JsonFile;
using engine::LogLevel;
using Pointer = Json::json_pointer;

// What a value is, for messages: its type, or the number itself ("found 1.5").
std::string Found(const Json& value)
{
    return value.is_number() ? value.dump() : value.type_name();
}

// Adds findings about one file.
class FileReport
{
public:
    FileReport(const JsonFile& file, DataFindings& findings) : _file(file), _findings(findings) {}

    const JsonFile& file() const { return _file; }
    std::string Where(const Pointer& at) const { return _file.Where(at); }

    void Add(LogLevel level, const Pointer& at, std::string message)
    {
        _findings.push_back({level, engine::Error{std::move(message), Where(at)}});
    }
    void Error(const Pointer& at, std::string message) { Add(LogLevel::Error, at, std::move(message)); }
    void Warning(const Pointer& at, std::string message) { Add(LogLevel::Warning, at, std::move(message)); }

private:
    const JsonFile& _file;
    DataFindings& _findings;
};

// One JSON object being mapped onto a record. Every read names its key, so that the keys that no
// read asked for can be reported afterwards.
class ObjectReader
{
public:
    // `what` names the value in the message when it is no object: "a POI", "\"position\"".
    ObjectReader(FileReport& report, const Json& value, Pointer at, std::string_view what)
        : _report(report), _value(value), _at(std::move(at))
    {
        if (!_value.is_object()) {
            _report.Error(_at, fmt::format("{} must be an object (found {})", what, Found(_value)));
        }
    }

    bool ok() const { return _value.is_object(); }
    const Pointer& at() const { return _at; }
    Pointer At(const char* key) const { return _at / key; }

    // The value under `key`; null, with an error, when it is missing.
    const Json* Value(const char* key)
    {
        _known.push_back(key);
        if (!ok()) {
            return nullptr;
        }
        auto found = _value.find(key);
        if (found == _value.end()) {
            _report.Error(_at, fmt::format("missing key \"{}\"", key));
            return nullptr;
        }
        return &*found;
    }

    bool String(const char* key, std::string& out)
    {
        const Json* value = Value(key);
        if (!value || !Expect(key, *value, value->is_string(), "a string")) {
            return false;
        }
        out = value->get_ref<const std::string&>();
        return true;
    }

    bool Int32(const char* key, std::int32_t& out)
    {
        const Json* value = Value(key);
        if (!value || !Expect(key, *value, FitsInt32(*value), "a 32-bit integer")) {
            return false;
        }
        out = static_cast<std::int32_t>(value->get<std::int64_t>());
        return true;
    }

    bool Float(const char* key, float& out)
    {
        const Json* value = Value(key);
        if (!value || !Expect(key, *value, FitsFloat(*value), "a number")) {
            return false;
        }
        out = value->get<float>();
        return true;
    }

    // The array under `key`, or null with an error.
    const Json* Array(const char* key)
    {
        const Json* value = Value(key);
        return value && Expect(key, *value, value->is_array(), "a list") ? value : nullptr;
    }

    // Every key of the object that no read asked for is a warning.
    void ReportUnknownKeys()
    {
        if (!ok()) {
            return;
        }
        for (const auto& [key, value] : _value.items()) {
            if (std::find(_known.begin(), _known.end(), key) == _known.end()) {
                _report.Warning(_at / key, fmt::format("unknown key \"{}\"", key));
            }
        }
    }

private:
    static bool FitsInt32(const Json& value)
    {
        if (value.is_number_unsigned()) {
            return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int32_t>::max());
        }
        if (value.is_number_integer()) {
            const auto number = value.get<std::int64_t>();
            return number >= std::numeric_limits<std::int32_t>::min() &&
                   number <= std::numeric_limits<std::int32_t>::max();
        }
        return false;
    }

    static bool FitsFloat(const Json& value)
    {
        return value.is_number() && std::abs(value.get<double>()) <= std::numeric_limits<float>::max();
    }

    bool Expect(const char* key, const Json& value, bool ok, const char* expected)
    {
        if (!ok) {
            _report.Error(_at / key,
                          fmt::format("\"{}\" must be {} (found {})", key, expected, Found(value)));
        }
        return ok;
    }

    FileReport& _report;
    const Json& _value;
    Pointer _at;
    std::vector<std::string_view> _known;
};

// Reads a list of records: each element that maps to a record is passed to `add`.
template <class Read, class Add>
void ReadList(const Json* list, const Pointer& at, Read read, Add add)
{
    if (!list) {
        return;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Pointer where = at / i;
        if (auto record = read((*list)[i], where)) {
            add(std::move(*record), where);
        }
    }
}

// Where the first holder of a key was read, for the message about a second one.
struct FirstHolder
{
    Pointer at;
    std::string title;
};

class GardenReader
{
public:
    GardenReader(const JsonFile& file, DataFindings& findings, const ImageExists& imageExists)
        : _report(file, findings), _imageExists(imageExists)
    {}

    GardenData Read()
    {
        GardenData garden;
        ObjectReader root(_report, _report.file().json(), Pointer(), "the garden file");
        ReadList(
            root.Array("categories"), root.At("categories"),
            [&](const Json& value, const Pointer& where) { return ReadCategory(value, where); },
            [&](GardenCategory category, const Pointer&) {
                garden.categories.push_back(std::move(category));
            });
        root.ReportUnknownKeys();
        return garden;
    }

private:
    std::optional<GardenCategory> ReadCategory(const Json& value, const Pointer& at)
    {
        ObjectReader reader(_report, value, at, "a category");
        if (!reader.ok()) {
            return std::nullopt;
        }
        GardenCategory category;
        if (reader.String("name", category.name)) {
            CheckCategoryName(category.name, reader.At("name"));
        }
        ReadList(
            reader.Array("pois"), reader.At("pois"),
            [&](const Json& poi, const Pointer& where) { return ReadPOI(poi, where); },
            [&](GardenPOI poi, const Pointer& where) {
                if (KeepPOI(poi, where)) {
                    category.pois.push_back(std::move(poi));
                }
            });
        reader.ReportUnknownKeys();
        return category;
    }

    std::optional<GardenPOI> ReadPOI(const Json& value, const Pointer& at)
    {
        ObjectReader reader(_report, value, at, "a POI");
        if (!reader.ok()) {
            return std::nullopt;
        }
        GardenPOI poi;
        const bool titled = reader.String("title", poi.title);
        reader.String("subtitle", poi.subtitle);
        reader.String("shortdescription", poi.shortdescription);
        reader.String("longdescription", poi.longdescription);
        if (const Json* position = reader.Value("position")) {
            poi.position = ReadPosition(*position, reader.At("position"));
        }
        ReadPhotos(reader.Array("photos"), reader.At("photos"), poi.photos);
        if (const Json* beacon = reader.Value("beacon")) {
            poi.beacon = ReadBeacon(*beacon, reader.At("beacon"));
        }
        reader.ReportUnknownKeys();
        if (!titled) {
            return std::nullopt;
        }
        return poi;
    }

    Vector2 ReadPosition(const Json& value, const Pointer& at)
    {
        ObjectReader reader(_report, value, at, "\"position\"");
        Vector2 position;
        const bool x = reader.Float("x", position.x);
        const bool y = reader.Float("y", position.y);
        reader.ReportUnknownKeys();
        auto onMap = [](float fraction) { return fraction >= 0 && fraction <= 1; };
        if (x && y && !(onMap(position.x) && onMap(position.y))) {
            _report.Error(at,
                          fmt::format("position ({}, {}) is outside the map (0..1){}", position.x, position.y,
                                      PinnableOnMap(position) ? "" : "; the POI gets no pin"));
        }
        return position;
    }

    void ReadPhotos(const Json* list, const Pointer& at, std::vector<std::string>& photos)
    {
        if (!list) {
            return;
        }
        if (list->empty()) {
            _report.Error(at, "\"photos\" is empty: the POI has no preview picture");
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& photo = (*list)[i];
            if (!photo.is_string()) {
                _report.Error(at / i,
                              fmt::format("a photo must be a file name string (found {})", Found(photo)));
                continue;
            }
            photos.push_back(photo.get<std::string>());
            CheckImages(photos.back(), at / i);
        }
    }

    void CheckImages(const std::string& photo, const Pointer& at)
    {
        if (!_imageExists) {
            return;
        }
        for (const auto& resource : {PhotoResource(photo), ThumbnailResource(photo)}) {
            if (!_imageExists(resource)) {
                _report.Error(at, fmt::format("no image resource \"{}\" for photo \"{}\"", resource, photo));
            }
        }
    }

    std::optional<BeaconItem> ReadBeacon(const Json& value, const Pointer& at)
    {
        ObjectReader reader(_report, value, at, "\"beacon\"");
        BeaconItem beacon;
        const bool uuid = reader.String("UUID", beacon.UUID);
        const bool major = reader.Int32("Major", beacon.Major);
        const bool minor = reader.Int32("Minor", beacon.Minor);
        reader.Float("DistanceThreshold", beacon.DistanceThreshold);
        reader.Int32("iOSProximityThreshold", beacon.iOSProximityThreshold);
        reader.ReportUnknownKeys();
        if (!(uuid && major && minor)) {
            return std::nullopt;
        }
        return beacon;
    }

    // A POI whose title is taken is left out; one whose beacon is taken is kept, and lookups find the
    // first holder.
    bool KeepPOI(const GardenPOI& poi, const Pointer& at)
    {
        auto [title, newTitle] = _titles.try_emplace(poi.title, FirstHolder{at / "title", poi.title});
        if (!newTitle) {
            _report.Error(at / "title",
                          fmt::format("POI title \"{}\" is already used at {}; this POI is left out",
                                      poi.title, _report.Where(title->second.at)));
            return false;
        }
        if (poi.beacon) {
            const auto key = fmt::format("{}:{}:{}", poi.beacon->UUID, poi.beacon->Major, poi.beacon->Minor);
            auto [beacon, newBeacon] = _beacons.try_emplace(key, FirstHolder{at / "beacon", poi.title});
            if (!newBeacon) {
                _report.Error(
                    at / "beacon",
                    fmt::format(
                        "beacon {} is already placed at POI \"{}\" ({}); beacon lookups find that POI", key,
                        beacon->second.title, _report.Where(beacon->second.at)));
            }
        }
        return true;
    }

    void CheckCategoryName(const std::string& name, const Pointer& at)
    {
        auto [first, added] = _categoryNames.try_emplace(name, FirstHolder{at, name});
        if (!added) {
            _report.Warning(
                at, fmt::format("category name \"{}\" is already used at {}; its toggle finds that category",
                                name, _report.Where(first->second.at)));
        }
    }

    FileReport _report;
    const ImageExists& _imageExists;
    std::unordered_map<std::string, FirstHolder> _titles;
    std::unordered_map<std::string, FirstHolder> _beacons;
    std::unordered_map<std::string, FirstHolder> _categoryNames;
};

std::optional<QRSign> ReadSign(FileReport& report, const Json& value, const Pointer& at)
{
    ObjectReader reader(report, value, at, "a sign");
    if (!reader.ok()) {
        return std::nullopt;
    }
    QRSign sign;
    reader.String("name", sign.name);
    const bool coded = reader.String("qrcode", sign.qrcode);
    reader.String("pdf", sign.pdf);
    reader.ReportUnknownKeys();
    if (!coded) {
        return std::nullopt;
    }
    return sign;
}

// Opens and parses a file; a failure becomes one error.
std::optional<JsonFile> Open(const std::string& path, DataFindings& findings)
{
    auto file = JsonFile::Read(path);
    if (!file) {
        findings.push_back({LogLevel::Error, file.error()});
        return std::nullopt;
    }
    return std::move(file).value();
}

}  // namespace

std::string DataFinding::ToString() const
{
    const std::string text = fmt::format("{}: {}", engine::LogLevelName(level), error.message);
    return error.where.empty() ? text : error.where + ": " + text;
}

GardenData ReadGardenData(const JsonFile& file, DataFindings& findings, const ImageExists& imageExists)
{
    return GardenReader(file, findings, imageExists).Read();
}

QRSignData ReadSignData(const JsonFile& file, DataFindings& findings, SeenQRCodes* seen)
{
    FileReport report(file, findings);
    QRSignData data;
    ObjectReader root(report, file.json(), Pointer(), "a sign file");
    ReadList(
        root.Array("signs"), root.At("signs"),
        [&](const Json& value, const Pointer& at) { return ReadSign(report, value, at); },
        [&](QRSign sign, const Pointer& at) {
            if (seen) {
                auto [first, added] = seen->try_emplace(sign.qrcode, report.Where(at / "qrcode"));
                if (!added) {
                    report.Error(at / "qrcode",
                                 fmt::format("QR text \"{}\" is already used at {}; the first sign keeps it",
                                             sign.qrcode, first->second));
                }
            }
            data.signs.push_back(std::move(sign));
        });
    root.ReportUnknownKeys();
    return data;
}

GardenData ReadGardenFile(const std::string& path, DataFindings& findings, const ImageExists& imageExists)
{
    auto file = Open(path, findings);
    return file ? ReadGardenData(*file, findings, imageExists) : GardenData{};
}

QRSignData ReadSignFile(const std::string& path, DataFindings& findings, SeenQRCodes* seen)
{
    auto file = Open(path, findings);
    return file ? ReadSignData(*file, findings, seen) : QRSignData{};
}

}  // namespace garden
