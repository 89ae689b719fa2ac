#include "data/garden_reader.h"

#include <fmt/format.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace garden {
namespace {

using engine::Json;
using engine::JsonFile;
using engine::JsonText;
using engine::LogLevel;
using Pointer = Json::json_pointer;

// A value of nlohmann's tree, for the files that only JsonFile reads (see ParseAndMap).
class TreeValue
{
public:
    explicit TreeValue(const Json& value) : _value(&value) {}

    bool IsObject() const { return _value->is_object(); }
    bool IsArray() const { return _value->is_array(); }
    bool IsString() const { return _value->is_string(); }
    std::string_view String() const { return _value->get_ref<const std::string&>(); }

    // Each member with its key (once each, in byte order: the parser keeps the last of equal keys).
    template <class Visit>
    void ForEachMember(Visit visit) const
    {
        for (const auto& [key, member] : _value->items()) {
            visit(std::string_view(key), TreeValue(member));
        }
    }
    bool Empty() const { return _value->empty(); }
    std::size_t Size() const { return _value->size(); }
    template <class Visit>
    void ForEachElement(Visit visit) const
    {
        std::size_t i = 0;
        for (const Json& element : *_value) {
            visit(i++, TreeValue(element));
        }
    }

    std::optional<std::int32_t> Int32() const
    {
        if (_value->is_number_unsigned()) {
            return InInt32(_value->get<std::uint64_t>());
        }
        if (_value->is_number_integer()) {
            return InInt32(_value->get<std::int64_t>());
        }
        return std::nullopt;
    }
    std::optional<float> Float() const
    {
        if (!_value->is_number() || !(std::abs(_value->get<double>()) <= std::numeric_limits<float>::max())) {
            return std::nullopt;
        }
        return _value->get<float>();
    }
    // What the value is, for messages: its type, or the number itself ("found 1.5").
    std::string Found() const { return _value->is_number() ? _value->dump() : _value->type_name(); }

    template <class Number>
    static std::optional<std::int32_t> InInt32(Number number)
    {
        if (std::cmp_less(number, std::numeric_limits<std::int32_t>::min()) ||
            std::cmp_greater(number, std::numeric_limits<std::int32_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(number);
    }

private:
    const Json* _value;
};

// A value of simdjson's document, which the files are read with; it answers as TreeValue would
// for the same text.
class TapeValue
{
public:
    using Type = simdjson::dom::element_type;

    explicit TapeValue(simdjson::dom::element value) : _value(value) {}

    bool IsObject() const { return _value.type() == Type::OBJECT; }
    bool IsArray() const { return _value.type() == Type::ARRAY; }
    bool IsString() const { return _value.type() == Type::STRING; }
    std::string_view String() const { return As<std::string_view>(); }

    // Each member with its key (in the file's order, a repeated key each time).
    template <class Visit>
    void ForEachMember(Visit visit) const
    {
        for (const auto& member : As<simdjson::dom::object>()) {
            visit(member.key, TapeValue(member.value));
        }
    }
    bool Empty() const
    {
        const auto array = As<simdjson::dom::array>();
        return array.begin() == array.end();
    }
    std::size_t Size() const { return As<simdjson::dom::array>().size(); }
    template <class Visit>
    void ForEachElement(Visit visit) const
    {
        std::size_t i = 0;
        for (simdjson::dom::element element : As<simdjson::dom::array>()) {
            visit(i++, TapeValue(element));
        }
    }

    std::optional<std::int32_t> Int32() const
    {
        switch (_value.type()) {
            case Type::INT64:
                return TreeValue::InInt32(As<std::int64_t>());
            case Type::UINT64:
                return TreeValue::InInt32(As<std::uint64_t>());
            default:
                return std::nullopt;
        }
    }
    std::optional<float> Float() const
    {
        // Converted straight to float, as nlohmann converts each kind of number.
        const auto number = Number();
        return number && std::abs(number->get<double>()) <= std::numeric_limits<float>::max()
                   ? std::optional(number->get<float>())
                   : std::nullopt;
    }
    std::string Found() const
    {
        if (const auto number = Number()) {
            return number->dump();
        }
        switch (_value.type()) {
            case Type::ARRAY:
                return "array";
            case Type::OBJECT:
                return "object";
            case Type::STRING:
                return "string";
            case Type::BOOL:
                return "boolean";
            default:
                return "null";
        }
    }

private:
    // The value as a T, which its type() says it is.
    template <class T>
    T As() const
    {
        T value{};
        [[maybe_unused]] const auto error = _value.get(value);
        return value;
    }

    // The number as nlohmann holds the same text's number.
    std::optional<Json> Number() const
    {
        switch (_value.type()) {
            case Type::INT64: {
                const std::int64_t number = As<std::int64_t>();
                return number < 0 ? Json(number) : Json(static_cast<std::uint64_t>(number));
            }
            case Type::UINT64:
                return Json(As<std::uint64_t>());
            case Type::DOUBLE:
                return Json(As<double>());
            default:
                return std::nullopt;
        }
    }

    simdjson::dom::element _value;
};

// Where a value is in its file: the steps from the root, each viewing its parent's. Made into a
// JSON pointer only for a finding, so that reading a value allocates nothing for its place.
class Path
{
public:
    Path() = default;

    Path Key(std::string_view key) const { return Path(this, key, 0); }
    Path Index(std::size_t index) const { return Path(this, {}, index, true); }

    Pointer ToPointer() const
    {
        if (!_parent) {
            return Pointer();
        }
        return _isIndex ? _parent->ToPointer() / _index : _parent->ToPointer() / std::string(_key);
    }

private:
    Path(const Path* parent, std::string_view key, std::size_t index, bool isIndex = false)
        : _parent(parent), _key(key), _index(index), _isIndex(isIndex)
    {}

    const Path* _parent = nullptr;
    std::string_view _key;
    std::size_t _index = 0;
    bool _isIndex = false;
};

// A file's text, which places a value as "file:line:column" for a finding. A text that no JsonText
// holds yet is copied into one at the first finding, so that a file without findings costs nothing
// more than its parse.
class LocatedText
{
public:
    explicit LocatedText(const JsonText& file) : _file(&file) {}
    // Views `path` and `text`, which must outlive it.
    LocatedText(std::string_view path, std::string_view text) : _path(path), _text(text) {}
    LocatedText(const LocatedText&) = delete;
    LocatedText& operator=(const LocatedText&) = delete;

    std::string Where(const Pointer& at) const
    {
        if (!_file) {
            _file = &_copy.emplace(std::string(_path), std::string(_text));
        }
        return _file->Where(at);
    }

private:
    std::string_view _path;
    std::string_view _text;
    mutable const JsonText* _file = nullptr;
    mutable std::optional<JsonText> _copy;
};

// Adds findings about one file.
class FileReport
{
public:
    FileReport(const LocatedText& file, DataFindings& findings) : _file(file), _findings(findings) {}

    std::string Where(const Pointer& at) const { return _file.Where(at); }

    void Add(LogLevel level, const Pointer& at, std::string message)
    {
        _findings.push_back({level, engine::Error{std::move(message), Where(at)}});
    }
    void Error(const Path& at, std::string message)
    {
        Add(LogLevel::Error, at.ToPointer(), std::move(message));
    }
    void Warning(const Path& at, std::string message)
    {
        Add(LogLevel::Warning, at.ToPointer(), std::move(message));
    }

private:
    const LocatedText& _file;
    DataFindings& _findings;
};

// The member under `key` of an object value: the last of equal keys, as the parsers keep it.
template <class Value>
std::optional<Value> LastMember(const Value& object, std::string_view key)
{
    std::optional<Value> last;
    object.ForEachMember([&](std::string_view name, Value member) {
        if (name == key) {
            last.emplace(member);
        }
    });
    return last;
}

// One JSON object being mapped onto a record. Every read names its key, so that the keys that no
// read asked for can be reported afterwards. The members are listed once, so that each read looks
// through a short list instead of walking the object again.
template <class Value>
class ObjectReader
{
public:
    // `what` names the value in the message when it is no object: "a POI", "\"position\"".
    ObjectReader(FileReport& report, Value value, const Path& at, std::string_view what)
        : _report(report), _value(value), _at(at)
    {
        if (!_value.IsObject()) {
            _report.Error(_at, fmt::format("{} must be an object (found {})", what, _value.Found()));
            return;
        }
        _members.reserve(kRoom);
        _value.ForEachMember([&](std::string_view key, Value member) {
            _members.push_back(Entry{key, member});
        });
    }
    ObjectReader(const ObjectReader&) = delete;
    ObjectReader& operator=(const ObjectReader&) = delete;

    bool ok() const { return _value.IsObject(); }
    const Path& at() const { return _at; }
    Path At(const char* key) const { return _at.Key(key); }

    // The value under `key`; none, with an error, when it is missing.
    std::optional<Value> Member(const char* key)
    {
        assert(_knownCount < _known.size());  // the reads of a record are fixed in the code
        const std::string_view name = _known[_knownCount++] = key;
        if (!ok()) {
            return std::nullopt;
        }
        const auto found = std::find_if(_members.rbegin(), _members.rend(),
                                        [&](const Entry& member) { return member.key == name; });
        if (found == _members.rend()) {
            _report.Error(_at, fmt::format("missing key \"{}\"", key));
            return std::nullopt;
        }
        return found->value;
    }

    // Copies the string under `key` into `out` and returns it as the parsed document holds it (valid
    // while the document lives); none when it is missing or no string.
    std::optional<std::string_view> String(const char* key, std::string& out)
    {
        const auto value = Member(key);
        if (!value || !Expect(key, *value, value->IsString(), "a string")) {
            return std::nullopt;
        }
        const std::string_view text = value->String();
        out = text;
        return text;
    }

    bool Int32(const char* key, std::int32_t& out)
    {
        return Number(
            key, out, [](const Value& value) { return value.Int32(); }, "a 32-bit integer");
    }

    bool Float(const char* key, float& out)
    {
        return Number(
            key, out, [](const Value& value) { return value.Float(); }, "a number");
    }

    // The array under `key`, or none with an error.
    std::optional<Value> Array(const char* key)
    {
        const auto value = Member(key);
        return value && Expect(key, *value, value->IsArray(), "a list") ? value : std::nullopt;
    }

    // Every key of the object that no read asked for is a warning, once, in byte order.
    void ReportUnknownKeys()
    {
        if (!ok()) {
            return;
        }
        std::vector<std::string_view> unknown;  // allocates only when there is one
        for (const Entry& member : _members) {
            if (std::find(_known.begin(), _known.begin() + _knownCount, member.key) ==
                _known.begin() + _knownCount) {
                unknown.push_back(member.key);
            }
        }
        std::sort(unknown.begin(), unknown.end());
        unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
        for (std::string_view key : unknown) {
            _report.Warning(_at.Key(key), fmt::format("unknown key \"{}\"", key));
        }
    }

private:
    template <class T, class Convert>
    bool Number(const char* key, T& out, Convert convert, const char* expected)
    {
        const auto value = Member(key);
        if (!value) {
            return false;
        }
        const auto number = convert(*value);
        if (!Expect(key, *value, number.has_value(), expected)) {
            return false;
        }
        out = *number;
        return true;
    }

    bool Expect(const char* key, const Value& value, bool ok, const char* expected)
    {
        if (!ok) {
            _report.Error(_at.Key(key),
                          fmt::format("\"{}\" must be {} (found {})", key, expected, value.Found()));
        }
        return ok;
    }

    struct Entry
    {
        std::string_view key;
        Value value;
    };
    static constexpr std::size_t kRoom = 16;  // members listed without allocating

    FileReport& _report;
    Value _value;
    Path _at;
    alignas(Entry) std::array<std::byte, kRoom * sizeof(Entry)> _room;
    std::pmr::monotonic_buffer_resource _arena{_room.data(), _room.size()};
    std::pmr::vector<Entry> _members{&_arena};
    std::array<std::string_view, 8> _known;
    std::size_t _knownCount = 0;
};

// Reads a list of records: `read` maps each element, given its place and index, and each record
// made is passed to `add` with the same.
template <class Value, class Read, class Add>
void ReadList(const std::optional<Value>& list, const Path& at, Read read, Add add)
{
    if (!list) {
        return;
    }
    list->ForEachElement([&](std::size_t i, Value element) {
        const Path where = at.Index(i);
        if (auto record = read(element, where, i)) {
            add(std::move(*record), where, i);
        }
    });
}

// Where a POI was read: its category's and its own place in their lists.
struct POIPlace
{
    std::size_t category = 0;
    std::size_t poi = 0;

    Pointer Key(const char* key) const { return Pointer("/categories") / category / "pois" / poi / key; }
};

// The first holder of a beacon, for the message about a second one.
struct BeaconHolder
{
    POIPlace place;
    std::string_view title;
};

// Maps a garden file. The duplicate checks key their maps by views of the parsed document's
// strings, which outlive the reader, and are sized for every POI before the first is read.
template <class Value>
class GardenReader
{
public:
    GardenReader(const LocatedText& file, DataFindings& findings, const ImageExists& imageExists)
        : _report(file, findings), _imageExists(imageExists)
    {}

    GardenData Read(Value value)
    {
        GardenData garden;
        const Path at;
        ObjectReader root(_report, value, at, "the garden file");
        const auto categories = root.Array("categories");
        if (categories) {
            garden.categories.reserve(categories->Size());
            Reserve(*categories);
        }
        ReadList(
            categories, root.At("categories"),
            [&](Value category, const Path& where, std::size_t i) {
                return ReadCategory(category, where, i);
            },
            [&](GardenCategory category, const Path&, std::size_t) {
                garden.categories.push_back(std::move(category));
            });
        root.ReportUnknownKeys();
        return garden;
    }

private:
    void Reserve(const Value& categories)
    {
        std::size_t pois = 0;
        categories.ForEachElement([&](std::size_t, Value category) {
            if (const auto list = category.IsObject() ? LastMember(category, "pois") : std::nullopt;
                list && list->IsArray()) {
                pois += list->Size();
            }
        });
        _titles.reserve(pois);
        _beacons.reserve(pois);
        _categoryNames.reserve(categories.Size());
    }

    std::optional<GardenCategory> ReadCategory(Value value, const Path& at, std::size_t index)
    {
        ObjectReader reader(_report, value, at, "a category");
        if (!reader.ok()) {
            return std::nullopt;
        }
        GardenCategory category;
        if (const auto name = reader.String("name", category.name)) {
            CheckCategoryName(*name, reader.At("name"), index);
        }
        const auto pois = reader.Array("pois");
        if (pois) {
            category.pois.reserve(pois->Size());
        }
        ReadList(
            pois, reader.At("pois"),
            [&](Value poi, const Path& where, std::size_t i) {
                return ReadPOI(poi, where, POIPlace{index, i});
            },
            [&](GardenPOI poi, const Path&, std::size_t) { category.pois.push_back(std::move(poi)); });
        reader.ReportUnknownKeys();
        return category;
    }

    // The POI at `place`, or none when it has no usable title or its title is taken.
    std::optional<GardenPOI> ReadPOI(Value value, const Path& at, POIPlace place)
    {
        ObjectReader reader(_report, value, at, "a POI");
        if (!reader.ok()) {
            return std::nullopt;
        }
        GardenPOI poi;
        const auto title = reader.String("title", poi.title);
        reader.String("subtitle", poi.subtitle);
        reader.String("shortdescription", poi.shortdescription);
        reader.String("longdescription", poi.longdescription);
        if (const auto position = reader.Member("position")) {
            poi.position = ReadPosition(*position, reader.At("position"));
        }
        ReadPhotos(reader.Array("photos"), reader.At("photos"), poi.photos);
        std::string_view uuid;
        if (const auto beacon = reader.Member("beacon")) {
            poi.beacon = ReadBeacon(*beacon, reader.At("beacon"), uuid);
        }
        reader.ReportUnknownKeys();
        if (!title || !KeepPOI(poi, *title, uuid, at, place)) {
            return std::nullopt;
        }
        return poi;
    }

    Vector2 ReadPosition(Value value, const Path& at)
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

    void ReadPhotos(const std::optional<Value>& list, const Path& at, std::vector<std::string>& photos)
    {
        if (!list) {
            return;
        }
        if (list->Empty()) {
            _report.Error(at, "\"photos\" is empty: the POI has no preview picture");
        }
        photos.reserve(list->Size());
        list->ForEachElement([&](std::size_t i, Value photo) {
            if (!photo.IsString()) {
                _report.Error(at.Index(i),
                              fmt::format("a photo must be a file name string (found {})", photo.Found()));
                return;
            }
            photos.emplace_back(photo.String());
            CheckImages(photos.back(), at.Index(i));
        });
    }

    void CheckImages(const std::string& photo, const Path& at)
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

    // The beacon, or none when its identity is not usable; `uuid` is set to its UUID as the
    // document holds it.
    std::optional<BeaconItem> ReadBeacon(Value value, const Path& at, std::string_view& uuid)
    {
        ObjectReader reader(_report, value, at, "\"beacon\"");
        BeaconItem beacon;
        const auto UUID = reader.String("UUID", beacon.UUID);
        const bool major = reader.Int32("Major", beacon.Major);
        const bool minor = reader.Int32("Minor", beacon.Minor);
        reader.Float("DistanceThreshold", beacon.DistanceThreshold);
        reader.Int32("iOSProximityThreshold", beacon.iOSProximityThreshold);
        reader.ReportUnknownKeys();
        if (!(UUID && major && minor)) {
            return std::nullopt;
        }
        uuid = *UUID;
        return beacon;
    }

    // A POI whose title is taken is left out; one whose beacon is taken is kept, and lookups find the
    // first holder. `title` and `uuid` view the document's strings of the POI's.
    bool KeepPOI(const GardenPOI& poi, std::string_view title, std::string_view uuid, const Path& at,
                 POIPlace place)
    {
        auto [first, newTitle] = _titles.try_emplace(title, place);
        if (!newTitle) {
            _report.Error(at.Key("title"),
                          fmt::format("POI title \"{}\" is already used at {}; this POI is left out",
                                      poi.title, _report.Where(first->second.Key("title"))));
            return false;
        }
        if (poi.beacon) {
            auto [beacon, newBeacon] = _beacons.try_emplace(
                BeaconIdentity(uuid, poi.beacon->Major, poi.beacon->Minor), BeaconHolder{place, title});
            if (!newBeacon) {
                _report.Error(
                    at.Key("beacon"),
                    fmt::format("beacon {}:{}:{} is already placed at POI \"{}\" ({}); beacon lookups "
                                "find that POI",
                                poi.beacon->UUID, poi.beacon->Major, poi.beacon->Minor, beacon->second.title,
                                _report.Where(beacon->second.place.Key("beacon"))));
            }
        }
        return true;
    }

    void CheckCategoryName(std::string_view name, const Path& at, std::size_t index)
    {
        auto [first, added] = _categoryNames.try_emplace(name, index);
        if (!added) {
            const Pointer firstAt = Pointer("/categories") / first->second / "name";
            _report.Warning(
                at, fmt::format("category name \"{}\" is already used at {}; its toggle finds that category",
                                name, _report.Where(firstAt)));
        }
    }

    FileReport _report;
    const ImageExists& _imageExists;
    // The checks' entries, allocated one after the other and freed at once with the reader.
    std::pmr::monotonic_buffer_resource _entries;
    std::pmr::unordered_map<std::string_view, POIPlace> _titles{&_entries};
    std::pmr::unordered_map<BeaconIdentity, BeaconHolder, BeaconIdentityHash> _beacons{&_entries};
    std::pmr::unordered_map<std::string_view, std::size_t> _categoryNames{&_entries};  // the first's index
};

template <class Value>
std::optional<QRSign> ReadSign(FileReport& report, Value value, const Path& at)
{
    ObjectReader reader(report, value, at, "a sign");
    if (!reader.ok()) {
        return std::nullopt;
    }
    QRSign sign;
    reader.String("name", sign.name);
    const bool coded = reader.String("qrcode", sign.qrcode).has_value();
    reader.String("pdf", sign.pdf);
    reader.ReportUnknownKeys();
    if (!coded) {
        return std::nullopt;
    }
    return sign;
}

template <class Value>
QRSignData ReadSigns(const LocatedText& file, Value value, DataFindings& findings, SeenQRCodes* seen)
{
    FileReport report(file, findings);
    QRSignData data;
    const Path at;
    ObjectReader root(report, value, at, "a sign file");
    const auto signs = root.Array("signs");
    if (signs) {
        data.signs.reserve(signs->Size());
    }
    ReadList(
        signs, root.At("signs"),
        [&](Value sign, const Path& where, std::size_t) { return ReadSign(report, sign, where); },
        [&](QRSign sign, const Path& where, std::size_t) {
            if (seen) {
                auto [first, added] =
                    seen->try_emplace(sign.qrcode, report.Where(where.Key("qrcode").ToPointer()));
                if (!added) {
                    report.Error(where.Key("qrcode"),
                                 fmt::format("QR text \"{}\" is already used at {}; the first sign keeps it",
                                             sign.qrcode, first->second));
                }
            }
            data.signs.push_back(std::move(sign));
        });
    root.ReportUnknownKeys();
    return data;
}

// What a mapper of either parser's values makes: GardenData, QRSignData.
template <class Map>
using MappedData =
    decltype(std::declval<Map&>()(std::declval<const LocatedText&>(), std::declval<TreeValue>()));

// What reading a file needs besides its records: simdjson's parser and a place for the file's text.
// Each thread keeps its own from one file to the next, as glibc keeps smaller freed blocks for
// reuse: a large garden's buffers are beyond the size glibc gives back at once, and made afresh
// for every file they were mapped and every page of them faulted in again.
struct ReadScratch
{
    simdjson::dom::parser parser;
    engine::FileBuffer text;
};

// `use(scratch)` with this thread's scratch; a read started within another (an image check that
// reads a file) gets one of its own.
template <class Use>
auto WithScratch(Use use)
{
    thread_local ReadScratch kept;
    thread_local bool busy = false;
    if (busy) {
        ReadScratch own;
        return use(own);
    }
    busy = true;
    struct Release
    {
        ~Release() { busy = false; }
    } release;
    return use(kept);
}

// Parses a file's text with simdjson and maps it with `map(file, TapeValue)`; `padded` tells that
// simdjson may read SIMDJSON_PADDING bytes past the text's end. A text that simdjson refuses is
// parsed again by JsonFile, which gives the positioned error, or, for the few texts only nlohmann
// reads (integers beyond 64 bits), a tree for `map(file, TreeValue)`: both parsers accept the same
// files and give the same records and findings.
template <class Map>
MappedData<Map> ParseAndMap(std::string_view path, std::string_view text, bool padded,
                            simdjson::dom::parser& parser, DataFindings& findings, Map map)
{
    const std::string_view json = text.substr(text.starts_with("\xEF\xBB\xBF") ? 3 : 0);  // as nlohmann
    simdjson::dom::element root;
    // The parser's room only grows, and is always made for the depth limit.
    const bool roomy = json.size() <= parser.capacity() && parser.max_depth() == engine::kMaxJsonDepth;
    if ((roomy || parser.allocate(std::max<std::size_t>(json.size(), 1), engine::kMaxJsonDepth) ==
                      simdjson::SUCCESS) &&
        parser.parse(json.data(), json.size(), !padded).get(root) == simdjson::SUCCESS) {
        return map(LocatedText(path, text), TapeValue(root));
    }
    auto file = JsonFile::Parse(std::string(path), std::string(text));
    if (!file) {
        findings.push_back({LogLevel::Error, file.error()});
        return {};
    }
    return map(LocatedText(*file), TreeValue(file->json()));
}

// The same for a text in memory.
template <class Map>
MappedData<Map> ParseAndMap(const std::string& path, const std::string& text, DataFindings& findings, Map map)
{
    const bool padded = text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING;
    return WithScratch(
        [&](ReadScratch& scratch) { return ParseAndMap(path, text, padded, scratch.parser, findings, map); });
}

// The same for a file on disk, read into the scratch with the room simdjson reads past the end.
template <class Map>
MappedData<Map> ReadAndMap(const std::string& path, DataFindings& findings, Map map)
{
    return WithScratch([&](ReadScratch& scratch) -> MappedData<Map> {
        auto text = scratch.text.Read(path, simdjson::SIMDJSON_PADDING);
        if (!text) {
            findings.push_back({LogLevel::Error, text.error()});
            return {};
        }
        return ParseAndMap(path, text.value(), true, scratch.parser, findings, map);
    });
}

}  // namespace

std::string DataFinding::ToString() const
{
    const std::string text = fmt::format("{}: {}", engine::LogLevelName(level), error.message);
    return error.where.empty() ? text : error.where + ": " + text;
}

GardenData ReadGardenData(const JsonFile& file, DataFindings& findings, const ImageExists& imageExists)
{
    return GardenReader<TreeValue>(LocatedText(file), findings, imageExists).Read(TreeValue(file.json()));
}

QRSignData ReadSignData(const JsonFile& file, DataFindings& findings, SeenQRCodes* seen)
{
    return ReadSigns(LocatedText(file), TreeValue(file.json()), findings, seen);
}

namespace {

// Maps a garden file, whichever parser read it.
auto GardenMapper(DataFindings& findings, const ImageExists& imageExists)
{
    return [&findings = findings, &imageExists = imageExists](const LocatedText& file, auto root) {
        return GardenReader<decltype(root)>(file, findings, imageExists).Read(root);
    };
}

auto SignMapper(DataFindings& findings, SeenQRCodes* seen)
{
    return [&findings, seen](const LocatedText& file, auto root) {
        return ReadSigns(file, root, findings, seen);
    };
}

}  // namespace

GardenData ReadGardenText(const std::string& path, const std::string& text, DataFindings& findings,
                          const ImageExists& imageExists)
{
    return ParseAndMap(path, text, findings, GardenMapper(findings, imageExists));
}

QRSignData ReadSignText(const std::string& path, const std::string& text, DataFindings& findings,
                        SeenQRCodes* seen)
{
    return ParseAndMap(path, text, findings, SignMapper(findings, seen));
}

GardenData ReadGardenFile(const std::string& path, DataFindings& findings, const ImageExists& imageExists)
{
    return ReadAndMap(path, findings, GardenMapper(findings, imageExists));
}

QRSignData ReadSignFile(const std::string& path, DataFindings& findings, SeenQRCodes* seen)
{
    return ReadAndMap(path, findings, SignMapper(findings, seen));
}

}  // namespace garden
