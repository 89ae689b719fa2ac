#include "backends/sdl/sdl_sound.h"

#include "platform/engine/log.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace backends::sdl;

namespace {

// SDL audio on its dummy driver, clips under the app's assets unless a test makes its own.
struct SdlSoundTest : ::testing::Test
{
    engine::CaptureLog log;
    TempDir temp;
    std::filesystem::path recordPath = temp / "record.jsonl";
    devices::ActionRecord record = devices::ActionRecord::Open(recordPath.string()).value();

    SdlSound Make(const std::string& driver = "dummy")
    {
        return SdlSound(driver, record, [this](const std::string& clip) {
            return clip.rfind("sounds/", 0) == 0 ? std::string(GARDEN_ASSETS_DIR) + "/" + clip
                                                 : (temp / clip).string();
        });
    }
    std::string Record() const
    {
        std::ifstream in(recordPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SdlSoundTest, ClipPlaysOnTheDummyOutputAndGoesToTheRecordEachTime)
{
    SdlSound sound = Make();
    ASSERT_TRUE(sound.opened()) << log.Dump();
    sound.Play("sounds/beacon_chime.wav");
    EXPECT_GT(sound.queuedBytes(), 0u);
    sound.Play("sounds/beacon_chime.wav");
    EXPECT_EQ(Record(),
              "{\"device\":\"sound\",\"clip\":\"sounds/beacon_chime.wav\"}\n"
              "{\"device\":\"sound\",\"clip\":\"sounds/beacon_chime.wav\"}\n");
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0) << log.Dump();
}

TEST_F(SdlSoundTest, MissingOrUnreadableClipIsOneWarningAndSilence)
{
    std::ofstream(temp / "not_a_wav.wav") << "RIFF? no, a text file";
    for (const char* clip : {"missing.wav", "not_a_wav.wav"}) {
        SCOPED_TRACE(clip);
        log.Clear();
        SdlSound sound = Make();
        sound.Play(clip);
        sound.Play(clip);
        EXPECT_EQ(sound.queuedBytes(), 0u);
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1) << log.Dump();
        EXPECT_EQ(log.CountContaining("it stays silent"), 1) << log.Dump();
    }
    EXPECT_EQ(Record(), "");
}

// A desktop whose audio starts but opens no output (SDL's disk driver writing into a folder that is
// not there stands in for a machine without a sound card): one warning, silence, and every clip
// still goes to the record; its audio ends with it.
TEST_F(SdlSoundTest, DesktopWithoutAnOutputIsOneWarningAndSilence)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (temp / "no such folder/out.raw").c_str(), 1);
    {
        SdlSound sound = Make("");
        EXPECT_FALSE(sound.opened());
        EXPECT_EQ(log.CountContaining("sound: no audio output ("), 1) << log.Dump();
        sound.Play("sounds/beacon_chime.wav");
        EXPECT_EQ(sound.queuedBytes(), 0u);
        EXPECT_EQ(Record(), "{\"device\":\"sound\",\"clip\":\"sounds/beacon_chime.wav\"}\n");
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
