// Gardens of any size for the benchmarks: the records a garden file of that many POIs gives.
#pragma once

#include "data/garden_records.h"

#include <fmt/format.h>

#include <random>
#include <string>

namespace bench {

// `pois` POIs spread evenly over `categories` categories, at random places over the whole map
// (the same for the same numbers), each with two of the shipped photos and drawer texts of
// realistic length.
inline garden::GardenData GeneratedGarden(int pois, int categories = 12)
{
    static const char* const kPhotos[] = {"ginkgo_tree.jpg",  "ginkgo_leaves.jpg",   "banana_plant.jpg",
                                          "banana_bunch.jpg", "aloe_vera_plant.jpg", "aloe_vera_leaves.jpg"};
    constexpr int kPhotoCount = sizeof(kPhotos) / sizeof(kPhotos[0]);
    garden::GardenData data;
    for (int c = 0; c < categories; ++c) {
        data.categories.push_back({fmt::format("Category {}", c), {}});
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(0, 1);
    std::string description;
    while (description.size() < 600) {
        description += "Its leaves turn a clear yellow in autumn and fall within a few days. ";
    }
    for (int i = 0; i < pois; ++i) {
        garden::GardenPOI poi;
        poi.title = fmt::format("Plant number {}", i);
        poi.subtitle = "Plantus exemplaris";
        poi.shortdescription = "A short description of the plant, one sentence long.";
        poi.longdescription = description;
        poi.position = {place(random), place(random)};
        poi.photos = {kPhotos[i % kPhotoCount], kPhotos[(i + 1) % kPhotoCount]};
        data.categories[static_cast<size_t>(i * categories / pois)].pois.push_back(std::move(poi));
    }
    return data;
}

}  // namespace bench
