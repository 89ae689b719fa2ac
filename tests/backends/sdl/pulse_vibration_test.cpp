#include "backends/sdl/pulse_vibration.h"

#include "sdl_fixture.h"

#include <SDL.h>

#include <fstream>
#include <sstream>

using namespace backends::sdl;

namespace {

struct PulseVibrationTest : SdlFixture
{
    // The clock the vibration reads through its lambda. It starts away from zero, so elapsed time
    // and absolute time can't be confused.
    double now = 10;
    std::filesystem::path recordPath = folder / "record.jsonl";
    devices::ActionRecord record = devices::ActionRecord::Open(recordPath.string()).value();
    // Built last, as it needs the record, which in turn needs the path.
    PulseVibration vibration{record, [this] { return now; }};

    std::string Record() const
    {
        std::ifstream in(recordPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(PulseVibrationTest, EachVibrationIsRecordedAndPulsesTwiceWithinItsTime)
{
    EXPECT_FALSE(vibration.Pulsing());
    vibration.Vibrate();
    EXPECT_EQ(Record(), "{\"device\":\"vibration\"}\n");
    struct
    {
        double at;
        float strength;
    } const steps[] = {{0, 0}, {0.1, 1}, {0.2, 0}, {0.3, 1}, {PulseVibration::kSeconds, 0}, {1, 0}};
    // A beat rises and falls within 0.2 seconds: it peaks at 0.1, is gone at 0.2 and peaks again
    // at 0.3.
    for (const auto& step : steps) {
        now = 10 + step.at;
        EXPECT_NEAR(vibration.Strength(), step.strength, 1e-3) << step.at;
    }
    EXPECT_FALSE(vibration.Pulsing());
}

TEST_F(PulseVibrationTest, FlashDrawsTheWindowsFrameAndLeavesTheMiddleAlone)
{
    auto screen = HeadlessScreen::Create(540, 960).value();
    SDL_Renderer* renderer = screen->renderer();
    auto paintBlack = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    };
    paintBlack();
    vibration.Draw(renderer);
    EXPECT_EQ(screen->PixelAt(2, 2).r, 0) << "no vibration yet";

    vibration.Vibrate();
    now += 0.1;  // the first beat's peak
    vibration.Draw(renderer);
    // A point near the top left corner, then the middles of the right, bottom and left edges of
    // the 540 x 960 window.
    for (auto [x, y] : {std::pair{2, 2}, {537, 480}, {270, 957}, {2, 480}}) {
        const SDL_Color edge = screen->PixelAt(x, y);
        EXPECT_GT(edge.r, 200) << x << "," << y;
        EXPECT_GT(edge.g, 150) << x << "," << y;
    }
    EXPECT_EQ(screen->PixelAt(270, 480).r, 0);

    paintBlack();
    now += 1;
    vibration.Draw(renderer);
    EXPECT_EQ(screen->PixelAt(2, 2).r, 0) << "the pulse is over";
}

}  // namespace
