/*
 * Runs the profile overlay on a headless player and reads back what a user would see. A test adds
 * the overlay with Open, then types, presses and focuses through the ProfileScreen helpers or
 * calls the manager directly, and checks the screen shown, the field values, the markers and the
 * log. SetUp provides the credentials and the browser before Open creates the overlay. Field names
 * tie the checks together: the marker of a field is named "Invalid" plus the field's name, and
 * kFields says which screen holds it.
 */
#include "profile/user_profile_manager.h"

#include "account/quillo_config.h"
#include "backends/sim/memory_credentials.h"
#include "backends/sim/recording_in_app_browser.h"
#include "platform/devices/action_record.h"
#include "profile_screen.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>

#include <fstream>
#include <map>

namespace {

using garden::AmeliaCustomer;
using garden::UserProfileManager;
using profile::test::ProfileScreen;
using ::testing::ElementsAre;

// Counts the physics steps of its player.
class StepCounter : public engine::Component
{
public:
    // The engine calls this at each physics step, so a test can compare against the steps really
    // taken instead of assuming a rate.
    void FixedUpdate() override { ++steps; }
    int steps = 0;
};

// The overlay on a headless player with the account service, credentials in memory, a recording
// in-app browser and no HTTP client: nothing here reaches a site.
class ProfileTest : public ScreenFixture, public ProfileScreen
{
public:
    void SetUp() override
    {
        // Both devices are on the player before the account component and, later, the overlay are
        // added to it.
        player.Provide<devices::CredentialStore>(&credentials);
        player.Provide<devices::InAppBrowser>(&browser);
        server = player.CreateObject("Account")->AddComponent<garden::QuilloServer>();
    }
    // One step runs after the overlay is added, so a test begins with the start work done.
    // ASSERT_NE returns from the function it stands in, which therefore has to return void.
    void Open(const std::string& document = {}, const std::filesystem::path& countries = {})
    {
        ASSERT_NE(Add(player, document, countries), nullptr);
        Step();
    }
    // Writes a country list of `names` (dial codes "+1", "+2", ...) and returns its path.
    std::filesystem::path Countries(const std::vector<std::string>& names)
    {
        engine::Json list = engine::Json::array();
        for (size_t i = 0; i < names.size(); ++i) {
            // Dial codes count from 1 but country codes from 0: the third name gets "+3" and "C2".
            list.push_back({{"name", names[i]},
                            {"dial_code", "+" + std::to_string(i + 1)},
                            {"emoji", ""},
                            {"code", "C" + std::to_string(i)}});
        }
        // The counter gives every list of one test its own file, countries1.json, countries2.json
        // and so on, so a second call leaves the first list intact.
        const auto path = dir / ("countries" + std::to_string(++_lists) + ".json");
        // The temporary stream is closed at the end of this statement, so the whole list is on
        // disk before the path is handed out.
        std::ofstream(path) << engine::Json{{"countries", list}}.dump();
        return path;
    }
    // A customer with fixed figures. The last appointment may be absent, which differs from an
    // empty string, and `provider` decides which signed-in page is shown. The Greek first name
    // takes non-ASCII text through to the label.
    static garden::CustomerRef Person(std::optional<std::string> lastAppointment, bool provider = false)
    {
        auto person = std::make_shared<AmeliaCustomer>();
        person->firstName = "Ζωή";
        person->lastName = "Lee";
        person->lastAppointment = std::move(lastAppointment);
        person->totalAppointments = "12";
        person->countPendingAppointments = "3";
        person->isProvider = provider;
        return person;
    }

    TempDir dir;
    backends::sim::MemoryCredentials credentials;
    // Stands before the browser, which is constructed with it: members are initialised in the
    // order of their declaration.
    devices::ActionRecord record;
    backends::sim::RecordingInAppBrowser browser{record};
    // Borrowed: the component sits on an object of the player, and SetUp fills this in for each
    // test.
    garden::QuilloServer* server = nullptr;
    using ProfileScreen::Find;

private:
    // Number of lists written so far in this test.
    int _lists = 0;
};

// Screen -> its text fields, in the order their defaults are recorded.
const std::map<std::string, std::vector<std::string>> kFields = {
    {"SignInGroupBox", {"EmailSignInTF", "PasswordSignInTF"}},
    {"RegisterGroupBox", {"EmailTF", "FirstNameTF", "LastNameTF", "PhoneTF", "PasswordTF"}},
    {"Reset1", {"EmailResetTF"}},
    {"Reset2", {"CodeResetTF"}},
    {"Reset3", {"PasswordNewTF", "PasswordConfirmTF"}},
    {"LoggedInGroupBox", {}},
    {"ProviderLoggedInGroupBox", {}},
    {"DeleteProfile", {}},
};

TEST_F(ProfileTest, TheDocumentHoldsEveryScreenFieldMarkerAndButtonWhereTheSwitchExpectsThem)
{
    Open();
    ui::Element* screens = Find("ProfileScreens");
    ASSERT_NE(screens, nullptr);
    for (const auto& [screen, fields] : kFields) {
        SCOPED_TRACE(screen);
        ui::Element* box = Find(screen);
        ASSERT_NE(box, nullptr);
        // Being somewhere in the document is not enough. The switch handles direct children only,
        // so each screen has to hang directly under ProfileScreens and each field directly under
        // its screen.
        EXPECT_EQ(box->parent(), screens);
        for (const auto& name : fields) {
            ASSERT_NE(Field(name), nullptr) << name;
            EXPECT_EQ(Field(name)->parent(), box) << name;
            // Searched from the box and not from the whole document, so a marker placed in another
            // screen fails here.
            ui::Element* marker = box->Q("Invalid" + name);
            ASSERT_NE(marker, nullptr) << name;
            EXPECT_FALSE(Marked("Invalid" + name)) << name;
        }
    }
    EXPECT_EQ(Find("Throbber")->parent(), screens);
    EXPECT_NE(Find("Throbber")->Q("ThrobberElement"), nullptr);
    EXPECT_EQ(Find("WrongCredentials")->parent(), Find("SignInGroupBox"));
    EXPECT_EQ(Find("WrongCode")->parent(), Find("Reset2"));
    EXPECT_EQ(Dropdown()->parent(), Find("RegisterGroupBox"));
    EXPECT_NE(Find("RegisterGroupBox")->Q("InvalidPhoneCodeDropdown"), nullptr);
    for (const char* marker :
         {"WrongCredentials", "WrongCode", "RegisterErrorMsgGroup", "InvalidPhoneCodeDropdown"}) {
        EXPECT_FALSE(Marked(marker)) << marker;
    }
    // This group is switched by its display style, while the markers above are switched by
    // visibility, hence the other helper.
    EXPECT_FALSE(Displayed("ErrorOnDelete"));
    EXPECT_EQ(Screen(), "SignInGroupBox");
    for (const char* name :
         {"TermsButton", "PrivacyButton", "RegisterButton", "SignInButton", "SignOutButton",
          "ProviderSignOutButton", "Register0Button", "ForgotPasswordButton", "ConfirmEmailButton",
          "VerifyProceedButton", "ContinuePasswordButton", "MyBookings", "BackButton", "DeleteProfileButton",
          "CancelDeleteButton", "ConfirmDeleteButton", "ProviderPanelButton"}) {
        EXPECT_NE(Find<ui::Button>(name), nullptr) << name;
    }
    for (const char* name : {"Fullname", "ProviderFullname", "LastAppointment", "TotalAppointments",
                             "CountPendingAppointments", "RegisterErrorMsgLabel", "ErrorOnDeleteMsg"}) {
        EXPECT_NE(Find<ui::TextElement>(name), nullptr) << name;
    }
    // Catches names that the lists above leave out: the manager must not have logged a single
    // element as absent.
    EXPECT_FALSE(log.CountContaining("UserProfileManager: the screen has no element") > 0) << log.Dump();
}

TEST_F(ProfileTest, StartHidesTheOverlayRecordsEachPlaceholderAndStartsOnGreece)
{
    Open();
    EXPECT_FALSE(OverlayShown());
    // The sum of the fields in kFields: 2 for sign-in, 5 for registration, 1 + 1 + 2 for the three
    // reset steps and none for the other screens.
    EXPECT_EQ(manager->_defaultTextFieldsValues.size(), 11u);
    for (const auto& [screen, fields] : kFields) {
        for (const auto& name : fields) {
            EXPECT_EQ(manager->_defaultTextFieldsValues.at(name), Value(name)) << name;
            EXPECT_FALSE(Value(name).empty()) << name;
        }
    }
    const auto& countries = manager->countryData.countries;
    ASSERT_EQ(Dropdown()->choices().size(), countries.size());
    // A fatal check, because the index is cast to size_t below and -1 would become a huge
    // position.
    ASSERT_GE(Dropdown()->index(), 0);
    EXPECT_EQ(countries[size_t(Dropdown()->index())].name, "Greece");
    EXPECT_EQ(Dropdown()->value(), "Greece (+30)");
    EXPECT_EQ(manager->_inAppBrowserOptions.backButtonText, "\u2190 BACK TO MAIN MENU");
}

TEST_F(ProfileTest, PasswordFieldsAreMaskedOnceTheyHoldMoreThanTheirPlaceholder)
{
    Open();
    for (const char* name : {"PasswordSignInTF", "PasswordTF", "PasswordNewTF", "PasswordConfirmTF"}) {
        SCOPED_TRACE(name);
        // The placeholder has to stay readable, so masking depends on the value and is not a fixed
        // property of the field.
        EXPECT_FALSE(Field(name)->isPasswordField()) << "the placeholder reads as a hint";
        Type(name, "sécret-1");
        EXPECT_TRUE(Field(name)->isPasswordField());
        // "sécret-1" has 8 characters but 9 bytes in UTF-8; eight asterisks show that the mask
        // counts characters.
        EXPECT_EQ(Field(name)->text(), "********");
    }
    // The reset puts the placeholders back, and the mask has to go with the typed text.
    manager->HideAllProfileScreensExcept("Reset3", true);
    EXPECT_FALSE(Field("PasswordNewTF")->isPasswordField());
    EXPECT_FALSE(Field("EmailSignInTF")->isPasswordField());
}

TEST_F(ProfileTest, TheSwitchResetsOnlyDirectChildrenAndLeavesTheErrorGroup)
{
    // This document puts some fields and markers one level deeper than the regular one, to show
    // how far down the switch reaches.
    Open((std::filesystem::path(GARDEN_TEST_DATA_DIR) / "nested_screens.uxml").string());
    Type("EmailSignInTF", "typed");
    Type("PasswordSignInTF", "nested");
    for (const char* name : {"InvalidEmailSignInTF", "InvalidPasswordSignInTF", "WrongCode", "WrongNested",
                             "RegisterErrorMsgGroup"}) {
        // Every marker is made visible by hand, so one found hidden later was hidden by the
        // switch.
        Find(name)->style().SetVisibility(ui::Visibility::Visible);
    }

    // With false the switch changes the screen but leaves the typed text alone.
    manager->HideAllProfileScreensExcept("SignInGroupBox", false);
    EXPECT_EQ(Value("EmailSignInTF"), "typed") << "no reset asked";

    manager->HideAllProfileScreensExcept("SignInGroupBox", true);
    EXPECT_EQ(Screen(), "SignInGroupBox");
    EXPECT_EQ(Value("EmailSignInTF"), "E-mail");
    EXPECT_FALSE(Marked("InvalidEmailSignInTF"));
    EXPECT_FALSE(Marked("WrongCode"));
    // One level deeper nothing is reset; the error group is no marker.
    EXPECT_EQ(Value("PasswordSignInTF"), "nested");
    EXPECT_TRUE(Marked("InvalidPasswordSignInTF"));
    EXPECT_TRUE(Marked("WrongNested"));
    EXPECT_TRUE(Marked("RegisterErrorMsgGroup"));
    // The log names each field the reset visited, which confirms that the nested one was skipped
    // and not merely left with the same value.
    EXPECT_TRUE(log.Has("child TextField: EmailSignInTF"));
    EXPECT_FALSE(log.Has("child TextField: PasswordSignInTF"));

    manager->ShowSpinner();
    // A name that matches no screen is no error: every screen is hidden and the spinner goes too,
    // so Screen() comes back empty.
    manager->HideAllProfileScreensExcept("NoSuchScreen", true);
    EXPECT_EQ(Screen(), "");
    EXPECT_FALSE(SpinnerShown());
    EXPECT_FALSE(Displayed("Reset1"));
}

TEST_F(ProfileTest, SignedInPagesShowTheNameAndTheAppointmentFigures)
{
    Open();
    struct Case
    {
        std::optional<std::string> last;
        std::string shown;
    };
    // Absent and empty both give a dash. Otherwise only the seconds at the end are cut: "10:00:00"
    // becomes "10:00", keeping its zero minutes, and a date without a time stays as it is.
    for (const auto& [last, shown] : std::vector<Case>{{std::nullopt, "-"},
                                                       {"", "-"},
                                                       {"2026-05-01 10:00:00", "2026-05-01 10:00"},
                                                       {"2026-05-01 10:30:00", "2026-05-01 10:30"},
                                                       {"2026-05-01", "2026-05-01"}}) {
        SCOPED_TRACE(last.value_or("<none>"));
        // Shown again in each round, so that every case proves by itself that filling the page
        // hides it.
        manager->ShowSpinner();
        manager->UseLoggedInUserDataToPopulateScreens(Person(last));
        EXPECT_EQ(Text("LastAppointment"), shown);
        EXPECT_EQ(Screen(), "LoggedInGroupBox");
        EXPECT_FALSE(SpinnerShown());
    }
    EXPECT_EQ(Text("Fullname"), "Ζωή Lee");
    EXPECT_EQ(Text("TotalAppointments"), "12");
    EXPECT_EQ(Text("CountPendingAppointments"), "3");

    auto employee = Person(std::nullopt, true);
    employee->firstName = "Eleni";
    // The provider flag alone leads to the other page. The name goes into the labels of both
    // pages, so Fullname changes as well although its page is hidden.
    manager->UseLoggedInUserDataToPopulateScreens(employee);
    EXPECT_EQ(Screen(), "ProviderLoggedInGroupBox");
    EXPECT_EQ(Text("ProviderFullname"), "Eleni Lee");
    EXPECT_EQ(Text("Fullname"), "Eleni Lee");

    // Nothing: only the spinner goes.
    manager->ShowSpinner();
    manager->UseLoggedInUserDataToPopulateScreens(nullptr);
    EXPECT_FALSE(SpinnerShown());
    EXPECT_EQ(Screen(), "ProviderLoggedInGroupBox");
}

TEST_F(ProfileTest, TheSpinnerTurnsTwoDegreesEveryPhysicsStepAlsoWhileHidden)
{
    Open();
    auto* counter = player.CreateObject("counter")->AddComponent<StepCounter>();
    // Lets a step pass with the new counter in place before the two starting figures are read
    // together.
    Step();
    const float before = manager->currentThrobberRotation;
    const int stepsBefore = counter->steps;
    StepSeconds(1.0);
    const int steps = counter->steps - stepsBefore;
    // Keeps the comparison below from passing on nothing: with no steps at all, both sides would
    // be zero.
    EXPECT_GE(steps, 49);
    EXPECT_FALSE(SpinnerShown());
    // The turn is tied to the steps counted and not to the time: 50 steps would make 100 degrees.
    // The difference is taken because Open and the extra step may have turned it already.
    EXPECT_FLOAT_EQ(manager->currentThrobberRotation - before, 2.0f * float(steps));
    EXPECT_FLOAT_EQ(Find("ThrobberElement")->rotate(), manager->currentThrobberRotation);
}

TEST_F(ProfileTest, OpeningWithNothingStoredShowsSignInAtTheFirstCheckWithoutARequest)
{
    Open();
    // Leaves the sign-in screen first; otherwise finding it below would prove nothing, since the
    // overlay starts on it.
    manager->HideAllProfileScreensExcept("Reset2", true);
    // No frame runs between this call and the checks, so with no stored credentials the sign-in
    // screen has to be there by the time the call returns.
    manager->ShowUserProfile();
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(Screen(), "SignInGroupBox");
    EXPECT_FALSE(SpinnerShown());
    EXPECT_TRUE(server->LoadLastLoggedInUserDone);
    EXPECT_TRUE(log.Has("InitUIWithLoggedInUserIfAny: Loading..."));
    EXPECT_TRUE(log.Has("InitUIWithLoggedInUserIfAny: DONE"));
    EXPECT_FALSE(log.CountContaining("no HTTP client") > 0) << log.Dump();

    Press("BackButton");
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(Screen(), "SignInGroupBox");
    // The button has closed the overlay, so it is opened again to give the back gesture something
    // to close.
    manager->ShowUserProfile();
    ASSERT_TRUE(OverlayShown());
    EXPECT_TRUE(panel.Back()) << "the back gesture closes the overlay";
    EXPECT_FALSE(OverlayShown());
}

TEST_F(ProfileTest, EachFieldIsValidatedAsItIsTypedAndItsMarkerFollows)
{
    Open();
    struct Case
    {
        const char* field;
        std::string text;
        bool invalid;
    };
    // The two texts tell the ways of counting apart against a minimum of 8. Counting bytes would
    // accept the first, and counting characters would reject the second; only UTF-16 code units
    // give the results expected in the table.
    const std::string sevenUtf16 = "ééééééé";  // 7 code units, 14 bytes
    const std::string eightUtf16 = "😀😀😀😀";     // 4 characters outside the BMP: 8 code units
    // An e-mail needs an at sign and a dot, in any place: "ann.lee@garden" passes with its dot
    // before the at sign. A name fails only when empty, so a single space passes. A phone number
    // takes digits, plus and parentheses, but no space, hyphen or letter. Passwords need 8 units
    // and the reset code 6.
    for (const auto& [field, text, invalid] : std::vector<Case>{
             {"EmailSignInTF", "ann@garden", true},
             {"EmailSignInTF", "ann.lee@garden", false},
             {"EmailSignInTF", "ann@garden.gr", false},
             {"EmailSignInTF", "name@example.com", true},  // its placeholder, though it has both
             {"EmailTF", "ζωή@κήπος.gr", false},
             {"EmailResetTF", "", true},
             {"FirstNameTF", "", true},
             {"FirstNameTF", " ", false},
             {"LastNameTF", "Παπαδοπούλου", false},
             {"PhoneTF", "69 1234", true},
             {"PhoneTF", "69-1234", true},
             {"PhoneTF", "+(30)6912345678", false},
             {"PhoneTF", "", true},
             {"PhoneTF", "٦٩١٢", false},  // Arabic-Indic digits are numbers too
             {"PhoneTF", "6912a", true},
             {"PasswordTF", "1234567", true},
             {"PasswordTF", "12345678", false},
             {"PasswordTF", sevenUtf16, true},
             {"PasswordTF", eightUtf16, false},
             {"PasswordNewTF", "1234567", true},
             {"PasswordNewTF", eightUtf16, false},
             {"CodeResetTF", "12345", true},
             {"CodeResetTF", "123456", false},
         }) {
        SCOPED_TRACE(std::string(field) + " \"" + text + "\"");
        Type(field, text);
        // An invalid text stays in the field as typed; only the marker reports it.
        EXPECT_EQ(Value(field), text);
        EXPECT_EQ(Marked(std::string("Invalid") + field), invalid);
    }
}

TEST_F(ProfileTest, TheMarkerFollowsEveryChangeWhileTheFieldIsFocused)
{
    Open();
    ui::TextField* email = Field("EmailTF");
    email->Focus();
    for (const auto& [text, invalid] : std::vector<std::pair<std::string, bool>>{
             {"a", true}, {"a@b", true}, {"a@b.", false}, {"a@b", true}}) {
        // The field keeps the focus throughout, so each result comes from the change itself and
        // not from leaving the field. The last value repeats "a@b" to show that the marker comes
        // back after a valid text.
        email->SetValue(text);
        EXPECT_EQ(Marked("InvalidEmailTF"), invalid) << text;
    }
    // Values set without notification are not validated.
    email->SetValueWithoutNotify("a@b.c");
    EXPECT_TRUE(Marked("InvalidEmailTF"));
}

TEST_F(ProfileTest, FocusEmptiesAPlaceholderWithoutItsMarkerAndLeavingItEmptyShowsTheMarker)
{
    Open();
    // Emptying the placeholder changes the value too, but the user has not typed yet, so the empty
    // field is not marked until it is left.
    Field("FirstNameTF")->Focus();
    EXPECT_EQ(Value("FirstNameTF"), "");
    EXPECT_FALSE(Marked("InvalidFirstNameTF"));
    // Moving the focus here takes it from FirstNameTF, and that is when the empty first name is
    // marked.
    Field("LastNameTF")->Focus();
    EXPECT_TRUE(Marked("InvalidFirstNameTF"));
    EXPECT_EQ(Value("LastNameTF"), "");

    // Typed text stays on focus.
    Type("FirstNameTF", "Ann");
    Field("LastNameTF")->Focus();
    Field("FirstNameTF")->Focus();
    EXPECT_EQ(Value("FirstNameTF"), "Ann");

    // The confirmation has no validator: its focus hides its marker, leaving it shows none.
    Type("PasswordNewTF", "New-secret-1");
    // The new password is long enough and the confirmation still holds its placeholder, so the
    // press marks the confirmation.
    Press("ContinuePasswordButton");
    EXPECT_TRUE(Marked("InvalidPasswordConfirmTF"));
    Field("PasswordConfirmTF")->Focus();
    EXPECT_FALSE(Marked("InvalidPasswordConfirmTF"));
    EXPECT_EQ(Value("PasswordConfirmTF"), "");
    // Takes the focus from the empty confirmation. With FirstNameTF the same move brought up the
    // marker.
    Field("PasswordNewTF")->Focus();
    EXPECT_FALSE(Marked("InvalidPasswordConfirmTF"));
    // Focusing it again while it holds typed text changes nothing.
    Type("PasswordConfirmTF", "other");
    Press("ContinuePasswordButton");
    Field("PasswordNewTF")->Focus();
    // "other" is typed text and not the placeholder, so focus neither empties the field nor hides
    // the marker set by the press.
    Field("PasswordConfirmTF")->Focus();
    EXPECT_TRUE(Marked("InvalidPasswordConfirmTF"));
    EXPECT_EQ(Value("PasswordConfirmTF"), "other");
    EXPECT_FALSE(log.Has("check code reset failed")) << "a mismatch stops before the length check";
}

TEST_F(ProfileTest, TheDialCodesStartOnTheFirstCountryNamedGreeceInAnyCase)
{
    std::vector<std::string> names;
    // These fill the positions 0 to 79, so "GREECE" lands at 80 with dial code "+81" and "Greece"
    // at 81. Expecting 80 shows that case is ignored and that the first match wins.
    for (int i = 0; i < 80; ++i) {
        names.push_back("Country " + std::to_string(i));
    }
    names.push_back("GREECE");
    names.push_back("Greece");
    Open({}, Countries(names));
    EXPECT_EQ(Dropdown()->index(), 80);
    EXPECT_EQ(Dropdown()->value(), "GREECE (+81)");
    EXPECT_EQ(Dropdown()->choices().front(), "Country 0 (+1)");
}

TEST_F(ProfileTest, WithoutAChosenCountryARegistrationSendsNothingUntilOneIsChosen)
{
    // With no Greece in the list nothing is preselected, and the index stays at -1.
    Open({}, Countries({"Italy", "Cyprus"}));
    EXPECT_EQ(Dropdown()->index(), -1);
    Press("Register0Button");
    // All five text fields get valid values, which leaves the dial code as the only reason to stop
    // the registration.
    Type("EmailTF", "ann@garden.gr");
    Type("FirstNameTF", "Ann");
    Type("LastNameTF", "Lee");
    Type("PhoneTF", "6912345678");
    Type("PasswordTF", "Ann-secret-1");
    Press("RegisterButton");
    EXPECT_TRUE(Marked("InvalidPhoneCodeDropdown"));
    EXPECT_TRUE(log.Has("check failed"));
    EXPECT_FALSE(log.CountContaining("RegisterButton check passed") > 0);
    EXPECT_FALSE(SpinnerShown());

    // Choosing a country hides the marker at once, with no second press.
    Dropdown()->SetIndex(1);
    EXPECT_FALSE(Marked("InvalidPhoneCodeDropdown"));
    // Takes the choice back, so the next press has to refuse again.
    Dropdown()->SetIndex(-1);
    Press("RegisterButton");
    EXPECT_TRUE(Marked("InvalidPhoneCodeDropdown"));
    Press("Register0Button");  // the screen shown again
    EXPECT_FALSE(Marked("InvalidPhoneCodeDropdown"));
}

TEST_F(ProfileTest, ABadCountryListIsAnErrorWithItsPlaceAndLeavesNoChoices)
{
    const auto path = dir / "countries.json";
    // The dial code is a number where a string is expected. It sits on the second line of the
    // file, which is the ":2:" looked for in the log.
    std::ofstream(path) << "{\"countries\": [\n  {\"name\": \"Greece\", \"dial_code\": 30}\n]}";
    Open({}, path);
    EXPECT_TRUE(log.CountContaining(path.string() + ":2:") > 0) << log.Dump();
    EXPECT_TRUE(Dropdown()->choices().empty());
    EXPECT_EQ(Dropdown()->index(), -1);
}

// A country list that cannot be read at all, and the error that names it.
struct UnreadableList
{
    // Also serves as the last part of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    bool folder;  // a folder in the file's place, else nothing there
    // The text that follows the path and a colon in the log.
    const char* error;
};

// Joins the overlay fixture with a parameter, so that the test can use Open and the log as well as
// GetParam.
class UnreadableCountryListTest : public ProfileTest, public testing::WithParamInterface<UnreadableList>
{
};

TEST_P(UnreadableCountryListTest, IsAnErrorNamingTheFileAndLeavesNoChoices)
{
    const auto path = dir / "countries.json";
    // The two cases fail at different points: with nothing at the path the opening fails, with a
    // folder the reading does.
    if (GetParam().folder) {
        std::filesystem::create_directory(path);
    }
    Open({}, path);
    // Exactly one line, so the failure is neither swallowed nor reported twice.
    EXPECT_EQ(log.CountContaining(path.string() + ": " + GetParam().error), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("malformed JSON"), 0) << "it was never read";
    EXPECT_TRUE(Dropdown()->choices().empty());
    EXPECT_EQ(Dropdown()->index(), -1);
}

INSTANTIATE_TEST_SUITE_P(Lists, UnreadableCountryListTest,
                         testing::Values(UnreadableList{"Missing", false, "cannot open file"},
                                         UnreadableList{"Folder", true, "cannot read file"}),
                         [](const testing::TestParamInfo<UnreadableList>& info) { return info.param.name; });

TEST_F(ProfileTest, PagesOpenInTheInAppBrowserWithTheProfileOptions)
{
    // A configured site: the in-app browser opens only its https addresses.
    setenv("GARDEN_SERVER", "garden.test", 1);
    // Init reads the variable, which is removed right afterwards so that it does not leak into
    // later tests of the same process. The addresses compared below come from the static members
    // of QuilloConfig.
    ASSERT_TRUE(garden::QuilloConfig::Init(engine::Configuration()).ok());
    unsetenv("GARDEN_SERVER");
    Open();
    Press("TermsButton");
    Press("PrivacyButton");
    manager->ShowBookATour();  // nobody signed in: at once, without a token
    manager->ShowEvents();
    // Fatal, because the checks below index all four entries, which stand in the order of the
    // calls above.
    ASSERT_EQ(browser.opened().size(), 4u);
    EXPECT_EQ(browser.opened()[0].url, garden::QuilloConfig::pdfjs + garden::QuilloConfig::termspdf);
    EXPECT_EQ(browser.opened()[1].url, garden::QuilloConfig::pdfjs + garden::QuilloConfig::privacypdf);
    EXPECT_EQ(browser.opened()[2].url, garden::QuilloConfig::amelia_tours);
    EXPECT_EQ(browser.opened()[3].url, garden::QuilloConfig::amelia_events);
    const devices::BrowserOptions& options = browser.opened()[0].options;
    // Comparing the JSON forms covers every option that ToJson writes in one check; the lines
    // after it pin down the actual values.
    EXPECT_EQ(devices::ToJson(options), devices::ToJson(manager->_inAppBrowserOptions));
    EXPECT_EQ(options.title, "");
    EXPECT_EQ(options.backButtonText, "← BACK TO MAIN MENU");
    EXPECT_EQ(options.textColor, "#222222");
    EXPECT_EQ(options.backButtonMargin, "10");
    EXPECT_TRUE(options.portraitLock);
    EXPECT_TRUE(options.hideHistoryButtons);
    EXPECT_FALSE(options.landscapeLock || options.hideTopBar || options.urlAsTitle || options.pinchZoom ||
                 options.mixedContent || options.wideViewport || options.hideSpinner);
    EXPECT_FALSE(options.barColor.has_value());
    EXPECT_FALSE(SpinnerShown());
}

TEST_F(ProfileTest, OnlyTheVisitorsSignOutClearsTheBrowserCache)
{
    Open();
    struct Case
    {
        const char* button;
        int clears;
    };
    // The browser's count runs on through the loop, so the order matters. The provider comes first
    // and leaves it at 0, then the visitor raises it to 1; the other way round the provider would
    // find 1.
    for (const auto& [button, clears] :
         std::vector<Case>{{"ProviderSignOutButton", 0}, {"SignOutButton", 1}}) {
        SCOPED_TRACE(button);
        // Stored credentials and typed text are put in place first, so that the sign-out has
        // something to remove in each round.
        credentials.Store({{"email", "ann@garden.gr"}, {"password", "Ann-secret-1"}});
        Type("EmailSignInTF", "ann@garden.gr");
        Type("PasswordSignInTF", "Ann-secret-1");
        // The expected count doubles as the provider flag: 0 belongs to the row with the
        // provider's button.
        manager->UseLoggedInUserDataToPopulateScreens(Person(std::nullopt, clears == 0));
        Press(button);
        EXPECT_EQ(Screen(), "SignInGroupBox");
        EXPECT_EQ(Value("EmailSignInTF"), manager->_defaultTextFieldsValues.at("EmailSignInTF"));
        EXPECT_EQ(Value("PasswordSignInTF"), manager->_defaultTextFieldsValues.at("PasswordSignInTF"));
        EXPECT_EQ(credentials.Get("email"), "") << "signed out";
        EXPECT_EQ(browser.cacheClears(), clears);
    }
}

TEST_F(ProfileTest, DeletionScreenHidesItsErrorAndCancelGoesBackAndNobodySignedInSendsNothing)
{
    Open();
    // Fills the page only. The account service itself has no signed-in user, which the
    // confirmation further down relies on.
    manager->UseLoggedInUserDataToPopulateScreens(Person(std::nullopt));
    // Shown by hand, as if left over from an earlier attempt, so that opening the deletion screen
    // has something to hide.
    Find("ErrorOnDelete")->style().SetDisplay(ui::Display::Flex);
    Press("DeleteProfileButton");
    EXPECT_EQ(Screen(), "DeleteProfile");
    EXPECT_FALSE(Displayed("ErrorOnDelete"));
    Press("CancelDeleteButton");
    EXPECT_EQ(Screen(), "LoggedInGroupBox");

    Press("DeleteProfileButton");
    Press("ConfirmDeleteButton");  // nobody is signed in to the service
    EXPECT_EQ(Screen(), "SignInGroupBox");
    EXPECT_FALSE(SpinnerShown());
    EXPECT_FALSE(log.CountContaining("DeleteAmeliaUser") > 0) << log.Dump();
}

TEST_F(ProfileTest, RegisterFormClearsTheOtherFormsFieldsAndForgotLeadsToTheFirstResetStep)
{
    Open();
    Type("EmailSignInTF", "ann@garden.gr");
    Type("FirstNameTF", "Ann");
    Type("EmailTF", "typed@garden.gr");
    // Opening the form resets the fields of the sign-in screen as well as its own, so nothing
    // typed earlier turns up in either.
    Press("Register0Button");
    EXPECT_EQ(Screen(), "RegisterGroupBox");
    EXPECT_EQ(Value("EmailSignInTF"), manager->_defaultTextFieldsValues.at("EmailSignInTF"));
    EXPECT_EQ(Value("FirstNameTF"), manager->_defaultTextFieldsValues.at("FirstNameTF"));
    EXPECT_EQ(Value("EmailTF"), manager->_defaultTextFieldsValues.at("EmailTF"));
    Press("ForgotPasswordButton");
    EXPECT_EQ(Screen(), "Reset1");
}

}  // namespace
