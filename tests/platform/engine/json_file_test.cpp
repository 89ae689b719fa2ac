/*
 * Checks reading JSON files with errors and values that can be traced to a line and column.
 * Parsing refuses malformed text, numbers beyond a double and deep nesting, and reports the
 * position without quoting the file. A parsed file can then tell where the value behind a JSON
 * pointer stands, falling back to the nearest parent that exists. The last tests cover the file
 * reading below that, with spare room after the text and a buffer that is used again.
 */
#include "platform/engine/json_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace engine;

namespace {

struct BadText
{
    const char* name;
    // A std::string rather than a literal, because some rows build their text with Nested.
    std::string text;
    const char* where;
    const char* message;  // a part of the message
};
// gtest finds this by its name and uses it to print a parameter. Printing the name alone keeps a
// text of 260000 brackets out of the test output.
void PrintTo(const BadText& c, std::ostream* out)
{
    *out << c.name;
}

class JsonFileRefuses : public ::testing::TestWithParam<BadText>
{
};

TEST_P(JsonFileRefuses, WithAPositionedError)
{
    const BadText& bad = GetParam();
    Result<JsonFile> file = JsonFile::Parse("f.json", bad.text);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error().where, bad.where) << file.error().ToString();
    EXPECT_NE(file.error().message.find(bad.message), std::string::npos) << file.error().ToString();
}

// Nested(2) gives "[[]]": valid JSON exactly as deep as asked.
std::string Nested(int depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// When a text has two faults, the one that comes first is reported. The columns for nesting point
// at the first bracket too many: after two spaces, bracket 257 stands in column 259. Inside {"a":
// ...} the object is already level 1, so bracket 256 is one too many, and with six characters
// before the brackets it stands in column 262.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonFileRefuses,
    ::testing::Values(
        BadText{"NumberBeyondADouble", "{\"x\":\n  1e309}", "f.json:2:3", "number overflow"},
        BadText{"NegativeNumberBeyondADouble", "[1, -2e400]", "f.json:1:5", "number overflow"},
        BadText{"NumberBeyondADoubleBeforeASyntaxError", "{\"x\": 1e309, }", "f.json:1:7", "number overflow"},
        BadText{"SyntaxErrorBeforeANumberBeyondADouble", "{\"x\": , \"y\": 1e309}", "f.json:1:7",
                "syntax error"},
        BadText{"NestingBeyondTheLimit", "\n  " + Nested(kMaxJsonDepth + 1), "f.json:2:259",
                "nested deeper than 256 levels"},
        BadText{"NestingFarBeyondTheLimit", "{\"a\": " + Nested(130000) + "}", "f.json:1:262",
                "nested deeper"},
        BadText{"SyntaxErrorBeforeDeepNesting", "[1 2, " + Nested(1000) + "]", "f.json:1:4", "syntax error"}),
    [](const auto& info) { return std::string(info.param.name); });

// A secrets file is refused with its position and the parser's reason, never with the text it
// read: no part of a password may reach an error line.
TEST(JsonFileTest, NoTextOfTheFileReachesTheMessage)
{
    const std::string secret = "TopSecretPass";
    // The faults sit in different places around the secret: within the string, at its missing end,
    // or in a bare word or number that is itself the fault. All texts are a single line, hence the
    // common "secrets.json:1:" below.
    const std::string texts[] = {
        "{\"wp_admin_password\": \"TopSecretPass\tx\"}",
        "{\"wp_admin_password\": \"TopSecretPass",
        "{\"wp_admin_password\": \"TopSecretPass\\q\"}",
        "{\"wp_admin_password\": \"TopSecretPass\\u12G4\"}",
        "{\"wp_admin_password\": \"TopSecretPass\xC3\"}",
        "{\"wp_admin_password\": TopSecretPass}",
        "{\"a\": 1, TopSecretPass: 2}",
        "{\"wp_admin_password\": 1234567e99999}",
        "{\"wp_admin_password\": -TopSecretPass}",
    };
    for (const std::string& text : texts) {
        Result<JsonFile> file = JsonFile::Parse("secrets.json", text);
        ASSERT_FALSE(file.ok()) << text;
        const std::string message = file.error().ToString();
        EXPECT_EQ(message.rfind("secrets.json:1:", 0), 0u) << message;
        EXPECT_NE(message.find("malformed JSON: "), std::string::npos) << message;
        // The secret is looked for in pieces, "Top", "Secret" and "Pass", so a message that quotes
        // only a part of it fails as well.
        for (const std::string& part :
             {secret.substr(0, 3), secret.substr(3, 6), secret.substr(9), std::string("1234567")}) {
            EXPECT_EQ(message.find(part), std::string::npos) << part << " in " << message;
        }
    }
}

TEST(JsonFileTest, NestingUpToTheLimitIsRead)
{
    // The last depth allowed; the table above has the same text one level deeper, which is
    // refused.
    EXPECT_TRUE(JsonFile::Parse("f.json", Nested(kMaxJsonDepth)).ok());
}

TEST(JsonFileTest, WhereFollowsKeysWithEscapesAndTheLastOfEqualKeys)
{
    auto file = JsonFile::Parse("f.json",
                                "{\"a/b\": 1,\n \"~\": 2,\n \"\\u00e9t\\u00e9\": 3,\n \"d\": 4, \"d\": 5,\n"
                                " \"\\ud83c\\udf39\": 6}");
    ASSERT_TRUE(file.ok());
    // Appending with / takes the key as it is, so "a/b" stays one key and needs no pointer
    // escapes.
    const Json::json_pointer root;
    EXPECT_EQ(file->Where(root / "a/b"), "f.json:1:9");
    EXPECT_EQ(file->Where(root / "~"), "f.json:2:7");
    EXPECT_EQ(file->Where(root / "\xC3\xA9t\xC3\xA9"), "f.json:3:19");
    EXPECT_EQ(file->Where(root / "d"), "f.json:4:15") << "the parser keeps the last of equal keys";
    EXPECT_EQ(file->Where(root / "\xF0\x9F\x8C\xB9"), "f.json:5:18");
    // Falls back to the root object, which starts at 1:1.
    EXPECT_EQ(file->Where(root / "missing"), "f.json:1:1");
}

TEST(JsonFileTest, WhereStaysRightInCopiesAndForIndexesOfAnyText)
{
    // The original ends with the inner block, so the copy must find its positions without it.
    std::optional<JsonFile> copy;
    {
        auto file = JsonFile::Parse("f.json", "[0,\n [1, 2]]");
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(file->Where("/1/1"), "f.json:2:6");
        copy.emplace(file.value());
    }
    EXPECT_EQ(copy->Where("/1/1"), "f.json:2:6");
    // An index too large for an integer, or a negative one, is treated like a missing element: the
    // answer is the array itself, at 2:2.
    EXPECT_EQ(copy->Where("/1/99999999999999999999999"), "f.json:2:2");
    EXPECT_EQ(copy->Where("/1/-1"), "f.json:2:2");
}

TEST(JsonFileTest, WhereSkipsAByteOrderMark)
{
    auto file = JsonFile::Parse("f.json", "\xEF\xBB\xBF{\"a\": 5}");
    ASSERT_TRUE(file.ok());
    // Offsets count from the start of the file, with the mark's three bytes included: the brace is
    // at 3 and the 5 at 9.
    EXPECT_EQ(file->OffsetOf(Json::json_pointer("/a")), 9u);
    EXPECT_EQ(file->OffsetOf(Json::json_pointer()), 3u);
}

TEST(JsonFileTest, LocatingInTextThatIsNoJsonIsSafe)
{
    for (const char* text : {"", "   ", "{\"a\":", "[[[", "\"\\", "}}]]", "{\"a\" [1 , :: 2", "{\"\\u12"}) {
        // The end of the text is an allowed answer, and for the empty text the only one.
        EXPECT_LE(OffsetOfPointer(text, Json::json_pointer("/a/0/b")), std::string_view(text).size()) << text;
    }
}

TEST(JsonFileTest, LineIndexPlacesOffsets)
{
    const std::string text = "ab\n\ncd\n";
    const LineIndex lines(text);
    struct Case
    {
        size_t offset;
        int line, column;
    } cases[] = {{0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {4, 3, 1}, {6, 3, 3}, {7, 4, 1}, {100, 4, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(lines.At(c.offset).line, c.line) << c.offset;
        EXPECT_EQ(lines.At(c.offset).column, c.column) << c.offset;
        EXPECT_EQ(PositionOfOffset(text, c.offset).line, c.line) << c.offset;
        EXPECT_EQ(PositionOfOffset(text, c.offset).column, c.column) << c.offset;
    }
}

TEST(ReadTextFileTest, ReadsTheWholeFileWithTheSpareRoomAskedFor)
{
    TempDir dir;
    // The length 5 is needed, since without it the string would stop at the NUL.
    const std::string text = std::string(100000, 'x') + std::string("\n\0end", 5);  // a NUL byte too
    std::ofstream(dir / "big.json", std::ios::binary) << text;
    std::ofstream(dir / "empty.json");
    for (size_t spare : {0, 64}) {
        auto read = ReadTextFile((dir / "big.json").string(), spare);
        ASSERT_TRUE(read.ok()) << read.error().ToString();
        EXPECT_EQ(read.value(), text);
        // The spare room shows only in the capacity; the text itself must not grow.
        EXPECT_GE(read->capacity(), text.size() + spare);
        auto empty = ReadTextFile((dir / "empty.json").string(), spare);
        ASSERT_TRUE(empty.ok());
        EXPECT_EQ(empty.value(), "");
        EXPECT_GE(empty->capacity(), spare);
    }
}

// The buffer is kept from one read to the next: each read gives exactly its own file, after a
// larger one too, and the spare bytes after it are zero whatever was there before.
TEST(FileBufferTest, EachReadGivesItsWholeFileFollowedByZeroSpareBytes)
{
    TempDir dir;
    const std::string big = std::string(100000, 'x') + std::string("\n\0end", 5);
    const std::string small = "{\"signs\": []}";
    std::ofstream(dir / "big.json", std::ios::binary) << big;
    std::ofstream(dir / "small.json", std::ios::binary) << small;
    std::ofstream(dir / "empty.json");
    FileBuffer buffer;
    // The order matters: small and empty files follow the big one, so leftovers of its text would
    // show, and then the buffer has to serve the big one again.
    for (const auto& [name, text] : {std::pair{"big.json", big},
                                     {"small.json", small},
                                     {"empty.json", ""},
                                     {"big.json", big},
                                     {"small.json", small}}) {
        auto read = buffer.Read((dir / name).string(), 64);
        ASSERT_TRUE(read.ok()) << read.error().ToString();
        EXPECT_EQ(read.value(), text) << name;
        // Reads past the end of the view, which is allowed here only because 64 spare bytes were
        // asked for.
        EXPECT_EQ(std::string_view(read.value().data() + text.size(), 64), std::string(64, '\0')) << name;
    }
    const std::string missing = (dir / "missing.json").string();
    auto failed = buffer.Read(missing);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().ToString(), missing + ": cannot open file");
}

TEST(ReadTextFileTest, AFileThatCannotBeReadIsAnErrorNamingIt)
{
    TempDir dir;
    const std::string missing = (dir / "missing.json").string();
    auto read = ReadTextFile(missing);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().ToString(), missing + ": cannot open file");
    // A folder exists but is no file to read. Only the path in the error is checked, not the
    // reason.
    auto folder = JsonFile::Read(dir.path().string());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().where, dir.path().string());
}

}  // namespace
