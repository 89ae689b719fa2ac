/*
 * Shared base for tests that need SDL's libraries, a font and a scratch folder.
 */
#pragma once

#include "backends/sdl/font_library.h"
#include "backends/sdl/headless_screen.h"
#include "backends/sdl/sdl_libraries.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// SDL_ttf and SDL_image started, DejaVu Sans open, and a fresh folder for the test's files.
struct SdlFixture : ::testing::Test
{
    // The order of the members matters: they are destroyed from the last to the first, so the
    // fonts close before the libraries stop, and folder is set from temp, which must exist by
    // then.
    std::optional<backends::sdl::SdlLibraries> libraries;
    std::unique_ptr<backends::sdl::FontLibrary> fonts;
    TempDir temp;
    std::filesystem::path folder = temp.path();

    void SetUp() override
    {
        auto started = backends::sdl::SdlLibraries::Init();
        ASSERT_TRUE(started.ok()) << started.error().ToString();
        libraries.emplace(std::move(started.value()));
        auto opened = backends::sdl::FontLibrary::Open();
        ASSERT_TRUE(opened.ok()) << opened.error().ToString();
        fonts = std::move(opened.value());
    }
};
