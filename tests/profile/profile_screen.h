#pragma once

#include "account/quillo_server.h"
#include "platform/engine/player.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown_field.h"
#include "platform/ui/text_field.h"
#include "platform/ui/ui_document.h"
#include "profile/user_profile_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace profile::test {

// The profile overlay on a player whose UI is installed, and what a visitor does with it. The
// account service is the caller's.
class ProfileScreen
{
public:
    // Adds the object "Profile" with the document at `path` (the shipped one when empty) and the
    // manager, whose country list is the file `countryList` when given; it starts at the player's
    // next frame.
    garden::UserProfileManager* Add(engine::Player& player, const std::string& path = {},
                                    const std::filesystem::path& countryList = {})
    {
        const std::string document = path.empty() ? player.AssetPath("ui/profile/profile.uxml") : path;
        auto read = player.Find<ui::DocumentLibrary>()->Template(document);
        EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().ToString());
        if (!read.ok()) {
            return nullptr;
        }
        engine::GameObject* object = player.CreateObject("Profile");
        auto* doc = static_cast<ui::UIDocument*>(
            object->AddComponent(std::make_unique<ui::UIDocument>(read.value())));
        root = doc->root();
        auto made = std::make_unique<garden::UserProfileManager>();
        if (!countryList.empty()) {
            // Settings name resources under the assets root.
            made->countryDataJson = std::filesystem::relative(countryList, GARDEN_ASSETS_DIR).string();
        }
        manager = static_cast<garden::UserProfileManager*>(object->AddComponent(std::move(made)));
        return manager;
    }

    ui::Element* Find(std::string_view name) const { return root->Q(name); }
    template <class T>
    T* Find(std::string_view name) const
    {
        return root->Q<T>(name);
    }
    ui::TextField* Field(std::string_view name) const { return Find<ui::TextField>(name); }
    ui::DropdownField* Dropdown() const { return Find<ui::DropdownField>("PhoneCodeDropdown"); }

    void Press(std::string_view name) const
    {
        auto* button = Find<ui::Button>(name);
        ASSERT_NE(button, nullptr) << name;
        button->clicked.Raise();
    }
    // Focuses the field, types `text` over what it holds as one edit (a paste) and leaves it.
    void Type(std::string_view name, const std::string& text) const
    {
        ui::TextField* field = Field(name);
        ASSERT_NE(field, nullptr) << name;
        field->Focus();
        field->SetValue(text);
        field->Blur();
    }
    std::string Text(std::string_view name) const
    {
        auto* text = Find<ui::TextElement>(name);
        return text ? text->text() : "<missing " + std::string(name) + ">";
    }
    std::string Value(std::string_view name) const
    {
        ui::TextField* field = Field(name);
        return field ? field->value() : "<missing " + std::string(name) + ">";
    }

    bool OverlayShown() const { return root->IsShown(); }
    // The screen shown, or "" when none is; the spinner is not a screen.
    std::string Screen() const
    {
        std::string shown;
        for (ui::Element* child : Find("ProfileScreens")->Children()) {
            if (child->name() != "Throbber" && child->computedStyle().display == ui::Display::Flex) {
                shown += (shown.empty() ? "" : "+") + child->name();
            }
        }
        return shown;
    }
    bool SpinnerShown() const { return Find("Throbber")->computedStyle().display == ui::Display::Flex; }
    // A marker's visibility (the screen switch and the validators set it).
    bool Marked(std::string_view name) const
    {
        ui::Element* marker = Find(name);
        EXPECT_NE(marker, nullptr) << name;
        return marker && marker->computedStyle().visibility == ui::Visibility::Visible;
    }
    bool Displayed(std::string_view name) const
    {
        return Find(name)->computedStyle().display == ui::Display::Flex;
    }

    ui::Element* root = nullptr;
    garden::UserProfileManager* manager = nullptr;
};

}  // namespace profile::test
