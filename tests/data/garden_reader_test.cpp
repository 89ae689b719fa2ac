/*
 * Fixes what the garden and sign readers return and report for valid, faulty and unusable JSON.
 * The fixture tests hand their findings to ExpectFindings(), which compares level, place and
 * message in order, and then check how much of the data was kept, since many faults cost only part
 * of it. The last group builds texts in memory with OnePOI() and POIWithBeacon() and requires
 * ReadGardenText() and ReadSignText() to agree with ReadGardenData() and ReadSignData() on a
 * JsonFile parsed from the same text.
 */
#include "data/garden_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

using namespace garden;
using engine::LogLevel;

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(GARDEN_TEST_DATA_DIR) + "/malformed/" + name;
}

// A finding as the table expects it: "{file}" in a message stands for the fixture's path.
struct Expected
{
    LogLevel level;
    std::string at;  // "line:column"
    std::string message;
};

// Order counts: each finding is compared with the expected entry at the same index. A different
// size leaves this function at the assertion, which keeps the indexing below in range, but the
// calling test goes on.
void ExpectFindings(const std::string& path, const DataFindings& findings,
                    const std::vector<Expected>& expected)
{
    ASSERT_EQ(findings.size(), expected.size()) << [&] {
        std::string all;
        for (const auto& finding : findings) {
            all += finding.ToString() + "\n";
        }
        return all;
    }();
    for (size_t i = 0; i < expected.size(); ++i) {
        std::string message = expected[i].message;
        // Only the first "{file}" is replaced, and 6 is its length: with the path g.json, "already
        // used at {file}:7:20" becomes "already used at g.json:7:20".
        if (auto file = message.find("{file}"); file != std::string::npos) {
            message.replace(file, 6, path);
        }
        EXPECT_EQ(findings[i].level, expected[i].level) << findings[i].ToString();
        EXPECT_EQ(findings[i].error.where, path + ":" + expected[i].at) << findings[i].ToString();
        EXPECT_EQ(findings[i].error.message, message);
    }
}

size_t CountPOIs(const GardenData& garden)
{
    size_t count = 0;
    for (const auto& category : garden.categories) {
        count += category.pois.size();
    }
    return count;
}

}  // namespace

TEST(GardenReader, ReadsEveryFieldOfAValidFile)
{
    DataFindings findings;
    const GardenData garden = ReadGardenFile(Fixture("garden_ok.json"), findings);
    // findings.front() is evaluated only if the check fails, so it is not called on an empty list.
    EXPECT_TRUE(findings.empty()) << findings.front().ToString();
    ASSERT_EQ(garden.categories.size(), 1u);
    EXPECT_EQ(garden.categories[0].name, "Trees");
    ASSERT_EQ(garden.categories[0].pois.size(), 1u);
    const GardenPOI& oak = garden.categories[0].pois[0];
    EXPECT_EQ(oak.title, "Oak");
    EXPECT_EQ(oak.subtitle, "Quercus robur");
    EXPECT_EQ(oak.shortdescription, "A broad oak.");
    EXPECT_EQ(oak.longdescription, "An old English oak by the pond.");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The numbers, like 2.5 below, have exact binary forms, so they can be compared for equality.
    EXPECT_EQ(oak.position, (Vector2{0.25f, 0.5f}));
    EXPECT_THAT(oak.photos, testing::ElementsAre("oak.jpg", "oak_bark.jpg"));
    ASSERT_TRUE(oak.beacon);
    EXPECT_EQ(oak.beacon->UUID, "e2c56db5-dffb-48d2-b060-d0f5a71096e0");
    EXPECT_EQ(oak.beacon->Major, 1);
    EXPECT_EQ(oak.beacon->Minor, 1);
    EXPECT_EQ(oak.beacon->DistanceThreshold, 2.5f);
    EXPECT_EQ(oak.beacon->iOSProximityThreshold, 1);
}

// Each fixture is the valid file with one fault; the table says what is reported, where, and what
// of the POI is kept.
TEST(GardenReader, ReportsEachFaultAtItsPlaceAndKeepsWhatIsValid)
{
    // One fault and its cost: pois counts the POIs kept in all categories, and beacon says whether
    // the first of them still has one. With pois at 0, beacon is not looked at.
    struct Case
    {
        const char* fixture;
        std::vector<Expected> findings;
        size_t pois;
        bool beacon;
    };
    const LogLevel E = LogLevel::Error;
    // A wrong value is reported at the value, a missing key at the object that lacks it: 13:21 for
    // a key of the beacon, 6:9 for one of the POI. An unusable Major or Minor drops the beacon,
    // whereas a missing DistanceThreshold does not; an unusable title drops the POI. 3000000000
    // fails because it is above 2147483647, the largest signed 32-bit integer. A misspelt key
    // gives two findings, one for the missing name and one for the unknown one.
    const Case cases[] = {
        {"major_string.json", {{E, "15:22", "\"Major\" must be a 32-bit integer (found string)"}}, 1, false},
        {"major_too_big.json",
         {{E, "15:22", "\"Major\" must be a 32-bit integer (found 3000000000)"}},
         1,
         false},
        {"minor_fraction.json", {{E, "16:22", "\"Minor\" must be a 32-bit integer (found 1.5)"}}, 1, false},
        {"threshold_missing.json", {{E, "13:21", "missing key \"DistanceThreshold\""}}, 1, true},
        {"no_beacon.json", {{E, "6:9", "missing key \"beacon\""}}, 1, false},
        {"photos_empty.json", {{E, "12:21", "\"photos\" is empty: the POI has no preview picture"}}, 1, true},
        {"photo_not_string.json", {{E, "12:33", "a photo must be a file name string (found 7)"}}, 1, true},
        {"position_outside.json", {{E, "11:23", "position (1.25, 0.5) is outside the map (0..1)"}}, 1, true},
        {"position_far.json",
         {{E, "11:23", "position (1e+30, 0.5) is outside the map (0..1); the POI gets no pin"}},
         1,
         true},
        {"position_string.json", {{E, "11:23", "\"position\" must be an object (found string)"}}, 1, true},
        {"title_number.json", {{E, "7:20", "\"title\" must be a string (found 7)"}}, 0, false},
        {"title_missing.json", {{E, "6:9", "missing key \"title\""}}, 0, false},
        {"subtitle_misspelt.json",
         {{E, "6:9", "missing key \"subtitle\""}, {LogLevel::Warning, "8:23", "unknown key \"subtitel\""}},
         1,
         true},
        {"duplicate_title.json",
         {{E, "22:20", "POI title \"Oak\" is already used at {file}:7:20; this POI is left out"}},
         1,
         true},
        {"duplicate_beacon.json",
         {{E, "28:21",
           "beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0:1:1 is already placed at POI \"Oak\" ({file}:13:21); "
           "beacon "
           "lookups find that POI"}},
         2,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        DataFindings findings;
        const std::string path = Fixture(c.fixture);
        const GardenData garden = ReadGardenFile(path, findings);
        ExpectFindings(path, findings, c.findings);
        ASSERT_EQ(CountPOIs(garden), c.pois);
        if (c.pois > 0) {
            const GardenPOI& first = garden.categories[0].pois[0];
            EXPECT_EQ(first.title, "Oak");
            EXPECT_EQ(first.beacon.has_value(), c.beacon);
        }
    }
}

TEST(GardenReader, AFileThatCannotBeUsedGivesAnEmptyGarden)
{
    struct Case
    {
        const char* fixture;
        std::vector<Expected> findings;
    };
    const LogLevel E = LogLevel::Error;
    // The first two texts cannot be parsed. The other three are valid JSON of the wrong shape,
    // reported at the value of the wrong type: the root at 1:1, the list at 2:17, the category at
    // 2:18. Each gives one finding and no categories.
    const Case cases[] = {
        {"syntax_error.json",
         {{E, "3:24",
           "malformed JSON: syntax error while parsing object key - unexpected '}'; expected string "
           "literal"}}},
        {"number_beyond_double.json", {{E, "11:30", "malformed JSON: number overflow"}}},
        {"root_array.json", {{E, "1:1", "the garden file must be an object (found array)"}}},
        {"categories_object.json", {{E, "2:17", "\"categories\" must be a list (found object)"}}},
        {"category_string.json", {{E, "2:18", "a category must be an object (found string)"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        DataFindings findings;
        const std::string path = Fixture(c.fixture);
        EXPECT_TRUE(ReadGardenFile(path, findings).categories.empty());
        ExpectFindings(path, findings, c.findings);
    }
}

TEST(GardenReader, AMissingFileIsOneError)
{
    DataFindings findings;
    const std::string path = Fixture("no_such_file.json");
    EXPECT_TRUE(ReadGardenFile(path, findings).categories.empty());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].ToString(), path + ": error: cannot open file");
}

TEST(GardenReader, ASharedCategoryNameIsAWarningAndBothAreKept)
{
    DataFindings findings;
    const std::string path = Fixture("category_name_shared.json");
    // A repeated POI title leaves the later POI out, but a repeated category name drops nothing
    // and is only a warning, placed at the second name (4:15) and naming the first (3:15).
    EXPECT_EQ(ReadGardenFile(path, findings).categories.size(), 2u);
    ExpectFindings(
        path, findings,
        {{LogLevel::Warning, "4:15",
          "category name \"Trees\" is already used at {file}:3:15; its toggle finds that category"}});
}

TEST(GardenReader, ReportsPhotosAndThumbnailsMissingFromTheImages)
{
    // A photo is looked up by its name without the extension and again as its thumbnail:
    // oak_bark.jpg needs "oak_bark" and "thumbs/oak_bark_thumb". Only the latter is left out of
    // this set.
    const std::set<std::string> images = {"oak", "thumbs/oak_thumb", "oak_bark"};
    DataFindings findings;
    const std::string path = Fixture("garden_ok.json");
    const GardenData garden = ReadGardenFile(
        path, findings, [&](const std::string& resource) { return images.count(resource) > 0; });
    ExpectFindings(path, findings,
                   {{LogLevel::Error, "12:33",
                     "no image resource \"thumbs/oak_bark_thumb\" for photo \"oak_bark.jpg\""}});
    EXPECT_EQ(garden.categories[0].pois[0].photos.size(), 2u);
}

// A file read from within the reading of another (an image check that reads a file) leaves the
// outer read's parsed text alone: both give what each gives read alone.
TEST(GardenReader, AReadWithinAnImageCheckKeepsBothFilesApart)
{
    const std::string outer = Fixture("garden_ok.json"), inner = Fixture("duplicate_title.json");
    DataFindings outerAlone, innerAlone;
    const GardenData outerGarden = ReadGardenFile(outer, outerAlone);
    const GardenData innerGarden = ReadGardenFile(inner, innerAlone);
    ASSERT_FALSE(innerAlone.empty());

    DataFindings outerFindings;
    std::vector<std::pair<GardenData, DataFindings>> innerReads;
    // This runs while the outer file is still being read. The inner read gets no image check, so
    // the nesting ends at one level, and returning true adds no findings to the outer read.
    const GardenData garden = ReadGardenFile(outer, outerFindings, [&](const std::string&) {
        DataFindings findings;
        GardenData read = ReadGardenFile(inner, findings);
        innerReads.emplace_back(std::move(read), std::move(findings));
        return true;
    });
    EXPECT_EQ(garden, outerGarden);
    EXPECT_EQ(outerFindings, outerAlone);
    // Were the check never called, the loop below would pass without comparing anything.
    ASSERT_FALSE(innerReads.empty());
    for (const auto& [read, findings] : innerReads) {
        EXPECT_EQ(read, innerGarden);
        EXPECT_EQ(findings, innerAlone);
    }
}

TEST(SignReader, ASignWithoutQRCodeIsLeftOut)
{
    DataFindings findings;
    const std::string path = Fixture("sign_without_qrcode.json");
    const QRSignData data = ReadSignFile(path, findings);
    ExpectFindings(path, findings, {{LogLevel::Error, "3:5", "missing key \"qrcode\""}});
    ASSERT_EQ(data.signs.size(), 1u);
    EXPECT_EQ(data.signs[0].name, "Gate");
    EXPECT_EQ(data.signs[0].qrcode, "GATE");
    EXPECT_EQ(data.signs[0].pdf, "gate.pdf");
}

TEST(SignReader, SignsOfTheWrongTypeGiveNoSigns)
{
    DataFindings findings;
    const std::string path = Fixture("signs_string.json");
    EXPECT_TRUE(ReadSignFile(path, findings).signs.empty());
    ExpectFindings(path, findings, {{LogLevel::Error, "2:12", "\"signs\" must be a list (found string)"}});
}

TEST(SignReader, ATextSeenInAnEarlierFileIsAnError)
{
    SeenQRCodes seen;
    DataFindings findings;
    const std::string path = Fixture("sign_without_qrcode.json");
    // Fills seen with GATE. Reading the same file again stands for a second file with the same
    // text, which is why both places are 4:33.
    ReadSignFile(path, findings, &seen);
    findings.clear();
    const QRSignData again = ReadSignFile(path, findings, &seen);
    // The repeated sign is reported but stays in the data; it is the map made later from the signs
    // that keeps only the first.
    EXPECT_EQ(again.signs.size(), 1u);
    ExpectFindings(path, findings,
                   {{LogLevel::Error, "3:5", "missing key \"qrcode\""},
                    {LogLevel::Error, "4:33",
                     "QR text \"GATE\" is already used at {file}:4:33; the first sign keeps it"}});
}

namespace {

// A garden file of one POI with `poi` as its members; `extra` goes into the root object.
std::string OnePOI(const std::string& poi, const std::string& extra = "")
{
    // A non-empty extra has to end with its own comma. Without extra, poi starts at column 45 of
    // the first line, from which the columns expected below can be counted.
    return "{" + extra + R"("categories": [{"name": "Trees", "pois": [{)" + poi + "}]}]}";
}

// The numbers are passed as text so that forms no C++ integer could carry, such as -0, 1.0 or
// 1e309, reach the reader as written.
std::string POIWithBeacon(const std::string& major, const std::string& minor = "2")
{
    // The line breaks and indentation inside the raw string are part of the JSON. Major's value
    // thus stands at 3:48 and, after a one-digit Major, Minor's at 3:60; reindenting this text
    // would shift the places the cases expect.
    return R"("title": "Oak", "subtitle": "Quercus", "shortdescription": "s", "longdescription": "l",
              "position": {"x": 0.5, "y": 0.25}, "photos": ["oak.jpg"],
              "beacon": {"UUID": "u", "Major": )" +
           major + R"(, "Minor": )" + minor + R"(, "DistanceThreshold": 2.5, "iOSProximityThreshold": 1})";
}

struct ReaderText
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::string text;
    std::vector<std::string> findings;  // "line:column: level: message" ("" for the file name)
};

class GardenTextReader : public testing::TestWithParam<ReaderText>
{
};

}  // namespace

// The files are read straight from their text; whatever the text, that gives the records and
// findings that mapping JsonFile's tree of the same text gives, and the table's findings.
TEST_P(GardenTextReader, GivesWhatMappingTheTreeGives)
{
    const ReaderText& c = GetParam();
    DataFindings findings;
    const GardenData garden = ReadGardenText("g.json", c.text, findings);
    std::vector<std::string> seen;
    for (const DataFinding& finding : findings) {
        seen.push_back(finding.ToString().substr(std::string("g.json:").size()));
    }
    EXPECT_EQ(seen, c.findings);

    auto file = engine::JsonFile::Parse("g.json", c.text);
    // A text that cannot be parsed has no tree to compare with, so the parser's own error must be
    // the sole finding and the garden empty.
    if (!file) {
        EXPECT_TRUE(garden.categories.empty());
        EXPECT_EQ(findings, (DataFindings{{LogLevel::Error, file.error()}}));
        return;
    }
    DataFindings treeFindings;
    EXPECT_EQ(ReadGardenData(file.value(), treeFindings), garden);
    EXPECT_EQ(treeFindings, findings);
    // The same garden text also goes through both ways of reading signs. What they report is not
    // listed in the table; they only have to agree.
    DataFindings signFindings, treeSignFindings;
    EXPECT_EQ(ReadSignText("g.json", c.text, signFindings), ReadSignData(file.value(), treeSignFindings));
    EXPECT_EQ(signFindings, treeSignFindings);
}

// In UnknownKeysOnceEachInByteOrder the alpha reported at 1:77 is the second one, with value 3, as
// the last of equal keys counts; the first stands at 1:65. In the nesting cases the root object is
// one level, so 255 brackets reach 256 and pass, while the 256th bracket, at column 265, goes one
// too deep. KeysWithEscapes cuts 15 characters, the plain title and its comma, and writes the key
// with an escaped t instead. 18446744073709551615 is the largest unsigned 64-bit integer and is
// printed exactly; the longer number is printed as a double.
INSTANTIATE_TEST_SUITE_P(
    Cases, GardenTextReader,
    testing::Values(
        ReaderText{"Valid", OnePOI(POIWithBeacon("1")), {}},
        ReaderText{"AfterAByteOrderMark", "\xEF\xBB\xBF" + OnePOI(POIWithBeacon("1")), {}},
        ReaderText{"TheLastOfEqualKeysCounts", OnePOI(R"("title": 7, )" + POIWithBeacon("1")), {}},
        ReaderText{"KeysWithEscapes", OnePOI(R"("ti\u0074le": "Oak", )" + POIWithBeacon("1").substr(15)), {}},
        ReaderText{"UnknownKeysOnceEachInByteOrder",
                   OnePOI(R"("zeta": 1, "alpha": 2, "alpha": 3, )" + POIWithBeacon("1")),
                   {"1:77: warning: unknown key \"alpha\"", "1:53: warning: unknown key \"zeta\""}},
        ReaderText{"NegativeZeroIsAnInteger", OnePOI(POIWithBeacon("-0")), {}},
        ReaderText{"AFractionIsNoInteger",
                   OnePOI(POIWithBeacon("1", "1.0")),
                   {"3:60: error: \"Minor\" must be a 32-bit integer (found 1.0)"}},
        ReaderText{"TheLargestUnsigned",
                   OnePOI(POIWithBeacon("18446744073709551615")),
                   {"3:48: error: \"Major\" must be a 32-bit integer (found 18446744073709551615)"}},
        ReaderText{"AnIntegerBeyond64Bits",
                   OnePOI(POIWithBeacon("123456789012345678901234567890")),
                   {"3:48: error: \"Major\" must be a 32-bit integer (found 1.2345678901234568e+29)"}},
        ReaderText{"AnIntegerBelow64Bits",
                   OnePOI(POIWithBeacon("-9223372036854775809")),
                   {"3:48: error: \"Major\" must be a 32-bit integer (found -9.223372036854776e+18)"}},
        ReaderText{
            "NestingUpToTheLimit",
            OnePOI(POIWithBeacon("1"), "\"deep\": " + std::string(255, '[') + std::string(255, ']') + ", "),
            {"1:10: warning: unknown key \"deep\""}},
        ReaderText{
            "NestingBeyondTheLimit",
            OnePOI(POIWithBeacon("1"), "\"deep\": " + std::string(256, '[') + std::string(256, ']') + ", "),
            {"1:265: error: malformed JSON: nested deeper than 256 levels"}},
        ReaderText{"ANumberBeyondADouble",
                   OnePOI(POIWithBeacon("1e309")),
                   {"3:48: error: malformed JSON: number overflow"}},
        ReaderText{"AControlCharacterInAString",
                   OnePOI("\"title\": \"O\x01k\""),
                   {"1:56: error: malformed JSON: syntax error while parsing value - invalid string: control "
                    "character U+0001 (SOH) must be escaped to \\u0001"}},
        ReaderText{
            "ALoneSurrogate",
            OnePOI(R"("title": "\ud800")"),
            {"1:61: error: malformed JSON: syntax error while parsing value - invalid string: surrogate "
             "U+D800..U+DBFF must be followed by U+DC00..U+DFFF"}},
        ReaderText{
            "BytesThatAreNoUTF8",
            OnePOI("\"title\": \"O\xFFk\""),
            {"1:56: error: malformed JSON: syntax error while parsing value - invalid string: ill-formed "
             "UTF-8 byte"}},
        ReaderText{"NoText",
                   "",
                   {"1:1: error: malformed JSON: syntax error while parsing value - unexpected "
                    "end of input; expected '[', '{', or a literal"}},
        ReaderText{
            "TextAfterTheValue",
            OnePOI(POIWithBeacon("1")) + " x",
            {"3:122: error: malformed JSON: syntax error while parsing value - invalid literal; expected end "
             "of input"}}),
    [](const auto& info) { return std::string(info.param.name); });
