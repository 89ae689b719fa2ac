/*
 * Hands out the buffer for a picture's next frame: ids count up from 1 across the process, and
 * pixels are zeroed only when the size changes.
 */
#include "platform/ui/live_picture.h"

#include <algorithm>
#include <atomic>

namespace ui {

namespace {
std::atomic<std::uint64_t> lastId{0};
}

LivePicture::LivePicture() : _id(++lastId)
{}

std::span<std::uint32_t> LivePicture::Replace(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != _width || height != _height) {
        _width = width;
        _height = height;
        _pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
    ++_version;
    return _pixels;
}

}  // namespace ui
