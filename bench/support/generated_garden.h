#pragma once

#include "data/garden_records.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace garden {

// The shipped garden grown (or cut) to `pois` POIs. The shipped POIs come first, unchanged; then
// copies of them in turn, each in its original's category with its texts and photos, its own title
// ("Damask Rose 2"), beacon and place on the map. The places keep clear of the shipped pins, so a
// tap on a shipped pin finds it at any size. The same `pois` always gives the same garden, and it
// passes garden-validate (the photos are the shipped ones).
nlohmann::ordered_json GeneratedGarden(int pois);
std::string GeneratedGardenText(int pois);
// The same garden as the records DataManager reads from it.
GardenData GeneratedGardenData(int pois);

// An assets folder that is the shipped one with a generated garden.json of `pois` POIs: every other
// file is a link to the shipped one. Removed with everything in it when the object goes.
class GeneratedAssets
{
public:
    explicit GeneratedAssets(int pois);
    ~GeneratedAssets();
    GeneratedAssets(const GeneratedAssets&) = delete;
    GeneratedAssets& operator=(const GeneratedAssets&) = delete;

    // The assets root (for --config's "assets" or engine::PlayerOptions) and the content folder
    // (for garden-validate).
    const std::filesystem::path& root() const { return _root; }
    std::filesystem::path contentFolder() const { return _root / "garden"; }

private:
    std::filesystem::path _root;
};

}  // namespace garden
