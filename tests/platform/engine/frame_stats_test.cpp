#include "platform/engine/frame_stats.h"

#include "platform/engine/player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace engine;

namespace {

constexpr std::int64_t kMicrosecond = 1000;

TEST(DurationHistogram, QuantilesAreWithinABucketOfTheExactOnes)
{
    DurationHistogram histogram;
    EXPECT_EQ(histogram.Quantile(0.5), 0);
    EXPECT_EQ(histogram.max(), 0);
    // 1 to 1000 µs: the exact p50 is 500 µs and the p99 990 µs.
    for (int i = 1000; i >= 1; --i) {
        histogram.Add(i * kMicrosecond);
    }
    EXPECT_EQ(histogram.count(), 1000);
    EXPECT_EQ(histogram.max(), 1000 * kMicrosecond);
    EXPECT_NEAR(histogram.Quantile(0.50), 500 * kMicrosecond, 500 * kMicrosecond / 64);
    EXPECT_NEAR(histogram.Quantile(0.99), 990 * kMicrosecond, 990 * kMicrosecond / 64);
    EXPECT_EQ(histogram.Quantile(1.0), histogram.max());
}

TEST(DurationHistogram, OneOutlierIsTheMaximumNotTheP99)
{
    DurationHistogram histogram;
    for (int i = 0; i < 999; ++i) {
        histogram.Add(2 * kMicrosecond);
    }
    histogram.Add(std::int64_t(1) << 50);  // beyond the last bucket: counted there, max exact
    EXPECT_NEAR(histogram.Quantile(0.99), 2 * kMicrosecond, 2 * kMicrosecond / 64);
    EXPECT_EQ(histogram.max(), std::int64_t(1) << 50);
    EXPECT_EQ(histogram.Quantile(1.0), std::int64_t(1) << 50);
    histogram.Add(-5);  // a clock that went back counts as nothing
    histogram.Add(7);   // short durations are exact
    EXPECT_EQ(histogram.Quantile(0.0), 0);
}

TEST(FrameStats, PartsAddUpInTheirFrameAndSkippedTimeIsNoPart)
{
    using namespace std::chrono_literals;
    FrameStats stats;
    stats.Mark(FramePart::Input);  // outside a frame: nothing
    EXPECT_EQ(stats.frames(), 0);
    stats.BeginFrame();  // the first frame, kept apart
    stats.EndFrame();

    stats.BeginFrame();
    std::this_thread::sleep_for(10ms);
    stats.Mark(FramePart::Input);
    stats.Mark(FramePart::Update);
    std::this_thread::sleep_for(10ms);
    stats.Mark(FramePart::Input);  // a second stretch of input in the same frame
    std::this_thread::sleep_for(50ms);
    stats.Skip();
    stats.EndFrame();

    EXPECT_EQ(stats.frames(), 2);
    EXPECT_EQ(stats.frame().count(), 1);
    const double input = static_cast<double>(stats.part(FramePart::Input).max());
    const double frame = static_cast<double>(stats.frame().max());
    EXPECT_GE(input, 20e6);
    EXPECT_LT(frame - input, 50e6);  // the skipped 50 ms are not in the frame
    EXPECT_EQ(stats.part(FramePart::Update).count(), 1);
    EXPECT_EQ(stats.part(FramePart::Raster).count(), 0);  // did not run

    const auto report = stats.Report();
    EXPECT_EQ(report["frames"], 2);
    EXPECT_EQ(report["frame"]["frames"], 1);
    EXPECT_EQ(report["drawn"]["frames"], 0);  // no raster in it
    EXPECT_EQ(report["phases"].size(), kFramePartCount);
    EXPECT_EQ(report["phases"]["raster"]["frames"], 0);
    EXPECT_EQ(report["phases"]["input"]["max"], std::round(input / 1e3) / 1e3);
}

// The first frame's one-off costs (the first layout, textures made) are reported apart, so they
// are neither the run's maximum nor in its quantiles; frames that rastered have their own figures.
TEST(FrameStats, TheFirstFrameIsApartAndDrawnFramesAreTheirOwn)
{
    using namespace std::chrono_literals;
    FrameStats stats;
    EXPECT_TRUE(stats.Report()["first"].is_null());
    stats.BeginFrame();
    std::this_thread::sleep_for(30ms);
    stats.Mark(FramePart::Layout);
    stats.Mark(FramePart::Raster);
    stats.EndFrame();
    for (int frame = 0; frame < 4; ++frame) {
        stats.BeginFrame();
        stats.Mark(FramePart::Layout);
        if (frame % 2 == 0) {
            std::this_thread::sleep_for(2ms);
            stats.Mark(FramePart::Raster);
        }
        stats.EndFrame();
    }
    const auto report = stats.Report();
    EXPECT_EQ(report["frames"], 5);
    EXPECT_GE(report["first"]["frame"].get<double>(), 30.0);
    EXPECT_GE(report["first"]["phases"]["layout"].get<double>(), 30.0);
    EXPECT_FALSE(report["first"]["phases"].contains("input"));  // did not run in it
    EXPECT_EQ(report["frame"]["frames"], 4);
    EXPECT_LT(report["frame"]["max"].get<double>(), 30.0);
    EXPECT_EQ(report["drawn"]["frames"], 2);
    EXPECT_GE(report["drawn"]["p50"].get<double>(), 2.0 * 63 / 64);
    EXPECT_EQ(report["phases"]["raster"]["frames"], 2);
    EXPECT_EQ(report["phases"]["layout"]["frames"], 4);
}

TEST(FrameStats, APlayerMarksItsPartsInOrderOnlyWhenGiven)
{
    Player player;
    player.Step(1.0 / 60);  // untimed
    FrameStats stats;
    player.SetFrameStats(&stats);
    for (int frame = 0; frame < 2; ++frame) {  // the first one is apart
        stats.BeginFrame();
        player.Step(1.0 / 60);
        stats.EndFrame();
    }
    for (auto part :
         {FramePart::Input, FramePart::Devices, FramePart::Update, FramePart::Tasks, FramePart::Layout}) {
        EXPECT_EQ(stats.part(part).count(), 1) << FrameStats::PartName(part);
    }
    EXPECT_EQ(stats.part(FramePart::DrawWalk).count(), 0);
}

}  // namespace
