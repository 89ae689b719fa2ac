/*
 * Keeps one streaming texture per live picture, keyed by its id, and uploads pixels only when the
 * picture's version differs from the one last uploaded. Get marks an entry as used, and EndFrame
 * drops those not asked for since its previous call, so it belongs after a frame's drawing.
 */
#include "backends/sdl/live_textures.h"

#include "platform/engine/log.h"
#include "platform/ui/live_picture.h"

namespace backends::sdl {

const Picture* LiveTextures::Get(const std::shared_ptr<const ui::LivePicture>& shared)
{
    const ui::LivePicture& live = *shared;
    if (live.width() <= 0 || live.height() <= 0) {
        return nullptr;
    }
    Entry& entry = _textures[live.id()];
    entry.used = true;
    entry.source = shared;
    Picture& picture = entry.picture;
    if (!picture.texture || picture.width != live.width() || picture.height != live.height()) {
        picture.texture.reset(SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32,
                                                SDL_TEXTUREACCESS_STREAMING, live.width(), live.height()));
        if (!picture.texture) {
            engine::Log::Warning("cannot make a texture for a live picture: {}", SDL_GetError());
            // Leaves no entry without a texture behind, so the next Get tries afresh.
            _textures.erase(live.id());
            return nullptr;
        }
        SDL_SetTextureBlendMode(picture.texture.get(), SDL_BLENDMODE_BLEND);
        picture.width = live.width();
        picture.height = live.height();
        picture.opaque = false;
        // A new texture has no pixels yet; a version that cannot match forces the upload below.
        entry.version = live.version() - 1;
    }
    if (entry.version != live.version()) {
        SDL_UpdateTexture(picture.texture.get(), nullptr, live.pixels().data(),
                          live.width() * int(sizeof(std::uint32_t)));
        entry.version = live.version();
    }
    return &picture;
}

bool LiveTextures::Changed() const
{
    for (const auto& [id, entry] : _textures) {
        // Pictures that no longer exist fail to lock and do not count as changes.
        if (auto live = entry.source.lock(); live && live->version() != entry.version) {
            return true;
        }
    }
    return false;
}

void LiveTextures::EndFrame()
{
    std::erase_if(_textures, [](const auto& item) { return !item.second.used; });
    for (auto& [id, entry] : _textures) {
        entry.used = false;
    }
}

}  // namespace backends::sdl
