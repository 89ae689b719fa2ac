// The shipped map tour played headless through the whole app (player, UI, renderer, devices) on
// gardens of 37 (the shipped one) to 20,000 POIs, each frame drawn as a window would draw it. The
// counters are the app's --stats figures: frames, and p50, p99 and max in ms of the whole frame,
// of the frames that drew and of each phase, over the frames after the first; the first frame
// (the map's first layout and drawing, made once) is first_* apart. Each run also prints them as
// a table.
#include "garden-guide/app.h"
#include "platform/engine/frame_stats.h"
#include "platform/engine/log.h"
#include "support/generated_garden.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The tour without its screenshots (captures are no part of a frame, and write files) and
// without its scene line (the run starts on that scene, so it would load the map twice).
std::string TourWithoutCaptures()
{
    std::ifstream tour(std::string(GARDEN_ASSETS_DIR) + "/scripts/map_tour.txt");
    std::string kept;
    for (std::string line; std::getline(tour, line);) {
        if (!line.starts_with("screenshot ") && !line.starts_with("scene ")) {
            kept += line + '\n';
        }
    }
    return kept;
}

// The counters, and the same figures printed as a table.
void Report(benchmark::State& state, int pois, const nlohmann::json& stats)
{
    const nlohmann::json& first = stats["first"];
    state.counters["frames"] = stats["frames"].get<double>();
    state.counters["drawn"] = stats["drawn"]["frames"].get<double>();
    state.counters["first_frame"] = first["frame"].get<double>();
    std::string table = fmt::format("{} POIs: {} frames, {} drawn after the first\n", pois,
                                    stats["frames"].get<int>(), stats["drawn"]["frames"].get<int>());
    table +=
        fmt::format("  {:<9} {:>6} {:>8} {:>8} {:>8} {:>8}\n", "ms", "frames", "p50", "p99", "max", "first");
    auto times = [&](const std::string& name, const nlohmann::json& figures, const nlohmann::json& once) {
        for (const char* figure : {"p50", "p99", "max"}) {
            state.counters[name + "_" + figure] = figures[figure].get<double>();
        }
        table += fmt::format("  {:<9} {:>6} {:>8.3f} {:>8.3f} {:>8.3f} {:>8}\n", name,
                             figures["frames"].get<int>(), figures["p50"].get<double>(),
                             figures["p99"].get<double>(), figures["max"].get<double>(),
                             once.is_number() ? fmt::format("{:.3f}", once.get<double>()) : "");
    };
    times("frame", stats["frame"], first["frame"]);
    times("drawn", stats["drawn"], nullptr);
    for (std::size_t i = 0; i < engine::kFramePartCount; ++i) {
        const char* phase = engine::FrameStats::PartName(static_cast<engine::FramePart>(i));
        const nlohmann::json& phases = first["phases"];
        times(phase, stats["phases"][phase], phases.contains(phase) ? phases[phase] : nlohmann::json());
    }
    fmt::print("{}", table);
}

void BM_MapTour(benchmark::State& state)
{
    const int pois = static_cast<int>(state.range(0));
    std::unique_ptr<garden::GeneratedAssets> generated;
    std::string assets = GARDEN_ASSETS_DIR;
    if (pois != 37) {
        generated = std::make_unique<garden::GeneratedAssets>(pois);
        assets = generated->root().string();
    }
    TempDir work;
    // No preference, sign-in or setting of the machine's user takes part.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        setenv(variable, work.path().c_str(), 1);
    }
    unsetenv("GARDEN_ASSETS");
    std::ofstream(work / "config.json") << nlohmann::json{{"assets", assets}}.dump();
    std::ofstream(work / "tour.txt") << TourWithoutCaptures();

    garden::AppOptions options;
    options.headless = true;
    options.scene = "Map";
    options.script = (work / "tour.txt").string();
    options.config = (work / "config.json").string();
    options.stats = (work / "stats.json").string();
    options.logLevel = engine::LogLevel::Warning;
    for (auto _ : state) {
        if (garden::App(options).Run() != 0) {
            state.SkipWithError("the tour failed (see the log above)");
            return;
        }
    }
    std::ifstream file(options.stats);
    Report(state, pois, nlohmann::json::parse(file));
    state.counters["pois"] = pois;
}
BENCHMARK(BM_MapTour)->Arg(37)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
