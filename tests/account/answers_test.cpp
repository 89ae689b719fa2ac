#include "account/quillo_config.h"
#include "account/quillo_server.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace garden;

namespace {

TEST(ReadAsText, TextsNumbersAndAbsentValues)
{
    const auto json = engine::Json::parse(
        R"({"text": "42", "integer": 42, "double": 42.0, "big": 1e15, "fraction": 2.5, "negative": -17,
            "yes": true, "null": null, "list": [1]})");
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
    EXPECT_EQ(ParseUint32("4294967295"), 4294967295u);
    EXPECT_EQ(ParseInt32("17"), 17);
    for (const char* bad : {"", "4294967296", "-1", "+1", "1.0", "1e3", " 1", "1 ", "0x10"}) {
        EXPECT_FALSE(ParseUint32(bad).has_value()) << bad;
    }
    EXPECT_FALSE(ParseInt32("2147483648").has_value());
}

TEST(MatchingEntry, TheVeryEmailWithoutCaseAndNothingElse)
{
    const auto answer = engine::Json::parse(
        R"({"data": {"users": [{"id": 1, "email": "joann@garden.test"}, {"id": 2, "email": "Ann@Garden.test"},
            {"id": 3, "email": "ann@garden.test"}]}})");
    bool shaped = false;
    const engine::Json* entry = MatchingEntry(answer, "ANN@garden.TEST", shaped);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ((*entry)["id"], 2) << "the first that matches";
    EXPECT_EQ(MatchingEntry(answer, "nn@garden.test", shaped), nullptr);
    EXPECT_TRUE(shaped);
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
    ann.firstName = "Ηλίας";
    ann.lastName = std::nullopt;
    EXPECT_EQ(InitialsOf(ann), "Η");
}

// An HTTP client that answers every request at once with `answer` and keeps what was sent.
class CannedHttp : public devices::HttpClient
{
public:
    struct Exchange : devices::HttpExchange
    {
        explicit Exchange(devices::HttpResult result) { Finish(std::move(result)); }
    };
    std::shared_ptr<devices::HttpExchange> Send(devices::HttpRequest request) override
    {
        sent.push_back(std::move(request));
        return std::make_shared<Exchange>(answer);
    }
    // Marks what it encoded, so a test sees where escaping happened.
    std::string Escape(std::string_view text) const override { return "esc(" + std::string(text) + ")"; }

    devices::HttpResult answer;
    std::vector<devices::HttpRequest> sent;
};

class Caller : public engine::Component
{
};

struct TokenAnswerTest : ::testing::Test
{
    void SetUp() override
    {
        const auto path = (temp / "config.json").string();
        std::ofstream(path) << R"({"server": "garden.test", "amelia_key": "key-of-the-test"})";
        auto configuration = engine::Configuration::Read(path);
        ASSERT_TRUE(configuration.ok());
        ASSERT_TRUE(QuilloConfig::Init(configuration.value()).ok());
        player.Provide<devices::HttpClient>(&http);
        caller = player.CreateObject("caller")->AddComponent<Caller>();
        server = player.CreateObject("account")->AddComponent<QuilloServer>();
    }
    std::pair<MyToken, bool> Token(const std::string& body)
    {
        http.answer = {true, "", 200, body};
        int calls = 0;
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

    TempDir temp;
    engine::CaptureLog log;
    CannedHttp http;
    engine::Player player;
    Caller* caller = nullptr;
    QuilloServer* server = nullptr;
};

TEST_F(TokenAnswerTest, BothAnswerFormsGiveTheSameToken)
{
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

TEST_F(TokenAnswerTest, AnAnswerItCannotUseIsAFailureLoggedWithItsBody)
{
    for (const char* body :
         {R"({"code": 400, "jwt_token": "a.b.c", "expires_in": 1})",
          R"({"code": "200.0", "jwt_token": "a.b.c", "expires_in": 1})", R"({"code": 200, "expires_in": 1})",
          R"({"code": 200, "jwt_token": "a.b.c"})",
          R"({"code": 200, "jwt_token": "a.b.c", "expires_in": -1})",
          R"({"code": 200, "jwt_token": "a.b.c", "expires_in": 4294967296})",
          R"({"code": 200, "jwt_token": "a.b.c", "expires_in": 1.5})", "[200]", "not json", ""}) {
        log.Clear();
        auto [token, ok] = Token(body);
        EXPECT_FALSE(ok) << body;
        EXPECT_EQ(token.jwt_token, "") << body;
        EXPECT_EQ(token.jwt_token_expires_in, 0u) << body;
        EXPECT_EQ(
            log.Count(engine::LogLevel::Error, std::string("RequestJwtToken failed, response: ") + body), 1)
            << log.Dump();
    }
}

TEST_F(TokenAnswerTest, SearchesAndIdsAreEncodedAndDecimal)
{
    http.answer = {true, "", 200, R"({"message": "x", "data": {"users": []}})"};
    caller->StartTask(server->SignIn("a+b&c@garden.test", "pw-secret", {}, nullptr));
    caller->StartTask(server->DeleteWordpressUser(17, nullptr));
    player.Step(1.0 / 60);
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_EQ(http.sent[0].url, QuilloConfig::amelia_search_customer + "esc(a+b&c@garden.test)");
    EXPECT_EQ(http.sent[0].headers, (devices::HttpHeaders{{"Amelia", QuilloConfig::amelia_key}}));
    EXPECT_EQ(http.sent[1].url, QuilloConfig::wp_api_users + "/17?reassign=false&force=true");
    EXPECT_EQ(http.sent[1].method, devices::HttpMethod::Delete);
}

}  // namespace

TEST_F(TokenAnswerTest, DeletingWithNobodySignedInFailsOnceAndSendsNothing)
{
    int calls = 0;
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
