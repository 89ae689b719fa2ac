/*
 * Plays whole visits to the profile overlay: registering, signing in as customer or employee,
 * resetting a password, deleting an account, opening booking pages and coming back with a stored
 * sign-in. Each test types and presses in the overlay, runs frames until the site has answered,
 * and then compares both ends: the screen, texts and markers on one side, and the site's store and
 * request counts, the kept credentials and the opened pages on the other. Checks placed right
 * after a press, before any frame runs, cover what the overlay does at once.
 */
#include "account/account_fixture.h"
#include "backends/sim/recording_in_app_browser.h"
#include "platform/devices/action_record.h"
#include "platform/ui/ui_document.h"
#include "profile_screen.h"

#include <gmock/gmock.h>

namespace {

using account::test::QuilloConfig;
using garden::DefaultChoice;
using ::testing::StartsWith;

// The overlay against a fresh, seeded garden site over HTTPS, as a visitor uses it: typing into
// its fields and pressing its buttons, frames running until the site has answered.
class ProfileFlowTest : public account::test::AccountTest, public profile::test::ProfileScreen
{
protected:
    // The order matters. The account service comes first, then the UI, because Add looks up the
    // document library on the player, then the browser, so that it is in place when the manager
    // starts. The closing frame is what starts the manager. If the document cannot be read, Add
    // returns null and the test body is skipped.
    void SetUp() override
    {
        AccountTest::SetUp();
        ui::InstallUi(player, panel);
        player.Provide<devices::InAppBrowser>(&browser);
        ASSERT_NE(Add(player), nullptr);
        Frame();
    }

    // Types a secret: no log line may hold it.
    void TypeSecret(std::string_view field, const std::string& secret)
    {
        secrets.push_back(secret);
        Type(field, secret);
    }
    void SignInWith(const std::string& email, const std::string& password)
    {
        Type("EmailSignInTF", email);
        TypeSecret("PasswordSignInTF", password);
        Press("SignInButton");
    }
    // Frames until `screen` shows and the spinner is gone.
    bool ReachScreen(const std::string& screen)
    {
        // Both conditions are needed: a screen can already be showing while the spinner still lies
        // over it and the answer is outstanding.
        return StepUntil([&] { return Screen() == screen && !SpinnerShown(); });
    }
    // Frames until the spinner is gone.
    bool Answered()
    {
        return StepUntil([&] { return !SpinnerShown(); });
    }

    // Declared before `browser`, whose constructor takes it, because members are built in order of
    // declaration.
    devices::ActionRecord record;
    backends::sim::RecordingInAppBrowser browser{record};
};

TEST_F(ProfileFlowTest, ARegistrationWithEveryFieldAtItsPlaceholderShowsFiveMarkersAndSendsNothing)
{
    Press("Register0Button");
    Press("RegisterButton");
    for (const char* marker : {"InvalidEmailTF", "InvalidFirstNameTF", "InvalidLastNameTF", "InvalidPhoneTF",
                               "InvalidPasswordTF"}) {
        EXPECT_TRUE(Marked(marker)) << marker;
    }
    EXPECT_FALSE(Marked("InvalidPhoneCodeDropdown")) << "Greece is chosen";
    EXPECT_TRUE(log.Has("check failed"));
    // Runs on before counting; otherwise zero requests could merely mean that one had not gone out
    // yet.
    Settle();
    EXPECT_FALSE(SpinnerShown());
    EXPECT_EQ(Requests("/wp/v2/users"), 0u);
    EXPECT_EQ(log.CountContaining("RegisterWordpressUser"), 0);
}

TEST_F(ProfileFlowTest, ANewVisitorRegistersWithTheDialCodeBeforeTheNumberAndLandsOnTheirPage)
{
    Press("Register0Button");
    Type("EmailTF", "zoe@garden.test");
    Type("FirstNameTF", "Ζωή");
    Type("LastNameTF", "Παπαδάκη");
    // Looks the country up by name, so the test does not depend on its position in the list.
    // Cyprus has the code +357, which put before 99123456 gives the stored +35799123456.
    Dropdown()->SetIndex(DefaultChoice(Dropdown()->choices(), "Cyprus"));
    Type("PhoneTF", "99123456");
    TypeSecret("PasswordTF", "Zoe-secret-1");
    Press("RegisterButton");
    // No frame has run since the press, so the spinner must come up within the press itself.
    EXPECT_TRUE(SpinnerShown());
    EXPECT_TRUE(log.Has("RegisterButton check passed"));
    ASSERT_TRUE(ReachScreen("LoggedInGroupBox")) << log.Dump();
    EXPECT_EQ(Text("Fullname"), "Ζωή Παπαδάκη");
    EXPECT_EQ(Text("LastAppointment"), "-");
    ASSERT_NE(server->loggedInUser, nullptr);
    EXPECT_EQ(Text("TotalAppointments"), "0");
    // The site's booking customer holds what the form sent.
    auto stored = site->store().AmeliaUserById(std::stoll(server->loggedInUser->id.value_or("0")));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->phone, "+35799123456");
    EXPECT_EQ(stored->countryPhoneIso, "CY");
    EXPECT_EQ(stored->firstName, "Ζωή");
    EXPECT_EQ(credentials.Get("email"), "zoe@garden.test");
    EXPECT_FALSE(Marked("RegisterErrorMsgGroup"));

    // The same e-mail again: the site's message in the error group, and the form stays.
    Press("SignOutButton");
    Press("Register0Button");
    Type("EmailTF", "zoe@garden.test");
    Type("FirstNameTF", "Zoe");
    Type("LastNameTF", "Lee");
    Type("PhoneTF", "6912345678");
    TypeSecret("PasswordTF", "Zoe-secret-2");
    Press("RegisterButton");
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Screen(), "RegisterGroupBox");
    EXPECT_TRUE(Marked("RegisterErrorMsgGroup"));
    EXPECT_FALSE(Text("RegisterErrorMsgLabel").empty());
    // The group stays until the overlay is closed and reopened in a new run: no switch hides it.
    Press("Register0Button");
    EXPECT_TRUE(Marked("RegisterErrorMsgGroup"));
}

TEST_F(ProfileFlowTest, AnEmptyPasswordIsNotRefusedHereButBySiteAndShowsWrongCredentials)
{
    Register("ann@garden.test", "Ann-secret-1");
    Type("EmailSignInTF", "ann@garden.test");
    // Entering and leaving the field without typing ends with an empty value, so the press below
    // submits an empty password.
    Field("PasswordSignInTF")->Focus();
    Field("PasswordSignInTF")->Blur();
    EXPECT_EQ(Value("PasswordSignInTF"), "");
    Press("SignInButton");
    EXPECT_TRUE(log.Has("SignInButton check passed"));
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(Marked("WrongCredentials"));
    EXPECT_EQ(Screen(), "SignInGroupBox");
    // One token request shows that the refusal came from the site and not from a check in the
    // form.
    EXPECT_EQ(Requests("mo-jwt"), 1u);

    // The right password: the marker goes with the token, the visitor's page shows.
    TypeSecret("PasswordSignInTF", "Ann-secret-1");
    Press("SignInButton");
    ASSERT_TRUE(ReachScreen("LoggedInGroupBox"));
    EXPECT_FALSE(Marked("WrongCredentials"));
    EXPECT_EQ(Text("Fullname"), "Ann Lee");
}

// The overlay does not ask which kind of user is signing in. The customer look-up is made first,
// and after its refusal the provider look-up succeeds, hence exactly one request to each.
TEST_F(ProfileFlowTest, AnEmployeeSignsInAfterOneRefusedCustomerLookUp)
{
    const auto& staff = report.staff.front();
    SignInWith(staff.login, staff.password);
    ASSERT_TRUE(ReachScreen("ProviderLoggedInGroupBox")) << log.Dump();
    EXPECT_EQ(Requests("/api/v1/users/customers"), 1u);
    EXPECT_EQ(Requests("/api/v1/users/providers"), 1u);
    ASSERT_NE(server->loggedInUser, nullptr);
    EXPECT_TRUE(server->loggedInUser->isProvider);
    EXPECT_EQ(Text("ProviderFullname"), server->loggedInUser->firstName.value_or("") + " " +
                                            server->loggedInUser->lastName.value_or(""));

    // The employee panel with the token; signing out keeps the browser's cache.
    Press("ProviderPanelButton");
    ASSERT_TRUE(StepUntil([&] { return browser.opened().size() == 1; }));
    EXPECT_THAT(browser.opened()[0].url,
                StartsWith(QuilloConfig::amelia_employee_panel_url + "?mo_jwt_token="));
    // The token has just travelled in a URL, so it is held to the same rule as a typed secret.
    secrets.push_back(server->loggedInUser->token.jwt_token);
    Press("ProviderSignOutButton");
    EXPECT_EQ(Screen(), "SignInGroupBox");
    // Differs from the customer's sign-out, which clears the cache once.
    EXPECT_EQ(browser.cacheClears(), 0);
    EXPECT_EQ(server->loggedInUser, nullptr);
}

// Walks through the three reset steps and tries two kinds of bad code on the way: one of the wrong
// length, stopped by the form, and one of the right length, refused by the site. Each has its own
// marker.
TEST_F(ProfileFlowTest, APasswordIsResetWithTheMailedCodeAndAShortCodeIsRefusedHere)
{
    Register("reset@garden.test", "Old-secret-1");
    Press("ForgotPasswordButton");
    Type("EmailResetTF", "reset@garden.test");
    Press("ConfirmEmailButton");
    ASSERT_TRUE(ReachScreen("Reset2"));
    EXPECT_EQ(Value("EmailResetTF"), "reset@garden.test");
    const std::string code = CodeFor("reset@garden.test");
    ASSERT_EQ(code.size(), 8u);

    // Five of the eight characters: too short for the form's own check, so no validate request may
    // follow.
    Type("CodeResetTF", code.substr(0, 5));
    Press("VerifyProceedButton");
    EXPECT_TRUE(log.Has("check code reset failed"));
    EXPECT_TRUE(Marked("InvalidCodeResetTF"));
    Settle();
    EXPECT_EQ(Requests("validate"), 0u);

    // Eight characters pass the form's check, so this code does reach the site and brings up
    // WrongCode instead of InvalidCodeResetTF.
    Type("CodeResetTF", "ZZZZZZZZ");
    Press("VerifyProceedButton");
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(Marked("WrongCode"));
    EXPECT_EQ(Screen(), "Reset2");

    Type("CodeResetTF", code);
    Press("VerifyProceedButton");
    ASSERT_TRUE(ReachScreen("Reset3"));
    EXPECT_FALSE(Marked("WrongCode"));
    TypeSecret("PasswordNewTF", "New-secret-2");
    TypeSecret("PasswordConfirmTF", "New-secret-2");
    Press("ContinuePasswordButton");
    ASSERT_TRUE(ReachScreen("LoggedInGroupBox")) << log.Dump();
    EXPECT_EQ(credentials.Get("password"), "New-secret-2");
    // The new password has replaced the old one on the site as well: the old one no longer gets a
    // token.
    EXPECT_FALSE(Token("reset@garden.test", "Old-secret-1").second);
}

// The site answers an unknown address with a 500, which only the log shows. The visitor moves on
// to the code step just as with a known address, but no mail is sent.
TEST_F(ProfileFlowTest, AResetForAnUnknownAddressStillLeadsToTheCodeStep)
{
    Press("ForgotPasswordButton");
    Type("EmailResetTF", "nobody@garden.test");
    Press("ConfirmEmailButton");
    ASSERT_TRUE(ReachScreen("Reset2"));
    EXPECT_TRUE(log.Has("ResetPassword Error: HTTP/1.1 500 Internal Server Error")) << log.Dump();
    EXPECT_TRUE(site->outbox().Messages().empty());
}

TEST_F(ProfileFlowTest, ADeletionRefusedByAFutureBookingShowsWhyAndKeepsTheVisitorSignedIn)
{
    auto visitor = Register("del@garden.test", "Del-secret-5");
    const int64_t tour = site->store().Tours().front().id;
    // Booked one day (86400 seconds) ahead, and before the sign-in, so that the page already
    // counts it.
    site->store().BookTour(tour, visitor.customerId, now + 86400, "approved");
    SignInWith("del@garden.test", "Del-secret-5");
    ASSERT_TRUE(ReachScreen("LoggedInGroupBox"));
    EXPECT_EQ(Text("TotalAppointments"), "1");
    EXPECT_NE(Text("LastAppointment"), "-");

    Press("DeleteProfileButton");
    EXPECT_EQ(Screen(), "DeleteProfile");
    Press("ConfirmDeleteButton");
    EXPECT_TRUE(SpinnerShown());
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(Displayed("ErrorOnDelete"));
    EXPECT_EQ(Text("ErrorOnDeleteMsg"),
              "HTTP/1.1 409 Conflict User can not be deleted because of the future booking.");
    EXPECT_EQ(Screen(), "DeleteProfile");
    // A refused deletion must leave both the signed-in user and the stored credentials untouched.
    EXPECT_NE(server->loggedInUser, nullptr);
    EXPECT_EQ(credentials.Get("email"), "del@garden.test");

    // Two days on, the booking made for one day ahead lies a day back. The same button then
    // succeeds without the screen being reopened.
    now += 2 * 86400;  // the booking is past
    Press("ConfirmDeleteButton");
    ASSERT_TRUE(ReachScreen("SignInGroupBox"));
    EXPECT_FALSE(Displayed("ErrorOnDelete"));
    EXPECT_EQ(server->loggedInUser, nullptr);
    EXPECT_EQ(credentials.Get("email"), "");
}

TEST_F(ProfileFlowTest, BookingPagesCarryTheTokenOnlyWhileOneCanBeHad)
{
    Register("tours@garden.test", "Tours-secret-1");
    manager->ShowBookATour();
    // Checked without running a frame: with nobody signed in there is no token to wait for.
    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(browser.opened()[0].url, QuilloConfig::amelia_tours) << "signed out: at once, no token";

    SignInWith("tours@garden.test", "Tours-secret-1");
    ASSERT_TRUE(ReachScreen("LoggedInGroupBox"));
    const std::string token = server->loggedInUser->token.jwt_token;
    secrets.push_back(token);
    // Two requests in a row without waiting between them; the pages must still open in the order
    // asked for, events at index 1 and the panel at index 2.
    manager->ShowEvents();
    Press("MyBookings");
    ASSERT_TRUE(StepUntil([&] { return browser.opened().size() == 3; }));
    EXPECT_EQ(browser.opened()[1].url, QuilloConfig::amelia_events + "?mo_jwt_token=" + token);
    EXPECT_EQ(browser.opened()[2].url, QuilloConfig::amelia_customer_panel_url + "?mo_jwt_token=" + token);

    // The token has expired and cannot be renewed: the tours open without it, the panel not at all.
    server->loggedInUser->password = "no-longer-right";
    clock = int64_t(server->loggedInUser->token.jwt_token_expires_in) + 1;
    manager->ShowBookATour();
    ASSERT_TRUE(StepUntil([&] { return browser.opened().size() == 4; }));
    EXPECT_EQ(browser.opened()[3].url, QuilloConfig::amelia_tours);
    Press("MyBookings");
    // No page will open, so the log is the only sign that the attempt is over. The first of the
    // two entries comes from the tours above, the second from this press.
    ASSERT_TRUE(StepUntil([&] { return log.Count("failed to AddJwtTokenToURLAndRefreshIfNeeded") == 2; }));
    Settle();
    EXPECT_EQ(browser.opened().size(), 4u);

    // The visitor's sign-out clears the browser's cache.
    Press("SignOutButton");
    EXPECT_EQ(browser.cacheClears(), 1);
}

TEST_F(ProfileFlowTest, OpeningWithAStoredSignInShowsTheVisitorsPageUnderTheSpinnerFirst)
{
    Register("back@garden.test", "Back-secret-1");
    // Added by hand because this password is never typed through TypeSecret.
    secrets.push_back("Back-secret-1");
    // Stored after the manager has started, so it is ShowUserProfile that has to pick the sign-in
    // up.
    credentials.Store({{"email", "back@garden.test"}, {"password", "Back-secret-1"}});
    manager->ShowUserProfile();
    // These three checks run before any frame, so they see the overlay as the call itself leaves
    // it, with the sign-in still under way.
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(SpinnerShown());
    EXPECT_EQ(Screen(), "SignInGroupBox") << "the screen shown before stays under the spinner";
    ASSERT_TRUE(ReachScreen("LoggedInGroupBox")) << log.Dump();
    EXPECT_EQ(Text("Fullname"), "Ann Lee");
    EXPECT_TRUE(log.Has("InitUIWithLoggedInUserIfAny: DONE"));
}

}  // namespace
