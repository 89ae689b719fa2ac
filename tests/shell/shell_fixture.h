#pragma once

#include "account/account_components.h"
#include "backends/sim/memory_credentials.h"
#include "backends/sim/memory_preferences.h"
#include "backends/sim/recording_browser.h"
#include "backends/sim/recording_in_app_browser.h"
#include "platform/engine/configuration.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_document.h"
#include "profile/profile_components.h"
#include "shell/shell_components.h"
#include "shell/toggle_button.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

// A player on the app's menu and settings assets and the test scene "Back" (a screen with a
// "BackButton" in its top bar and a pin of the same name before it), with the shell's
// components and those of the menu's profile overlay, preferences and credentials in memory,
// recording browsers and a configuration of its own.
class ShellFixture : public ::testing::Test
{
public:
    TempDir assets;
    engine::CaptureLog log;
    ui::Panel panel;
    backends::sim::MemoryPreferences preferences;
    devices::ActionRecord record;
    backends::sim::RecordingBrowser browser{record};
    backends::sim::RecordingInAppBrowser inAppBrowser{record};
    backends::sim::MemoryCredentials credentials;
    engine::Configuration configuration;
    std::unique_ptr<engine::Player> player;

    ShellFixture()
    {
        namespace fs = std::filesystem;
        fs::create_directories(assets / "scenes");
        fs::create_directory_symlink(fs::path(GARDEN_ASSETS_DIR) / "ui", assets / "ui");
        fs::create_directory_symlink(fs::path(GARDEN_ASSETS_DIR) / "garden", assets / "garden");
        fs::create_directory_symlink(fs::path(GARDEN_TEST_DATA_DIR) / "ui", assets / "test");
        fs::copy_file(fs::path(GARDEN_ASSETS_DIR) / "scenes/Menu.json", assets / "scenes/Menu.json");
        fs::copy_file(fs::path(GARDEN_TEST_DATA_DIR) / "scenes/Back.json", assets / "scenes/Back.json");
        // "Map" is where the menu's explore button leads: the test screen stands in for it.
        fs::copy_file(fs::path(GARDEN_TEST_DATA_DIR) / "scenes/Back.json", assets / "scenes/Map.json");
        StartPlayer();
    }
    ~ShellFixture() override { player.reset(); }

    // A new player, with `config` (a JSON object) as the configuration file.
    void StartPlayer(const std::string& config = "{}")
    {
        player.reset();
        std::ofstream(assets / "config.json") << config;
        auto read = engine::Configuration::Read((assets / "config.json").string());
        ASSERT_TRUE(read.ok()) << read.error().ToString();
        configuration = std::move(read.value());
        player = std::make_unique<engine::Player>(engine::PlayerOptions{assets.path().string()});
        garden::RegisterShellControls();
        ui::InstallUi(*player, panel);
        garden::RegisterShellComponents(player->registry());
        garden::RegisterAccountComponents(player->registry());
        garden::RegisterProfileComponents(player->registry());
        player->Provide<devices::PreferenceStore>(&preferences);
        player->Provide<devices::ExternalBrowser>(&browser);
        player->Provide<devices::InAppBrowser>(&inAppBrowser);
        player->Provide<devices::CredentialStore>(&credentials);
        player->Provide<const engine::Configuration>(&configuration);
        // Presses happen inside a frame, as the panel's clicks do.
        player->AddFrameHook(engine::FramePhase::Input, [this] {
            if (auto action = std::exchange(_inFrame, nullptr)) {
                action();
            }
        });
    }

    void Load(const std::string& scene)
    {
        auto loaded = player->LoadScene(scene);
        ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
        player->Step(1.0 / 60);
    }
    // Presses a button as a click does, in the next frame, and lets the frame end.
    void Press(ui::Button* button)
    {
        ASSERT_NE(button, nullptr);
        InFrame([pressed = ui::ElementRef(button)] {
            if (auto* button = static_cast<ui::Button*>(pressed.get())) {
                button->clicked.Raise();
            }
        });
    }
    // Runs `action` in the next frame's input phase, as the panel's input is, and lets it end.
    void InFrame(std::function<void()> action)
    {
        _inFrame = std::move(action);
        player->Step(1.0 / 60);
    }
    ui::Element* Find(std::string_view name) const { return panel.visualTree().Q(name); }
    template <class T>
    T* Find(std::string_view name) const
    {
        return panel.visualTree().Q<T>(name);
    }

private:
    std::function<void()> _inFrame;
};
