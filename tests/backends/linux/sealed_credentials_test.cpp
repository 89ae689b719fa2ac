/*
 * Exercises the credentials store that keeps its texts in an encrypted file with the key in a
 * second file, plus the seal and open functions beneath it. The fixture's `Open` builds a new
 * store on the same two paths, so what a later store returns has come through the disk. Tests then
 * spoil the data file, the key file or the key's permissions and check the answer, the log and
 * what remains in the folder.
 */
#include "backends/linux/sealed_credentials.h"

#include "platform/engine/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using backends::linux::CredentialKey;
using backends::linux::OpenCredentials;
using backends::linux::SealCredentials;
using backends::linux::SealedFileCredentials;

namespace {

struct SealedCredentialsTest : ::testing::Test
{
    TempDir temp;
    engine::CaptureLog log;
    std::string path() const { return (temp / "data/credentials").string(); }
    std::string keyPath() const { return (temp / "config/credentials.key").string(); }
    SealedFileCredentials Open() const { return SealedFileCredentials(path(), keyPath()); }

    static mode_t Mode(const std::string& file)
    {
        struct stat status
        {
        };
        EXPECT_EQ(stat(file.c_str(), &status), 0) << file;
        // Drops the file type bits: a regular file's 0100600 becomes 0600.
        return status.st_mode & 0777;
    }
    static std::string Bytes(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};

TEST_F(SealedCredentialsTest, StoredTextsComeBackSealedAndOwnerOnly)
{
    {
        auto store = Open();
        EXPECT_EQ(store.Get("email"), "");
        // Reading alone must not create a key.
        EXPECT_FALSE(std::filesystem::exists(keyPath())) << "nothing is written before a store";
        ASSERT_TRUE(store.Store({{"email", "ann@garden.test"}, {"password", "P4ss:wörd"}}));
    }
    EXPECT_EQ(Mode(path()), 0600u);
    EXPECT_EQ(Mode(keyPath()), 0600u);
    EXPECT_EQ(Bytes(path()).find("P4ss"), std::string::npos) << "the file is sealed";
    EXPECT_EQ(Bytes(path()).find("ann@"), std::string::npos);
    auto again = Open();
    EXPECT_EQ(again.Get("email"), "ann@garden.test");
    EXPECT_EQ(again.Get("password"), "P4ss:wörd");
    ASSERT_TRUE(again.Store({{"email", ""}, {"password", ""}}));
    EXPECT_EQ(Open().Get("email"), "");
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning) + log.CountLevel(engine::LogLevel::Error), 0)
        << log.Dump();
}

TEST_F(SealedCredentialsTest, AFileThatDoesNotOpenIsMovedAsideAndNobodyIsStored)
{
    Open().Store({{"email", "ann@garden.test"}});
    struct Case
    {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"a byte changed",
         [&] {
             auto bytes = Bytes(path());
             // Flips one bit; the length stays the same, so only a check of the content can
             // notice.
             bytes.back() ^= 1;
             std::ofstream(path(), std::ios::binary) << bytes;
         }},
        {"cut short", [&] { std::filesystem::resize_file(path(), 30); }},
        {"another key", [&] { std::filesystem::remove(keyPath()); }},
    };
    for (const auto& c : cases) {
        // Seals afresh, as the case before had its file moved aside.
        Open().Store({{"email", "ann@garden.test"}});
        c.spoil();
        log.Clear();
        auto store = Open();
        EXPECT_EQ(store.Get("email"), "") << c.name;
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1) << c.name << log.Dump();
        EXPECT_TRUE(std::filesystem::exists(path() + ".corrupt")) << c.name;
        // Otherwise the next case would find this one's file and pass without having moved its
        // own.
        std::filesystem::remove(path() + ".corrupt");
    }
}

TEST_F(SealedCredentialsTest, AKeyFileOthersCanReadIsNotUsed)
{
    Open().Store({{"email", "ann@garden.test"}});
    // Adds read permission for group and others to a key that was created as 0600.
    chmod(keyPath().c_str(), 0644);
    log.Clear();
    auto store = Open();
    EXPECT_EQ(store.Get("email"), "");
    EXPECT_EQ(log.CountContaining("the key file may be read by others"), 1) << log.Dump();
    EXPECT_FALSE(store.Store({{"email", "bo@garden.test"}}));
    // A failed store still replaces the text for this object, though nothing was saved for the
    // next run.
    EXPECT_EQ(store.Get("email"), "bo@garden.test") << "kept in memory for the run";
}

TEST(OpenCredentials, RefusesWhatItDidNotSeal)
{
    // Returns 1 when the library was already initialized, which is no failure; only -1 is.
    ASSERT_GE(sodium_init(), 0);
    CredentialKey key{};
    key[0] = 7;
    const std::string sealed = SealCredentials({{"email", "a@b"}}, key);
    ASSERT_TRUE(OpenCredentials(sealed, key).ok());
    // Nothing at all, four bytes alone, a cut text, a changed beginning and one byte too many:
    // each must be refused under the very key that opens the whole text.
    for (const std::string bytes : {std::string(), std::string("GGC1"), sealed.substr(0, 40),
                                    "XXXX" + sealed.substr(4), sealed + "x"}) {
        EXPECT_FALSE(OpenCredentials(bytes, key).ok()) << bytes.size();
    }
}

}  // namespace
