/*
 * Plays clips by queueing converted samples on a single output device. The constructor starts the
 * audio subsystem, opens the device and keeps the format it got, which Clip then converts to. Play
 * fetches the samples through Clip, records the clip and queues it. Converted clips stay in _clips
 * for later calls.
 */
#include "backends/sdl/sdl_sound.h"

#include "platform/engine/log.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace backends::sdl {
namespace {

// Opens the output of the audio subsystem just started; 0 when there is none.
SDL_AudioDeviceID OpenOutput(SDL_AudioSpec& have)
{
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    // With no changes allowed, SDL converts to the hardware's format itself, so `have` keeps the
    // wanted rate, format and channels.
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

// Starts SDL audio on `driver` (empty: the desktop's); false with SDL's error.
bool StartAudio(const std::string& driver)
{
    if (driver.empty()) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    } else {
        // At normal priority the hint would lose to an SDL_AUDIODRIVER environment variable.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    }
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace

SdlSound::SdlSound(std::string driver, devices::ActionRecord& record,
                   std::function<std::string(const std::string&)> resolve)
    : _record(record), _resolve(std::move(resolve))
{
    _audio = StartAudio(driver);
    SDL_AudioSpec have{};
    _device = _audio ? OpenOutput(have) : 0;
    if (_device == 0) {
        engine::Log::Warning("sound: no audio output ({}); sounds are silent", SDL_GetError());
        return;
    }
    _frequency = have.freq;
    _format = have.format;
    _channels = have.channels;
    // SDL opens a device paused; the queue would not play without this.
    SDL_PauseAudioDevice(_device, 0);
}

SdlSound::~SdlSound()
{
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);
    }
    if (_audio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlSound::Play(const std::string& clip)
{
    const std::vector<std::uint8_t>* samples = Clip(clip);
    if (!samples) {
        return;
    }
    _record.Write(kRecordName, {{"clip", clip}});
    if (_device != 0 && SDL_QueueAudio(_device, samples->data(), Uint32(samples->size())) != 0) {
        engine::Log::Warning("sound: cannot play {}: {}", clip, SDL_GetError());
    }
}

std::uint32_t SdlSound::queuedBytes() const
{
    return _device != 0 ? SDL_GetQueuedAudioSize(_device) : 0;
}

const std::vector<std::uint8_t>* SdlSound::Clip(const std::string& clip)
{
    if (auto found = _clips.find(clip); found != _clips.end()) {
        return found->second ? &*found->second : nullptr;
    }
    // The empty entry is made before loading, so every early return below leaves the failure
    // remembered: the next call neither reads nor warns again.
    auto& slot = _clips[clip];
    const std::string path = _resolve(clip);
    SDL_AudioSpec clipFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &clipFormat, &buffer, &length)) {
        engine::Log::Warning("sound: cannot read the clip {} ({}): it stays silent", path, SDL_GetError());
        return nullptr;
    }
    SDL_AudioCVT convert{};
    // Without an output _format is still 0; a default stands in, so clips are read and bad ones
    // warned of all the same.
    const SDL_AudioFormat target = _format != 0 ? _format : AUDIO_S16SYS;
    if (SDL_BuildAudioCVT(&convert, clipFormat.format, clipFormat.channels, clipFormat.freq, target,
                          _channels, _frequency) < 0) {
        engine::Log::Warning("sound: cannot convert the clip {} ({}): it stays silent", path, SDL_GetError());
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // SDL converts in place and may need more room than the clip on the way: 1,000 bytes with a
    // len_mult of 4 get 4,000.
    std::vector<std::uint8_t> samples(std::size_t(length) * std::size_t(std::max(1, convert.len_mult)));
    std::memcpy(samples.data(), buffer, length);
    SDL_FreeWAV(buffer);
    convert.buf = samples.data();
    convert.len = int(length);
    if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
        engine::Log::Warning("sound: cannot convert the clip {} ({}): it stays silent", path, SDL_GetError());
        return nullptr;
    }
    // Cuts off the working room, which would otherwise be queued as sound.
    samples.resize(convert.needed ? std::size_t(convert.len_cvt) : length);
    slot = std::move(samples);
    return &*slot;
}

}  // namespace backends::sdl
