#pragma once

#include "platform/engine/result.h"

#include <map>
#include <memory>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace backends::sdl {

// One font face at every pixel size asked for. Needs SdlLibraries alive; main thread only.
class FontLibrary
{
public:
    static constexpr const char* kDefaultFamily = "DejaVu Sans";

    // Opens `file`, or when it is empty the file fontconfig finds for DejaVu Sans.
    static engine::Result<std::unique_ptr<FontLibrary>> Open(const std::string& file = "");
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The face at `pixelSize` (clamped to 1..512), opened at first use; valid while the library lives.
    TTF_Font* Get(int pixelSize);
    const std::string& file() const { return _file; }

private:
    explicit FontLibrary(std::string file) : _file(std::move(file)) {}

    std::string _file;
    std::map<int, TTF_Font*> _sizes;
};

// The font file fontconfig matches for `family`, or an error when it has none. Any thread: it loads a
// fontconfig configuration of its own.
engine::Result<std::string> FindFontFile(const std::string& family);

}  // namespace backends::sdl
