#pragma once

#include "platform/engine/component.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/settings.h"

#include <string>

namespace devices {

struct AudioSourceSettings
{
    std::string clip;  // under the assets: "sounds/beacon_chime.wav"
};
GARDEN_SETTINGS(AudioSourceSettings, clip)

// A scene object's sound source: plays its clip, set in the scene, on the player's
// devices::SoundOutput. Without a clip or a sound output it stays silent. Main thread only.
class AudioSource : public engine::Component, public AudioSourceSettings
{
public:
    using Settings = AudioSourceSettings;

    void Play();
};

// Registers the scene component type "AudioSource".
void RegisterDeviceComponents(engine::ComponentRegistry& registry);

}  // namespace devices
