/*
 * Runs the site's command line program as a separate process and judges it by exit status, printed
 * text and the files it leaves. Each test works in its own temporary folder, and the runs within a
 * test share it through --data, so later commands see what earlier ones stored. The init command
 * therefore has to come before the others.
 */
#include "garden-site/outbox.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct CliRun
{
    int status;
    std::string output;
};

// The arguments pass through a shell, so values with spaces or quotes need quoting by the caller.
// Error output is merged into the normal output, and a process ended by a signal gives status -1.
CliRun Site(const std::string& args)
{
    std::string command = std::string(GARDEN_SITE_EXE) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    // Reads up to the end of the output before closing, so that the program can finish writing.
    // The buffer has no terminating zero, hence the explicit length.
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) {
        output.append(buffer.data(), n);
    }
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(SiteCli, InitWritesTheAppConfigurationWithPrivateSecrets)
{
    TempDir dir;
    std::string data = "--data " + (dir / "site").string();
    CliRun init = Site(data + " init --port 9443 --host garden.local --app-config " + (dir / "app").string());
    ASSERT_EQ(init.status, 0) << init.output;
    std::ifstream configFile(dir / "app/config.json");
    nlohmann::json config = nlohmann::json::parse(configFile);
    EXPECT_EQ(config["server"], "garden.local:9443");
    EXPECT_EQ(config["ca_file"], (dir / "site/ca.pem").string());
    EXPECT_EQ(config["site_outbox"], (dir / "site/outbox").string());
    std::ifstream secretsFile(config["secrets_file"].get<std::string>());
    nlohmann::json secrets = nlohmann::json::parse(secretsFile);
    EXPECT_EQ(secrets["wp_admin_user"], "garden-admin");
    EXPECT_EQ(secrets["amelia_key"].get<std::string>().size(), 44u);
    // The word struct is needed because stat is also the name of the function called below.
    struct stat info
    {
    };
    ASSERT_EQ(stat(config["secrets_file"].get<std::string>().c_str(), &info), 0);
    // The mask drops the file type bits; what is left must allow reading and writing to the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // The generated admin password is shown to whoever runs init.
    EXPECT_NE(init.output.find(secrets["wp_admin_password"].get<std::string>()), std::string::npos);

    // A second init on the same folder is refused.
    CliRun again = Site(data + " init");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("already"), std::string::npos);
}

TEST(SiteCli, AFailedInitLeavesNothingBehind)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "app");
    // Valid JSON, but an array, so the app's settings can't be merged into it.
    std::ofstream(dir / "app/config.json") << "[\"not an object\"]";
    std::string data = "--data " + (dir / "site").string();
    CliRun refused = Site(data + " init --no-seed --app-config " + (dir / "app").string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("not a JSON object"), std::string::npos) << refused.output;
    // Works only if the refused run left no site in the folder, since init rejects a folder that
    // already has one.
    EXPECT_EQ(Site(data + " init --no-seed").status, 0);
}

TEST(SiteCli, PeopleBookingsAndTheOutbox)
{
    TempDir dir;
    std::string data = "--data " + (dir / "site").string();
    ASSERT_EQ(Site(data + " init --no-seed").status, 0);
    CliRun user = Site(data + " user add --login ann --email ann@garden.test --password tulip-2024");
    EXPECT_EQ(user.status, 0) << user.output;
    // The login is taken, so a different address does not help.
    EXPECT_EQ(Site(data + " user add --login ann --email other@garden.test").status, 1);
    EXPECT_EQ(
        Site(data +
             " customer add --first-name Ann --last-name \"O'Brien\" --email ann@garden.test --user-id 2")
            .status,
        0);
    CliRun provider =
        Site(data + " provider add --first-name Eleni --last-name Markou --email eleni@garden.test");
    EXPECT_EQ(provider.status, 0) << provider.output;
    // No password was given for the provider, so the command prints one.
    EXPECT_NE(provider.output.find("password "), std::string::npos);
    EXPECT_EQ(Site(data + " booking add --customer 1 --tour 1 --start \"2030-05-01 10:00\"").status, 1)
        << "no tour without the demo data";
    EXPECT_NE(Site(data + " outbox").output.find("empty"), std::string::npos);
    // Puts the mail in place from this process, which shows that the command reads the same folder
    // and format as the Outbox class.
    site::Outbox(dir / "site/outbox")
        .Send("ann@garden.test", "Password Reset", "Your code is 12345678.\n", 1798000000);
    CliRun listed = Site(data + " outbox");
    EXPECT_NE(listed.output.find("to ann@garden.test  Password Reset"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("Your code is 12345678."), std::string::npos);
    EXPECT_EQ(Site(data + " outbox --clear").status, 0);
    EXPECT_NE(Site(data + " outbox").output.find("empty"), std::string::npos);
    EXPECT_EQ(Site(data + " reset").status, 0);
    EXPECT_EQ(Site(data + " booking add --customer 1 --tour 1 --start \"2030-05-01 10:00\"").status, 1)
        << "the customer is gone after the reset";
    // Without an init there is nothing to serve. The command has to give up at once, as a running
    // server would keep this test waiting for its output to end.
    EXPECT_EQ(Site("--data " + (dir / "none").string() + " serve").status, 1);
}

}  // namespace
