#pragma once

#include "account/quillo_config.h"
#include "account/quillo_server.h"
#include "apps/garden-site/site_fixture.h"
#include "backends/linux/curl_http.h"
#include "backends/sim/memory_credentials.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/ui/panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

namespace account::test {

using garden::AmeliaCustomer;
using garden::CustomerRef;
using garden::MyToken;
using garden::QuilloConfig;
using garden::QuilloServer;

// A component of the caller's own, on which the operations' tasks run.
class Caller : public engine::Component
{
};

// The account service against a fresh garden site over HTTPS, in a player stepped as the frame
// loop does. Every secret a test uses is listed in `secrets`, and no captured log line may hold one.
class AccountTest : public site::test::SiteTest
{
protected:
    using SiteTest::Register;
    bool Seeded() const override { return true; }
    void Adjust(site::SiteOptions& options) override { options.faults = faults; }

    void SetUp() override
    {
        SiteTest::SetUp();
        Configure();
        MakeClient();
        player.Provide<devices::CredentialStore>(&credentials);
        caller = player.CreateObject("caller")->AddComponent<Caller>();
        server = player.CreateObject("account")->AddComponent<QuilloServer>();
        clock = now;
        server->clock = [this] { return clock; };
        secrets = {report.appPassword, report.ameliaKey, QuilloConfig::authorization};
    }

    void TearDown() override
    {
        for (const auto& line : log.lines()) {
            for (const auto& secret : secrets) {
                EXPECT_EQ(line.text.find(secret), std::string::npos) << "a secret in the log: " << line.text;
            }
        }
        http.reset();  // its open connection would hold the site's stop for its keep-alive time
        SiteTest::TearDown();
    }

    void MakeClient()
    {
        http = std::make_unique<backends::linux::CurlHttp>(
            backends::linux::CurlHttp::Settings{.caFile = caFile(), .totalTimeoutMs = totalTimeoutMs});
        player.Provide<devices::HttpClient>(http.get());
    }

    void Configure()
    {
        const auto path = (dir / "config.json").string();
        std::ofstream(path) << engine::Json{
            {"server", "localhost:" + std::to_string(port)},
            {"wp_admin_user", report.admin.login},
            {"wp_admin_password", report.appPassword},
            {"amelia_key",
             report.ameliaKey}}.dump();
        auto configuration = engine::Configuration::Read(path);
        ASSERT_TRUE(configuration.ok());
        ASSERT_TRUE(QuilloConfig::Init(configuration.value()).ok());
    }

    // The same site data served again with other faults, on a new port.
    void Restart(const std::string& plan)
    {
        http.reset();
        Stop();
        faults = plan;
        Start();
        Configure();
        MakeClient();
    }

    // Steps the player and the client until `done` (at most 20 s); false when it never was.
    template <class Done>
    bool StepUntil(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Frame();
        }
        return done();
    }
    // One frame as the frame loop runs it; `longestFrame` keeps the longest wall time of one.
    void Frame()
    {
        const auto start = std::chrono::steady_clock::now();
        http->Deliver();
        player.Step(1.0 / 60);
        longestFrame = std::max(longestFrame, std::chrono::steady_clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames after an end, so that a second callback would show.
    void Settle()
    {
        for (int frame = 0; frame < 5; ++frame) {
            Frame();
        }
    }

    // Runs `task` on the caller until the callback counter `calls` moved, then settles.
    void Run(engine::Task task, const int& calls)
    {
        caller->StartTask(std::move(task));
        ASSERT_TRUE(StepUntil([&] { return calls > 0; })) << "the callback never ran";
        Settle();
        EXPECT_EQ(calls, 1);
    }

    // Operations awaited until their callback, with what it received.
    std::pair<MyToken, bool> Token(const std::string& email, const std::string& password)
    {
        int calls = 0;
        std::pair<MyToken, bool> got;
        Run(server->RequestJwtToken(email, password,
                                    [&](MyToken token, bool ok) {
                                        ++calls;
                                        got = {token, ok};
                                    }),
            calls);
        if (got.second) {
            secrets.push_back(got.first.jwt_token);
        }
        return got;
    }
    CustomerRef SignIn(const std::string& email, const std::string& password, bool provider = false)
    {
        secrets.push_back(password);
        int calls = 0;
        CustomerRef got;
        auto done = [&](CustomerRef customer) {
            ++calls;
            got = customer;
        };
        Run(provider ? server->SignInEmployee(email, password, {"t0ken-of-the-test", 0}, done)
                     : server->SignIn(email, password, {"t0ken-of-the-test", 0}, done),
            calls);
        return got;
    }
    std::pair<std::string, bool> Register(CustomerRef customer)
    {
        secrets.push_back(*customer->password);
        int calls = 0;
        std::pair<std::string, bool> got;
        Run(server->RegisterWordpressUser(customer,
                                          [&](std::string text, bool ok) {
                                              ++calls;
                                              got = {text, ok};
                                          }),
            calls);
        return got;
    }
    static CustomerRef NewVisitor(const std::string& email, const std::string& password)
    {
        auto customer = std::make_shared<AmeliaCustomer>(std::nullopt, "Ann", "Lee", "+306912345678", email,
                                                         password, MyToken(), std::nullopt);
        customer->countryPhoneIso = "gr";
        return customer;
    }
    // The reset code of the latest message to `email` in the site's outbox.
    std::string CodeFor(const std::string& email)
    {
        auto messages = site->outbox().Messages();
        for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
            std::smatch match;
            if (it->to.find(email) != std::string::npos &&
                std::regex_search(it->body, match, std::regex("code is (\\w+)"))) {
                secrets.push_back(match[1]);
                return match[1];
            }
        }
        return {};
    }
    size_t Requests(const std::string& part)
    {
        size_t count = 0;
        for (const auto& line : LogLines()) {
            count += line.find(part) != std::string::npos;
        }
        return count;
    }

    engine::CaptureLog log;
    std::string faults;
    long totalTimeoutMs = 30'000;
    std::unique_ptr<backends::linux::CurlHttp> http;
    backends::sim::MemoryCredentials credentials;
    ui::Panel panel;  // for tests that show screens on the player: it outlives the player
    engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}};
    Caller* caller = nullptr;
    QuilloServer* server = nullptr;
    int64_t clock =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::vector<std::string> secrets;
    std::chrono::steady_clock::duration longestFrame{};
};

}  // namespace account::test
