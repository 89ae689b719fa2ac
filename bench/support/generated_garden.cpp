/*
 * Makes gardens of a chosen size out of the shipped garden.json, as JSON, as text, as parsed
 * records or as a whole assets folder on disk. All four forms go through GeneratedGarden, which
 * either trims the shipped categories or appends altered copies of their POIs. The records are
 * read back from the generated text, so they pass through the same parser and reader as a file's
 * content. Randomness comes only from a generator seeded with the requested count.
 */
#include "support/generated_garden.h"

#include "data/garden_reader.h"
#include "platform/engine/json_file.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace garden {
namespace {

namespace fs = std::filesystem;

const fs::path kShippedAssets = GARDEN_ASSETS_DIR;

// A place keeps this far from every shipped pin's tip, in fractions of the map: a pin is 94 x 135
// of the map's 2270 x 1920, and the tap point is its centre.
constexpr double kClearX = 0.03;
// On the map these come to about 68 and 86 pixels, more than half a pin's width (47) and height
// (67.5).
constexpr double kClearY = 0.045;
constexpr int kFirstMinor = 1000;  // past the shipped beacons' Minor numbers

// SplitMix64: the same numbers on every machine, unlike the standard distributions.
class Numbers
{
public:
    explicit Numbers(std::uint64_t seed) : _state(seed) {}
    double Next()  // in [0, 1)
    {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // Keeps the top 53 bits, as many as a double holds exactly, so the quotient never rounds
        // up to 1.
        return static_cast<double>((z ^ (z >> 31)) >> 11) / static_cast<double>(std::uint64_t(1) << 53);
    }

private:
    std::uint64_t _state;
};

// The ordered type keeps the keys in the file's order when the garden is written out again.
nlohmann::ordered_json ShippedGarden()
{
    std::ifstream file(kShippedAssets / "garden" / "garden.json");
    if (!file) {
        throw std::runtime_error("cannot read the shipped garden under " + kShippedAssets.string());
    }
    return nlohmann::ordered_json::parse(file);
}

struct Place
{
    double x;
    double y;
};

bool ClearOf(const std::vector<Place>& shipped, Place place)
{
    for (const Place& pin : shipped) {
        // A place is too near only when both distances are small: 0.01 away in x but 0.05 in y is
        // clear.
        if (std::abs(pin.x - place.x) < kClearX && std::abs(pin.y - place.y) < kClearY) {
            return false;
        }
    }
    return true;
}

}  // namespace

nlohmann::ordered_json GeneratedGarden(int pois)
{
    nlohmann::ordered_json garden = ShippedGarden();
    auto& categories = garden["categories"];
    struct Original
    {
        std::size_t category;
        nlohmann::ordered_json poi;
    };
    std::vector<Original> originals;
    std::vector<Place> shipped;
    for (std::size_t c = 0; c < categories.size(); ++c) {
        for (const auto& poi : categories[c]["pois"]) {
            // Stored as a copy, since the category lists grow while the originals are still being
            // cycled through.
            originals.push_back({c, poi});
            shipped.push_back({poi["position"]["x"].get<double>(), poi["position"]["y"].get<double>()});
        }
    }
    const int shippedCount = static_cast<int>(originals.size());
    if (pois < shippedCount) {
        int kept = 0;
        for (auto& category : categories) {
            auto& list = category["pois"];
            // Earlier categories fill up first: lists of 10, 8 and 5 cut to 12 keep 10, 2 and 0.
            // The lower bound of 0 also covers a negative `pois`.
            const int keep = std::max(0, std::min(static_cast<int>(list.size()), pois - kept));
            list.erase(list.begin() + keep, list.end());
            kept += keep;
        }
        return garden;
    }
    Numbers numbers(static_cast<std::uint64_t>(pois));
    for (int i = 0; i < pois - shippedCount; ++i) {
        const Original& original = originals[i % shippedCount];
        nlohmann::ordered_json poi = original.poi;
        // Numbering starts at 2 because the shipped POI counts as the first. With 20 shipped POIs,
        // copies 0 to 19 get 2 and copy 20 gets 3.
        poi["title"] = fmt::format("{} {}", original.poi["title"].get<std::string>(), i / shippedCount + 2);
        Place place{};
        do {
            // Both coordinates fall between 0.02 and 0.98, off the map's edges. Only shipped pins
            // are avoided, so copies may overlap one another.
            place = {0.02 + 0.96 * numbers.Next(), 0.02 + 0.96 * numbers.Next()};
        } while (!ClearOf(shipped, place));
        poi["position"] = {{"x", std::round(place.x * 1e4) / 1e4}, {"y", std::round(place.y * 1e4) / 1e4}};
        if (poi.contains("beacon")) {
            // Minor is 16 bits: every 60,000 copies take the next Major.
            poi["beacon"]["Major"] = poi["beacon"]["Major"].get<int>() + 100 * (i / 60000);
            // Runs from 1000 to 60999, below the 16-bit limit of 65535. Copy 60000 starts again at
            // 1000, told apart by a Major that is 100 higher.
            poi["beacon"]["Minor"] = kFirstMinor + i % 60000;
        }
        categories[original.category]["pois"].push_back(std::move(poi));
    }
    return garden;
}

std::string GeneratedGardenText(int pois)
{
    return GeneratedGarden(pois).dump(2);
}

GardenData GeneratedGardenData(int pois)
{
    auto file = engine::JsonFile::Parse("generated garden", GeneratedGardenText(pois));
    if (!file) {
        throw std::runtime_error(file.error().ToString());
    }
    // Required by the reader; what it collects is dropped here.
    DataFindings findings;
    return ReadGardenData(file.value(), findings);
}

GeneratedAssets::GeneratedAssets(int pois)
{
    std::string pattern = (fs::temp_directory_path() / "garden-assets-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a folder for generated assets");
    }
    _root = pattern;
    // "garden" is left out because it must be a real folder here: a link would put the generated
    // garden.json into the shipped assets.
    for (const auto& entry : fs::directory_iterator(kShippedAssets)) {
        if (entry.path().filename() != "garden") {
            fs::create_directory_symlink(entry.path(), _root / entry.path().filename());
        }
    }
    fs::create_directory(contentFolder());
    for (const auto& entry : fs::directory_iterator(kShippedAssets / "garden")) {
        if (entry.path().filename() != "garden.json") {
            fs::create_symlink(entry.path(), contentFolder() / entry.path().filename());
        }
    }
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // constructor returns.
    std::ofstream(contentFolder() / "garden.json") << GeneratedGardenText(pois);
}

GeneratedAssets::~GeneratedAssets()
{
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(_root, ignored);  // the links, not what they point to
}

}  // namespace garden
