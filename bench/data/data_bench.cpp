// Load time of generated gardens and the cost of one lookup, at several garden sizes.
#include "data/data_manager.h"
#include "data/garden_reader.h"
#include "platform/engine/player.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using garden::DataManager;

constexpr int kPOIsPerCategory = 50;
const std::string kUUID = "e2c56db5-dffb-48d2-b060-d0f5a71096e0";

// A garden file of `pois` POIs with realistic texts, in categories of 50, every beacon distinct.
// With `mistakes`, every POI has three: an unknown key, a Major that is a text and a position
// outside the map.
std::string GardenText(int pois, bool mistakes = false)
{
    engine::Json categories = engine::Json::array();
    for (int i = 0; i < pois; ++i) {
        if (i % kPOIsPerCategory == 0) {
            categories.push_back({{"name", fmt::format("Category {}", i / kPOIsPerCategory)},
                                  {"pois", engine::Json::array()}});
        }
        categories.back()["pois"].push_back({
            {"title", fmt::format("Plant number {}", i)},
            {"subtitle", "Plantus exemplaris"},
            {"shortdescription", "A short description of the plant, one sentence long."},
            {"longdescription", std::string(600, 'x')},
            {"position", {{"x", (i % 100) / 100.0}, {"y", (i / 100 % 100) / 100.0}}},
            {"photos", {fmt::format("plant_{}_a.jpg", i), fmt::format("plant_{}_b.jpg", i)}},
            {"beacon",
             {{"UUID", kUUID},
              {"Major", i / 1000},
              {"Minor", i % 1000},
              {"DistanceThreshold", 2.5},
              {"iOSProximityThreshold", 2}}},
        });
        if (mistakes) {
            auto& poi = categories.back()["pois"].back();
            poi["colour"] = "green";
            poi["beacon"]["Major"] = "one";
            poi["position"]["x"] = 1.5;
        }
    }
    return engine::Json{{"categories", categories}}.dump(2);
}

// An assets root with a generated garden of each size asked for; removed at exit.
class GeneratedGardens
{
public:
    ~GeneratedGardens()
    {
        std::error_code error;
        fs::remove_all(_root, error);
    }

    static GeneratedGardens& Get()
    {
        static GeneratedGardens gardens;
        return gardens;
    }

    const std::string& root() const { return _root; }

    // The resource path of a garden of `pois` POIs, written on first use.
    std::string Garden(int pois)
    {
        auto& path = _gardens[pois];
        if (path.empty()) {
            path = fmt::format("garden_{}.json", pois);
            std::ofstream(fs::path(_root) / path) << GardenText(pois);
        }
        return path;
    }

private:
    GeneratedGardens()
        : _root((fs::temp_directory_path() / fmt::format("garden_data_bench_{}", getpid())).string())
    {
        fs::create_directories(_root);
        const std::string signs = R"({"signs": [{"name": "Gate", "qrcode": "GATE", "pdf": "gate.pdf"}]})";
        std::ofstream(fs::path(_root) / "signs.json") << signs;
        std::ofstream(fs::path(_root) / "signs2.json") << R"({"signs": []})";
    }

    std::string _root;
    std::map<int, std::string> _gardens;
};

// A player with one DataManager reading a generated garden.
struct LoadedGarden
{
    explicit LoadedGarden(int pois) : player(engine::PlayerOptions{GeneratedGardens::Get().root()})
    {
        auto made = std::make_unique<DataManager>();
        made->gardenDataJson = GeneratedGardens::Get().Garden(pois);
        made->qrsignDataJson = "signs.json";
        made->qrsignDataJson2 = "signs2.json";
        manager = static_cast<DataManager*>(player.CreateObject("Data")->AddComponent(std::move(made)));
    }

    engine::Player player;
    DataManager* manager;
};

// The JSON parse alone, to tell its share of the load from the mapping's.
void BM_ParseGardenJson(benchmark::State& state)
{
    const std::string text = GardenText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::JsonFile::Parse("garden.json", text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseGardenJson)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ParseAndMapGarden(benchmark::State& state)
{
    const std::string text = GardenText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        garden::DataFindings findings;
        auto file = engine::JsonFile::Parse("garden.json", text);
        benchmark::DoNotOptimize(garden::ReadGardenData(file.value(), findings));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseAndMapGarden)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The garden's reader: straight from the text into records, no tree of values.
void BM_ReadGardenText(benchmark::State& state)
{
    const std::string text = GardenText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        garden::DataFindings findings;
        benchmark::DoNotOptimize(garden::ReadGardenText("garden.json", text, findings));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadGardenText)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// BM_ParseAndMapGarden with three findings a POI, each located in the file's text.
void BM_ParseAndMapGardenWithFindings(benchmark::State& state)
{
    const std::string text = GardenText(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        garden::DataFindings findings;
        auto file = engine::JsonFile::Parse("garden.json", text);
        benchmark::DoNotOptimize(garden::ReadGardenData(file.value(), findings));
        state.counters["findings"] = static_cast<double>(findings.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseAndMapGardenWithFindings)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ReadGardenTextWithFindings(benchmark::State& state)
{
    const std::string text = GardenText(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        garden::DataFindings findings;
        benchmark::DoNotOptimize(garden::ReadGardenText("garden.json", text, findings));
        state.counters["findings"] = static_cast<double>(findings.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadGardenTextWithFindings)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A garden loaded: a DataManager created in a scene reads the garden and both sign files from
// disk, then the lookups' indexes are built.
void BM_DataManagerCreated(benchmark::State& state)
{
    GeneratedGardens::Get().Garden(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LoadedGarden loaded(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(loaded.manager->FindBeacon(kUUID, 0, 1));
        benchmark::DoNotOptimize(loaded.manager->QRSigns().size());
        state.PauseTiming();
        loaded.player.Destroy(&loaded.manager->gameObject());
        loaded.player.Step(0.02);
        // glibc merges the garden's freed small blocks at the next large request: the destroy's
        // cost, not the next load's (a 20,000-POI garden frees about 140,000 of them).
        void* block = std::malloc(4096);
        benchmark::DoNotOptimize(block);
        std::free(block);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DataManagerCreated)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Building the title map and the beacon index, which the first lookups do once.
void BM_FirstLookupBuildsIndexes(benchmark::State& state)
{
    LoadedGarden loaded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        loaded.manager->readPOIDataFromFile();
        state.ResumeTiming();
        benchmark::DoNotOptimize(loaded.manager->FindBeacon(kUUID, 0, 1));
    }
}
BENCHMARK(BM_FirstLookupBuildsIndexes)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// One lookup of a present key, cycling over keys spread through the garden.
template <class Lookup>
void LookupBenchmark(benchmark::State& state, Lookup lookup)
{
    const int pois = static_cast<int>(state.range(0));
    LoadedGarden loaded(pois);
    const DataManager& data = *loaded.manager;
    data.FindBeacon(kUUID, 0, 0);  // builds the indexes
    std::vector<int> keys;
    for (int i = 0; i < 64; ++i) {
        keys.push_back(static_cast<int>((i * 7919LL) % pois));
    }
    size_t next = 0;
    for (auto _ : state) {
        const int i = keys[next++ % keys.size()];
        benchmark::DoNotOptimize(lookup(data, i));
    }
}

void BM_FindBeacon(benchmark::State& state)
{
    LookupBenchmark(
        state, [](const DataManager& data, int i) { return data.FindBeacon(kUUID, i / 1000, i % 1000); });
}
BENCHMARK(BM_FindBeacon)->Arg(1000)->Arg(5000)->Arg(20000);

void BM_FindGardenPOIWithBeacon(benchmark::State& state)
{
    std::vector<garden::BeaconItem> readings(20000);
    for (int i = 0; i < 20000; ++i) {
        readings[i].UUID = kUUID;
        readings[i].Major = i / 1000;
        readings[i].Minor = i % 1000;
    }
    LookupBenchmark(
        state, [&](const DataManager& data, int i) { return data.FindGardenPOIWithBeacon(readings[i]); });
}
BENCHMARK(BM_FindGardenPOIWithBeacon)->Arg(1000)->Arg(5000)->Arg(20000);

void BM_GardenPOIsByTitle(benchmark::State& state)
{
    std::vector<std::string> titles;
    for (int i = 0; i < 20000; ++i) {
        titles.push_back(fmt::format("Plant number {}", i));
    }
    LookupBenchmark(state, [&](const DataManager& data, int i) { return data.GardenPOIs().Find(titles[i]); });
}
BENCHMARK(BM_GardenPOIsByTitle)->Arg(1000)->Arg(5000)->Arg(20000);

void BM_FindBeaconMissing(benchmark::State& state)
{
    LookupBenchmark(state, [](const DataManager& data, int i) { return data.FindBeacon(kUUID, 99, i); });
}
BENCHMARK(BM_FindBeaconMissing)->Arg(5000);

}  // namespace
