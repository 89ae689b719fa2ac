// The QR scanner's cost: the crop copy plus the decode of a 1080 x 768 camera frame's central
// half, and a whole app frame that samples (camera frame delivered, crop, decode).
#include "backends/linux/zxing_qr_decoder.h"
#include "backends/sim/picture_camera.h"
#include "data/data_manager.h"
#include "explorer/explorer_components.h"
#include "garden-guide/register_components.h"
#include "map/map_components.h"
#include "media/media_viewer.h"
#include "platform/devices/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/ui/panel.h"
#include "sensing/qr_code_scanner.h"
#include "sensing/sensing_components.h"
#include "support/percentile.h"

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60;
const char* const kFrames[] = {"clean", "perspective", "noise", "glare", "two_codes", "none"};

std::string FramePath(int index)
{
    return std::string(GARDEN_QR_FRAMES_DIR) + "/" + kFrames[index] + ".jpg";
}

double Percentile95(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return bench::Percentile(sorted, 0.95);
}

// The crop copied out of the camera's frame and decoded by a fresh QR-only, try-harder reader,
// as each sampling point does.
void BM_CropCopyAndDecode(benchmark::State& state)
{
    backends::sim::PictureCamera camera;
    if (!camera.Show(FramePath(static_cast<int>(state.range(0)))).ok()) {
        state.SkipWithError("cannot read the frame");
        return;
    }
    auto texture = camera.Open(camera.devices()[0], 1080, 768, 30);
    texture->Play();
    camera.Step(0);
    const int qx = texture->width() / 4;
    const int qy = texture->height() / 4;
    std::vector<std::uint32_t> crop(static_cast<size_t>(4) * qx * qy);
    backends::linux::ZXingQRDecoder decoder;
    int found = 0;
    for (auto _ : state) {
        texture->GetPixels(qx, qy, 2 * qx, 2 * qy, crop);
        auto reader = decoder.NewReader();
        reader->options.possibleFormats = devices::BarcodeFormat::QRCode;
        reader->options.tryHarder = true;
        auto decoded = reader->Decode(crop, 2 * qx, 2 * qy);
        found += decoded.ok() && decoded.value().has_value();
        benchmark::DoNotOptimize(decoded);
    }
    state.SetLabel(std::string(kFrames[state.range(0)]) + (found ? " (decodes)" : " (no code)"));
}
BENCHMARK(BM_CropCopyAndDecode)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p95", Percentile95)
    ->ReportAggregatesOnly(true);

// One frame of the map screen at a sampling point, the scanner enabled on the screen's object:
// the picture camera delivers a new frame (two copies of the view alternate, as a live camera's
// pixels change all the time), the map and the UI do their frame, the scanner copies the crop
// and decodes it. Only the sampling frames are timed; drawing is not app work.
void BM_MapSamplingFrame(benchmark::State& state)
{
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("garden-bench-frames-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const char* copy : {"a.jpg", "b.jpg"}) {
        std::filesystem::copy_file(FramePath(static_cast<int>(state.range(0))), folder / copy,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ui::Panel panel;
    engine::ManualClock clock;
    engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}, &clock};
    garden::InstallGuide(player, panel);
    backends::sim::PictureCamera camera({.framesPerSecond = 60});
    backends::linux::ZXingQRDecoder decoder;
    player.Provide<devices::Camera>(&camera);
    player.Provide<devices::QRDecoder>(&decoder);
    const bool shown = camera.Show(folder.string()).ok();
    std::filesystem::remove_all(folder);
    if (!shown || !player.LoadScene("Map").ok()) {
        state.SkipWithError("cannot show the frame or load the map screen");
        return;
    }
    player.AddFrameHook(engine::FramePhase::Input, [&] { camera.Step(player.time().unscaledTime); });
    auto* scanner = player.objects().front()->AddComponent<garden::QRCodeScanner>();
    int detections = 0;
    scanner->QRDetected.Add([&](const std::string&) { ++detections; });
    auto step = [&] {
        clock.Advance(kFrame);
        player.Step(kFrame);
    };
    while (player.time().frameCount < 40) {
        step();
    }
    std::vector<double> times;
    for (auto _ : state) {
        while ((player.time().frameCount + 1) % 10 != 0) {
            step();
        }
        const auto start = std::chrono::steady_clock::now();
        step();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    state.counters["p95_ms"] = Percentile95(times) * 1000;
    state.SetLabel(std::string(kFrames[state.range(0)]) + (detections ? " (decodes)" : " (no code)"));
}
BENCHMARK(BM_MapSamplingFrame)
    ->Arg(0)
    ->Arg(2)
    ->Arg(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace
