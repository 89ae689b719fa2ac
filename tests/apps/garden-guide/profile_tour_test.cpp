#include "apps/garden-site/site_fixture.h"
#include "garden-guide/app.h"
#include "platform/engine/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The shipped profile tour, played headless by the app against a fresh garden site over HTTPS, as
// ./garden run plays it against its local one.
class ProfileTourTest : public site::test::SiteTest
{
protected:
    bool Seeded() const override { return true; }

    void SetUp() override
    {
        SiteTest::SetUp();
        // Fresh preferences and stored sign-in: nobody is signed in.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        std::ofstream(dir / "config.json") << nlohmann::json{
            {"server", "localhost:" + std::to_string(port)},
            {"ca_file", caFile()},
            {"site_outbox", site::DataFiles::In(dataDir()).outbox.string()},
            {"wp_admin_user", report.admin.login},
            {"wp_admin_password", report.appPassword},
            {"amelia_key", report.ameliaKey}}.dump();
    }
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        SiteTest::TearDown();
    }

    engine::CaptureLog captured;
};

TEST_F(ProfileTourTest, RegistersSignsOutAndInResetsThePasswordAndDeletesTheProfile)
{
    garden::AppOptions options;
    options.headless = true;
    options.config = (dir / "config.json").string();
    options.script = std::string(GARDEN_ASSETS_DIR) + "/scripts/profile_tour.txt";
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());  // the script writes under out/
    const int code = garden::App(std::move(options)).Run();
    std::filesystem::current_path(here);
    ASSERT_EQ(code, 0) << captured.Dump();

    // One reset mail went out, and the visitor is gone from the site again.
    auto mails = site->outbox().Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].to.find("tour.visitor@example.org"), std::string::npos);
    int64_t total = 0;
    EXPECT_TRUE(site->store().SearchAmeliaUsers("customer", "tour.visitor", 1, 10, total).empty());
    EXPECT_EQ(captured.CountContaining("check failed"), 0) << captured.Dump();
    for (const char* shot : {"01-sign-in.png", "02-register.png", "03-signed-in.png", "04-code.png",
                             "05-delete.png", "06-deleted.png"}) {
        EXPECT_GT(std::filesystem::file_size(dir / "out/profile" / shot), 1000u) << shot;
    }
    for (const char* secret : {"Tour-walk-2026", "Tour-walk-2027"}) {
        EXPECT_EQ(captured.CountContaining(secret), 0) << secret;
    }
}

}  // namespace
