#pragma once

#include "backends/sdl/sdl_handles.h"
#include "backends/sdl/software_sprite.h"

#include <SDL_render.h>

#include <cstdint>
#include <vector>

namespace backends::sdl {

// Textures scaled once to the size they are drawn at, for SDL's software renderer: it otherwise
// stretches a texture drawn at another size into a new temporary surface at every draw, so a pin
// drawn 2,000 times a frame would be scaled 2,000 times. A copy is the rectangle of its texture
// stretched as SDL stretches it (linear, straight copy), so drawing the copy one to one gives the
// pixels SDL's own scaled draw gives. Only for textures that outlive their copies' use (pictures
// of a picture cache): a copy is known by its texture's address. A copy of a picture with alpha
// can also be had as a sprite, blended straight into the screen's pixels. Main thread only.
class ScaledCopies
{
public:
    explicit ScaledCopies(SDL_Renderer* renderer) : _renderer(renderer) {}

    // `source` of `texture` scaled to `width` x `height`; null when it cannot be made (the caller
    // then draws the texture scaled). Valid until the next EndFrame.
    SDL_Texture* Get(SDL_Texture* texture, const SDL_Rect& source, int width, int height);
    // The same copy (of the same size too) as a sprite for surfaces of `target`'s format; null for
    // a large one, or where it cannot be made or would not blend as SDL blends the copy
    // (SoftwareSprite::BlendsAsSdl).
    // Valid until the next EndFrame.
    const SoftwareSprite* Sprite(SDL_Texture* texture, const SDL_Rect& source, int width, int height,
                                 const SDL_PixelFormat& target);
    // Drops the copies the last frames did not draw; once per drawn frame.
    void EndFrame();

    std::size_t size() const { return _copies.size(); }
    // How many of the copies are sprites.
    std::size_t sprites() const;

private:
    struct Copy
    {
        SDL_Texture* texture;
        SDL_Rect source;
        int width;
        int height;
        TexturePtr scaled;
        std::int64_t used;
        std::optional<SoftwareSprite> sprite;
        bool spriteTried = false;
    };
    // Whether a sprite of a picture in `source` format blends into `target` as SDL does, once per
    // pair of formats.
    struct Verdict
    {
        Uint32 source;
        Uint32 target;
        bool same;
    };
    Copy* Find(SDL_Texture* texture, const SDL_Rect& source, int width, int height);
    TexturePtr Make(SDL_Texture* texture, const SDL_Rect& source, int width, int height) const;
    std::optional<SoftwareSprite> MakeSprite(SDL_Texture* copy, const SDL_PixelFormat& target);

    SDL_Renderer* _renderer;
    std::vector<Copy> _copies;
    std::vector<Verdict> _verdicts;
    std::int64_t _frame = 0;
};

}  // namespace backends::sdl
