/*
 * Exercises the running server end to end: body limit, restarts, parallel clients, log lines,
 * in-process routing and injected faults. ServerTest uses the plain fixture, while FaultTest
 * restarts the site with a fault plan that reaches SiteOptions through Adjust(). A restart
 * replaces the fixture's `client`, so the tests go through the member and keep no reference to it.
 */
#include "garden-site/rest.h"
#include "site_fixture.h"

#include <thread>

namespace site::test {
namespace {

using ServerTest = SiteTest;

TEST_F(ServerTest, ABodyOverTheLimitIsRefused)
{
    // 100 * 1024 = 102400 bytes go out with the admin's credentials, so the 413 comes from the
    // size and not from missing rights.
    Answer answer =
        client->Send("POST", "/wp-json/wp/v2/users", {}, {AdminAuth()}, std::string(100 * 1024, 'a'));
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(answer.json["data"]["status"], 413);
    EXPECT_EQ(client->Get("/").status, 200) << "the site goes on";
}

TEST_F(ServerTest, RestartKeepsTheData)
{
    Register("ann@garden.test", "tulip-2024");
    Stop();
    Start();
    EXPECT_FALSE(Token("ann@garden.test", "tulip-2024").empty());
    EXPECT_EQ(client->Get(CustomersCall() + "&search=ann", {AmeliaKey()}).json["data"]["users"].size(), 1u);
}

TEST_F(ServerTest, TwoClientsAtOnce)
{
    // Each thread brings its own Client, as a curl handle must not be used by two threads at once.
    // Each counter is written by one thread and read after join().
    auto registerMany = [this](const std::string& prefix, int& created) {
        Client own(Base(), caFile());
        for (int i = 0; i < 8; ++i) {
            std::string email = prefix + std::to_string(i) + "@garden.test";
            Answer answer = own.Post(
                CustomersCall(), {{"firstName", prefix}, {"lastName", "X"}, {"email", email}}, {AmeliaKey()});
            created += answer.status == 200;
        }
    };
    int first = 0, second = 0;
    std::thread a(registerMany, "alpha", std::ref(first));
    std::thread b(registerMany, "beta", std::ref(second));
    a.join();
    b.join();
    EXPECT_EQ(first, 8);
    EXPECT_EQ(second, 8);
    // %40 is "@". totalCount covers all matches and not just the page asked for: 8 + 8 = 16.
    Answer all = client->Get(CustomersCall() + "&search=%40garden.test&page=2", {AmeliaKey()});
    EXPECT_EQ(all.json["data"]["totalCount"], 16);
}

TEST_F(ServerTest, OneLinePerRequestWithoutSecrets)
{
    Register("ann@garden.test", "tulip-2024");
    std::string token = Token("ann@garden.test", "tulip-2024");
    client->Get("/mcustomer/?mo_jwt_token=" + token + "&view=list");
    // Register sends two requests, Token one and the page one more, so four lines are due and
    // lines[3] is the page.
    std::vector<std::string> lines = LogLines(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find("GET /mcustomer/?mo_jwt_token=<secret>&view=list 200"), std::string::npos)
        << lines[3];
    for (const std::string& line : lines) {
        for (const std::string& secret :
             {token, std::string("tulip-2024"), report.ameliaKey, report.appPassword}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(ServerTest, RoutesAnswerWithoutAConnectionAsTheServerDoes)
{
    Routes routes = SiteRoutes(*site);
    httplib::Request request;
    request.method = "GET";
    request.path = "/wp-json/wp/v2/users/1";
    request.params.emplace("context", "edit");
    // httplib keeps name and value apart, so the 15 characters of "Authorization: " are cut off.
    request.headers.emplace("Authorization", AdminAuth().substr(std::string("Authorization: ").size()));
    httplib::Response response;
    ASSERT_TRUE(routes.Dispatch(request, response));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(nlohmann::json::parse(response.body),
              client->Get("/wp-json/wp/v2/users/1?context=edit", {AdminAuth()}).json);
    request.path = "/wp-json/wp/v2/nothing";
    EXPECT_FALSE(routes.Dispatch(request, response));
}

class FaultTest : public SiteTest
{
protected:
    std::string faults;
    void Adjust(SiteOptions& options) override { options.faults = faults; }
    void Restart(const std::string& plan)
    {
        // The plan has to be in place before Start(), which reads it through Adjust().
        Stop();
        faults = plan;
        Start();
    }
};

TEST_F(FaultTest, EachFaultShowsAsTheClientWouldMeetIt)
{
    Restart("error=1");
    Answer error = client->Get("/mtours/");
    EXPECT_EQ(error.status, 500);
    EXPECT_EQ(error.json["code"], "internal_server_error");

    Restart("drop=1");
    EXPECT_NE(client->Get("/mtours/").error, CURLE_OK);

    Restart("truncate=1");
    // curl reports a partial file when the connection ends before the announced length has
    // arrived.
    Answer cut = client->Get("/mtours/");
    EXPECT_EQ(cut.error, CURLE_PARTIAL_FILE);

    Restart("malformed=1");
    // Without credentials this route answers 403 anyway; the fault spoils the body and leaves the
    // status.
    Answer malformed = client->Post("/wp-json/api/v1/mo-jwtv", {});
    EXPECT_EQ(malformed.status, 403);
    EXPECT_TRUE(malformed.json.is_null()) << malformed.body;

    Restart("stall=1,stall_seconds=3");
    // The client gives up after 1 s, before the 3 s stall ends.
    EXPECT_EQ(client->Send("GET", "/", {}, {}, {}, 1).error, CURLE_OPERATION_TIMEDOUT);

    Restart("latency=200");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Get("/").status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(FaultTest, TheSameSeedGivesTheSameFaults)
{
    // One letter per request makes a run comparable as text. Transport errors are tested first,
    // since a dropped request has no status to look at.
    auto run = [this] {
        std::string outcomes;
        for (int i = 0; i < 20; ++i) {
            Answer answer = client->Get("/");
            outcomes += answer.error != CURLE_OK ? 'x' : answer.status == 500 ? 'e' : '.';
        }
        return outcomes;
    };
    Restart("seed=7,error=0.3,drop=0.2");
    std::string first = run();
    Restart("seed=7,error=0.3,drop=0.2");
    EXPECT_EQ(run(), first);
    // Two runs without faults would match as well, so the string must hold an error, a drop and a
    // normal answer.
    EXPECT_NE(first.find('e'), std::string::npos);
    EXPECT_NE(first.find('x'), std::string::npos);
    EXPECT_NE(first.find('.'), std::string::npos);
    EXPECT_THROW(FaultPlan::Parse("error=2"), std::invalid_argument);
    EXPECT_THROW(FaultPlan::Parse("flood=1"), std::invalid_argument);
}

}  // namespace
}  // namespace site::test
