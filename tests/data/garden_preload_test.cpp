// The garden's files read on a worker thread at the start: DataManager takes the read once, with
// its findings, when it names the same files as they still are; otherwise it reads them itself.
#include "data/garden_preload.h"

#include "platform/engine/engine.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace garden;
using engine::LogLevel;

namespace {

namespace fs = std::filesystem;

// An assets root whose garden folder holds the lookup fixture's files (or `garden` instead of its
// garden file) under the names DataManager reads by default.
class GardenPreloadTest : public testing::Test
{
protected:
    void Write(const std::string& garden = "lookups/garden.json")
    {
        fs::create_directories(temp / "garden");
        const fs::path data = GARDEN_TEST_DATA_DIR;
        fs::copy_file(data / garden, GardenFile(), fs::copy_options::overwrite_existing);
        fs::copy_file(data / "lookups/qrsigns.json", temp / "garden/qrsigns.json",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(data / "lookups/qrsigns2.json", temp / "garden/qrsigns_new25.json",
                      fs::copy_options::overwrite_existing);
    }
    std::string GardenFile() const { return player.AssetPath("garden/garden.json"); }
    DataManager* AddDataManager()
    {
        return static_cast<DataManager*>(player.CreateObject("Data")->AddComponent<DataManager>());
    }

    TempDir temp;
    engine::CaptureLog log;
    engine::Player player{engine::PlayerOptions{temp.path().string()}};
};

TEST_F(GardenPreloadTest, TakenOnceForTheSameFileWithWhatAReadGives)
{
    Write();
    GardenPreload preload(temp.path().string());
    EXPECT_EQ(preload.TakeGarden(player.AssetPath("garden/other.json")), std::nullopt);
    auto taken = preload.TakeGarden(GardenFile());
    ASSERT_TRUE(taken);
    DataFindings findings;
    const GardenData read = ReadGardenFile(GardenFile(), findings);
    EXPECT_EQ(taken->data.categories.size(), read.categories.size());
    EXPECT_EQ(taken->findings, findings);
    EXPECT_EQ(preload.TakeGarden(GardenFile()), std::nullopt) << "taken twice";

    auto signs = preload.TakeSigns(player.AssetPath("garden/qrsigns_new25.json"));
    ASSERT_TRUE(signs);
    EXPECT_EQ(signs->data.signs.size(), 2u);
    EXPECT_EQ(preload.TakeSigns(player.AssetPath("garden/qrsigns_new25.json")), std::nullopt);
    EXPECT_TRUE(preload.TakeSigns(player.AssetPath("garden/qrsigns.json")));
}

TEST_F(GardenPreloadTest, DataManagerTakesItAndLogsEachProblemOnceWithItsPlace)
{
    Write();
    GardenPreload preload(temp.path().string());
    player.Provide<GardenPreload>(&preload);
    DataManager* data = AddDataManager();
    EXPECT_EQ(preload.TakeGarden(GardenFile()), std::nullopt) << "the data manager took it";
    ASSERT_EQ(data->gardenData.categories.size(), 3u);
    EXPECT_EQ(data->QRSigns().size(), 3u);
    EXPECT_EQ(log.Count(LogLevel::Error, GardenFile() + ":71:9: missing key \"beacon\""), 1) << log.Dump();
    const auto gardenLines = [&] { return log.CountContaining(GardenFile() + ":"); };
    EXPECT_EQ(gardenLines(), 4) << "three errors and a warning: " << log.Dump();

    // A read asked for again goes to the file.
    data->readPOIDataFromFile();
    EXPECT_EQ(data->gardenData.categories.size(), 3u);
    EXPECT_EQ(gardenLines(), 8) << log.Dump();
}

TEST_F(GardenPreloadTest, AnUnreadableGardenIsOnePositionedErrorAndAnEmptyGarden)
{
    Write("malformed/syntax_error.json");
    GardenPreload preload(temp.path().string());
    player.Provide<GardenPreload>(&preload);
    DataManager* data = AddDataManager();
    EXPECT_EQ(log.CountContaining(GardenFile() + ":3:24: malformed JSON"), 1) << log.Dump();
    EXPECT_TRUE(data->gardenData.categories.empty());
    EXPECT_EQ(data->QRSigns().size(), 3u);

    fs::remove_all(temp / "garden");
    GardenPreload missing(temp.path().string());
    log.Clear();
    auto taken = missing.TakeGarden(GardenFile());
    ASSERT_TRUE(taken) << "a file that is not there is not there when it is taken either";
    ASSERT_EQ(taken->findings.size(), 1u);
    EXPECT_EQ(taken->findings[0].error.where, GardenFile());
}

TEST_F(GardenPreloadTest, AFileChangedSinceTheReadIsReadAgain)
{
    Write();
    GardenPreload preload(temp.path().string());
    ASSERT_TRUE(preload.TakeSigns(player.AssetPath("garden/qrsigns.json")));  // the read is done
    const fs::file_time_type read = fs::last_write_time(GardenFile());
    Write("malformed/garden_ok.json");
    fs::last_write_time(GardenFile(), read + std::chrono::hours(1));
    player.Provide<GardenPreload>(&preload);
    DataManager* data = AddDataManager();
    ASSERT_EQ(data->gardenData.categories.size(), 1u);
    EXPECT_EQ(data->gardenData.categories[0].pois.size(), 1u);

    // The stale read was let go: with the file put back as it was read, it is not handed out.
    Write();
    fs::last_write_time(GardenFile(), read);
    EXPECT_EQ(preload.TakeGarden(GardenFile()), std::nullopt);
}

TEST_F(GardenPreloadTest, OneNobodyTakesEndsWithItsRead)
{
    Write();
    for (int i = 0; i < 20; ++i) {
        GardenPreload preload(temp.path().string());
    }
    SUCCEED();
}

}  // namespace
