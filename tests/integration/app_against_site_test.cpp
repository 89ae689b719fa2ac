// The app's own settings, read from the configuration that garden-site init writes, reach every
// endpoint of the local site over verified HTTPS.
#include "account/quillo_config.h"
#include "apps/garden-site/site_fixture.h"
#include "platform/engine/configuration.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace site::test {
namespace {

// Binds a loopback socket to port 0, which the zeroed address leaves in place, so that the kernel
// picks an unused port, and reads the choice back with getsockname. The socket is closed again so
// that the site can listen there.
int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

class AppAgainstSite : public SiteTest
{
protected:
    // The port has to be known before the site is set up, because the written configuration
    // carries the address that the app will use.
    void SetUp() override
    {
        now = std::time(nullptr);
        int chosen = FreePort();
        report = InitSite({dataDir(), "localhost", chosen, true, dir / "app"}, now);
        Start();
        // On another port the server would not be where the configuration points, so the test
        // stops here.
        ASSERT_EQ(port, chosen);
    }
};

TEST_F(AppAgainstSite, TheAppsAddressesAndCredentialsWork)
{
    auto configuration = engine::Configuration::Read(report.configFile.string());
    ASSERT_TRUE(configuration.ok()) << configuration.error().ToString();
    // Init fills the static settings of QuilloConfig, which supply the addresses and credentials
    // used below.
    auto init = garden::QuilloConfig::Init(configuration.value());
    ASSERT_TRUE(init.ok()) << init.error().ToString();
    using garden::QuilloConfig;
    EXPECT_EQ(QuilloConfig::server, "localhost:" + std::to_string(port));

    Client app("", caFile());
    Answer user = app.Post(QuilloConfig::wp_api_users,
                           {{"username", "ann@garden.test"},
                            {"email", "ann@garden.test"},
                            {"password", "tulip-2024"},
                            {"first_name", "Ann"},
                            {"last_name", "O'Brien"},
                            {"roles", "wpamelia-customer"}},
                           {"AUTHORIZATION: " + QuilloConfig::authorization});
    // The new user's id goes into the customer record and the final deletion, so the test cannot
    // go on without it.
    ASSERT_EQ(user.status, 201) << user.body;
    // Sent as text in externalId, the id comes back from the customer search as a number, hence
    // the std::stoll in that comparison.
    std::string userId = std::to_string(user.json["id"].get<int64_t>());
    std::string amelia = QuilloConfig::amelia_user + ": " + QuilloConfig::amelia_key;
    Answer customer = app.Post(QuilloConfig::amelia_customer_url,
                               {{"firstName", "Ann"},
                                {"lastName", "O'Brien"},
                                {"externalId", userId},
                                {"phone", "+306912345678"},
                                {"countryPhoneIso", "gr"},
                                {"email", "ann@garden.test"}},
                               {amelia});
    ASSERT_EQ(customer.status, 200) << customer.body;

    Answer token =
        app.Post(QuilloConfig::mo_jwt, {{"username", "ann@garden.test"}, {"password", "tulip-2024"}});
    ASSERT_EQ(token.json["code"], 200);
    // The address is appended to the URL by hand, so its @ is written as %40.
    Answer found = app.Get(QuilloConfig::amelia_search_customer + "ann%40garden.test", {amelia});
    ASSERT_EQ(found.json["data"]["users"].size(), 1u);
    EXPECT_EQ(found.json["data"]["users"][0]["externalId"].get<int64_t>(), std::stoll(userId));
    // The test creates no provider, so this one must already exist once the site is set up.
    Answer provider =
        app.Get(QuilloConfig::amelia_search_providers + "eleni.markou%40anthemiongarden.gr", {amelia});
    EXPECT_EQ(provider.json["data"]["users"].size(), 1u);

    std::string signedIn = "?mo_jwt_token=" + token.json["jwt_token"].get<std::string>();
    for (const std::string& page :
         {QuilloConfig::amelia_tours, QuilloConfig::amelia_events, QuilloConfig::amelia_customer_panel_url}) {
        Answer answer = app.Get(page + signedIn);
        // The apostrophe of the surname must arrive as an HTML entity, so this checks the escaping
        // along with the sign-in.
        EXPECT_NE(answer.body.find("Welcome, Ann O&#39;Brien."), std::string::npos) << page;
    }
    // Each document is fetched twice, through the pdfjs address with the document appended and
    // straight from the base address. signspdf is a prefix that still needs a file name.
    for (const std::string& document :
         {QuilloConfig::termspdf, QuilloConfig::privacypdf, QuilloConfig::signspdf + "water-garden.pdf"}) {
        EXPECT_EQ(app.Get(QuilloConfig::pdfjs + document).status, 200) << document;
        EXPECT_EQ(app.Get(QuilloConfig::base_url + document).headers["content-type"], "application/pdf")
            << document;
    }

    std::string customerId = std::to_string(customer.json["data"]["user"]["id"].get<int64_t>());
    EXPECT_EQ(
        app.Post(QuilloConfig::amelia_customer_url + "/delete/" + customerId, {}, {amelia}).json["message"],
        "Successfully deleted user.");
    Answer gone = app.Send("DELETE", QuilloConfig::wp_api_users + "/" + userId + "?reassign=false&force=true",
                           {}, {"AUTHORIZATION: " + QuilloConfig::authorization});
    EXPECT_EQ(gone.status, 200) << gone.body;
}

}  // namespace
}  // namespace site::test
