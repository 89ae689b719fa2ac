#include "backends/linux/curl_http.h"

#include "apps/garden-site/site_fixture.h"
#include "platform/engine/component.h"
#include "platform/engine/player.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

using backends::linux::CurlHttp;
using devices::HttpResult;

namespace {

class CurlHttpTest : public site::test::SiteTest
{
protected:
    void Adjust(site::SiteOptions& options) override { options.faults = faults; }

    std::unique_ptr<CurlHttp> Client(CurlHttp::Settings settings = {})
    {
        if (settings.caFile.empty()) {
            settings.caFile = caFile();
        }
        return std::make_unique<CurlHttp>(settings);
    }

    // Steps the client as the frame loop does until the exchange ends (at most 20 s).
    static HttpResult Finish(CurlHttp& http, const std::shared_ptr<devices::HttpExchange>& exchange)
    {
        for (int step = 0; step < 20'000 && !exchange->done(); ++step) {
            http.Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(exchange->done());
        return exchange->result();
    }

    std::string Url(const std::string& path) const { return Base() + path; }
    devices::HttpHeaders Amelia() const { return {{"Amelia", report.ameliaKey}}; }

    std::string faults;
};

TEST_F(CurlHttpTest, PostsEncodedFieldsAndReadsTheAnswer)
{
    auto http = Client();
    auto created = Finish(*http, http->Send({devices::HttpMethod::Post,
                                             Url(CustomersCall()),
                                             Amelia(),
                                             {{"firstName", "Seán & Co"},
                                              {"lastName", "O'Brien=1"},
                                              {"email", "obrien+1@garden.test"}}}));
    ASSERT_TRUE(created.success) << created.error << created.body;
    EXPECT_EQ(created.status, 200);
    auto user = nlohmann::json::parse(created.body)["data"]["user"];
    EXPECT_EQ(user["firstName"], "Seán & Co");
    EXPECT_EQ(user["lastName"], "O'Brien=1");

    auto found = Finish(*http, http->Send({devices::HttpMethod::Get,
                                           Url(CustomersCall() + "&search=" + http->Escape("obrien+1@garden")),
                                           Amelia(),
                                           {}}));
    ASSERT_TRUE(found.success) << found.error;
    EXPECT_EQ(nlohmann::json::parse(found.body)["data"]["users"].size(), 1u) << found.body;
}

TEST_F(CurlHttpTest, AnErrorStatusIsAFailureThatKeepsItsBody)
{
    auto http = Client();
    struct Case
    {
        devices::HttpRequest request;
        long status;
        const char* error;
    };
    const Case cases[] = {
        {{devices::HttpMethod::Post, Url("/wp-json/api/v1/mo-jwtv"), {}, {{"username", "nobody"}, {"password", "x"}}},
         400,
         "HTTP/1.1 400 Bad Request"},
        {{devices::HttpMethod::Delete, Url("/wp-json/wp/v2/users/999?reassign=false&force=true"),
          {{"Authorization", AdminAuth().substr(15)}}, {}},
         404,
         "HTTP/1.1 404 Not Found"},
    };
    for (const auto& c : cases) {
        auto result = Finish(*http, http->Send(c.request));
        EXPECT_FALSE(result.success) << c.request.url;
        EXPECT_EQ(result.status, c.status) << result.body;
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(nlohmann::json::accept(result.body)) << result.body;
    }
}

TEST_F(CurlHttpTest, TransportFailuresCarryTheClientsDescription)
{
    // A site whose certificate no configured authority signed.
    auto strangers = Client({.caFile = "/etc/ssl/certs/ca-certificates.crt"});
    auto untrusted = Finish(*strangers, strangers->Send({devices::HttpMethod::Get, Url("/mtours/"), {}, {}}));
    EXPECT_FALSE(untrusted.success);
    EXPECT_EQ(untrusted.status, 0);
    EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;

    auto http = Client({.maxAnswerBytes = 200});
    auto large = Finish(*http, http->Send({devices::HttpMethod::Get, Url("/mtours/"), {}, {}}));
    EXPECT_FALSE(large.success);
    EXPECT_EQ(large.error, "answer too large");

    const std::string closedPort = "https://127.0.0.1:1/";
    auto refused = Finish(*http, http->Send({devices::HttpMethod::Get, closedPort, {}, {}}));
    EXPECT_FALSE(refused.success);
    EXPECT_FALSE(refused.error.empty());
}

// A redirect is the answer itself, with its status and body; nothing is asked of the address it
// names, on this host or another.
TEST_F(CurlHttpTest, ARedirectIsTheAnswerAndItsLocationIsNotFetched)
{
    httplib::Server other;
    std::atomic<int> fetched = 0;
    other.Get("/target", [&](const httplib::Request&, httplib::Response& response) {
        ++fetched;
        response.set_content("target", "text/plain");
    });
    other.Post("/target", [&](const httplib::Request&, httplib::Response& response) {
        ++fetched;
        response.set_content("target", "text/plain");
    });
    const int port = other.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { other.listen_after_bind(); });
    const std::string target = "http://127.0.0.1:" + std::to_string(port) + "/target";
    auto redirect = [](int status, std::string location) {
        return [status, location](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_header("Location", location);
            response.set_content("moved", "text/plain");
        };
    };
    other.Get("/here", redirect(302, "/target"));
    other.Post("/elsewhere", redirect(307, target));
    other.Get("/elsewhere", redirect(301, target));
    auto http = Client();
    struct Case
    {
        devices::HttpMethod method;
        const char* path;
        long status;
    };
    for (const Case& c :
         {Case{devices::HttpMethod::Get, "/here", 302}, Case{devices::HttpMethod::Post, "/elsewhere", 307},
          Case{devices::HttpMethod::Get, "/elsewhere", 301}}) {
        auto result = Finish(
            *http,
            http->Send(
                {c.method, "http://127.0.0.1:" + std::to_string(port) + c.path, {}, {{"field", "value"}}}));
        EXPECT_TRUE(result.success) << c.path << ": " << result.error;
        EXPECT_EQ(result.status, c.status) << c.path;
        EXPECT_EQ(result.body, "moved") << c.path;
    }
    other.stop();
    serving.join();
    EXPECT_EQ(fetched, 0);
}

class StalledSiteTest : public CurlHttpTest
{
protected:
    void SetUp() override
    {
        faults = "stall=1,stall_seconds=2";
        CurlHttpTest::SetUp();
    }
};

TEST_F(StalledSiteTest, ATimeOutEndsTheExchangeAndADroppedOneIsReleasedAtOnce)
{
    auto http = Client({.totalTimeoutMs = 300});
    auto slow = Finish(*http, http->Send({devices::HttpMethod::Get, Url("/mtours/"), {}, {}}));
    EXPECT_FALSE(slow.success);
    EXPECT_NE(slow.error.find("timed out"), std::string::npos) << slow.error;

    auto dropped = http->Send({devices::HttpMethod::Get, Url("/mtours/"), {}, {}});
    for (int step = 0; step < 50; ++step) {
        http->Deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(http->InFlight(), 1u);
    dropped.reset();
    EXPECT_EQ(http->InFlight(), 0u);
}

// A component that awaits one request in a task, as the account operations do.
class Fetcher : public engine::Component
{
public:
    devices::HttpClient* http = nullptr;
    std::string url;
    std::optional<HttpResult> result;

    void Start() override { StartTask(Fetch()); }

private:
    engine::Task Fetch()
    {
        result = co_await http->Get(url);
    }
};

TEST_F(StalledSiteTest, ATaskEndedWithItsComponentAbortsItsRequest)
{
    auto http = Client();
    engine::Player player;
    auto* fetcher = player.CreateObject("fetcher")->AddComponent<Fetcher>();
    fetcher->http = http.get();
    fetcher->url = Url("/mtours/");
    player.Step(1.0 / 60);
    EXPECT_EQ(http->InFlight(), 1u);
    player.Destroy(fetcher);
    player.Step(1.0 / 60);
    EXPECT_EQ(http->InFlight(), 0u);
}

TEST_F(CurlHttpTest, AnAwaitingTaskResumesWithTheResultInALaterFrame)
{
    auto http = Client();
    engine::Player player;
    auto* fetcher = player.CreateObject("fetcher")->AddComponent<Fetcher>();
    fetcher->http = http.get();
    fetcher->url = Url("/mtours/");
    for (int frame = 0; frame < 5000 && !fetcher->result; ++frame) {
        http->Deliver();
        player.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(fetcher->result.has_value());
    EXPECT_TRUE(fetcher->result->success) << fetcher->result->error;
    EXPECT_NE(fetcher->result->body.find("<html"), std::string::npos);
}

}  // namespace
