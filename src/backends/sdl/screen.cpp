#include "backends/sdl/screen.h"

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace backends::sdl {
namespace {

// Writes 8-bit RGBA rows as a PNG file. A screenshot is written once, at the end of a run that
// waits for it, so zlib's fastest level is used: several times faster than the default for a
// file some tenths larger.
engine::Result<void> WritePng(const std::string& path, const SDL_Surface& rgba)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        return engine::Error{"cannot write the screenshot: cannot create the file", path};
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return engine::Error{"cannot write the screenshot: out of memory", path};
    }
    std::vector<png_bytep> rows(static_cast<size_t>(rgba.h));
    for (int y = 0; y < rgba.h; ++y) {
        rows[static_cast<size_t>(y)] =
            static_cast<png_bytep>(rgba.pixels) + static_cast<ptrdiff_t>(y) * rgba.pitch;
    }
    // libpng reports a failure by jumping back here; nothing with a destructor is made after this.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return engine::Error{"cannot write the screenshot: the file could not be written", path};
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgba.w), static_cast<png_uint_32>(rgba.h), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);  // no trial of five filters per row
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0) {
        return engine::Error{"cannot write the screenshot: the file could not be written", path};
    }
    return {};
}

}  // namespace

void Screen::Flush()
{
    SDL_RenderFlush(renderer());
}

engine::Result<void> Screen::SaveScreenshot(const std::string& path) const
{
    // Bytes R, G, B, A in memory whatever the machine's byte order.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> shot(
        SDL_CreateRGBSurfaceWithFormat(0, width(), height(), 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface);
    if (!shot ||
        SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
        return engine::Error{std::string("cannot read the frame: ") + SDL_GetError(), path};
    }
    std::error_code ignored;
    if (auto folder = std::filesystem::path(path).parent_path(); !folder.empty()) {
        std::filesystem::create_directories(folder, ignored);
    }
    return WritePng(path, *shot);
}

}  // namespace backends::sdl
