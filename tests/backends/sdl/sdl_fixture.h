#pragma once

#include "backends/sdl/font_library.h"
#include "backends/sdl/headless_screen.h"
#include "backends/sdl/sdl_libraries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// SDL_ttf and SDL_image started, DejaVu Sans open, and a fresh folder for the test's files.
struct SdlFixture : ::testing::Test
{
    std::optional<backends::sdl::SdlLibraries> libraries;
    std::unique_ptr<backends::sdl::FontLibrary> fonts;
    std::filesystem::path folder;

    void SetUp() override
    {
        auto started = backends::sdl::SdlLibraries::Init();
        ASSERT_TRUE(started.ok()) << started.error().ToString();
        libraries.emplace(std::move(started.value()));
        auto opened = backends::sdl::FontLibrary::Open();
        ASSERT_TRUE(opened.ok()) << opened.error().ToString();
        fonts = std::move(opened.value());
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() / "garden-sdl-tests" / test->test_suite_name() / test->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
};
