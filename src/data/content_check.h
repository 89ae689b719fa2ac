#pragma once

#include "data/garden_reader.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace garden {

// What a check of a content folder found, and how much content it looked at.
struct ContentCheck
{
    DataFindings findings;
    std::size_t categories = 0;
    std::size_t pois = 0;
    std::size_t signs = 0;
    std::size_t images = 0;  // photos and thumbnails looked up

    std::size_t Count(engine::LogLevel level) const;
};

// What is wrong with a picture file, or nothing when the app would show it as it is.
using PictureCheck = std::function<std::optional<std::string>(const std::string& file)>;

// Checks a content folder before it ships, reading it as the app does: the garden file and the two
// sign files under the file names of DataManager's default settings (a missing one is an error),
// every finding of reading them, QR texts repeated within or across the sign files, and each
// photo and thumbnail among the images of `imagesDir` (resource "X" is imagesDir/X.png or
// imagesDir/X.jpg). With `checkPicture`, each picture file found is checked once, and a problem is
// an error naming the file.
ContentCheck CheckContentFolder(const std::string& dir, const std::string& imagesDir,
                                const PictureCheck& checkPicture = {});

// The file names that CheckContentFolder looks for: the last part of each default resource path.
std::string GardenFileName();
std::string SignFileName();
std::string SecondSignFileName();

}  // namespace garden
