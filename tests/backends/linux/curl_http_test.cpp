/*
 * Exercises the curl-based HTTP client against a local test site over TLS, small local HTTP
 * servers and a socket server that never answers. A test sends a request, gets a shared exchange
 * back, and calls Deliver repeatedly as a frame loop would until the exchange is done and its
 * result can be read. Releasing an exchange cancels its request, while destroying the client ends
 * the exchanges still held with a shut-down error. Some requests are awaited by a task in an
 * engine component, so those tests step a player as well. Deliver and the player's steps run on
 * the test's own thread; servers run on theirs and report through atomic counters.
 */
#include "backends/linux/curl_http.h"

#include "apps/garden-site/site_fixture.h"
#include "platform/engine/component.h"
#include "platform/engine/player.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fmt/format.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using backends::linux::CurlHttp;
using devices::HttpResult;

namespace {

// Adds to the site fixture a client that trusts the site's certificate and a loop that runs one
// exchange to its end. A derived fixture that wants the site to misbehave sets the fault text
// before this fixture's SetUp runs.
class CurlHttpTest : public site::test::SiteTest
{
protected:
    void Adjust(site::SiteOptions& options) override { options.faults = faults; }

    std::unique_ptr<CurlHttp> Client(CurlHttp::Settings settings = {})
    {
        // Only an empty CA file is filled in, so a test can pass another authority file and see
        // the site rejected.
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
        // ASSERT cannot be used in a function that returns a value, so after a failure here the
        // result of an unfinished exchange is still returned.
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
    // The values hold characters with a meaning in a form body: sent raw, "Seán & Co" would be cut
    // at the ampersand, and the plus in the address would be read as a space.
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

    // Escape is needed here because the search text goes into the URL, where the client takes the
    // text as given. Exactly one match shows that the plus survived both the post and the query.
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
    // The substr drops 15 characters, the length of "Authorization: ", because the header name is
    // given separately.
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
        // The body must still be whole JSON, as callers read the server's explanation from it;
        // accept checks this without throwing.
        EXPECT_TRUE(nlohmann::json::accept(result.body)) << result.body;
    }
}

TEST_F(CurlHttpTest, TransportFailuresCarryTheClientsDescription)
{
    // A site whose certificate no configured authority signed.
    auto strangers = Client({.caFile = "/etc/ssl/certs/ca-certificates.crt"});
    auto untrusted = Finish(*strangers, strangers->Send({devices::HttpMethod::Get, Url("/mtours/"), {}, {}}));
    EXPECT_FALSE(untrusted.success);
    // Status 0 means that no HTTP answer came at all, which tells a transport failure from an
    // error status such as 404.
    EXPECT_EQ(untrusted.status, 0);
    EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;

    // The CA file is left empty, so Client fills in the trusted one: the handshake succeeds and
    // the 200-byte limit is what fails the request.
    auto http = Client({.maxAnswerBytes = 200});
    auto large = Finish(*http, http->Send({devices::HttpMethod::Get, Url("/mtours/"), {}, {}}));
    EXPECT_FALSE(large.success);
    EXPECT_EQ(large.error, "answer too large");

    const std::string closedPort = "https://127.0.0.1:1/";
    auto refused = Finish(*http, http->Send({devices::HttpMethod::Get, closedPort, {}, {}}));
    EXPECT_FALSE(refused.success);
    // Only some text is required, because the wording comes from the transport library.
    EXPECT_FALSE(refused.error.empty());
}

// A redirect is the answer itself, with its status and body; nothing is asked of the address it
// names, on this host or another.
TEST_F(CurlHttpTest, ARedirectIsTheAnswerAndItsLocationIsNotFetched)
{
    httplib::Server other;
    // Atomic because the handlers run on the server's threads.
    std::atomic<int> fetched = 0;
    other.Get("/target", [&](const httplib::Request&, httplib::Response& response) {
        ++fetched;
        response.set_content("target", "text/plain");
    });
    // The target answers POST as well as GET, since a 307 keeps the method: a followed redirect
    // would be counted either way.
    other.Post("/target", [&](const httplib::Request&, httplib::Response& response) {
        ++fetched;
        response.set_content("target", "text/plain");
    });
    // Binding first makes the port known before the thread starts, so the absolute redirect
    // address can be built from it.
    const int port = other.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { other.listen_after_bind(); });
    const std::string target = "http://127.0.0.1:" + std::to_string(port) + "/target";
    auto redirect = [](int status, std::string location) {
        // Status and location are captured by copy, because the handler outlives this call.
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
    // Covers a relative location, a redirected POST and an absolute location.
    for (const Case& c :
         {Case{devices::HttpMethod::Get, "/here", 302}, Case{devices::HttpMethod::Post, "/elsewhere", 307},
          Case{devices::HttpMethod::Get, "/elsewhere", 301}}) {
        auto result = Finish(
            *http,
            http->Send(
                {c.method, "http://127.0.0.1:" + std::to_string(port) + c.path, {}, {{"field", "value"}}}));
        // A 3xx status counts as success; only the caller decides what to do with the location.
        EXPECT_TRUE(result.success) << c.path << ": " << result.error;
        EXPECT_EQ(result.status, c.status) << c.path;
        EXPECT_EQ(result.body, "moved") << c.path;
    }
    http.reset();  // its kept connection would hold the server's stop for its keep-alive time
    other.stop();
    serving.join();
    // Read after the join, when no handler can still be running.
    EXPECT_EQ(fetched, 0);
}

class StalledSiteTest : public CurlHttpTest
{
protected:
    void SetUp() override
    {
        // Must be set before the base SetUp, which brings up the site with the options that Adjust
        // fills in.
        faults = "stall=1,stall_seconds=2";
        CurlHttpTest::SetUp();
    }
};

TEST_F(StalledSiteTest, ATimeOutEndsTheExchangeAndADroppedOneIsReleasedAtOnce)
{
    // The 300 ms limit is well below the site's 2 s stall, so the time-out comes first.
    auto http = Client({.totalTimeoutMs = 300});
    auto slow = Finish(*http, http->Send({devices::HttpMethod::Get, Url("/mtours/"), {}, {}}));
    EXPECT_FALSE(slow.success);
    EXPECT_NE(slow.error.find("timed out"), std::string::npos) << slow.error;

    auto dropped = http->Send({devices::HttpMethod::Get, Url("/mtours/"), {}, {}});
    // About 50 ms of stepping gets the request under way while staying short of the 300 ms limit,
    // so it is still in flight when checked.
    for (int step = 0; step < 50; ++step) {
        http->Deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(http->InFlight(), 1u);
    // This was the last reference. The count must fall at once, with no Deliver in between.
    dropped.reset();
    EXPECT_EQ(http->InFlight(), 0u);
}

// A component that awaits one request in a task, as the account operations do.
class Fetcher : public engine::Component
{
public:
    // Set with the address after AddComponent and before the first Step: Start reads both, so the
    // tests rely on it not running until that step.
    devices::HttpClient* http = nullptr;
    std::string url;
    std::optional<HttpResult> result;
    // Counted apart from the result, because a second resumption could leave the same result and
    // go unseen.
    int resumed = 0;

    void Start() override { StartTask(Fetch()); }

private:
    engine::Task Fetch()
    {
        // The task is suspended here until the exchange ends; a failed or shut-down request also
        // resumes it, with a result that says so.
        result = co_await http->Get(url);
        ++resumed;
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
    // Destroying the component ends its task, and with it the only hold on the request. Deliver is
    // never called in this test, so the count can only fall through that release.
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
    // Client first, then player, as in a frame, for up to 5000 frames with 1 ms pauses.
    for (int frame = 0; frame < 5000 && !fetcher->result; ++frame) {
        http->Deliver();
        player.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(fetcher->result.has_value());
    EXPECT_TRUE(fetcher->result->success) << fetcher->result->error;
    EXPECT_NE(fetcher->result->body.find("<html"), std::string::npos);
}

// Compared for equality with the error of exchanges that the client ends in its destructor, so it
// must match the client's text exactly.
constexpr const char* kShutDown = "the HTTP client was shut down";

// Frames of the client alone (1 ms apart) until `done`, at most 10 s; false when it never was.
template <class Done>
bool StepUntil(CurlHttp& http, Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        http.Deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more after the loop, so an outcome reached in the last step before the deadline
    // still counts. The predicate must therefore bear being called again after it was true.
    return done();
}

// A peer that takes connections and reads what arrives but never answers, neither HTTP nor a TLS
// handshake: a stalled server. It counts the connections that sent something and those the client
// closed.
class SilentServer
{
public:
    SilentServer()
    {
        _listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed port lets the system pick a free one; getsockname then writes the chosen port
        // back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(_listener, 128) != 0 ||
            getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            // The constructor cannot use ASSERT, so a failure is recorded and construction goes
            // on.
            ADD_FAILURE() << "no listening socket";
        }
        _port = ntohs(address.sin_port);
        // Started last, when the listener and port that other code relies on are set.
        _thread = std::thread([this] { Serve(); });
    }
    ~SilentServer()
    {
        // The thread sees the flag within one 20 ms poll. It is joined before the listener is
        // closed, so it never polls a closed descriptor.
        _stop = true;
        _thread.join();
        close(_listener);
    }

    std::string Url(const char* scheme) const { return fmt::format("{}://127.0.0.1:{}/", scheme, _port); }
    int heard() const { return _heard; }
    int closed() const { return _closed; }

private:
    void Serve()
    {
        // Entry 0 is the listener and the others are connections. Both vectors share their
        // indices, so entries must be added and removed in pairs.
        std::vector<pollfd> polled{{_listener, POLLIN, 0}};
        std::vector<bool> heard{false};
        while (!_stop) {
            // The 20 ms limit brings the loop back to the stop flag even when nothing happens; a
            // time-out or an error just tries again.
            if (poll(polled.data(), polled.size(), 20) <= 0) {
                continue;
            }
            // Runs backwards so that an erase moves only entries already visited: removing 2 of 0
            // to 3 shifts 3 into its place, and 1 is next. It stops before the listener at 0.
            for (size_t i = polled.size() - 1; i > 0; --i) {
                if (!polled[i].revents) {
                    continue;
                }
                char buffer[4096];
                if (recv(polled[i].fd, buffer, sizeof buffer, 0) > 0) {
                    // A connection is counted at its first data only, however many reads follow.
                    _heard += heard[i] ? 0 : 1;
                    heard[i] = true;
                    continue;
                }
                // Reached when recv gives 0 for an orderly close or -1 for a failure such as a
                // reset; both count as closed by the client.
                close(polled[i].fd);
                polled.erase(polled.begin() + long(i));
                heard.erase(heard.begin() + long(i));
                ++_closed;
            }
            // Accepted after the connections are handled, one per pass; others still waiting keep
            // the listener readable for the next poll.
            if (polled[0].revents & POLLIN) {
                const int connection = accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    polled.push_back({connection, POLLIN, 0});
                    heard.push_back(false);
                }
            }
        }
        // Connections still open when the server stops are closed without being counted, as the
        // client did not end them.
        for (size_t i = 1; i < polled.size(); ++i) {
            close(polled[i].fd);
        }
    }

    int _listener = -1;
    int _port = 0;
    // These three are atomic because the test thread and the serving thread both use them.
    std::atomic<bool> _stop = false;
    std::atomic<int> _heard = 0;
    std::atomic<int> _closed = 0;
    std::thread _thread;
};

// A released exchange is cancelled on the transfer thread: its connection closes soon after, the
// client counts it out at once, and it never ends.
TEST(CurlHttpThreadTest, AReleasedExchangeClosesItsConnection)
{
    // Declared before the client, so the client is destroyed first and its peer is still there.
    SilentServer silent;
    CurlHttp http({});
    for (const char* scheme : {"http", "https"}) {
        // Each earlier round left one connection both heard and closed, so this count is the base
        // for both waits: 0 leads to 1 for http, then 1 to 2 for https.
        const int closed = silent.closed();
        auto exchange = http.Send({devices::HttpMethod::Get, silent.Url(scheme), {}, {}});
        // For https the data heard is the opening of the TLS handshake, which then stalls, so
        // cancelling is tested in that phase too.
        ASSERT_TRUE(StepUntil(http, [&] { return silent.heard() == closed + 1; })) << scheme;
        http.Deliver();
        EXPECT_FALSE(exchange->done()) << scheme;
        exchange.reset();
        EXPECT_EQ(http.InFlight(), 0u) << scheme;
        // Waited for rather than checked at once, because the connection is closed on another
        // thread.
        EXPECT_TRUE(StepUntil(http, [&] { return silent.closed() == closed + 1; })) << scheme;
    }
}

// Ending the client does not wait for peers that never answer (the time-outs are 10 and 30 s): each
// exchange still held ends once as shut down, and the connections are closed.
TEST(CurlHttpThreadTest, EndingTheClientDoesNotWaitForStalledPeers)
{
    SilentServer silent;
    auto http = std::make_unique<CurlHttp>(CurlHttp::Settings{});
    std::vector<std::shared_ptr<devices::HttpExchange>> exchanges;
    for (int i = 0; i < 20; ++i) {
        exchanges.push_back(
            http->Send({devices::HttpMethod::Get, silent.Url(i % 2 ? "https" : "http"), {}, {}}));
    }
    // All 20 peers, half http and half https, must have been spoken to, so that each request is
    // really stalled when the client ends.
    ASSERT_TRUE(StepUntil(*http, [&] { return silent.heard() == 20; }));
    const auto start = std::chrono::steady_clock::now();
    http.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    for (const auto& exchange : exchanges) {
        // No Deliver can follow the reset, so the destructor itself must have ended every exchange
        // still held.
        ASSERT_TRUE(exchange->done());
        EXPECT_FALSE(exchange->result().success);
        EXPECT_EQ(exchange->result().error, kShutDown);
    }
    // The server notices the closes on its own thread a little later. StepUntil cannot be used
    // here, as there is no client left to step.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (silent.closed() < 20 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(silent.closed(), 20);
    exchanges.clear();  // released after the client: they reach nothing of it
}

// Answers that all arrive between two frames end in one Deliver, each on its own exchange, once.
TEST(CurlHttpThreadTest, ManyAnswersBetweenTwoFramesEachEndTheirOwnExchangeOnce)
{
    httplib::Server echo;
    // A worker stays with its connection while that is kept alive, so fewer workers than the 40
    // requests could leave some unanswered; 48 leaves a margin.
    echo.new_task_queue = [] { return new httplib::ThreadPool(48); };  // a worker per kept connection
    std::atomic<int> answered = 0;
    echo.Get(R"(/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
        // The body repeats the number in the path, so /7 gives "answer 7" and an answer handed to
        // the wrong exchange would show.
        response.set_content("answer " + request.matches[1].str(), "text/plain");
        ++answered;
    });
    const int port = echo.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { echo.listen_after_bind(); });
    constexpr int kRequests = 40;
    {
        // The inner scope ends the client, and so its kept connections, before the server is
        // stopped and joined.
        CurlHttp http({});
        std::vector<std::shared_ptr<devices::HttpExchange>> exchanges;
        for (int i = 0; i < kRequests; ++i) {
            exchanges.push_back(http.Send(
                {devices::HttpMethod::Get, fmt::format("http://127.0.0.1:{}/{}", port, i), {}, {}}));
        }
        // No frame while the answers come in: they wait for the next one.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (answered < kRequests && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(answered, kRequests);
        // The counter rises inside the handler, before the answer is sent, so the bytes need a
        // little longer to reach the client.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto ended = [&] {
            return std::count_if(exchanges.begin(), exchanges.end(), [](const auto& e) { return e->done(); });
        };
        EXPECT_EQ(ended(), 0) << "an exchange ended outside Deliver";
        http.Deliver();
        // More than one, not all 40, because a slow machine may still have some answers on their
        // way; the steps below collect those.
        EXPECT_GT(ended(), 1);
        std::map<int, std::string> firstSeen;
        // The predicate also records each body the first time its exchange is seen done, and stops
        // when nothing is in flight.
        ASSERT_TRUE(StepUntil(http, [&] {
            for (int i = 0; i < kRequests; ++i) {
                if (exchanges[i]->done() && !firstSeen.contains(i)) {
                    firstSeen[i] = exchanges[i]->result().body;
                }
            }
            return http.InFlight() == 0;
        }));
        // Further frames with nothing to deliver, to catch an exchange that would be ended a
        // second time.
        for (int i = 0; i < 20; ++i) {
            http.Deliver();
        }
        for (int i = 0; i < kRequests; ++i) {
            ASSERT_TRUE(exchanges[i]->done()) << i;
            const auto& result = exchanges[i]->result();
            EXPECT_TRUE(result.success) << i << ": " << result.error;
            EXPECT_EQ(result.body, "answer " + std::to_string(i));
            EXPECT_EQ(result.body, firstSeen[i]) << "ended again later";
        }
    }
    echo.stop();
    serving.join();
}

// The client ends before, among and after the answers, a little later each round: every exchange
// ends exactly once, an answer taken in a frame stays as it was, and one still on its way at the
// end is either its answer or shut down. Half are awaited by tasks, which resume once.
TEST_F(CurlHttpTest, EndingTheClientAsAnswersArriveEndsEachExchangeOnce)
{
    engine::Player player;
    for (int round = 0; round < 12; ++round) {
        // Each round has a new client, while the player lives on across all of them.
        auto http = Client();
        std::vector<Fetcher*> fetchers;
        std::vector<std::shared_ptr<devices::HttpExchange>> exchanges;
        for (int i = 0; i < 5; ++i) {
            auto* fetcher = player.CreateObject("fetcher")->AddComponent<Fetcher>();
            fetcher->http = http.get();
            fetcher->url = Url("/mtours/");
            fetchers.push_back(fetcher);
            exchanges.push_back(http->Send({devices::HttpMethod::Get, Url("/mtours/"), {}, {}}));
        }
        // The tasks start in this step and send their requests, so all ten requests of the round
        // exist before the wait begins.
        player.Step(1.0 / 60);
        std::map<size_t, HttpResult> taken;
        // Round 0 waits 0 ms and skips the loop, so the client ends right after sending; round 11
        // allows 165 ms, time for answers to arrive.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(15 * round);
        while (std::chrono::steady_clock::now() < end) {
            http->Deliver();
            player.Step(1.0 / 60);
            for (size_t i = 0; i < exchanges.size(); ++i) {
                if (exchanges[i]->done() && !taken.contains(i)) {
                    // A copy, so that a later change to the exchange shows up in the comparison
                    // below.
                    taken[i] = exchanges[i]->result();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        http.reset();
        // The client is gone, so these steps only let tasks resume with the result it left. Their
        // client pointer is stale by now, but Fetch used it only to send.
        for (int frame = 0; frame < 3; ++frame) {
            player.Step(1.0 / 60);
        }
        // Just two outcomes pass: a page, or the shut-down error. A time-out or another transport
        // error fails the test.
        auto check = [&](const HttpResult& result, const std::string& who) {
            if (result.success) {
                EXPECT_NE(result.body.find("<html"), std::string::npos) << who;
            } else {
                EXPECT_EQ(result.error, kShutDown) << who;
            }
        };
        for (size_t i = 0; i < exchanges.size(); ++i) {
            const auto who = fmt::format("round {} exchange {}", round, i);
            ASSERT_TRUE(exchanges[i]->done()) << who;
            check(exchanges[i]->result(), who);
            if (taken.contains(i)) {
                EXPECT_EQ(exchanges[i]->result().success, taken[i].success) << who << " ended again";
                EXPECT_EQ(exchanges[i]->result().body, taken[i].body) << who << " ended again";
            }
        }
        for (size_t i = 0; i < fetchers.size(); ++i) {
            const auto who = fmt::format("round {} task {}", round, i);
            ASSERT_TRUE(fetchers[i]->result.has_value()) << who;
            EXPECT_EQ(fetchers[i]->resumed, 1) << who;
            check(*fetchers[i]->result, who);
            // Removed before the next round, so its steps do not carry along components that point
            // to a destroyed client.
            player.Destroy(fetchers[i]);
        }
        player.Step(1.0 / 60);
    }
}

}  // namespace
