#pragma once

#include "data/garden_records.h"
#include "platform/engine/json_file.h"
#include "platform/engine/log.h"
#include "platform/engine/result.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace garden {

// A problem in a content file, with its place ("file:line:column"). An error means some content is
// not used as written; a warning is worth fixing but changes nothing.
struct DataFinding
{
    engine::LogLevel level = engine::LogLevel::Error;
    engine::Error error;

    // "file:line:column: error: message"
    std::string ToString() const;

    friend bool operator==(const DataFinding& a, const DataFinding& b)
    {
        return a.level == b.level && a.error.message == b.error.message && a.error.where == b.error.where;
    }
};
using DataFindings = std::vector<DataFinding>;

// Whether an image resource ("rose", "thumbs/rose_thumb") exists.
using ImageExists = std::function<bool(const std::string& resource)>;

// QR texts read so far, each with the place where it was first read.
using SeenQRCodes = std::unordered_map<std::string, std::string>;

// Maps a garden file onto GardenData strictly, adding a finding for every problem and keeping
// what is valid:
// - a missing key or a value of the wrong type is an error at its place; the field keeps its
//   default (a file that is no object, or has no "categories" list, gives an empty garden);
// - a POI without a usable title is left out, and so is a POI whose title an earlier POI has;
// - a POI without a usable beacon (UUID, Major, Minor) is kept with none, one without photos is
//   kept without them;
// - a beacon that an earlier POI has, and a position outside 0..1, are errors; the POI is kept
//   (one too far out for a pin, see PinnableOnMap, stays off the map);
// - a category name that an earlier category has and a key that no record has are warnings.
// With `imageExists`, a photo or thumbnail missing from the image resources is an error too.
GardenData ReadGardenData(const engine::JsonFile& file, DataFindings& findings,
                          const ImageExists& imageExists = {});

// Maps a QR sign file onto QRSignData the same way; a sign without a usable "qrcode" is left out.
// With `seen`, a QR text already in it is an error (a checking tool passes the same set for both
// sign files; the app reports repeated texts when it indexes the signs instead).
QRSignData ReadSignData(const engine::JsonFile& file, DataFindings& findings, SeenQRCodes* seen = nullptr);

// The same, from a file on disk: a file that cannot be read or is no JSON is one error and gives
// empty data. Reads straight from the text into records (no tree of values is built), with the
// same records and findings as the two above on what JsonFile parses of the same text.
GardenData ReadGardenFile(const std::string& path, DataFindings& findings,
                          const ImageExists& imageExists = {});
QRSignData ReadSignFile(const std::string& path, DataFindings& findings, SeenQRCodes* seen = nullptr);
// The same, from a text already in memory that came from `path`.
GardenData ReadGardenText(const std::string& path, const std::string& text, DataFindings& findings,
                          const ImageExists& imageExists = {});
QRSignData ReadSignText(const std::string& path, const std::string& text, DataFindings& findings,
                        SeenQRCodes* seen = nullptr);

}  // namespace garden
