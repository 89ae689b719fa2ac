/*
 * Checks the menu's settings overlay against a preference store in memory. A test may seed the
 * store, then loads the menu, opens and closes the overlay by its buttons or the back gesture, and
 * compares toggles with stored numbers. Values go from the store to the toggles on opening and
 * back on closing, when all three keys are written and flushed together.
 */
#include "shell/settings_manager.h"

#include "platform/ui/toggle.h"
#include "shell/preference_keys.h"
#include "shell_fixture.h"

#include <map>

namespace {

using Values = std::map<std::string, int>;

class SettingsManagerTest : public ShellFixture
{
public:
    ui::Element* Overlay() const
    {
        // Looked up afresh on each call, so no pointer is kept across scene loads. The menu has to
        // be loaded first, as a missing manager is not checked for.
        return player->FindObjectOfType<garden::SettingsManager>()->GetComponent<ui::UIDocument>()->root();
    }
    bool Shown() const { return Overlay()->computedStyle().display == ui::Display::Flex; }
    ui::Toggle* Switch(const char* key) const { return Overlay()->Q<ui::Toggle>(key); }
    std::vector<bool> Switches() const
    {
        std::vector<bool> on;
        // The result follows the order of kSwitchPreferences, so the expected lists in the tests
        // depend on that order.
        for (const char* key : garden::kSwitchPreferences) {
            on.push_back(Switch(key)->value());
        }
        return on;
    }
    void Open() { Press(Find<ui::Button>("SettingsButton")); }
    void Close() { Press(Overlay()->Q<ui::Button>("CloseButton")); }
};

TEST_F(SettingsManagerTest, StartsHiddenAndAnEmptyStoreShowsAllOnAndStoresOnesOnClose)
{
    Load("Menu");
    EXPECT_FALSE(Shown());
    Open();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Switches(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(preferences.flushes(), 0);
    Close();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(preferences.values(), (Values{{"Beacons", 1}, {"Vibration", 1}, {"SoundEffects", 1}}));
    EXPECT_EQ(preferences.flushes(), 1);
    EXPECT_EQ(preferences.unflushed(), 0);
}

TEST_F(SettingsManagerTest, StoredValuesShowAndNonZeroIsWrittenBackAsOne)
{
    preferences.SetInt("Beacons", 0);
    preferences.SetInt("Vibration", 2);
    preferences.SetInt("SoundEffects", -1);
    Load("Menu");
    Open();
    // Zero is off and any other number is on, negative ones included. Since a toggle keeps only on
    // or off, 2 and -1 come back as 1 on closing.
    EXPECT_EQ(Switches(), (std::vector<bool>{false, true, true}));
    Close();
    EXPECT_EQ(preferences.values(), (Values{{"Beacons", 0}, {"Vibration", 1}, {"SoundEffects", 1}}));
}

TEST_F(SettingsManagerTest, AChangeIsFlushedAtOnceOnCloseAndEveryCloseWritesAllKeys)
{
    Load("Menu");
    Open();
    int changes = 0;
    Switch("Vibration")->RegisterCallback<ui::ChangeEvent<bool>>([&](ui::ChangeEvent<bool>&) { ++changes; });
    Switch("Vibration")->SetValue(false);
    EXPECT_EQ(preferences.flushes(), 0);  // nothing is stored before the close
    Close();
    EXPECT_EQ(preferences.values(), (Values{{"Beacons", 1}, {"Vibration", 0}, {"SoundEffects", 1}}));
    EXPECT_EQ(preferences.flushes(), 1);

    // Loading sets the toggles with the ordinary change notification.
    preferences.SetInt("Vibration", 1);
    Open();
    // One change is the SetValue(false) above, the other the reopening, which turns the toggle on
    // again from the stored 1.
    EXPECT_EQ(changes, 2);
    Close();  // unchanged: all three written again and flushed
    EXPECT_EQ(preferences.flushes(), 2);
    EXPECT_EQ(preferences.unflushed(), 0);
}

TEST_F(SettingsManagerTest, AnOverlayEnabledAgainClosesOnceAndIsHidden)
{
    Load("Menu");
    auto* manager = player->FindObjectOfType<garden::SettingsManager>();
    manager->SetEnabled(false);
    manager->SetEnabled(true);
    Open();
    Close();
    // If enabling again subscribed the close button twice, one press would save twice and this
    // would be 2.
    EXPECT_EQ(preferences.flushes(), 1);
    EXPECT_FALSE(Shown());
}

TEST_F(SettingsManagerTest, TheBackGestureClosesTheOverlayAsItsCloseButtonDoes)
{
    Load("Menu");
    // Starts as true so that the false below can only come from Back().
    bool handled = true;
    InFrame([&] { handled = panel.Back(); });
    EXPECT_FALSE(handled);  // nothing shown to close on the menu
    Open();
    Switch("SoundEffects")->SetValue(false);
    InFrame([&] { handled = panel.Back(); });
    EXPECT_TRUE(handled);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(preferences.values(), (Values{{"Beacons", 1}, {"Vibration", 1}, {"SoundEffects", 0}}));
    EXPECT_EQ(preferences.flushes(), 1);
}

}  // namespace
