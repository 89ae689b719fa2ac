#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ui {

// A picture whose pixels are replaced while it is shown: a camera's frames. Pixels are 32-bit
// RGBA values (bytes R, G, B, A in memory), rows top to bottom. The renderer uploads it again
// when its version changed. Main thread only.
class LivePicture
{
public:
    LivePicture();

    int width() const { return _width; }
    int height() const { return _height; }
    std::span<const std::uint32_t> pixels() const { return _pixels; }
    // Counts replacements; a renderer compares it with what it uploaded.
    std::uint64_t version() const { return _version; }
    // Unique for the life of the program, so a renderer's texture never serves another picture.
    std::uint64_t id() const { return _id; }

    // The buffer of a new frame of `width` x `height`, to be filled by the caller; the picture
    // counts as replaced. The buffer is kept and reused while the size stays.
    std::span<std::uint32_t> Replace(int width, int height);

private:
    std::vector<std::uint32_t> _pixels;
    int _width = 0;
    int _height = 0;
    std::uint64_t _version = 0;
    std::uint64_t _id;
};

}  // namespace ui
