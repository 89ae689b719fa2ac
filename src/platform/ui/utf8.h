#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

// UTF-8 texts counted in code points, the unit of cursors and of characters on screen.
namespace ui::utf8 {

inline bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

inline int CodePoints(std::string_view text)
{
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

// Bytes taken by the first `count` code points of `text` (all of it when it has fewer).
inline size_t BytesOf(std::string_view text, int count)
{
    size_t at = 0;
    for (int i = 0; i < count && at < text.size(); ++i) {
        ++at;
        while (at < text.size() && IsContinuation(text[at])) {
            ++at;
        }
    }
    return at;
}

}  // namespace ui::utf8
