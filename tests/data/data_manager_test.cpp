/*
 * Loads fixture files through DataManager inside a player and checks its lookups by title, beacon,
 * QR text and category, and its handling of a single published instance. Add() names the files and
 * then adds the component, which reads them at once, so data and logged findings can be checked as
 * soon as it returns. The QR map is built later, on the first call of QRSigns(). The captured log
 * is a second result: tests clear it to tell one lookup's lines from those of the load.
 */
#include "data/data_manager.h"

#include "platform/engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace garden;
using engine::LogLevel;

namespace {

// The same UUID in both letter cases: lookups compare the text exactly, so these are two different
// keys.
const std::string kUUID = "e2c56db5-dffb-48d2-b060-d0f5a71096e0";
const std::string kUpperUUID = "E2C56DB5-DFFB-48D2-B060-D0F5A71096E0";

// A headless player whose assets root is the test data, with the lookup fixture's files:
//   Trees: Oak (1:1), Maple (1:2)
//   Roses: Damask Rose (1:1 again), Dog Rose (no beacon), Tea Rose (upper-case UUID, 1:3)
//   Trees: Birch (1:4), Maple again (1:9, left out)
class DataManagerTest : public testing::Test
{
protected:
    DataManager* Add(const std::string& garden = "lookups/garden.json")
    {
        // The names have to be set first because AddComponent() reads the files; a garden name
        // changed afterwards has no effect until readPOIDataFromFile() is called.
        auto manager = std::make_unique<DataManager>();
        manager->gardenDataJson = garden;
        manager->qrsignDataJson = "lookups/qrsigns.json";
        manager->qrsignDataJson2 = "lookups/qrsigns2.json";
        return static_cast<DataManager*>(player.CreateObject("Data")->AddComponent(std::move(manager)));
    }

    std::string Path(const std::string& relative) const { return player.AssetPath(relative); }

    // Declared before the player so that it already captures while the player is built and is
    // destroyed after it.
    engine::CaptureLog log;
    engine::Player player{engine::PlayerOptions{GARDEN_TEST_DATA_DIR}};
};

std::vector<std::string> Titles(const GardenPOIMap& pois)
{
    std::vector<std::string> titles;
    for (const auto& entry : pois) {
        EXPECT_EQ(entry.key, entry.record->title);
        titles.emplace_back(entry.key);
    }
    return titles;
}

}  // namespace

TEST_F(DataManagerTest, ReadsItsFilesWhenCreatedAndPublishesItself)
{
    DataManager* data = Add();
    EXPECT_EQ(DataManager::Instance(), data);
    ASSERT_EQ(data->gardenData.categories.size(), 3u);
    EXPECT_EQ(data->qrsignData.signs.size(), 2u);
    EXPECT_EQ(data->qrsignDataQuilloGardenNew25.signs.size(), 2u);
    // Seven POIs give six titles, in file order: the second Maple is left out, while Birch is kept
    // although its category repeats the name Trees.
    EXPECT_THAT(Titles(data->GardenPOIs()),
                testing::ElementsAre("Oak", "Maple", "Damask Rose", "Dog Rose", "Tea Rose", "Birch"));
}

TEST_F(DataManagerTest, LogsEachProblemOfItsFilesWithItsPlace)
{
    Add();
    const std::string garden = Path("lookups/garden.json");
    EXPECT_EQ(log.Count(LogLevel::Error, garden + ":71:9: missing key \"beacon\""), 1) << log.Dump();
    EXPECT_EQ(
        log.CountContaining(garden + ":130:20: POI title \"Maple\" is already used at " + garden + ":27:20"),
        1)
        << log.Dump();
    EXPECT_EQ(log.CountContaining("is already placed at POI \"Oak\""), 1) << log.Dump();
    // The text shared by the two sign files is not among these errors, as it is reported only when
    // QRSigns() builds its map.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 3) << log.Dump();
}

TEST_F(DataManagerTest, ADuplicateTitleKeepsTheFirstPOIWithItsBeacon)
{
    DataManager* data = Add();
    ASSERT_NE(data->GardenPOIs().Find("Maple"), nullptr);
    EXPECT_EQ(data->GardenPOIs().Find("Maple")->subtitle, "Acer first");
    // 1:9 is the beacon of the Maple left out; it goes with that POI and is not attached to the
    // first, which has 1:2.
    EXPECT_EQ(data->FindBeacon(kUUID, 1, 9), nullptr);
}

TEST_F(DataManagerTest, GardenPOIsIsBuiltOnceAndThenTheSameMap)
{
    DataManager* data = Add();
    const GardenPOIMap& first = data->GardenPOIs();
    EXPECT_EQ(&data->GardenPOIs(), &first);
    // The map points into gardenData instead of holding copies, so its records are good only while
    // those vectors stay unchanged.
    EXPECT_EQ(first.Find("Oak"), &data->gardenData.categories[0].pois[0]);
}

TEST_F(DataManagerTest, TwoPOIsWithOneBeaconBothLookupsFindTheFirst)
{
    DataManager* data = Add();
    const GardenPOI& oak = data->gardenData.categories[0].pois[0];
    BeaconItem reading;
    reading.UUID = kUUID;
    reading.Major = 1;
    reading.Minor = 1;
    reading.Distance = 1.2f;
    EXPECT_EQ(data->FindGardenPOIWithBeacon(reading), &oak);
    const BeaconItem* configured = data->FindBeacon(kUUID, 1, 1);
    ASSERT_EQ(configured, &*oak.beacon);
    EXPECT_EQ(configured->DistanceThreshold, 2.5f);
}

TEST_F(DataManagerTest, BeaconLookupsMatchUUIDExactlyAndMajorAndMinor)
{
    DataManager* data = Add();
    struct Case
    {
        std::string uuid;
        int major;
        int minor;
        const char* title;  // null: none
    };
    const Case cases[] = {
        {kUpperUUID, 1, 1, nullptr},  // letter case differs from Oak's
        {kUUID, 1, 3, nullptr},       // letter case differs from Tea Rose's
        {kUpperUUID, 1, 3, "Tea Rose"},
        {kUUID, 1, 4, "Birch"},
        {kUUID, 2, 1, nullptr},
        {kUUID, 1, 2, "Maple"},
        {kUUID, 1, 0, nullptr},  // Dog Rose has no beacon
        {"", 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uuid + ":" + std::to_string(c.major) + ":" + std::to_string(c.minor));
        BeaconItem reading;
        reading.UUID = c.uuid;
        reading.Major = c.major;
        reading.Minor = c.minor;
        // Both lookups run for every row and must agree: either neither finds anything, or
        // FindBeacon() returns the beacon inside the very POI that FindGardenPOIWithBeacon()
        // returns.
        const GardenPOI* poi = data->FindGardenPOIWithBeacon(reading);
        const BeaconItem* beacon = data->FindBeacon(c.uuid, c.major, c.minor);
        if (!c.title) {
            EXPECT_EQ(poi, nullptr);
            EXPECT_EQ(beacon, nullptr);
            continue;
        }
        ASSERT_NE(poi, nullptr);
        EXPECT_EQ(poi->title, c.title);
        EXPECT_EQ(beacon, &*poi->beacon);
    }
}

TEST_F(DataManagerTest, APOIWithoutBeaconIsKept)
{
    DataManager* data = Add();
    const GardenPOI* dogRose = data->GardenPOIs().Find("Dog Rose");
    ASSERT_NE(dogRose, nullptr);
    // The missing beacon is logged as an error but leaves an empty optional, so users of a POI
    // must test it before reading the beacon.
    EXPECT_FALSE(dogRose->beacon);
    EXPECT_THAT(dogRose->photos, testing::ElementsAre("dog_rose.jpg"));
}

TEST_F(DataManagerTest, TheSameQRTextInBothFilesKeepsTheFirstFilesSignAndLogsOnce)
{
    DataManager* data = Add();
    const std::string duplicate = "QR duplicate: https://garden.example/signs/pond. Please remove..";
    EXPECT_EQ(log.Count(duplicate), 0);
    const QRSignMap& signs = data->QRSigns();
    // Two signs from each file less the shared one: 2 + 2 - 1 = 3.
    EXPECT_EQ(signs.size(), 3u);
    ASSERT_NE(signs.Find("https://garden.example/signs/pond"), nullptr);
    EXPECT_EQ(signs.Find("https://garden.example/signs/pond")->pdf, "pond.pdf");
    EXPECT_EQ(signs.Find("GARDEN-002")->pdf, "glasshouse.pdf");
    EXPECT_EQ(signs.Find("garden-002"), nullptr);
    EXPECT_EQ(&data->QRSigns(), &signs);
    // Counted after the second QRSigns() call, which returns the same map and must not log the
    // duplicate again.
    EXPECT_EQ(log.Count(LogLevel::Error, duplicate), 1) << log.Dump();
}

TEST_F(DataManagerTest, FindPOICategoryeFindsTheFirstCategoryOfThatName)
{
    DataManager* data = Add();
    const auto& categories = data->gardenData.categories;
    const std::pair<const char*, const GardenCategory*> cases[] = {
        {"Trees", &categories[0]}, {"Roses", &categories[1]}, {"Shrubs", nullptr}, {"trees", nullptr}};
    for (const auto& [name, category] : cases) {
        log.Clear();
        EXPECT_EQ(data->FindPOICategorye(name), category) << name;
        EXPECT_EQ(log.Count("bingo!!!"), category ? 1 : 0) << name;
    }
}

TEST_F(DataManagerTest, FindPOICategoryOfPOInameTracesItsWalk)
{
    DataManager* data = Add();
    log.Clear();
    EXPECT_EQ(data->FindPOICategoryOfPOIname("Dog Rose"), &data->gardenData.categories[1]);
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) {
        lines.push_back(line.text);
    }
    // The walk stops at the match: Tea Rose and the third category do not appear. The lines are
    // compared letter for letter, so the spelling of the log texts is fixed by this test.
    EXPECT_THAT(lines, testing::ElementsAre("seacrhing for poiname: Dog Rose",
                                            "lets explore pois of category: Trees", "poi.title: Oak",
                                            "poi.title: Maple", "lets explore pois of category: Roses",
                                            "poi.title: Damask Rose", "poi.title: Dog Rose", "bingo!!!"));

    log.Clear();
    EXPECT_EQ(data->FindPOICategoryOfPOIname("dog rose"), nullptr);
    EXPECT_EQ(log.lines().back().text, "oh no!!!!");
    EXPECT_EQ(log.Count("bingo!!!"), 0);
}

TEST_F(DataManagerTest, ASecondInstanceDestroysItselfAndReadsNothing)
{
    DataManager* first = Add();
    log.Clear();
    DataManager* second = Add();
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_TRUE(second->gardenData.categories.empty());
    // The first load's findings were cleared above, so an empty log shows that the second reported
    // nothing from the files.
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
    EXPECT_EQ(DataManager::Instance(), first);

    // The step lets the second's removal run its course, which must not withdraw the first as the
    // instance.
    player.Step(0.02);
    EXPECT_EQ(DataManager::Instance(), first);
    EXPECT_EQ(player.FindObjectsOfType<DataManager>().size(), 1u);

    first->Destroy();
    player.Step(0.02);
    EXPECT_EQ(DataManager::Instance(), nullptr);

    DataManager* next = Add();
    EXPECT_EQ(DataManager::Instance(), next);
    EXPECT_EQ(next->gardenData.categories.size(), 3u);
}

TEST_F(DataManagerTest, ANewcomerTakesOverFromOneBeingDestroyed)
{
    DataManager* first = Add();
    first->Destroy();
    DataManager* second = Add();
    // No step has run since Destroy(), so the first is only marked; that mark is enough for the
    // second to take its place.
    EXPECT_FALSE(second->IsDestroyed());
    EXPECT_EQ(DataManager::Instance(), second);
    player.Step(0.02);
    EXPECT_EQ(DataManager::Instance(), second);
}

TEST_F(DataManagerTest, AnUnusableGardenFileGivesAnEmptyGardenAndLookupsFindNothing)
{
    DataManager* data = Add("malformed/syntax_error.json");
    EXPECT_EQ(log.CountContaining(Path("malformed/syntax_error.json") + ":3:24: malformed JSON"), 1)
        << log.Dump();
    EXPECT_TRUE(data->gardenData.categories.empty());
    EXPECT_TRUE(data->GardenPOIs().empty());
    EXPECT_EQ(data->FindBeacon(kUUID, 1, 1), nullptr);
    EXPECT_EQ(data->FindPOICategorye("Trees"), nullptr);
    EXPECT_EQ(data->FindPOICategoryOfPOIname("Oak"), nullptr);
    EXPECT_EQ(data->QRSigns().size(), 3u);
}

TEST_F(DataManagerTest, ReadingTheGardenAgainIndexesTheNewData)
{
    DataManager* data = Add();
    // Looking up 1:4 before the new read makes sure that an index of the old data exists; the read
    // has to replace it, or the later lookups would return pointers into POIs that are gone.
    ASSERT_NE(data->FindBeacon(kUUID, 1, 4), nullptr);
    data->gardenDataJson = "malformed/garden_ok.json";
    data->readPOIDataFromFile();
    EXPECT_THAT(Titles(data->GardenPOIs()), testing::ElementsAre("Oak"));
    EXPECT_EQ(data->FindBeacon(kUUID, 1, 4), nullptr);
    EXPECT_EQ(data->FindBeacon(kUUID, 1, 1), &*data->gardenData.categories[0].pois[0].beacon);
}

TEST_F(DataManagerTest, IsMadeFromASceneByItsTypeName)
{
    // The type has to be registered before LoadScene(), which creates components by the names
    // written in the scene.
    RegisterDataComponents(player.registry());
    auto loaded = player.LoadScene("data_manager");
    ASSERT_TRUE(loaded) << loaded.error().ToString();
    ASSERT_NE(DataManager::Instance(), nullptr);
    EXPECT_EQ(DataManager::Instance()->gardenDataJson, "lookups/garden.json");
    EXPECT_EQ(DataManager::Instance()->gardenData.categories.size(), 3u);
    EXPECT_EQ(DataManager::Instance()->QRSigns().size(), 3u);
}

TEST(DataManagerContent, DefaultSettingsReadTheShippedGardenCleanly)
{
    engine::CaptureLog log;
    engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}};
    auto* data = player.CreateObject("Data")->AddComponent<DataManager>();
    EXPECT_EQ(log.CountLevel(LogLevel::Error) + log.CountLevel(LogLevel::Warning), 0) << log.Dump();
    EXPECT_FALSE(data->gardenData.categories.empty());
    EXPECT_FALSE(data->qrsignData.signs.empty());
    EXPECT_FALSE(data->qrsignDataQuilloGardenNew25.signs.empty());
    for (const auto& entry : data->GardenPOIs()) {
        // ASSERT guards the dereference below. Getting the same record back from its own beacon
        // also shows that no two shipped POIs share one, since the lookup would return the first
        // for both.
        ASSERT_TRUE(entry.record->beacon) << entry.key;
        EXPECT_EQ(data->FindGardenPOIWithBeacon(*entry.record->beacon), entry.record) << entry.key;
    }
}
