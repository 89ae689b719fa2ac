/*
 * Runs CheckContentFolder over small fixture folders and compares its findings, as text, with the
 * exact lines expected. Check() turns a fixture name into a check of that folder and its photos
 * subfolder, and Lines() turns the findings into strings so that a failed match prints whole
 * messages. The expected lists are ordered, so the order in which faults are reported is tested
 * along with their wording and place.
 */
#include "data/content_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace garden;

namespace {

std::string Folder(const std::string& name)
{
    return std::string(GARDEN_TEST_DATA_DIR) + "/" + name;
}

ContentCheck Check(const std::string& name)
{
    return CheckContentFolder(Folder(name), Folder(name) + "/photos");
}

std::vector<std::string> Lines(const ContentCheck& check)
{
    std::vector<std::string> lines;
    for (const auto& finding : check.findings) {
        lines.push_back(finding.ToString());
    }
    return lines;
}

}  // namespace

TEST(ContentCheck, ACleanFolderHasNoFindings)
{
    const ContentCheck check = Check("content_ok");
    EXPECT_THAT(Lines(check), testing::IsEmpty());
    EXPECT_EQ(check.categories, 1u);
    EXPECT_EQ(check.pois, 2u);
    EXPECT_EQ(check.signs, 2u);
    EXPECT_EQ(check.images, 6u);  // three photos, each with its thumbnail, as .jpg or .png
}

TEST(ContentCheck, ReportsEveryContentFaultWithItsPlace)
{
    const ContentCheck check = Check("content_bad");
    const std::string garden = Folder("content_bad") + "/garden.json";
    const std::string signs = Folder("content_bad") + "/qrsigns.json";
    const std::string signs2 = Folder("content_bad") + "/qrsigns_new25.json";
    // Findings do not quite follow the order of lines in the file: the second Oak's photo at 56:13
    // is reported before its title at 47:20. A POI is thus read with its photos before it is left
    // out as a duplicate, and its faults still count.
    EXPECT_THAT(Lines(check),
                testing::ElementsAre(
                    garden + ":16:13: error: no image resource \"thumbs/oak_thumb\" for photo \"oak.jpg\"",
                    garden + ":31:23: error: position (1.5, 0.5) is outside the map (0..1)",
                    garden + ":36:13: error: no image resource \"ash\" for photo \"ash.jpg\"",
                    garden +
                        ":38:21: error: beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0:1:1 is already placed at "
                        "POI \"Oak\" (" +
                        garden + ":18:21); beacon lookups find that POI",
                    garden + ":56:13: error: no image resource \"thumbs/oak_thumb\" for photo \"oak.jpg\"",
                    garden + ":47:20: error: POI title \"Oak\" is already used at " + garden +
                        ":7:20; this POI is left out",
                    signs2 + ":5:17: error: QR text \"GATE\" is already used at " + signs +
                        ":5:17; the first sign keeps it"));
    EXPECT_EQ(check.Count(engine::LogLevel::Error), 7u);
    EXPECT_EQ(check.pois, 2u);
    EXPECT_EQ(check.signs, 2u);
}

TEST(ContentCheck, EachPictureFoundIsCheckedOnceAndAProblemNamesItsFile)
{
    std::vector<std::string> checked;
    const std::string photos = Folder("content_ok") + "/photos";
    // The third argument is called with the path of a picture; a returned text becomes an error at
    // that file, and nullopt reports nothing.
    const ContentCheck check = CheckContentFolder(Folder("content_ok"), photos,
                                                  [&](const std::string& file) -> std::optional<std::string> {
                                                      checked.push_back(file);
                                                      if (file.find("bark") != std::string::npos) {
                                                          return "a JPEG picture cut short";
                                                      }
                                                      return std::nullopt;
                                                  });
    // The same folder gives six images in the clean test, so six calls fit one for each picture.
    // Two of the paths contain "bark", the photo and its thumbnail, hence the two errors.
    EXPECT_EQ(checked.size(), 6u);
    EXPECT_THAT(Lines(check),
                testing::ElementsAre(photos + "/oak_bark.png: error: a JPEG picture cut short",
                                     photos + "/thumbs/oak_bark_thumb.png: error: a JPEG picture "
                                              "cut short"));
}

TEST(ContentCheck, NamesEachMissingFileAndTheSettingThatNeedsIt)
{
    const ContentCheck check = Check("content_missing");
    const std::string dir = Folder("content_missing");
    // One absent file does not end the check, and with no text to point into, the finding carries
    // no line or column.
    EXPECT_THAT(Lines(check),
                testing::ElementsAre(
                    dir + "/garden.json: error: missing file (DataManager's gardenDataJson)",
                    dir + "/qrsigns.json: error: missing file (DataManager's qrsignDataJson)",
                    dir + "/qrsigns_new25.json: error: missing file (DataManager's qrsignDataJson2)"));
}
