/*
 * Runs a whole garden site inside the test process and talks to it over real HTTPS. SiteTest
 * creates the data folder once per test, then Start() stacks a Site, a SiteServer on it and a
 * Client for the port the server reports; Stop() takes them down in reverse. The folder, the clock
 * and the log belong to the fixture, so a test can stop and start the site and meet the same data
 * again. The request helpers build on Client::Send, which turns one request into an Answer.
 */
#pragma once

#include "garden-site/site.h"
#include "garden-site/site_crypto.h"
#include "garden-site/site_server.h"
#include "garden-site/site_setup.h"
#include "support/temp_dir.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace site::test {

using Form = std::vector<std::pair<std::string, std::string>>;
using Headers = std::vector<std::string>;

// A transport failure shows in `error`. A refusal such as 404 leaves that at CURLE_OK and shows in
// `status`, which stays 0 if no response line arrived.
struct Answer
{
    CURLcode error = CURLE_OK;
    long status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    nlohmann::json json;                         // null when the body is no JSON
};

// A real HTTPS client (libcurl) that verifies the site with its CA file and keeps its connection.
class Client
{
public:
    Client(std::string base, std::string caFile)
        : _base(std::move(base)), _ca(std::move(caFile)), _curl(curl_easy_init())
    {}
    ~Client() { curl_easy_cleanup(_curl); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // `form` is sent URL-encoded in its order; DELETE and GET send no body.
    Answer Send(const std::string& method, const std::string& path, const Form& form = {},
                const Headers& headers = {}, const std::string& rawBody = {}, long timeoutSeconds = 20)
    {
        Answer answer;
        std::string body = rawBody;
        for (const auto& [key, value] : form) {
            char* k = curl_easy_escape(_curl, key.c_str(), static_cast<int>(key.size()));
            char* v = curl_easy_escape(_curl, value.c_str(), static_cast<int>(value.size()));
            // Pairs are joined in form order: a = "1 2" and b = "x" become a=1%202&b=x, and a
            // non-empty rawBody stays in front of them.
            body += (body.empty() ? "" : "&") + std::string(k) + "=" + v;
            curl_free(k);
            curl_free(v);
        }
        // Options of the previous request, such as its POST body, would otherwise carry over into
        // this one; the reset keeps the open connection.
        curl_easy_reset(_curl);
        std::string url = _base + path;
        curl_easy_setopt(_curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(_curl, CURLOPT_CAINFO, _ca.c_str());
        curl_easy_setopt(_curl, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(_curl, CURLOPT_TIMEOUT, timeoutSeconds);
        curl_easy_setopt(_curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        // An empty POST passes here too, so it goes out as a POST of length zero. curl keeps just
        // the pointer, so `body` has to live until curl_easy_perform returns.
        if (method == "POST" || !body.empty()) {
            curl_easy_setopt(_curl, CURLOPT_POSTFIELDS, body.c_str());
            curl_easy_setopt(_curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        }
        if (method == "GET") {
            curl_easy_setopt(_curl, CURLOPT_HTTPGET, 1L);
        }
        // curl does not copy the list, so it may be freed only after the transfer.
        curl_slist* list = nullptr;
        for (const std::string& header : headers) {
            list = curl_slist_append(list, header.c_str());
        }
        curl_easy_setopt(_curl, CURLOPT_HTTPHEADER, list);
        // The plus sign turns the lambda into a plain function pointer, which the variadic
        // curl_easy_setopt needs. Returning less than size * count would make curl abort the
        // transfer.
        curl_easy_setopt(
            _curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
                static_cast<std::string*>(out)->append(data, size * count);
                return size * count;
            });
        curl_easy_setopt(_curl, CURLOPT_WRITEDATA, &answer.body);
        curl_easy_setopt(
            _curl, CURLOPT_HEADERFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
                // curl hands over one header line per call. "Retry-After: 60\r\n" splits at the
                // first colon into "retry-after" and "60"; the status line has no colon and is
                // skipped, and a repeated name keeps its last value.
                std::string line(data, size * count);
                size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string name = line.substr(0, colon);
                    for (char& c : name) {
                        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
                    }
                    std::string value = line.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    // If nothing but the line end is left, find_last_not_of returns npos, and npos
                    // + 1 wraps to 0, so the whole value is erased.
                    value.erase(value.find_last_not_of("\r\n") + 1);
                    (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
                }
                return size * count;
            });
        curl_easy_setopt(_curl, CURLOPT_HEADERDATA, &answer.headers);
        answer.error = curl_easy_perform(_curl);
        curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_slist_free_all(list);
        // With exceptions off, a bad body gives a discarded value, which becomes null below. On
        // null, json["x"] yields null again, but json.value() throws.
        answer.json = nlohmann::json::parse(answer.body, nullptr, false);
        if (answer.json.is_discarded()) {
            answer.json = nullptr;
        }
        return answer;
    }

    Answer Get(const std::string& path, const Headers& headers = {})
    {
        return Send("GET", path, {}, headers);
    }
    Answer Post(const std::string& path, const Form& form, const Headers& headers = {})
    {
        return Send("POST", path, form, headers);
    }

private:
    std::string _base, _ca;
    CURL* _curl;
};

// A fresh site in a temporary folder, served on a free port, with a clock the test sets.
class SiteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitCrypto();
        curl_global_init(CURL_GLOBAL_DEFAULT);
    }

    void SetUp() override
    {
        // The clock starts at real time in whole seconds and then stands still until a test
        // changes it, so times can be compared exactly.
        now = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
        // Done here and not in Start(), so a restart reuses the folder and the credentials in
        // `report`.
        report = InitSite({dataDir(), "localhost", 0, Seeded(), std::nullopt}, now);
        Start();
    }

    virtual bool Seeded() const { return false; }
    virtual void Adjust(SiteOptions&) {}

    std::filesystem::path dataDir() const { return dir / "site"; }
    std::string caFile() const { return (dataDir() / "ca.pem").string(); }

    void Start()
    {
        SiteOptions options;
        options.dataDir = dataDir();
        options.rateLimit = 0;
        options.clock = [this] { return now.load(); };
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logLock);
            log.push_back(line);
        };
        Adjust(options);
        // The server is built on the Site, and the client needs the port, which is known once the
        // server has started; hence this order.
        site = std::make_unique<Site>(options);
        server = std::make_unique<SiteServer>(*site);
        port = server->Start();
        client = std::make_unique<Client>(Base(), caFile());
    }

    // The client goes first and the Site last, as the server works on it. Resetting an empty
    // pointer does nothing, so TearDown may follow a test's own Stop().
    void Stop()
    {
        client.reset();
        server.reset();
        site.reset();
    }

    std::string Base() const { return "https://localhost:" + std::to_string(port); }
    std::string AdminAuth() const { return Authorization(report.admin.login, report.appPassword); }
    std::string AmeliaKey() const { return "Amelia: " + report.ameliaKey; }

    static std::string Authorization(const std::string& user, const std::string& password)
    {
        return "Authorization: Basic " + Base64(user + ":" + password);
    }

    // A visitor registered as the app does it: the site user, then the booking customer.
    struct Visitor
    {
        int64_t userId = 0, customerId = 0;
    };
    Visitor Register(const std::string& email, const std::string& password, const std::string& first = "Ann",
                     const std::string& last = "Lee")
    {
        // The login is the e-mail address itself. The checks use EXPECT because ASSERT needs a
        // function that returns void.
        Answer user = client->Post("/wp-json/wp/v2/users",
                                   {{"username", email},
                                    {"email", email},
                                    {"password", password},
                                    {"first_name", first},
                                    {"last_name", last},
                                    {"roles", "wpamelia-customer"}},
                                   {AdminAuth()});
        EXPECT_EQ(user.status, 201) << user.body;
        Visitor visitor{user.json.value("id", int64_t(0)), 0};
        // externalId carries the site user's id and so links the customer to that user.
        Answer customer = client->Post(CustomersCall(),
                                       {{"firstName", first},
                                        {"lastName", last},
                                        {"externalId", std::to_string(visitor.userId)},
                                        {"phone", "+306912345678"},
                                        {"countryPhoneIso", "gr"},
                                        {"email", email}},
                                       {AmeliaKey()});
        EXPECT_EQ(customer.status, 200) << customer.body;
        visitor.customerId = customer.json["data"]["user"].value("id", int64_t(0));
        return visitor;
    }

    std::string Token(const std::string& username, const std::string& password)
    {
        Answer answer =
            client->Post("/wp-json/api/v1/mo-jwtv", {{"username", username}, {"password", password}});
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.json.value("jwt_token", "");
    }

    static std::string CustomersCall()
    {
        // The address already has a query, so callers append with "&", as in "&search=ann".
        return "/wp-admin/admin-ajax.php?action=wpamelia_api&call=/api/v1/users/customers";
    }

    std::vector<std::string> LogLines()
    {
        std::lock_guard<std::mutex> lock(logLock);
        return log;
    }

    void TearDown() override { Stop(); }

    // The request lines so far, once there are at least `count`: a line is written just after its
    // answer went out, so the client may see the answer first.
    std::vector<std::string> LogLines(size_t count)
    {
        // Waits at most about 200 * 10 ms = 2 s and then returns what there is, so the caller
        // still checks the size. The lock is taken anew for each look, which lets the writer in
        // between.
        for (int wait = 0; wait < 200 && LogLines().size() < count; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return LogLines();
    }

    TempDir dir;
    std::atomic<int64_t> now{0};
    std::mutex logLock;
    std::vector<std::string> log;  // outlives the server that writes it
    InitReport report;
    std::unique_ptr<Site> site;
    std::unique_ptr<SiteServer> server;
    std::unique_ptr<Client> client;
    int port = 0;
};

}  // namespace site::test
