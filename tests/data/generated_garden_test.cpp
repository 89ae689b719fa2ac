/*
 * Checks that gardens generated in any tested size are valid, repeatable and built around the
 * shipped points of interest. One generator is seen in three forms, as files on disk, as JSON and
 * as loaded records, and the tests hold these against each other.
 */
#include "support/generated_garden.h"

#include "data/content_check.h"

#include <gtest/gtest.h>

#include <set>

using namespace garden;

namespace {

// The generated gardens the benchmarks load pass the content check as the shipped one does.
class GeneratedGardenTest : public ::testing::TestWithParam<int>
{
};

TEST_P(GeneratedGardenTest, PassesTheContentCheckWithEveryShippedPOI)
{
    const int pois = GetParam();
    GeneratedAssets assets(pois);
    const ContentCheck check =
        CheckContentFolder(assets.contentFolder().string(), (assets.contentFolder() / "photos").string(), {});
    // Each finding becomes a failure of its own, so one run lists them all.
    for (const auto& finding : check.findings) {
        ADD_FAILURE() << finding.ToString();
    }
    EXPECT_EQ(check.pois, static_cast<std::size_t>(pois));
    EXPECT_EQ(check.categories, 6u);
}
// Test names allow only letters, digits and underscores, which gives names such as 37POIs.
INSTANTIATE_TEST_SUITE_P(Sizes, GeneratedGardenTest, ::testing::Values(37, 500, 5000),
                         [](const auto& info) { return std::to_string(info.param) + "POIs"; });

TEST(GeneratedGarden, IsTheSameEachTimeAndStartsWithTheShippedPOIs)
{
    EXPECT_EQ(GeneratedGardenText(300), GeneratedGardenText(300));
    const auto big = GeneratedGarden(300);
    const auto shipped = GeneratedGarden(37);
    // A set drops repeats, so a size of 37 also proves that no title occurs twice across the
    // categories.
    std::set<std::string> titles;
    for (std::size_t c = 0; c < shipped["categories"].size(); ++c) {
        const auto& pois = shipped["categories"][c]["pois"];
        for (std::size_t i = 0; i < pois.size(); ++i) {
            // Shipped points keep their index within their category; the generated ones can only
            // follow them.
            EXPECT_EQ(big["categories"][c]["pois"][i], pois[i]);
            titles.insert(pois[i]["title"].get<std::string>());
        }
    }
    EXPECT_EQ(titles.size(), 37u);
    EXPECT_TRUE(titles.count("Damask Rose"));

    // Below 37 the garden is cut, and the limit counts over all categories together, not for each
    // one.
    int kept = 0;
    const auto cut = GeneratedGarden(10);
    for (const auto& category : cut["categories"]) {
        kept += static_cast<int>(category["pois"].size());
    }
    EXPECT_EQ(kept, 10);
}

TEST(GeneratedGarden, RecordsAreThoseOfItsText)
{
    const GardenData data = GeneratedGardenData(200);
    std::size_t pois = 0;
    for (const auto& category : data.categories) {
        pois += category.pois.size();
    }
    EXPECT_EQ(pois, 200u);
    EXPECT_EQ(data.categories[0].pois[0].title, GeneratedGarden(200)["categories"][0]["pois"][0]["title"]);
}

}  // namespace
