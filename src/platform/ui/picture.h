#pragma once

#include <cstdint>
#include <string>

namespace ui {

// A picture named by its resource path ("pins/pin", "thumbs/rose_thumb"), with its size in
// pixels. An empty path is no picture. A size of 0 x 0 means "not known yet": the panel asks its
// PictureSource once the picture is used on it.
struct Picture
{
    std::string path;
    int width = 0;
    int height = 0;
    // The picture source's number for it (0: none yet), by which a renderer finds it without
    // looking its path up.
    std::uint32_t handle = 0;

    Picture() = default;
    explicit Picture(std::string path_, int width_ = 0, int height_ = 0, std::uint32_t handle_ = 0)
        : path(std::move(path_)), width(width_), height(height_), handle(handle_)
    {}

    bool empty() const { return path.empty(); }
    bool sizeKnown() const { return width > 0 || height > 0; }
    friend bool operator==(const Picture& a, const Picture& b) = default;
};

// Where a panel learns the pictures behind resource paths (the renderer's picture cache; a fake
// in tests). Main thread only.
class PictureSource
{
public:
    virtual ~PictureSource() = default;
    // The picture at `path` with its size, or an empty picture when there is none.
    virtual Picture Find(const std::string& path) = 0;
    // A picture that is likely to be found soon (a style sheet names it): a source may start
    // loading it meanwhile.
    virtual void Prefetch(const std::string& /*path*/) {}
};

}  // namespace ui
