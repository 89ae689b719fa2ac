// Checks a garden content folder before it ships: prints every finding, one a line, and a summary;
// exits with 1 when there is any error.
#include "backends/sdl/picture_cache.h"
#include "data/content_check.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <filesystem>

int main(int argc, char** argv)
{
    CLI::App app{"Checks a garden content folder: the garden file, both QR sign files and the photos."};
    std::string dir = "assets/garden";
    std::string images;
    app.add_option("dir", dir, "content folder")->capture_default_str();
    app.add_option("--images", images, "folder of the photo resources (default: DIR/photos)");
    std::int64_t maxPixels = backends::sdl::kDefaultMaxPicturePixels;
    app.add_option("--max-picture-pixels", maxPixels, "the app's setting maxPicturePixels")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);
    if (images.empty()) {
        images = (std::filesystem::path(dir) / "photos").string();
    }

    // Each picture decoded as the app would show it.
    const garden::ContentCheck check = garden::CheckContentFolder(
        dir, images,
        [maxPixels](const std::string& file) { return backends::sdl::CheckPictureFile(file, maxPixels); });
    for (const auto& finding : check.findings) {
        fmt::print("{}\n", finding.ToString());
    }
    const auto errors = check.Count(engine::LogLevel::Error);
    const auto warnings = check.Count(engine::LogLevel::Warning);
    fmt::print(
        "{}: {} error{}, {} warning{} ({} categories, {} POIs, {} QR signs, {} images looked up in {})\n",
        dir, errors, errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s", check.categories, check.pois,
        check.signs, check.images, images);
    return errors > 0 ? 1 : 0;
}
