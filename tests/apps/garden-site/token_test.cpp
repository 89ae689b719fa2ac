/*
 * Checks the token route over HTTP and the token itself with CheckJwt. Users are put straight into
 * the store with a login that differs from the e-mail, and the fixture's standing clock makes
 * issue and expiry times exact. LimitedTokenTest calls the same route with a small request budget.
 */
#include "garden-site/jwt.h"
#include "site_fixture.h"

namespace site::test {
namespace {

using TokenTest = SiteTest;

TEST_F(TokenTest, TokenForLoginOrEmailExpiresAnHourAfterIssue)
{
    AddSiteUser(site->store(), "ann", "ann@garden.test", "tulip-2024", {"wpamelia-customer"}, "Ann", "Lee",
                now);
    for (const char* name : {"ann", "ann@garden.test"}) {
        Answer answer =
            client->Post("/wp-json/api/v1/mo-jwtv", {{"username", name}, {"password", "tulip-2024"}});
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.json["token_type"], "Bearer");
        EXPECT_EQ(answer.json["code"], 200) << "a number";
        EXPECT_EQ(answer.json["iat"], now.load());
        EXPECT_EQ(answer.json["expires_in"], now.load() + 3600) << "an absolute time";
        JwtCheck check = CheckJwt(answer.json["jwt_token"], site->JwtSecret(), now);
        ASSERT_EQ(check.outcome, JwtCheck::Outcome::Valid);
        EXPECT_EQ(check.claims["email"], "ann@garden.test");
        EXPECT_EQ(check.claims["username"], "ann");
        EXPECT_EQ(check.claims["exp"], now.load() + 3600);
        // At exactly `exp`, 3600 s after issue, the token already counts as expired. The time is
        // an argument, so the fixture's clock need not move.
        EXPECT_EQ(CheckJwt(answer.json["jwt_token"], site->JwtSecret(), now + 3600).outcome,
                  JwtCheck::Outcome::Expired);
        // The time is still within the token's life, so the wrong secret alone explains Invalid.
        EXPECT_EQ(CheckJwt(answer.json["jwt_token"], "another secret", now).outcome,
                  JwtCheck::Outcome::Invalid);
    }
}

TEST_F(TokenTest, AnyAddressHoldingTheRouteAnswersAndErrorsCarryTheirStatusAsText)
{
    AddSiteUser(site->store(), "ann", "ann@garden.test", "tulip-2024", {"wpamelia-customer"}, "", "", now);
    EXPECT_EQ(
        client->Post("/wp-json/api/v1/mo-jwt", {{"username", "ann"}, {"password", "tulip-2024"}}).status,
        200);
    struct Case
    {
        Form form;
        long status;
        const char* error;
        const char* description;
    };
    // A wrong password and an unknown login give the same answer, so it does not tell which logins
    // exist; a missing field is a separate case with 403.
    for (const Case& c : std::vector<Case>{
             {{{"username", "ann"}, {"password", "wrong"}},
              400,
              "INVALID_CREDENTIALS",
              "Invalid username or password."},
             {{{"username", "nobody"}, {"password", "x"}},
              400,
              "INVALID_CREDENTIALS",
              "Invalid username or password."},
             {{{"username", "ann"}}, 403, "FORBIDDEN", "Username and password are required."},
             {{}, 403, "FORBIDDEN", "Username and password are required."},
         }) {
        Answer answer = client->Post("/wp-json/api/v1/mo-jwtv", c.form);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        // The whole object is compared, so an extra field fails the test as well. `code` is text
        // here, such as "400", whereas a success carries the number 200.
        EXPECT_EQ(answer.json, nlohmann::json({{"status", "error"},
                                               {"error", c.error},
                                               {"code", std::to_string(c.status)},
                                               {"error_description", c.description}}));
    }
}

TEST_F(TokenTest, AJsonBodyIsReadLikeAForm)
{
    AddSiteUser(site->store(), "ann", "ann@garden.test", "tulip-2024", {"wpamelia-customer"}, "", "", now);
    Headers json = {"Content-Type: application/json"};
    // The body goes through rawBody, since a form would be URL-encoded, and the header replaces
    // curl's default form content type.
    EXPECT_EQ(client
                  ->Send("POST", "/wp-json/api/v1/mo-jwtv", {}, json,
                         R"({"username":"ann","password":"tulip-2024"})")
                  .status,
              200);
    Answer broken = client->Send("POST", "/wp-json/api/v1/mo-jwtv", {}, json, R"({"username":)");
    EXPECT_EQ(broken.status, 400);
    EXPECT_EQ(broken.json["code"], "rest_invalid_json");
    // Sent without credentials and still answered as bad JSON: the body is parsed before rights
    // are checked.
    EXPECT_EQ(client->Send("POST", "/wp-json/wp/v2/users", {}, json, "[1, 2").json["code"],
              "rest_invalid_json");
}

class LimitedTokenTest : public SiteTest
{
    // Start() calls this after setting its own rateLimit of 0, so the 3 wins.
    void Adjust(SiteOptions& options) override { options.rateLimit = 3; }
};

TEST_F(LimitedTokenTest, AClientIsSlowedDownAfterItsShare)
{
    // Failed logins use up the budget too: three get the normal 400, and the fourth gets 429.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(client->Post("/wp-json/api/v1/mo-jwtv", {{"username", "a"}, {"password", "b"}}).status,
                  400);
    }
    Answer limited = client->Post("/wp-json/api/v1/mo-jwtv", {{"username", "a"}, {"password", "b"}});
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.json["code"], "429");
    EXPECT_EQ(limited.headers["retry-after"], "60");
    // The 500 shows that the request got past the limiter, which would have answered 429.
    EXPECT_EQ(client->Post("/wp-json/bdpwr/v1/reset-password", {{"email", "a@b.cd"}}).status, 500)
        << "the reset endpoints have their own budget";
}

}  // namespace
}  // namespace site::test
