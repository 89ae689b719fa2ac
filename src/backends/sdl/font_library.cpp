/*
 * Finds a font file through fontconfig and opens it with SDL_ttf once for each pixel size. Open
 * settles the path and proves it with a first Get; later calls to Get take fonts from _sizes or
 * add to it. The library owns these fonts and closes them in its destructor, so callers must not
 * close them.
 */
#include "backends/sdl/font_library.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace backends::sdl {

engine::Result<std::string> FindFontFile(const std::string& family)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        return engine::Error{"fontconfig has no configuration", family};
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must come before the match: they apply the configuration's rules and fill
    // in what the name leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    // FcFontMatch picks the closest font, so the file may belong to another family. The path
    // points into the match and is copied before that is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    if (file.empty()) {
        return engine::Error{"no font file found (install fonts-dejavu-core or set a font file)", family};
    }
    return file;
}

engine::Result<std::unique_ptr<FontLibrary>> FontLibrary::Open(const std::string& file)
{
    std::string path = file;
    if (path.empty()) {
        auto found = FindFontFile(kDefaultFamily);
        if (!found) {
            return found.error();
        }
        path = found.value();
    }
    std::unique_ptr<FontLibrary> library(new FontLibrary(path));
    // Opening one size shows that the file is a usable font; that size stays cached.
    if (!library->Get(16)) {
        return engine::Error{std::string("cannot open the font: ") + TTF_GetError(), path};
    }
    return library;
}

FontLibrary::~FontLibrary()
{
    for (auto& [size, font] : _sizes) {
        TTF_CloseFont(font);
    }
}

TTF_Font* FontLibrary::Get(int pixelSize)
{
    // Clamping before the lookup lets 600 and 512 share one entry.
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = _sizes.find(pixelSize); it != _sizes.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(_file.c_str(), pixelSize);
    // A failed open is not stored, so the next call tries again.
    if (font) {
        _sizes[pixelSize] = font;
    }
    return font;
}

}  // namespace backends::sdl
