// The Secret Service backend against GNOME Keyring's daemon on a private session bus, with a
// login keyring of its own, unlocked by a test password, in a fresh data folder.
#include "backends/linux/secret_service_credentials.h"

#include "platform/engine/log.h"
#include "private_bus.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

using backends::linux::SecretServiceCredentials;

namespace {

constexpr const char* kDaemon = "/usr/bin/gnome-keyring-daemon";
// The quotes and the non-ASCII letter must come back unchanged; the plain "P4ss" is what the tests
// search for in files and log.
constexpr const char* kPassword = "P4ss:wörd \"quoted\"";

// Sets an environment variable for the test's scope, and puts back what was there.
class ScopedEnv
{
public:
    // A null `value` removes the variable for the scope. Only the pointer `name` is kept, so it
    // must outlive the object; string literals do.
    ScopedEnv(const char* name, const char* value) : _name(name)
    {
        if (const char* old = std::getenv(name)) {
            // Copied at once, because changing the environment may invalidate the pointer from
            // getenv.
            _old = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { _old ? setenv(_name, _old->c_str(), 1) : unsetenv(_name); }

private:
    const char* _name;
    std::optional<std::string> _old;
};

// Opens a connection of its own for the question. An error counts as "not owned", so that polling
// goes on while the bus or the service is still coming up.
bool NameOwned(const std::string& address, const std::string& name)
{
    try {
        auto connection = sdbus::createSessionBusConnectionWithAddress(address);
        auto bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool has = false;
        bus->callMethod("NameHasOwner")
            .onInterface("org.freedesktop.DBus")
            .withArguments(name)
            .storeResultsTo(has);
        return has;
    } catch (const sdbus::Error&) {
        return false;
    }
}

// A session bus with the keyring daemon on it; `skipReason` when this machine cannot run one.
struct Keyring
{
    TempDir folder;
    // Declared after `folder` and so destroyed before it: the daemon has ended before its folder
    // object goes. It is a pointer so that a test can take the bus down midway.
    std::unique_ptr<PrivateBus> bus = std::make_unique<PrivateBus>();
    std::string skipReason;

    Keyring()
    {
        if (!bus->ok) {
            skipReason = bus->skipReason;
            return;
        }
        if (!std::filesystem::exists(kDaemon)) {
            skipReason = "gnome-keyring is not installed";
            return;
        }
        std::filesystem::create_directories(folder / "runtime");
        // The XDG rules want the runtime folder open to its owner only.
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        const std::string home = folder.path().string();
        // With --unlock the daemon reads the password from its standard input until the end, which
        // `Run` supplies by closing the pipe. The folders given here replace the test's own,
        // keeping the user's real keyring out of it. The result is not looked at: a daemon that
        // did not start shows up as the wait below running out.
        bus->Run({kDaemon, "--unlock", "--components=secrets", "--foreground"},
                 {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_RUNTIME_DIR=" + home + "/runtime"},
                 "the test keyring's password");
        if (!PrivateBus::WaitFor([&] { return NameOwned(bus->address, "org.freedesktop.secrets"); })) {
            skipReason = "gnome-keyring-daemon did not come up on a private bus within 10 s";
        }
    }
    // Joins the raw bytes of all files under the data folder, so that a search needs no knowledge
    // of their names or format. The folder must exist, or the iterator throws.
    std::string KeyringFiles() const
    {
        std::string bytes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "data")) {
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                bytes += text.str();
            }
        }
        return bytes;
    }
};

struct SecretServiceTest : ::testing::Test
{
    Keyring keyring;
    // Filled only in `SetUp`, when the bus address is known. Being declared after `keyring`, it
    // puts the old address back before the bus is stopped.
    std::optional<ScopedEnv> address;
    engine::CaptureLog log;

    void SetUp() override
    {
        if (!keyring.skipReason.empty()) {
            // Returns from `SetUp` and keeps the test body from running, so no test meets an unset
            // `address`.
            GTEST_SKIP() << keyring.skipReason;
        }
        address.emplace("DBUS_SESSION_BUS_ADDRESS", keyring.bus->address.c_str());
    }
    // Gives null after recording the failure, so callers must check the pointer before using it.
    // Each call makes a new store, which stands for another run of the program.
    std::unique_ptr<SecretServiceCredentials> Open()
    {
        auto opened = SecretServiceCredentials::Open();
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().ToString());
        return opened.ok() ? std::move(opened).value() : nullptr;
    }
};

TEST_F(SecretServiceTest, StoredTextsComeBackFromTheKeyringAndAreNotInItsFilesInTheClear)
{
    EXPECT_TRUE(SecretServiceCredentials::Offered());
    {
        // The scope ends the first store, so the texts read below cannot come from its memory.
        auto store = Open();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->Get("email"), "");
        ASSERT_TRUE(store->Store({{"email", "ann@garden.test"}, {"password", kPassword}}));
        EXPECT_EQ(store->Get("password"), kPassword);
    }
    // Another connection, as the next run has: the keyring kept them.
    auto again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Get("email"), "ann@garden.test");
    EXPECT_EQ(again->Get("password"), kPassword);
    EXPECT_EQ(keyring.KeyringFiles().find("P4ss"), std::string::npos) << "the keyring seals what it keeps";
    EXPECT_EQ(log.CountContaining("P4ss"), 0) << log.Dump();
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << log.Dump();
}

TEST_F(SecretServiceTest, AnEmptyTextRemovesItsItemAndANewOneReplacesIt)
{
    auto store = Open();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Store({{"email", "ann@garden.test"}, {"password", "first"}}));
    // One call does both: the email's item is replaced and the password's is removed, after which
    // it reads as empty.
    ASSERT_TRUE(store->Store({{"email", "bob@garden.test"}, {"password", ""}}));
    auto again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Get("email"), "bob@garden.test");
    EXPECT_EQ(again->Get("password"), "");
    ASSERT_TRUE(again->Store({{"password", "second"}}));
    EXPECT_EQ(Open()->Get("password"), "second");
}

// The service going away mid-run: the store says so in an error line and keeps the texts for
// the run; nothing hangs.
TEST_F(SecretServiceTest, AStoreAfterTheServiceWentAwayFailsAndKeepsTheTextsInMemory)
{
    auto store = Open();
    ASSERT_NE(store, nullptr);
    // Stops the daemon first and then the bus, waiting for each, so both are gone when `Store` is
    // called on the connection opened earlier.
    keyring.bus.reset();
    EXPECT_FALSE(store->Store({{"email", "ann@garden.test"}, {"password", kPassword}}));
    EXPECT_EQ(store->Get("password"), kPassword);
    EXPECT_GE(log.CountLevel(engine::LogLevel::Error), 1) << log.Dump();
    // The error line may tell of the failure, but not the text that could not be stored.
    EXPECT_EQ(log.CountContaining("P4ss"), 0) << log.Dump();
}

TEST(SecretServiceOffer, NotOfferedWithoutASessionBusOrWithoutTheService)
{
    {
        ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
        // Both must go: without an address, the bus library would look for a socket in the runtime
        // folder. The block's end restores them before the second half.
        ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
        EXPECT_FALSE(SecretServiceCredentials::Offered());
        auto opened = SecretServiceCredentials::Open();
        ASSERT_FALSE(opened.ok());
        EXPECT_NE(opened.error().message.find("no session bus"), std::string::npos) << opened.error().message;
    }
    // A bus that cannot start services: the desktop's session bus starts the keyring on demand.
    TempDir folder;
    // The configuration names no service folders, so the bus has nothing to start on demand. The
    // temporary stream closes the file before the daemon reads it.
    std::ofstream(folder / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><listen>unix:tmpdir=/tmp</listen>"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
           "</busconfig>\n";
    PrivateBus bare((folder / "bus.conf").string());
    if (!bare.ok) {
        GTEST_SKIP() << bare.skipReason;
    }
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bare.address.c_str());
    EXPECT_FALSE(SecretServiceCredentials::Offered());
    auto opened = SecretServiceCredentials::Open();
    ASSERT_FALSE(opened.ok());
    // Here the bus is reached and only the service is absent, so the message differs from the one
    // above.
    EXPECT_EQ(opened.error().message, "the session offers no Secret Service");
}

}  // namespace
