#pragma once

#include "platform/engine/result.h"

namespace backends::sdl {

// SDL_ttf and SDL_image (PNG and JPEG) for as long as the object lives. Neither needs a display,
// so headless runs use them too. Main thread only; nested instances share one initialisation.
class SdlLibraries
{
public:
    static engine::Result<SdlLibraries> Init();
    SdlLibraries(SdlLibraries&& other) noexcept : _owns(other._owns) { other._owns = false; }
    SdlLibraries& operator=(SdlLibraries&&) = delete;
    ~SdlLibraries();

private:
    SdlLibraries() = default;
    bool _owns = false;
};

}  // namespace backends::sdl
