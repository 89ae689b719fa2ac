#include "backends/sdl/scaled_copies.h"

#include <algorithm>
#include <optional>

namespace backends::sdl {
namespace {

// A copy not drawn for this many frames goes (a pinch makes a new size every frame).
constexpr std::int64_t kKeepFrames = 2;
// Copies kept at most; beyond, the least recently drawn goes first.
constexpr std::size_t kMaxCopies = 64;
// Copies larger than this are not made: a picture that big is drawn once a frame anyway.
constexpr std::int64_t kMaxPixels = 4096LL * 4096;
// Sprites larger than this are not made: they would double a large picture's memory, and what is
// drawn many times a frame is small (pins, icons).
constexpr std::int64_t kMaxSpritePixels = 512LL * 512;

}  // namespace

SDL_Texture* ScaledCopies::Get(SDL_Texture* texture, const SDL_Rect& source, int width, int height)
{
    Copy* copy = Find(texture, source, width, height);
    return copy ? copy->scaled.get() : nullptr;
}

const SoftwareSprite* ScaledCopies::Sprite(SDL_Texture* texture, const SDL_Rect& source, int width,
                                           int height, const SDL_PixelFormat& target)
{
    if (std::int64_t(width) * height > kMaxSpritePixels) {
        return nullptr;
    }
    Copy* copy = Find(texture, source, width, height);
    if (!copy) {
        return nullptr;
    }
    if (!copy->spriteTried || (copy->sprite && copy->sprite->format() != target.format)) {
        copy->spriteTried = true;
        copy->sprite = MakeSprite(copy->scaled.get(), target);
    }
    return copy->sprite ? &*copy->sprite : nullptr;
}

std::size_t ScaledCopies::sprites() const
{
    return std::size_t(
        std::count_if(_copies.begin(), _copies.end(), [](const Copy& copy) { return copy.sprite; }));
}

ScaledCopies::Copy* ScaledCopies::Find(SDL_Texture* texture, const SDL_Rect& source, int width, int height)
{
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxPixels) {
        return nullptr;
    }
    for (Copy& copy : _copies) {
        if (copy.texture == texture && copy.width == width && copy.height == height &&
            SDL_RectEquals(&copy.source, &source)) {
            copy.used = _frame;
            return &copy;
        }
    }
    TexturePtr scaled = Make(texture, source, width, height);
    if (!scaled) {
        return nullptr;
    }
    if (_copies.size() >= kMaxCopies) {
        _copies.erase(std::min_element(_copies.begin(), _copies.end(),
                                       [](const Copy& a, const Copy& b) { return a.used < b.used; }));
    }
    _copies.push_back({texture, source, width, height, std::move(scaled), _frame, std::nullopt, false});
    return &_copies.back();
}

void ScaledCopies::EndFrame()
{
    ++_frame;
    std::erase_if(_copies, [&](const Copy& copy) { return _frame - copy.used > kKeepFrames; });
}

// Drawn into a target texture with the texture's own scale mode and no blending or modulation:
// the software renderer's straight stretch, the one it makes its temporary surfaces with.
TexturePtr ScaledCopies::Make(SDL_Texture* texture, const SDL_Rect& source, int width, int height) const
{
    Uint32 format = 0;
    if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) {
        return nullptr;
    }
    TexturePtr scaled{SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, width, height)};
    if (!scaled) {
        return nullptr;
    }
    SDL_Texture* target = SDL_GetRenderTarget(_renderer);
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const bool drawn = SDL_SetRenderTarget(_renderer, scaled.get()) == 0 &&
                       SDL_RenderCopy(_renderer, texture, &source, nullptr) == 0;
    SDL_SetRenderTarget(_renderer, target);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    if (!drawn) {
        return nullptr;
    }
    return scaled;
}

// The copy's pixels, read back from it as the render target.
std::optional<SoftwareSprite> ScaledCopies::MakeSprite(SDL_Texture* copy, const SDL_PixelFormat& target)
{
    Uint32 format = 0;
    int width = 0;
    int height = 0;
    if (SDL_QueryTexture(copy, &format, nullptr, &width, &height) != 0) {
        return std::nullopt;
    }
    auto verdict = std::find_if(_verdicts.begin(), _verdicts.end(), [&](const Verdict& v) {
        return v.source == format && v.target == target.format;
    });
    if (verdict == _verdicts.end()) {
        verdict = _verdicts.insert(
            _verdicts.end(), {format, target.format, SoftwareSprite::BlendsAsSdl(format, target.format)});
    }
    if (!verdict->same) {
        return std::nullopt;
    }
    SurfacePtr pixels(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
    if (!pixels) {
        return std::nullopt;
    }
    SDL_Texture* before = SDL_GetRenderTarget(_renderer);
    const bool read = SDL_SetRenderTarget(_renderer, copy) == 0 &&
                      SDL_RenderReadPixels(_renderer, nullptr, format, pixels->pixels, pixels->pitch) == 0;
    SDL_SetRenderTarget(_renderer, before);
    if (!read) {
        return std::nullopt;
    }
    return SoftwareSprite::Make(*pixels, target);
}

}  // namespace backends::sdl
