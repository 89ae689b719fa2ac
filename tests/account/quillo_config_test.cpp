/*
 * Checks how settings turn into the static addresses and authorization value of QuilloConfig, and
 * how bad settings are refused. A fixture test writes a JSON file into a temporary directory,
 * reads it, passes it to Init and then looks at the static values or at the error's message and
 * place. Those values and the environment variables belong to the whole process, so variables are
 * cleared around each test and Init runs before a value is read. Several tests also search errors
 * and log lines for texts that must not appear there.
 */
#include "account/quillo_config.h"

#include "platform/engine/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

using namespace garden;

namespace {

// Cleared around each test, because a variable wins over the files. A variable that a new test
// sets must be added here, or it stays set for the tests that follow.
constexpr const char* kVariables[] = {"GARDEN_SERVER", "GARDEN_WP_ADMIN_USER", "GARDEN_WP_ADMIN_PASSWORD",
                                      "GARDEN_AMELIA_KEY", "GARDEN_SECRETS_FILE"};

struct QuilloConfigTest : ::testing::Test
{
    TempDir temp;
    engine::CaptureLog log;

    void SetUp() override { ClearVariables(); }
    void TearDown() override { ClearVariables(); }
    static void ClearVariables()
    {
        for (const char* variable : kVariables) {
            unsetenv(variable);
        }
    }

    // The default mode keeps the file private to its owner, which a secrets file must be to be
    // accepted. The returned path can go straight into the "secrets_file" setting.
    std::string Write(const std::string& name, const std::string& text, mode_t mode = 0600) const
    {
        const auto path = (temp / name).string();
        std::ofstream(path) << text;
        // Sets the exact mode, whatever the process's umask made of the new file.
        chmod(path.c_str(), mode);
        return path;
    }
    // An error from reading the file and one from Init come back the same way, so a test checks a
    // single result for both.
    engine::Result<void> InitFrom(const std::string& json)
    {
        auto configuration = engine::Configuration::Read(Write("config.json", json));
        if (!configuration) {
            return configuration.error();
        }
        return QuilloConfig::Init(configuration.value());
    }
};

TEST(Authenticate, EncodesTheIso88591BytesOfUserColonPassword)
{
    struct Case
    {
        const char* user;
        const char* password;
        const char* expected;
    };
    // The last case shows the encoding: as ISO-8859-1 the text has 4 + 1 + 4 = 9 bytes, which give
    // 12 characters without padding. Encoding its UTF-8 form would take 11 bytes and give 16
    // characters.
    const Case cases[] = {
        {"admin", "secret", "Basic YWRtaW46c2VjcmV0"},
        {"admin", "a:b:c", "Basic YWRtaW46YTpiOmM="},  // everything after the first ':' is the password
        {"", "", "Basic Og=="},
        {"jos\xc3\xa9", "caf\xc3\xa9", "Basic am9z6TpjYWbp"},  // é is the one byte 0xE9
    };
    for (const auto& c : cases) {
        auto value = QuilloConfig::authenticate(c.user, c.password);
        ASSERT_TRUE(value.ok()) << c.user;
        EXPECT_EQ(value.value(), c.expected) << c.user << ":" << c.password;
    }
}

TEST(Authenticate, RefusesCharactersWithoutAnIso88591Byte)
{
    // Two valid characters above U+00FF, then a byte that UTF-8 never uses and a sequence cut off
    // after its first byte.
    for (const char* password : {"\xe2\x82\xac" /* euro sign */, "\xf0\x9f\x8c\xb5", "\xff", "\xc3"}) {
        auto value = QuilloConfig::authenticate("admin", password);
        ASSERT_FALSE(value.ok());
        // The refused text is part of a secret, so the message must not quote it.
        EXPECT_EQ(value.error().message.find(password), std::string::npos);
        EXPECT_EQ(value.error().where, "wp_admin_password");
        // The same text as the user name must be blamed on the other setting.
        EXPECT_EQ(QuilloConfig::authenticate(password, "secret").error().where, "wp_admin_user");
    }
}

// The setting that holds a character without an ISO-8859-1 byte is named at its own place: its
// variable, or its position in the secrets or configuration file.
TEST_F(QuilloConfigTest, AUserNameOrPasswordWithoutIso88591BytesIsRefusedWhereItIsSet)
{
    const std::string euro = "pa\xe2\x82\xacss";
    const auto secrets = Write("secrets.json", "{\n  \"wp_admin_password\": \"" + euro + "\"\n}");
    struct Case
    {
        std::string config;
        const char* variable;  // set to the euro text, or none
        std::string setting;   // in the message
        std::string where;     // a prefix of the error's place
    };
    // Columns count from 1 and point at the value's opening quote. In the first case the server
    // part up to the blank after its comma takes 26 characters, the quoted name 19, the colon and
    // blank 2, so the value starts at 48. The shorter user setting starts at 44.
    const Case cases[] = {
        {R"({"server": "garden.test", "wp_admin_password": ")" + euro + "\"}", nullptr,
         "'wp_admin_password' (GARDEN_WP_ADMIN_PASSWORD)", (temp / "config.json").string() + ":1:48"},
        {R"({"server": "garden.test", "wp_admin_user": ")" + euro + "\"}", nullptr,
         "'wp_admin_user' (GARDEN_WP_ADMIN_USER)", (temp / "config.json").string() + ":1:44"},
        {R"({"server": "garden.test", "secrets_file": ")" + secrets + "\"}", nullptr,
         "'wp_admin_password' (GARDEN_WP_ADMIN_PASSWORD)", secrets + ":2:24"},
        {R"({"server": "garden.test"})", "GARDEN_WP_ADMIN_PASSWORD",
         "'wp_admin_password' (GARDEN_WP_ADMIN_PASSWORD)", "GARDEN_WP_ADMIN_PASSWORD"},
        {R"({"server": "garden.test"})", "GARDEN_WP_ADMIN_USER", "'wp_admin_user' (GARDEN_WP_ADMIN_USER)",
         "GARDEN_WP_ADMIN_USER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        // The cases share one test, so the password variable of one case would otherwise still be
        // set in the next.
        ClearVariables();
        if (c.variable) {
            setenv(c.variable, euro.c_str(), 1);
        }
        auto init = InitFrom(c.config);
        ASSERT_FALSE(init.ok());
        EXPECT_EQ(init.error().message,
                  "setting " + c.setting + " must be ISO-8859-1 text for HTTP Basic authorization");
        EXPECT_EQ(init.error().where, c.where);
        EXPECT_EQ(init.error().ToString().find("\xe2\x82\xac"), std::string::npos) << init.error().ToString();
    }
}

TEST_F(QuilloConfigTest, DerivesEveryAddressFromTheServer)
{
    ASSERT_TRUE(InitFrom(R"({"server": "garden.test:8443"})").ok());
    EXPECT_TRUE(QuilloConfig::Configured());
    EXPECT_EQ(QuilloConfig::base_url, "https://garden.test:8443");
    // The viewer address ends in its file parameter, so the two parts are joined with nothing
    // between them.
    EXPECT_EQ(QuilloConfig::pdfjs + QuilloConfig::termspdf,
              "https://garden.test:8443/pdfjs/web/viewer.html?file=/data/quillo/terms.pdf");
    EXPECT_EQ(QuilloConfig::mo_jwt, "https://garden.test:8443/wp-json/api/v1/mo-jwtv");
    // This address has no slash at its end, so callers bring their own, as with "/delete/".
    EXPECT_EQ(
        QuilloConfig::amelia_customer_url + "/delete/" + "23",
        "https://garden.test:8443/wp-admin/admin-ajax.php?action=wpamelia_api&call=/api/v1/users/customers/"
        "delete/23");
    // Ends in an empty search parameter, to which the text to look for is appended.
    EXPECT_EQ(QuilloConfig::amelia_search_providers,
              "https://garden.test:8443/wp-admin/admin-ajax.php?action=wpamelia_api&call=/api/v1/users/"
              "providers&search=");
    EXPECT_EQ(QuilloConfig::amelia_employee_panel_url, "https://garden.test:8443/memployee/");
    EXPECT_EQ(QuilloConfig::amelia_user, "Amelia");
    // With neither user nor password set the value still exists and encodes a lone ':'.
    EXPECT_EQ(QuilloConfig::authorization, "Basic Og==");
}

TEST_F(QuilloConfigTest, ServerMustBeABareHost)
{
    // Besides the empty text these hold a scheme, a path, a blank, a user part, and ports on both
    // sides of the valid range 1 to 65535.
    for (const char* server : {"", "https://garden.test", "garden.test/", "garden test", "garden.test:0",
                               "user@garden.test", "garden.test:99999"}) {
        auto init = InitFrom(std::string(R"({"server": ")") + server + "\"}");
        ASSERT_FALSE(init.ok()) << server;
        EXPECT_NE(init.error().message.find("'server'"), std::string::npos) << init.error().message;
        EXPECT_NE(init.error().where.find("config.json:1:"), std::string::npos) << init.error().where;
    }
    // A variable set to nothing still counts as set: it is refused at its own place, and the good
    // host in the file does not stand in for it.
    setenv("GARDEN_SERVER", "", 1);
    auto empty = InitFrom(R"({"server": "garden.test"})");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().where, "GARDEN_SERVER");
}

TEST_F(QuilloConfigTest, WithoutAServerTheServiceIsUnconfiguredWithOneWarning)
{
    // Leaving the server out is allowed, unlike giving an empty one. Configured() must then be
    // false even if an earlier test in this process had set a server.
    ASSERT_TRUE(InitFrom("{}").ok());
    EXPECT_FALSE(QuilloConfig::Configured());
    EXPECT_TRUE(
        log.Has("QuilloConfig: setting 'server' (GARDEN_SERVER) is not set: the garden site's pages, "
                "sign PDFs and accounts cannot be reached"))
        << log.Dump();
}

TEST_F(QuilloConfigTest, SecretsComeFromTheVariableThenTheSecretsFileThenTheConfiguration)
{
    const auto secrets =
        Write("secrets.json", R"({"wp_admin_password": "from-secrets", "amelia_key": "key-file"})");
    // The key is in the variable and the secrets file, the password in the secrets file and the
    // configuration, the user name in the configuration alone. Each expected value below thus
    // shows one step of the order.
    setenv("GARDEN_AMELIA_KEY", "key-variable", 1);
    ASSERT_TRUE(InitFrom(R"({"server": "garden.test", "secrets_file": ")" + secrets +
                         R"(", "wp_admin_user": "admin", "wp_admin_password": "from-config"})")
                    .ok())
        << log.Dump();
    EXPECT_EQ(QuilloConfig::wp_admin_user, "admin");
    EXPECT_EQ(QuilloConfig::wp_admin_password, "from-secrets");
    EXPECT_EQ(QuilloConfig::amelia_key, "key-variable");
    // The header must be built from the password that won, not from the one in the configuration.
    EXPECT_EQ(QuilloConfig::authorization, QuilloConfig::authenticate("admin", "from-secrets").value());
}

TEST_F(QuilloConfigTest, ASecretsFileOthersCanReadIsRefused)
{
    // Mode 0644 lets group and others read the file; the message gives the mode in octal so the
    // user sees what to change.
    const auto secrets = Write("secrets.json", R"({"wp_admin_password": "hunter22"})", 0644);
    auto init = InitFrom(R"({"server": "garden.test", "secrets_file": ")" + secrets + "\"}");
    ASSERT_FALSE(init.ok());
    EXPECT_NE(init.error().message.find("readable only by its owner (mode 0644"), std::string::npos)
        << init.error().message;
    EXPECT_EQ(init.error().ToString().find("hunter22"), std::string::npos);
}

TEST_F(QuilloConfigTest, NoSecretReachesALogLineOrAnError)
{
    const auto secrets =
        Write("secrets.json", R"({"wp_admin_password": "pw-9f8e7d", "amelia_key": "ak-1a2b3c"})");
    ASSERT_TRUE(
        InitFrom(R"({"server": "garden.test", "wp_admin_user": "admin", "secrets_file": ")" + secrets + "\"}")
            .ok());
    // Puts all three secrets into one line on purpose, so the checks below hold only if the log
    // masks them.
    engine::Log::Info("sending AUTHORIZATION " + QuilloConfig::authorization + " and Amelia " +
                      QuilloConfig::amelia_key + " for " + QuilloConfig::wp_admin_password);
    const std::string lines = log.Dump();
    // Skips the six characters of "Basic ", because the encoded part alone is enough to recover
    // the user name and password.
    for (const std::string& secret :
         {std::string("pw-9f8e7d"), std::string("ak-1a2b3c"), QuilloConfig::authorization.substr(6)}) {
        EXPECT_EQ(lines.find(secret), std::string::npos) << lines;
    }

    // A secret of the wrong type is an error at its place, without the file's other values.
    const auto bad = Write("bad.json", R"({"amelia_key": "ak-1a2b3c", "wp_admin_password": 12345678})");
    auto init = InitFrom(R"({"server": "garden.test", "secrets_file": ")" + bad + "\"}");
    ASSERT_FALSE(init.ok());
    EXPECT_NE(init.error().ToString().find("bad.json:1:"), std::string::npos) << init.error().ToString();
    EXPECT_EQ(init.error().ToString().find("ak-1a2b3c"), std::string::npos);
}

}  // namespace
