/*
 * Copies a rectangle out of the latest camera frame, row by row, after checking its bounds.
 */
#include "platform/devices/camera.h"

#include <algorithm>

namespace devices {

bool CameraTexture::GetPixels(int x, int y, int w, int h, std::span<std::uint32_t> out) const
{
    const int frameWidth = width();
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > frameWidth || y + h > height() ||
        out.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
        return false;
    }
    std::span<const std::uint32_t> pixels = _frame->pixels();
    for (int row = 0; row < h; ++row) {
        // Rows lie one after another: at frame width 640, x 10, y 2, row 1 starts at 3 * 640 + 10
        // = 1930.
        const auto from = pixels.begin() + static_cast<ptrdiff_t>(y + row) * frameWidth + x;
        std::copy(from, from + w, out.begin() + static_cast<ptrdiff_t>(row) * w);
    }
    return true;
}

}  // namespace devices
