/*
 * Passes a scene object's clip to the player's SoundOutput, looked up anew at each Play, and
 * registers the component type that holds it.
 */
#include "platform/devices/audio_source.h"

#include "platform/devices/sound_output.h"
#include "platform/engine/player.h"

namespace devices {

void AudioSource::Play()
{
    if (clip.empty()) {
        return;
    }
    if (auto* output = player().Find<SoundOutput>()) {
        output->Play(clip);
    }
}

void RegisterDeviceComponents(engine::ComponentRegistry& registry)
{
    registry.Register<AudioSource>("AudioSource");
}

}  // namespace devices
