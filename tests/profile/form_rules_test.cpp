/*
 * Checks the rules for the form's texts and the country list behind the dial code choice by
 * calling the functions directly, with no player or UI. The four field rules run as tables of
 * cases in which `invalid` is the expected answer, so `true` means the text gets refused. The
 * other tests follow the country data on its way: JSON text becomes a CountryData or a
 * CountryDataError, the data becomes display strings, and a search in those strings gives an index
 * that also fits the country list, because the order is kept throughout.
 */
#include "profile/form_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace garden;

namespace {

std::string ReadText(const std::string& path)
{
    // Binary mode keeps the bytes exactly as stored, with no line-end translation. A file that
    // cannot be opened gives an empty string, so the caller sees a parse error rather than a file
    // error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One row of a rule table. `name` becomes part of the test's name, so it must be unique in its
// suite and hold only letters, digits and underscores.
struct RuleCase
{
    const char* name;
    std::string text;
    bool invalid;
};

// Without this operator GoogleTest would print a failing case as raw bytes. It has to sit in the
// namespace of RuleCase to be found.
std::ostream& operator<<(std::ostream& out, const RuleCase& c)
{
    return out << c.name;
}

std::string CaseName(const testing::TestParamInfo<RuleCase>& info)
{
    return info.param.name;
}

// The placeholder contains both an at sign and a dot, so only the comparison with it can refuse
// it.
constexpr std::string_view kEmailDefault = "name@example.org";

class EmailRule : public testing::TestWithParam<RuleCase>
{
};

TEST_P(EmailRule, MarksTheText)
{
    EXPECT_EQ(EmailInvalid(GetParam().text, kEmailDefault), GetParam().invalid);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmailRule,
                         testing::Values(RuleCase{"AtWithoutDot", "ann@example", true},
                                         RuleCase{"DotWithoutAt", "ann.example.org", true},
                                         RuleCase{"DotAfterAt", "ann@example.org", false},
                                         RuleCase{"DotBeforeAt", "ann.lee@example", false},
                                         RuleCase{"OnlyTheTwoCharacters", ".@", false},
                                         RuleCase{"Empty", "", true},
                                         RuleCase{"PlaceholderWithBoth", std::string(kEmailDefault), true},
                                         RuleCase{"PlaceholderInOtherCase", "Name@example.org", false},
                                         RuleCase{"NonAscii", "άννα@παράδειγμα.ελ", false}),
                         CaseName);

constexpr std::string_view kNameDefault = "First name";

class TextRule : public testing::TestWithParam<RuleCase>
{
};

TEST_P(TextRule, MarksTheText)
{
    EXPECT_EQ(TextInvalid(GetParam().text, kNameDefault), GetParam().invalid);
}

// Only an empty text and the exact placeholder are refused. Nothing is trimmed: one space counts
// as a name, and a trailing space makes "First name " differ from the placeholder.
INSTANTIATE_TEST_SUITE_P(Cases, TextRule,
                         testing::Values(RuleCase{"Empty", "", true}, RuleCase{"OneSpace", " ", false},
                                         RuleCase{"Placeholder", std::string(kNameDefault), true},
                                         RuleCase{"PlaceholderWithSpace", "First name ", false},
                                         RuleCase{"Name", "Ann", false}, RuleCase{"Emoji", "🌷", false}),
                         CaseName);

class PhoneRule : public testing::TestWithParam<RuleCase>
{
};

TEST_P(PhoneRule, MarksTheText)
{
    EXPECT_EQ(PhoneInvalid(GetParam().text), GetParam().invalid);
}

// The accepted texts consist of ASCII plus signs, round brackets and Unicode numbers of the
// decimal, letter and other kinds, hence "Ⅻ" and "½". "69\xd9" ends in a lead byte whose second
// byte is absent. The NUL case passes its length of 3 explicitly, since a plain literal would stop
// at the NUL and leave the valid "69".
INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneRule,
    testing::Values(
        RuleCase{"Empty", "", true}, RuleCase{"AsciiDigits", "6912345678", false},
        RuleCase{"PlusBracketsAndDigits", "+(30)6912345678", false},
        RuleCase{"OnlyPlusAndBrackets", "+()", false}, RuleCase{"Space", "691 2345678", true},
        RuleCase{"Hyphen", "691-2345678", true}, RuleCase{"Star", "691*2345", true},
        RuleCase{"Dot", "691.2345", true}, RuleCase{"Letter", "69a12345", true},
        RuleCase{"ArabicIndicDigits", "٠١٢٣٤٥٦٧٨٩", false}, RuleCase{"FullwidthDigits", "０１２３", false},
        RuleCase{"RomanNumeralLetterNumber", "Ⅻ", false}, RuleCase{"SuperscriptOtherNumber", "²³", false},
        RuleCase{"VulgarFractionOtherNumber", "½", false},
        RuleCase{"MathematicalBoldDigitBeyondTheBasicPlane", "𝟎𝟏", false},
        RuleCase{"FullwidthPlusIsNoPlus", "＋30", true}, RuleCase{"IllFormedUtf8", "69\xff", true},
        RuleCase{"CutMultibyteSequence", "69\xd9", true}, RuleCase{"NulByte", std::string("69\0", 3), true}),
    CaseName);

struct PasswordCase
{
    const char* name;
    std::string text;
    // Counted in UTF-16 code units, neither bytes nor code points.
    size_t minLength;
    bool invalid;
};

std::ostream& operator<<(std::ostream& out, const PasswordCase& c)
{
    return out << c.name;
}

constexpr std::string_view kPasswordDefault = "Password";

class PasswordRule : public testing::TestWithParam<PasswordCase>
{
};

TEST_P(PasswordRule, MarksTheText)
{
    EXPECT_EQ(PasswordInvalid(GetParam().text, kPasswordDefault, GetParam().minLength), GetParam().invalid);
}

// A password is refused when it equals the placeholder or is shorter than the minimum. A minimum
// of 0 tests each half alone: the placeholder is still refused, while an empty text passes because
// there is no separate check for emptiness. Seven Greek letters are 14 bytes, so a rule that
// counted bytes would wrongly let them through at 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordRule,
    testing::Values(PasswordCase{"SevenOfEight", "abcdefg", 8, true},
                    PasswordCase{"EightOfEight", "abcdefgh", 8, false},
                    PasswordCase{"SixCodeCharacters", "123456", 6, false},
                    PasswordCase{"FiveCodeCharacters", "12345", 6, true},
                    PasswordCase{"PlaceholderLongEnough", std::string(kPasswordDefault), 0, true},
                    PasswordCase{"EmptyWithZeroLength", "", 0, false},
                    // The tulip is one code point but two UTF-16 code units.
                    PasswordCase{"EmojiCountsTwice", "abcdef🌷", 8, false},
                    PasswordCase{"EmojiCountsTwiceStillShort", "abcde🌷", 8, true},
                    // Greek letters take two UTF-8 bytes each yet one code unit.
                    PasswordCase{"GreekLettersCountOnce", "αβγδεζη", 8, true},
                    PasswordCase{"GreekEightLetters", "αβγδεζηθ", 8, false}),
    [](const testing::TestParamInfo<PasswordCase>& info) { return std::string(info.param.name); });

// The samples take one to four UTF-8 bytes per character. Only the four-byte tulip lies beyond
// U+FFFF and needs a surrogate pair, hence 2.
TEST(Utf16Length, CountsCodeUnits)
{
    EXPECT_EQ(Utf16Length(""), 0u);
    EXPECT_EQ(Utf16Length("abc"), 3u);
    EXPECT_EQ(Utf16Length("é"), 1u);
    EXPECT_EQ(Utf16Length("€"), 1u);
    EXPECT_EQ(Utf16Length("🌷"), 2u);
    EXPECT_EQ(Utf16Length("\xff\xfe"), 2u);  // each ill-formed byte is one replacement character
}

// Only the name matters to the search tests; the other fields are filler, and the label becomes
// the name followed by " (+1)".
Country Named(std::string name)
{
    return Country{std::move(name), "+1", "", "XX"};
}

TEST(DialCodeChoices, NameThenDialCodeInBrackets)
{
    CountryData data{{Country{"Greece", "+30", "🇬🇷", "GR"}, Country{"Åland Islands", "+358", "🇦🇽", "AX"}}};
    EXPECT_THAT(DialCodeChoices(data), testing::ElementsAre("Greece (+30)", "Åland Islands (+358)"));
    EXPECT_THAT(DialCodeChoices(CountryData{}), testing::IsEmpty());
}

// The filler takes indices 0 to 79, so "Greece" stands at 80. "Greece again" at 81 contains the
// search too and must lose to the earlier match.
TEST(DefaultChoice, FirstChoiceContainingTheSearchAtItsIndex)
{
    CountryData data;
    for (int i = 0; i < 80; ++i) {
        data.countries.push_back(Named("Country " + std::to_string(i)));
    }
    data.countries.push_back(Named("Greece"));
    data.countries.push_back(Named("Greece again"));
    EXPECT_EQ(DefaultChoice(DialCodeChoices(data), "Greece"), 80);
}

TEST(DefaultChoice, IgnoresCaseCharacterByCharacter)
{
    struct Case
    {
        std::vector<std::string> choices;
        std::string search;
        int index;
    };
    // The search may match anywhere inside a choice, and -1 means that none contains it, also for
    // an empty list. "Grenada" shares only its first three letters with "Greece", so a partial
    // match does not count.
    const std::vector<Case> cases = {
        {{"Germany (+49)", "GREECE (+30)"}, "Greece", 1},
        {{"greece (+30)"}, "Greece", 0},
        {{"Hellenic Republic of GrEeCe (+30)"}, "Greece", 0},
        {{"Germany (+49)", "Grenada (+1473)"}, "Greece", -1},
        {{}, "Greece", -1},
        {{"ΕΛΛΆΔΑ (+30)"}, "ελλάδα", 0},
        {{"Ελλάς (+30)"}, "ΕΛΛΆΣ", 0},  // final sigma and capital sigma map to the same capital
        {{"Grèece"}, "Greece", -1},     // an accent is no case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultChoice(c.choices, c.search), c.index)
            << c.search << " in " << testing::PrintToString(c.choices);
    }
}

TEST(ContainsIgnoringCase, EmptySearchIsEverywhere)
{
    EXPECT_TRUE(ContainsIgnoringCase("", ""));
    EXPECT_TRUE(ContainsIgnoringCase("Greece", ""));
    EXPECT_FALSE(ContainsIgnoringCase("", "G"));
    // The match spans letters, a space and symbols: case is ignored for the letters, and the rest
    // must be equal.
    EXPECT_TRUE(ContainsIgnoringCase("GREECE (+30)", "ce (+"));
}

TEST(ParseCountryData, ShippedListHasGreeceSelected)
{
    const std::string path = std::string(GARDEN_ASSETS_DIR) + "/garden/countries.json";
    const CountryData data = ParseCountryData(ReadText(path), path);
    ASSERT_GT(data.countries.size(), 200u);
    const auto choices = DialCodeChoices(data);
    const int greece = DefaultChoice(choices, "Greece");
    // Must stop the test here, since -1 would index outside both vectors below.
    ASSERT_GE(greece, 0);
    EXPECT_EQ(choices[greece], "Greece (+30)");
    EXPECT_EQ(data.countries[greece].code, "GR");
    EXPECT_EQ(data.countries[greece].emoji, "🇬🇷");
    for (const Country& country : data.countries) {
        EXPECT_FALSE(country.name.empty());
        // The pattern has to match the whole string, so a space inside or after the dial code
        // fails.
        EXPECT_THAT(country.dial_code, testing::MatchesRegex("\\+[0-9]+")) << country.name;
        EXPECT_THAT(country.code, testing::MatchesRegex("[A-Z][A-Z]")) << country.name;
    }
}

// Unknown keys are skipped both in a country ("extra") and at the top level ("version"). An empty
// emoji and an empty list are valid; a missing key is not, as the error table below shows.
TEST(ParseCountryData, ReadsEveryFieldInOrderAndIgnoresOtherKeys)
{
    const CountryData data = ParseCountryData(
        R"({"countries": [{"name": "Greece", "dial_code": "+30", "emoji": "🇬🇷", "code": "GR", "extra": 1},
                          {"name": "Italy", "dial_code": "+39", "emoji": "", "code": "IT"}], "version": 2})",
        "list.json");
    ASSERT_EQ(data.countries.size(), 2u);
    EXPECT_EQ(data.countries[0].name, "Greece");
    EXPECT_EQ(data.countries[0].dial_code, "+30");
    EXPECT_EQ(data.countries[0].emoji, "🇬🇷");
    EXPECT_EQ(data.countries[0].code, "GR");
    EXPECT_EQ(data.countries[1].name, "Italy");
    EXPECT_TRUE(ParseCountryData(R"({"countries": []})", "empty.json").countries.empty());
}

TEST(ParseCountryData, MalformedFileNamesItsPlace)
{
    const std::string path = std::string(GARDEN_TEST_DATA_DIR) + "/countries_bad_dial_code.json";
    try {
        ParseCountryData(ReadText(path), path);
        FAIL() << "no error";
    } catch (const CountryDataError& error) {
        // The place reads path:line:column, and what() is that place, a colon and a space, then
        // the message.
        EXPECT_EQ(error.error().where, path + ":4:36");
        EXPECT_STREQ(error.what(), (path + ":4:36: \"dial_code\" must be a string (found 39)").c_str());
    }
}

TEST(ParseCountryData, EveryProblemIsAnErrorAtItsPlace)
{
    struct Case
    {
        std::string text;
        std::string where;
        std::string message;
    };
    // `where` is compared as a prefix, so the unfinished list fixes only the line. An empty
    // `message` leaves the wording unchecked. A wrong type is reported at the value, not its key:
    // in the last case the key starts at column 17 and null at 25. A missing key is reported at
    // the start of the object that lacks it, here column 16.
    const std::vector<Case> cases = {
        {"", "c.json:1:1", ""},
        {"{\"countries\": [", "c.json:1:", ""},
        {"[]", "c.json:1:1", "a country list must be an object (found array)"},
        {"{}", "c.json:1:1", "missing key \"countries\""},
        {"{\"countries\": {}}", "c.json:1:15", "\"countries\" must be a list (found object)"},
        {"{\"countries\": [3]}", "c.json:1:16", "a country must be an object (found 3)"},
        {"{\"countries\": [{\"name\": \"A\", \"dial_code\": \"+1\", \"emoji\": \"\"}]}", "c.json:1:16",
         "missing key \"code\""},
        {"{\"countries\": [{\"name\": null, \"dial_code\": \"+1\", \"emoji\": \"\", \"code\": \"A\"}]}",
         "c.json:1:25", "\"name\" must be a string (found null)"},
    };
    for (const Case& c : cases) {
        try {
            ParseCountryData(c.text, "c.json");
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const CountryDataError& error) {
            EXPECT_THAT(error.error().where, testing::StartsWith(c.where)) << c.text;
            if (!c.message.empty()) {
                EXPECT_EQ(error.error().message, c.message) << c.text;
            }
        }
    }
}

}  // namespace
