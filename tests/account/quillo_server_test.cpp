/*
 * Drives the account client against a running garden site and checks what each operation leaves
 * behind. An operation is an engine task: the fixture runs it until its callback has counted a
 * call, and the test then reads the callback's result, the signed-in person, the stored
 * credentials, the log and the site's own answers. Two times are in play: now is the site's, which
 * stamps tokens and dates bookings, while clock is the client's, against which it judges a token's
 * expiry. Most cases register a visitor first, since signing in, renewing, resetting and deleting
 * need an account on the site.
 */
#include "account_fixture.h"

namespace account::test {
namespace {

using site::test::Answer;

// Registration has two steps tied by one id: the site user's id lands in the visitor's externalId
// and is sent on as the booking customer's externalId. On success the callback gets the booking
// step's JSON, which is why the body can be parsed for the customer.
TEST_F(AccountTest, RegisterCreatesTheSiteUserThenTheBookingCustomer)
{
    auto ann = NewVisitor("ann@garden.test", "Ann-secret-1");
    auto [body, ok] = Register(ann);
    ASSERT_TRUE(ok) << body;
    EXPECT_NE(body.find("Successfully added new user."), std::string::npos) << body;
    ASSERT_TRUE(ann->externalId.has_value());
    // The id is kept as text on the visitor but comes back as a number in the booking JSON, so it
    // is parsed before the two are compared.
    const auto user = garden::ParseInt32(*ann->externalId);
    ASSERT_TRUE(user.has_value()) << *ann->externalId;
    const auto customer = engine::Json::parse(body)["data"]["user"];
    EXPECT_EQ(customer["externalId"], *user);
    EXPECT_EQ(customer["countryPhoneIso"], "gr");
    EXPECT_TRUE(log.Has("id: " + *ann->externalId)) << log.Dump();

    int calls = 0;
    std::optional<std::vector<std::string>> roles;
    Run(server->RolesOfWordpressUser(*user,
                                     [&](auto got, bool rolesOk) {
                                         ++calls;
                                         // A failed answer is stored as nullopt, so it cannot
                                         // equal the expected list of roles below.
                                         roles = rolesOk ? got : std::nullopt;
                                     }),
        calls);
    EXPECT_EQ(roles, std::vector<std::string>{"wpamelia-customer"});

    // The same e-mail again: the site's message, and no second booking customer.
    auto again = NewVisitor("ann@garden.test", "Ann-secret-2");
    // The site refuses in the first step, so no id is written to the visitor and the booking step
    // is not reached.
    auto [message, twice] = Register(again);
    EXPECT_FALSE(twice);
    EXPECT_EQ(message, "Sorry, that username already exists!");
    EXPECT_FALSE(again->externalId.has_value());
    // Asks the booking side directly, with the @ written as %40 in the query. One hit means that
    // the refused registration added no second customer.
    EXPECT_EQ(client->Get(CustomersCall() + "&search=ann%40garden.test", {AmeliaKey()})
                  .json["data"]["users"]
                  .size(),
              1u);
}

// The two steps are not undone together: when the booking step refuses, the site user made just
// before it remains, and externalId still names it.
TEST_F(AccountTest, ARefusedBookingStepHandsItsBodyOnAndKeepsTheSiteUser)
{
    // Makes a booking customer without a site user. The e-mail is then free for the first step of
    // Register but taken for the second, which is the only way to fail between them here.
    Answer booked = client->Post(
        CustomersCall(), {{"firstName", "B"}, {"lastName", "C"}, {"email", "bo@garden.test"}}, {AmeliaKey()});
    ASSERT_EQ(booked.status, 200);
    auto bo = NewVisitor("bo@garden.test", "Bo-secret-77");
    auto [body, ok] = Register(bo);
    EXPECT_FALSE(ok);
    EXPECT_NE(body.find("Email already exist."), std::string::npos) << body;
    EXPECT_TRUE(bo->externalId.has_value()) << "the site user was made and stays";
}

// The site's customer search matches parts of an address, so the client has to compare the whole
// e-mail itself, ignoring case.
TEST_F(AccountTest, SignInTakesOnlyTheEntryWithThatVeryEmail)
{
    Register("joann@garden.test", "Joann-secret-9", "Jo", "Ann");
    auto nobody = SignIn("ann@garden.test", "Ann-secret-1");
    EXPECT_EQ(nobody, nullptr) << "the partial match joann@ must not sign ann@ in";
    EXPECT_EQ(server->loggedInUser, nullptr);
    // A failed sign-in must not write to the credential store at all, not even an unchanged value.
    EXPECT_EQ(credentials.commits(), 0);

    auto visitor = Register("ann@garden.test", "Ann-secret-1", "Ann", "Lee");
    // Typed in another case than registered: the entry still matches, and the person and the store
    // keep the spelling that was typed.
    auto ann = SignIn("ANN@Garden.test", "Ann-secret-1");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(server->loggedInUser, ann);
    EXPECT_EQ(ann->id, std::to_string(visitor.customerId));
    EXPECT_EQ(ann->externalId, std::to_string(visitor.userId));
    EXPECT_EQ(ann->firstName, "Ann");
    EXPECT_EQ(ann->email, "ANN@Garden.test");
    EXPECT_EQ(ann->token.jwt_token, "t0ken-of-the-test");
    EXPECT_EQ(ann->totalAppointments, "0");
    EXPECT_FALSE(ann->countryPhoneIso.has_value());
    EXPECT_FALSE(ann->isProvider);
    EXPECT_EQ(credentials.Get("email"), "ANN@Garden.test");
    EXPECT_EQ(credentials.Get("password"), "Ann-secret-1");

    // Signing out forgets the person and both stored credentials, so a later restore finds nothing
    // to sign in with.
    server->SignOut();
    EXPECT_EQ(server->loggedInUser, nullptr);
    EXPECT_EQ(credentials.Get("email"), "");
    EXPECT_EQ(credentials.Get("password"), "");
}

// The same login and password lead to different results by the kind of sign-in: the customer
// search does not find a provider, the employee search does.
TEST_F(AccountTest, AProviderSignsInAsAnEmployeeOnly)
{
    const auto& staff = report.staff.front();
    EXPECT_EQ(SignIn(staff.login, staff.password), nullptr);
    EXPECT_EQ(server->loggedInUser, nullptr);
    auto employee = SignIn(staff.login, staff.password, /*provider=*/true);
    ASSERT_NE(employee, nullptr);
    EXPECT_TRUE(employee->isProvider);
    EXPECT_TRUE(employee->id.has_value());
    // These three fields belong to customers; for an employee they stay unset rather than zero or
    // empty.
    EXPECT_FALSE(employee->lastAppointment.has_value());
    EXPECT_FALSE(employee->totalAppointments.has_value());
    EXPECT_FALSE(employee->countPendingAppointments.has_value());
    EXPECT_EQ(credentials.Get("email"), staff.login);
}

TEST_F(AccountTest, DeleteRemovesTheCustomerAndItsSiteUserUnlessABookingStands)
{
    auto visitor = Register("del@garden.test", "Del-secret-5");
    auto person = SignIn("del@garden.test", "Del-secret-5");
    ASSERT_NE(person, nullptr);
    const int64_t tour = site->store().Tours().front().id;
    // The booking lies one day (86400 s) ahead of the site's time, so it still stands when the
    // first deletion is tried.
    site->store().BookTour(tour, visitor.customerId, now + 86400, "approved");

    auto remove = [&] {
        int calls = 0;
        std::pair<std::string, bool> got;
        Run(server->DeleteAmeliaUser(person,
                                     [&](std::string message, bool ok) {
                                         ++calls;
                                         got = {message, ok};
                                     }),
            calls);
        return got;
    };
    auto refused = remove();
    // On refusal the message is the HTTP status line; on success it is the text from the site's
    // answer.
    EXPECT_EQ(refused, std::make_pair(std::string("HTTP/1.1 409 Conflict"), false));
    EXPECT_TRUE(log.Has(" DeleteAmeliaUser Error: HTTP/1.1 409 Conflict")) << log.Dump();

    now += 2 * 86400;  // the booking is past
    auto deleted = remove();
    EXPECT_EQ(deleted, std::make_pair(std::string("Successfully deleted user."), true));
    // The site user is looked up separately, since deleting the customer has to take its site user
    // along.
    Answer user = client->Get("/wp-json/wp/v2/users/" + std::to_string(visitor.userId) + "?context=edit",
                              {AdminAuth()});
    EXPECT_EQ(user.status, 404);

    int calls = 0;
    bool ok = true;
    Run(server->DeleteWordpressUser(int32_t(visitor.userId),
                                    [&](bool got) {
                                        ++calls;
                                        ok = got;
                                    }),
        calls);
    EXPECT_FALSE(ok) << "a user that is gone cannot be deleted";
}

TEST_F(AccountTest, TokenForGoodAndRefusedCredentials)
{
    Register("tok@garden.test", "Tok-secret-3");
    auto [token, ok] = Token("tok@garden.test", "Tok-secret-3");
    ASSERT_TRUE(ok);
    EXPECT_FALSE(token.jwt_token.empty());
    // The site grants 3600 seconds and the client stores the moment of expiry: with now at 1000 it
    // would be 4600.
    EXPECT_EQ(token.jwt_token_expires_in, uint32_t(now + 3600)) << "an absolute time";

    auto [none, refused] = Token("tok@garden.test", "wrong-password");
    EXPECT_FALSE(refused);
    // A refusal hands over a default token, with empty text and expiry 0, instead of leftovers of
    // an earlier one.
    EXPECT_EQ(none.jwt_token, "");
    EXPECT_EQ(none.jwt_token_expires_in, 0u);
    EXPECT_TRUE(log.Has("RequestJwtToken, error: HTTP/1.1 400 Bad Request")) << log.Dump();
}

// Walks the client's clock over the expiry: before it the token is used as it is, at the very
// second the link is not valid yet nothing is renewed, and from one second after it a new token is
// fetched.
TEST_F(AccountTest, RenewalAtTheExpiryBoundaries)
{
    Register("ren@garden.test", "Ren-secret-4");
    auto person = SignIn("ren@garden.test", "Ren-secret-4");
    ASSERT_NE(person, nullptr);
    // Drops the token from the sign-in, so that the first link has to fetch one from the site.
    person->token = MyToken();

    auto link = [&] {
        int calls = 0;
        std::pair<std::string, bool> got;
        Run(server->AddJwtTokenToURLAndRefreshIfNeeded(QuilloConfig::amelia_tours, person,
                                                       [&](std::string url, bool ok) {
                                                           ++calls;
                                                           got = {url, ok};
                                                       }),
            calls);
        return got;
    };
    // The default token is always renewed.
    auto first = link();
    ASSERT_TRUE(first.second);
    const MyToken issued = person->token;
    secrets.push_back(issued.jwt_token);
    EXPECT_EQ(first.first, QuilloConfig::amelia_tours + "?mo_jwt_token=" + issued.jwt_token);
    EXPECT_EQ(issued.jwt_token_expires_in, uint32_t(now + 3600));

    // The count of token requests so far; an unchanged count shows that a link was built without
    // asking the site.
    const size_t tokens = Requests("mo-jwtv");
    struct Case
    {
        int64_t offset;  // of the clock from the expiry
        bool renewed;
        bool ok;
    };
    for (const Case c : {Case{-1, false, true}, Case{0, false, false}}) {
        clock = issued.jwt_token_expires_in + c.offset;
        auto got = link();
        EXPECT_EQ(got.second, c.ok) << c.offset;
        EXPECT_EQ(person->token.jwt_token, issued.jwt_token) << c.offset;
        EXPECT_EQ(Requests("mo-jwtv"), tokens) << c.offset;
    }
    // One second past the expiry: renewed, with a token of the site's later time.
    clock = issued.jwt_token_expires_in + 1;
    // The site's time moves along, because the new expiry is counted from it and not from the
    // client's clock.
    now = clock;
    auto renewed = link();
    EXPECT_TRUE(renewed.second);
    EXPECT_EQ(person->token.jwt_token_expires_in, uint32_t(clock + 3600));
    secrets.push_back(person->token.jwt_token);

    // A renewal the site refuses keeps the old token, and the link is not valid.
    const MyToken old = person->token;
    clock = old.jwt_token_expires_in + 10;
    // Renewal signs in again with the person's own password, so a wrong one here makes the site
    // refuse it.
    person->password = "changed-elsewhere";
    auto refused = link();
    EXPECT_FALSE(refused.second);
    EXPECT_EQ(refused.first, QuilloConfig::amelia_tours + "?mo_jwt_token=" + old.jwt_token);
    EXPECT_EQ(person->token.jwt_token, old.jwt_token);
}

TEST_F(AccountTest, APasswordIsResetInThreeStepsWithTheMailedCode)
{
    Register("reset@garden.test", "Old-secret-1");
    auto step = [&](engine::Task task, bool& ok, int& calls) { Run(std::move(task), calls); };
    // Runs one step to its callback and returns the reported success. The flag starts false, so
    // only a callback that says true counts.
    auto run = [&](auto&& start) {
        int calls = 0;
        bool ok = false;
        step(start([&](bool got) {
                 ++calls;
                 ok = got;
             }),
             ok, calls);
        return ok;
    };
    EXPECT_TRUE(run([&](auto cb) { return server->ResetPassword("reset@garden.test", cb); }));
    const std::string code = CodeFor("reset@garden.test");
    ASSERT_FALSE(code.empty());
    // A wrong guess must not use up the mailed code, and neither does checking the right one: the
    // same code is still needed by SetPassword.
    EXPECT_FALSE(run([&](auto cb) { return server->ValidateCode("reset@garden.test", "00000000", cb); }));
    EXPECT_TRUE(run([&](auto cb) { return server->ValidateCode("reset@garden.test", code, cb); }));
    secrets.push_back("New-secret-2");
    EXPECT_TRUE(
        run([&](auto cb) { return server->SetPassword("reset@garden.test", code, "New-secret-2", cb); }));
    EXPECT_TRUE(Token("reset@garden.test", "New-secret-2").second);
    EXPECT_FALSE(Token("reset@garden.test", "Old-secret-1").second);
    EXPECT_FALSE(run([&](auto cb) { return server->ResetPassword("nobody@garden.test", cb); }));
    EXPECT_TRUE(log.Has("ResetPassword status: 200")) << log.Dump();
    EXPECT_TRUE(log.Has("ResetPassword Error: HTTP/1.1 500 Internal Server Error")) << log.Dump();
}

// A restore needs both e-mail and password; with either missing it ends without suspending, so the
// flag is already true when StartTask returns, before another frame runs.
TEST_F(AccountTest, RestoreWithNothingStoredSendsNoRequest)
{
    for (const auto& [email, password] :
         {std::pair<std::string, std::string>{"", ""}, {"ann@garden.test", ""}}) {
        credentials.Store({{"email", email}, {"password", password}});
        server->LoadLastLoggedInUserDone = false;
        const size_t before = LogLines().size();
        caller->StartTask(server->LoadLastLoggedInUserToPrefs());
        EXPECT_TRUE(server->LoadLastLoggedInUserDone) << "at once, for '" << email << "'";
        // Gives a request sent late the time to show up in the site's log before the lines are
        // counted.
        Settle();
        EXPECT_EQ(LogLines().size(), before);
        EXPECT_EQ(server->loggedInUser, nullptr);
    }
}

TEST_F(AccountTest, RestoreSignsTheStoredProviderInAndOverlappingRestoresBothEnd)
{
    const auto& staff = report.staff.front();
    secrets.push_back(staff.password);
    credentials.Store({{"email", staff.login}, {"password", staff.password}});
    // The restore of Start and one of the profile screen, overlapping.
    Frame();
    caller->StartTask(server->LoadLastLoggedInUserToPrefs());
    // Still false right after the start, as the restore now waits for the site's answer.
    EXPECT_FALSE(server->LoadLastLoggedInUserDone);
    ASSERT_TRUE(StepUntil([&] { return server->LoadLastLoggedInUserDone; }));
    // The flag turns true when the first restore ends, so the second one's providers request is
    // awaited separately before the result is judged.
    ASSERT_TRUE(StepUntil([&] { return Requests("providers") >= 2; }));
    Settle();
    ASSERT_NE(server->loggedInUser, nullptr);
    EXPECT_TRUE(server->loggedInUser->isProvider);
    EXPECT_EQ(server->loggedInUser->email, staff.login);
    EXPECT_EQ(credentials.Get("email"), staff.login);

    // A stored password the site no longer takes: the flag ends true, the person stays.
    credentials.Store({{"email", staff.login}, {"password", "not-the-password"}});
    auto before = server->loggedInUser;
    server->LoadLastLoggedInUserDone = false;
    caller->StartTask(server->LoadLastLoggedInUserToPrefs());
    ASSERT_TRUE(StepUntil([&] { return server->LoadLastLoggedInUserDone; }));
    EXPECT_EQ(server->loggedInUser, before);
    // A failed restore leaves the stored credentials as they were, even the password that was
    // refused.
    EXPECT_EQ(credentials.Get("password"), "not-the-password");
}

}  // namespace
}  // namespace account::test
