/*
 * Checks how the account service reads the site's answers, from the small parsing helpers up to
 * whole requests. The helper tests call free functions on literal JSON. The fixture tests give a
 * player a canned HTTP client, start the service's tasks on a separate component and step the
 * player so the callbacks run. Results are put into the client before a task starts, and the
 * requests it recorded are compared afterwards with addresses and keys from the static
 * configuration, which SetUp fills before it creates the service.
 */
#include "account/quillo_config.h"
#include "account/quillo_server.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

using namespace garden;

namespace {

TEST(ReadAsText, TextsNumbersAndAbsentValues)
{
    const auto json = engine::Json::parse(
        R"({"text": "42", "integer": 42, "double": 42.0, "big": 1e15, "fraction": 2.5, "negative": -17,
            "yes": true, "null": null, "list": [1]})");
    // A whole number gives plain digits however JSON writes it: 42.0 gives "42", and 1e15 gives
    // sixteen digits with no exponent. Null, a list and a missing key give no value at all, so a
    // caller can tell them from an empty text.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"text", "42"},         {"integer", "42"},         {"double", "42"}, {"big", "1000000000000000"},
        {"fraction", "2.5"},    {"negative", "-17"},       {"yes", "true"},  {"null", std::nullopt},
        {"list", std::nullopt}, {"missing", std::nullopt},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(ReadAsText(Member(json, key)), expected) << key;
    }
}

TEST(ParseDecimal, OnlyWholeDecimalTextsInRange)
{
    // 4294967295 is 2^32 - 1, the largest value that fits; the list below holds the next one,
    // which must be refused and not wrap to 0.
    EXPECT_EQ(ParseUint32("4294967295"), 4294967295u);
    EXPECT_EQ(ParseInt32("17"), 17);
    // The whole text must be digits, so a sign, even '+', a fraction, an exponent, a hex prefix or
    // a blank at either end gives no value instead of the number read so far.
    for (const char* bad : {"", "4294967296", "-1", "+1", "1.0", "1e3", " 1", "1 ", "0x10"}) {
        EXPECT_FALSE(ParseUint32(bad).has_value()) << bad;
    }
    // One above the largest signed value, 2147483647.
    EXPECT_FALSE(ParseInt32("2147483648").has_value());
}

TEST(MatchingEntry, TheVeryEmailWithoutCaseAndNothingElse)
{
    const auto answer = engine::Json::parse(
        R"({"data": {"users": [{"id": 1, "email": "joann@garden.test"}, {"id": 2, "email": "Ann@Garden.test"},
            {"id": 3, "email": "ann@garden.test"}]}})");
    // Starts false so that the true expected below can only come from a call.
    bool shaped = false;
    const engine::Json* entry = MatchingEntry(answer, "ANN@garden.TEST", shaped);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ((*entry)["id"], 2) << "the first that matches";
    // This text is part of all three emails and still matches none. The flag stays true, which
    // separates "nobody has this email" from "the answer has another form".
    EXPECT_EQ(MatchingEntry(answer, "nn@garden.test", shaped), nullptr);
    EXPECT_TRUE(shaped);
    // Wrong forms at each level: users as an object, data as a list, then a list and a null at the
    // top. The flag is still true from the calls above, so the first round also shows that the
    // function resets it.
    for (const char* text : {R"({"data": {"users": {}}})", R"({"data": []})", "[]", "null"}) {
        EXPECT_EQ(MatchingEntry(engine::Json::parse(text), "ann@garden.test", shaped), nullptr) << text;
        EXPECT_FALSE(shaped) << text;
    }
}

TEST(InitialsOf, FirstCharactersOfTheNames)
{
    AmeliaCustomer ann;
    ann.firstName = "Ann";
    ann.lastName = "Lee";
    EXPECT_EQ(InitialsOf(ann), "AL");
    ann.lastName = "";
    EXPECT_EQ(InitialsOf(ann), "A");
    // The first letter takes two bytes in UTF-8, so taking one byte would give a broken character.
    // An absent last name adds nothing, just like the empty one above.
    ann.firstName = "Ηλίας";
    ann.lastName = std::nullopt;
    EXPECT_EQ(InitialsOf(ann), "Η");
}

// An HTTP client that answers every request at once, with the next of `answers` while there are
// any and with `answer` after them, and keeps what was sent.
class CannedHttp : public devices::HttpClient
{
public:
    // Finishes inside its constructor, so the service never holds a pending exchange and a test
    // needs no waiting for the network.
    struct Exchange : devices::HttpExchange
    {
        explicit Exchange(devices::HttpResult result) { Finish(std::move(result)); }
    };
    std::shared_ptr<devices::HttpExchange> Send(devices::HttpRequest request) override
    {
        // Recorded before an answer is chosen, so the index in `sent` is the order of the Send
        // calls.
        sent.push_back(std::move(request));
        if (answers.empty()) {
            // Copied, not moved, so the same answer can serve any number of requests.
            return std::make_shared<Exchange>(answer);
        }
        auto next = std::make_shared<Exchange>(std::move(answers.front()));
        // The front was moved from, so it must go before the next request takes its place.
        answers.pop_front();
        return next;
    }
    // Marks what it encoded, so a test sees where escaping happened.
    std::string Escape(std::string_view text) const override { return "esc(" + std::string(text) + ")"; }

    devices::HttpResult answer;
    std::deque<devices::HttpResult> answers;
    std::vector<devices::HttpRequest> sent;
};

// Gives the tests a component of their own to start tasks on, apart from the service under test.
class Caller : public engine::Component
{
};

struct TokenAnswerTest : ::testing::Test
{
    void SetUp() override
    {
        const auto path = (temp / "config.json").string();
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before Read opens the file.
        std::ofstream(path) << R"({"server": "garden.test", "amelia_key": "key-of-the-test"})";
        auto configuration = engine::Configuration::Read(path);
        ASSERT_TRUE(configuration.ok());
        ASSERT_TRUE(QuilloConfig::Init(configuration.value()).ok());
        // Provided before the service component is added, so the client is there whenever the
        // service asks for it.
        player.Provide<devices::HttpClient>(&http);
        caller = player.CreateObject("caller")->AddComponent<Caller>();
        server = player.CreateObject("account")->AddComponent<QuilloServer>();
    }
    // Steps until `task` ended its callback, which must run exactly once: `calls` counts it.
    void Run(engine::Task task, const int& calls)
    {
        // `calls` is a reference to the counter that the task's callback raises during the steps
        // below, so its value is only final after them.
        caller->StartTask(std::move(task));
        // The number of frames is fixed instead of stopping at the first callback, so a second
        // call in a later frame would be counted and fail the check.
        for (int frame = 0; frame < 5; ++frame) {
            player.Step(1.0 / 60);
        }
        EXPECT_EQ(calls, 1);
    }
    // The status is 200 for every body, so what a test sees depends on the body alone.
    static devices::HttpResult Ok(std::string body) { return {true, "", 200, std::move(body)}; }

    std::pair<MyToken, bool> Token(const std::string& body)
    {
        http.answer = {true, "", 200, body};
        int calls = 0;
        // Starts as an empty token and false, which looks the same as a reported failure; only the
        // count of calls tells a failure from a callback that never ran.
        std::pair<MyToken, bool> got;
        caller->StartTask(
            server->RequestJwtToken("ann@garden.test", "Ann-secret-1", [&](MyToken token, bool ok) {
                ++calls;
                got = {token, ok};
            }));
        for (int frame = 0; frame < 3; ++frame) {
            player.Step(1.0 / 60);
        }
        EXPECT_EQ(calls, 1);
        return got;
    }

    // Members are destroyed in reverse order, so the player goes before the client it was given by
    // address. Keep `http` above `player`.
    TempDir temp;
    engine::CaptureLog log;
    CannedHttp http;
    engine::Player player;
    Caller* caller = nullptr;
    QuilloServer* server = nullptr;
};

TEST_F(TokenAnswerTest, BothAnswerFormsGiveTheSameToken)
{
    // The code and the expiry come once as JSON numbers and once as texts, and both must give the
    // same values.
    for (const char* body : {R"({"code": 200, "jwt_token": "a.b.c", "expires_in": 1767225600})",
                             R"({"code": "200", "jwt_token": "a.b.c", "expires_in": "1767225600"})"}) {
        auto [token, ok] = Token(body);
        EXPECT_TRUE(ok) << body;
        EXPECT_EQ(token.jwt_token, "a.b.c");
        EXPECT_EQ(token.jwt_token_expires_in, 1767225600u);
    }
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_EQ(http.sent[0].form,
              (devices::FormFields{{"username", "ann@garden.test"}, {"password", "Ann-secret-1"}}));
    EXPECT_TRUE(http.sent[0].headers.empty()) << "the token request sends no authorization";
    EXPECT_EQ(log.CountContaining("a.b.c"), 0) << log.Dump();
    EXPECT_EQ(log.CountContaining("Ann-secret-1"), 0) << log.Dump();
}

// The body is logged as it came, but a token it carries is written as "<token>".
TEST_F(TokenAnswerTest, AnAnswerItCannotUseIsAFailureLoggedWithItsBody)
{
    struct Case
    {
        const char* body;
        const char* logged;  // empty: the body as it came
    };
    // Even with a usable token, each of these fails: a code other than 200, "200.0" as text, an
    // expiry that is missing, negative, fractional or one above the 32-bit range. The cut-off body
    // is not JSON at all and is still masked, and the spacing around the token is kept, so masking
    // has to work on the raw text.
    const Case cases[] = {
        {R"({"code": 400, "jwt_token": "a.b.c", "expires_in": 1})",
         R"({"code": 400, "jwt_token": "<token>", "expires_in": 1})"},
        {R"({"code": "200.0", "jwt_token":"a.b.c","expires_in": 1})",
         R"({"code": "200.0", "jwt_token":"<token>","expires_in": 1})"},
        {R"({"code": 200, "expires_in": 1})", ""},
        {R"({"code": 200, "jwt_token": "a.b.c"})", R"({"code": 200, "jwt_token": "<token>"})"},
        {R"({"code": 200, "jwt_token": "a.b.c", "expires_in": -1})",
         R"({"code": 200, "jwt_token": "<token>", "expires_in": -1})"},
        {R"({"code": 200, "jwt_token": "a.b.c", "expires_in": 4294967296})",
         R"({"code": 200, "jwt_token": "<token>", "expires_in": 4294967296})"},
        {R"({"code": 200, "jwt_token": "a.b.c", "expires_in": 1.5})",
         R"({"code": 200, "jwt_token": "<token>", "expires_in": 1.5})"},
        {R"({"code": 401, "data": {"jwt_token" :  "x\"a.b.c"}, "jwt_token": 1234.5})",
         R"({"code": 401, "data": {"jwt_token" :  "<token>"}, "jwt_token": "<token>"})"},
        {R"({"code": 200, "jwt_token": "a.b.c)", R"({"code": 200, "jwt_token": "<token>")"},
        {"[200]", ""},
        {"not json", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Each case expects exactly one error line, so the lines of the case before must be gone.
        log.Clear();
        auto [token, ok] = Token(c.body);
        EXPECT_FALSE(ok) << c.body;
        EXPECT_EQ(token.jwt_token, "") << c.body;
        EXPECT_EQ(token.jwt_token_expires_in, 0u) << c.body;
        // An empty `logged` has '\0' as its first character, which is false here and selects the
        // body itself.
        const std::string logged = *c.logged ? c.logged : c.body;
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "RequestJwtToken failed, response: " + logged), 1)
            << log.Dump();
        // Matters most for the token with an escaped quote: a mask that ended at that quote would
        // leave a.b.c in the line.
        EXPECT_EQ(log.CountContaining("a.b.c"), 0) << log.Dump();
    }
}

TEST_F(TokenAnswerTest, SearchesAndIdsAreEncodedAndDecimal)
{
    // One answer serves both tasks; its empty user list means the sign-in finds nobody.
    http.answer = {true, "", 200, R"({"message": "x", "data": {"users": []}})"};
    caller->StartTask(server->SignIn("a+b&c@garden.test", "pw-secret", {}, nullptr));
    caller->StartTask(server->DeleteWordpressUser(17, nullptr));
    player.Step(1.0 / 60);
    ASSERT_EQ(http.sent.size(), 2u);
    // The client's mark shows that the email went through Escape exactly once. Left as it is, its
    // '&' would start another query parameter and its '+' could be read as a blank.
    EXPECT_EQ(http.sent[0].url, QuilloConfig::amelia_search_customer + "esc(a+b&c@garden.test)");
    EXPECT_EQ(http.sent[0].headers, (devices::HttpHeaders{{"Amelia", QuilloConfig::amelia_key}}));
    EXPECT_EQ(http.sent[1].url, QuilloConfig::wp_api_users + "/17?reassign=false&force=true");
    EXPECT_EQ(http.sent[1].method, devices::HttpMethod::Delete);
}

}  // namespace

namespace {

TEST_F(TokenAnswerTest, DeletingWithNobodySignedInFailsOnceAndSendsNothing)
{
    int calls = 0;
    // Starts with true, so the false expected below must come from the callback.
    std::pair<std::string, bool> got{"", true};
    caller->StartTask(server->DeleteAmeliaUser(nullptr, [&](std::string message, bool ok) {
        ++calls;
        got = {message, ok};
    }));
    for (int frame = 0; frame < 3; ++frame) {
        player.Step(1.0 / 60);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(got.second);
    EXPECT_EQ(got.first, "nobody is signed in");
    EXPECT_TRUE(http.sent.empty());
}

// The canned site for the answers' shapes that the garden site never gives.
using CannedSiteTest = TokenAnswerTest;

TEST_F(CannedSiteTest, ABookingStepAnswerThatIsNoJsonIsStillASuccess)
{
    // The first answer supplies the new user's id, the second is the reply to the booking step and
    // cannot be parsed.
    http.answers = {Ok(R"({"id": 17})"), Ok("<html>Saved#####")};
    // Created without an id or an external id, so the "17" found in it later was written by the
    // service into this shared object, as text made from the JSON number.
    auto customer =
        std::make_shared<AmeliaCustomer>(std::nullopt, "Ann", "Lee", "+306912345678", "ann@garden.test",
                                         "Ann-secret-1", MyToken(), std::nullopt);
    int calls = 0;
    std::pair<std::string, bool> got;
    Run(server->RegisterWordpressUser(customer,
                                      [&](std::string body, bool ok) {
                                          ++calls;
                                          got = {body, ok};
                                      }),
        calls);
    EXPECT_EQ(got, std::make_pair(std::string("<html>Saved#####"), true));
    EXPECT_EQ(customer->externalId, "17");
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_EQ(http.sent[1].url, QuilloConfig::amelia_customer_url);
    // Compares by position, so the order of the form fields is part of what is checked.
    EXPECT_EQ(http.sent[1].form[2], (std::pair<std::string, std::string>{"externalId", "17"}));
}

// The site user goes too only when the plug-in's message holds "Successfully", anywhere and in
// that case.
TEST_F(CannedSiteTest, DeletionGoesOnToTheSiteUserOnlyForSuccessfullyInItsCase)
{
    struct Case
    {
        const char* message;
        bool siteUserDeleted;
    };
    const Case cases[] = {
        {"Successfully deleted user.", true},
        {"The customer was Successfully removed with 2 past bookings", true},
        {"customer successfully deleted", false},
        {"SUCCESSFULLY DELETED", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        http.sent.clear();
        // Assigning replaces the whole queue. In the cases that stop after one request the second
        // answer is left over, and it must not reach the next case.
        http.answers = {Ok(engine::Json{{"message", c.message}}.dump()), Ok(R"({"deleted": true})")};
        // The two ids differ on purpose: "42" belongs in the plug-in's address and "17" in the
        // site user's, so a mix-up shows in the URLs.
        auto customer = std::make_shared<AmeliaCustomer>("42", "Ann", "Lee", "+30", "ann@garden.test", "pw",
                                                         MyToken(), "17");
        int calls = 0;
        std::pair<std::string, bool> got;
        Run(server->DeleteAmeliaUser(customer,
                                     [&](std::string message, bool ok) {
                                         ++calls;
                                         got = {message, ok};
                                     }),
            calls);
        // The plug-in's message is handed on in both outcomes; the site's own answer to the second
        // request never replaces it.
        EXPECT_EQ(got, std::make_pair(std::string(c.message), c.siteUserDeleted));
        // Must stop the test on a mismatch, because the lines below index into `sent`.
        ASSERT_EQ(http.sent.size(), c.siteUserDeleted ? 2u : 1u);
        EXPECT_EQ(http.sent[0].url, QuilloConfig::amelia_customer_url + "/delete/42");
        if (c.siteUserDeleted) {
            EXPECT_EQ(http.sent[1].method, devices::HttpMethod::Delete);
            EXPECT_EQ(http.sent[1].url, QuilloConfig::wp_api_users + "/17?reassign=false&force=true");
        }
    }
}

TEST_F(CannedSiteTest, RolesAreHandedInTheAnswersOrder)
{
    // The same two roles in both orders, so a result that was sorted would fail one of the rounds.
    for (const std::vector<std::string>& roles :
         {std::vector<std::string>{"wpamelia-customer", "subscriber"},
          std::vector<std::string>{"subscriber", "wpamelia-customer"}}) {
        http.answer = Ok(engine::Json{{"id", 17}, {"roles", roles}}.dump());
        int calls = 0;
        std::optional<std::vector<std::string>> got;
        Run(server->RolesOfWordpressUser(17,
                                         [&](auto names, bool ok) {
                                             ++calls;
                                             EXPECT_TRUE(ok);
                                             got = names;
                                         }),
            calls);
        EXPECT_EQ(got, roles);
    }
}

TEST_F(CannedSiteTest, ANullLastAppointmentIsAbsent)
{
    // The ids and counts are JSON numbers but are expected as texts below. A count of 0 must
    // become "0" and not be taken for absent, as the null appointment is.
    http.answer = Ok(R"({"message": "Successfully retrieved users", "data": {"users": [
        {"id": 42, "email": "ann@garden.test", "firstName": "Ann", "lastName": "Lee", "phone": "+306912345678",
         "externalId": 17, "lastAppointment": null, "totalAppointments": 0, "countPendingAppointments": 0}]}})");
    int calls = 0;
    CustomerRef got;
    Run(server->SignIn("ann@garden.test", "Ann-secret-1", MyToken("t", 1),
                       [&](CustomerRef customer) {
                           ++calls;
                           got = customer;
                       }),
        calls);
    ASSERT_NE(got, nullptr);
    // Compares the references, so the callback must get the very object the service keeps as
    // signed in, not an equal copy.
    EXPECT_EQ(got, server->loggedInUser);
    EXPECT_EQ(got->id, "42");
    EXPECT_EQ(got->externalId, "17");
    EXPECT_FALSE(got->lastAppointment.has_value());
    EXPECT_EQ(got->totalAppointments, "0");
    EXPECT_EQ(got->countPendingAppointments, "0");
    EXPECT_FALSE(got->isProvider);
}

}  // namespace
