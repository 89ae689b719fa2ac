/*
 * Plays still pictures as a camera feed. Show decodes a source into a shared list of frames that
 * is not changed afterwards; each Step passes that list and the time to the textures still alive.
 * Each texture works out for itself which frame is due and copies it only when it differs from the
 * one on show. Callers of Open own the textures and the camera keeps only weak references, so
 * letting go of a texture is enough to close it.
 */
#include "backends/sim/picture_camera.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace backends::sim {
namespace fs = std::filesystem;

// One opened camera with its own start time and place in the loop. It holds a copy of the settings
// and shares ownership of the frames, so it does not depend on the camera's lifetime.
class PictureCamera::Texture : public devices::CameraTexture
{
public:
    explicit Texture(const PictureCameraSettings& settings) : _settings(settings) {}

    void Play() override { _playing = true; }
    void Pause() override { _playing = false; }
    bool isPlaying() const override { return _playing; }
    bool videoVerticallyMirrored() const override { return _settings.mirrored; }
    int videoRotationAngle() const override { return _settings.rotation; }

    // Puts the frame due at `seconds` on show, when it is not already.
    void Deliver(const std::shared_ptr<const std::vector<Frame>>& frames, double seconds)
    {
        // The start time is kept during a pause, so a resumed folder jumps to the frame due by
        // then instead of going on where it stopped.
        if (!_playing) {
            return;
        }
        // Show builds a new list even for the same source, so a changed pointer restarts the loop
        // at its first frame.
        if (frames != _shownFrames) {
            _shownFrames = frames;
            _start = seconds;
            _shown = -1;
        }
        // The -2 mark makes the emptying happen once, not at every step.
        if (!frames || frames->empty()) {
            if (_shown != -2) {
                frame().Replace(0, 0);
                _shown = -2;
            }
            return;
        }
        const double elapsed = std::max(0.0, seconds - _start);
        // At 30 frames a second, 2.05 s gives floor(61.5) = 61, which in a folder of 4 frames is
        // index 61 % 4 = 1. A single picture stays at index 0 and is copied once.
        const auto index =
            static_cast<long>(std::floor(elapsed * std::max(_settings.framesPerSecond, 0.001))) %
            static_cast<long>(frames->size());
        if (index == _shown) {
            return;
        }
        const Frame& picture = (*frames)[static_cast<size_t>(index)];
        std::span<std::uint32_t> pixels = frame().Replace(picture.width, picture.height);
        std::copy(picture.pixels.begin(), picture.pixels.end(), pixels.begin());
        _shown = index;
    }

private:
    PictureCameraSettings _settings;
    bool _playing = false;
    std::shared_ptr<const std::vector<Frame>> _shownFrames;
    double _start = 0;
    long _shown = -1;  // index of the frame on show; -2: nothing
};

PictureCamera::PictureCamera(PictureCameraSettings settings, devices::CameraPermission permission,
                             Clock clock)
    : PermittedCamera(std::move(permission)), _settings(std::move(settings)), _clock(std::move(clock))
{}

void PictureCamera::Deliver()
{
    // Without a clock the time stays at 0, so a folder stands at its first frame unless Step is
    // called directly.
    Step(_clock ? _clock() : 0);
}

PictureCamera::~PictureCamera() = default;

engine::Result<PictureCamera::Frame> PictureCamera::ReadPicture(const std::string& file, int width,
                                                                int height)
{
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        return engine::Error{fmt::format("cannot read the picture: {}", IMG_GetError()), file};
    }
    // RGBA32 means the bytes R, G, B, A in memory on any byte order, so each pixel fills one
    // 32-bit element of the frame.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        return engine::Error{fmt::format("cannot convert the picture: {}", SDL_GetError()), file};
    }
    // Both sizes must be positive for scaling; the proportions are not kept, so 400 x 200 scaled
    // to 100 x 100 is squeezed sideways.
    if (width > 0 && height > 0 && (rgba->w != width || rgba->h != height)) {
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        if (scaled) {
            // With blending off, colour and alpha are copied as they are instead of being mixed
            // with the blank target.
            SDL_SetSurfaceBlendMode(rgba, SDL_BLENDMODE_NONE);
            SDL_BlitScaled(rgba, nullptr, scaled, nullptr);
        }
        SDL_FreeSurface(rgba);
        rgba = scaled;
        if (!rgba) {
            return engine::Error{fmt::format("cannot scale the picture: {}", SDL_GetError()), file};
        }
    }
    Frame frame;
    frame.width = rgba->w;
    frame.height = rgba->h;
    frame.pixels.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied one at a time because a surface's pitch can be larger than width * 4,
        // while the frame's rows are packed.
        std::memcpy(frame.pixels.data() + static_cast<size_t>(y) * rgba->w,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return frame;
}

engine::Result<void> PictureCamera::Show(const std::string& source)
{
    if (source.empty() || source == "none") {
        _frames.reset();
        return {};
    }
    std::vector<std::string> files;
    std::error_code error;
    // A path that does not exist is no directory either, so it goes on as a single file and
    // ReadPicture reports it.
    if (fs::is_directory(source, error)) {
        for (const auto& entry : fs::directory_iterator(source, error)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (entry.is_regular_file() &&
                (extension == ".png" || extension == ".jpg" || extension == ".jpeg")) {
                files.push_back(entry.path().string());
            }
        }
        // Directory order is unspecified. Names compare as text, so "10.png" comes before "2.png";
        // numbered frames need leading zeros.
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            return engine::Error{"the folder has no PNG or JPEG pictures", source};
        }
    } else {
        files.push_back(source);
    }
    // The list is built aside and replaces the current one only after the last file is read, so an
    // early error return leaves the camera as it was. Every frame stays decoded in memory: 1920 x
    // 1080 takes about 8.3 MB.
    auto frames = std::make_shared<std::vector<Frame>>();
    for (const std::string& file : files) {
        auto frame = ReadPicture(file, _settings.width, _settings.height);
        if (!frame) {
            return frame.error();
        }
        frames->push_back(std::move(frame.value()));
    }
    _frames = std::move(frames);
    return {};
}

void PictureCamera::Step(double seconds)
{
    // Expired textures must go first, as the loop below uses lock() without a null check.
    std::erase_if(_open, [](const auto& texture) { return texture.expired(); });
    for (const auto& weak : _open) {
        weak.lock()->Deliver(_frames, seconds);
    }
}

std::vector<devices::CameraDevice> PictureCamera::devices()
{
    return {{_settings.name, _settings.frontFacing}};
}

// The requested device, size and rate are ignored in favour of the settings. The texture starts
// paused and gets its first frame at a Step after Play.
std::shared_ptr<devices::CameraTexture> PictureCamera::Open(const devices::CameraDevice&, int, int, int)
{
    auto texture = std::make_shared<Texture>(_settings);
    _open.push_back(texture);
    return texture;
}

}  // namespace backends::sim
