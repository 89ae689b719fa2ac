#pragma once

#include "platform/devices/action_record.h"
#include "platform/devices/sound_output.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace backends::sdl {

// Sound clips (WAV files) played through SDL audio: each clip is read and converted to the
// output's format the first time it is asked for, then queued on the output device, so a clip
// asked for while another plays follows it. With the driver "dummy" the sound goes nowhere, as
// a headless run needs. A clip that cannot be read is one warning and silence; an output that
// cannot be opened is one warning and every clip is silent (still recorded). Main thread only.
class SdlSound : public devices::SoundOutput
{
public:
    // `driver` names SDL's audio driver ("dummy"), empty for the desktop's; `resolve` turns a clip
    // name into a file path (the player's assets).
    SdlSound(std::string driver, devices::ActionRecord& record,
             std::function<std::string(const std::string&)> resolve);
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    void Play(const std::string& clip) override;

    bool opened() const { return _device != 0; }
    // Bytes queued on the output and not yet played.
    std::uint32_t queuedBytes() const;

private:
    // The clip in the output's format; null when it cannot be read (warned once).
    const std::vector<std::uint8_t>* Clip(const std::string& clip);

    devices::ActionRecord& _record;
    std::function<std::string(const std::string&)> _resolve;
    bool _audio = false;        // the audio subsystem is ours to quit
    std::uint32_t _device = 0;  // SDL_AudioDeviceID; 0 when no output opened
    int _frequency = 48000;
    std::uint16_t _format = 0;  // SDL_AudioFormat of the output
    std::uint8_t _channels = 2;
    std::map<std::string, std::optional<std::vector<std::uint8_t>>> _clips;  // none: unreadable
};

}  // namespace backends::sdl
