#pragma once

// Shared by the fuzz targets: the input as text, a log that drops every line, and a check that
// stops the run with a message when an expectation about the code fails.

#include "platform/engine/log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline std::string Text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Keeps the program's own lines out of the fuzzer's output; call at the start of each input.
inline void QuietLog()
{
    struct Drop : engine::LogSink
    {
        Drop() { engine::Log::AddSink(this); }
        void Write(engine::LogLevel, std::string_view) override {}
    };
    static Drop drop;
}

inline void Expect(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz expectation failed: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzz
