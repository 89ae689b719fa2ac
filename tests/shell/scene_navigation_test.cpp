#include "account/quillo_config.h"
#include "shell/button_navigator.h"
#include "shell/scene_changer.h"
#include "shell_fixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

class SceneNavigationTest : public ShellFixture
{
public:
    // The test screen's buttons named "BackButton": the pin first, the top bar's second.
    std::vector<ui::Button*> BackButtons() const
    {
        return panel.visualTree().Query<ui::Button>("BackButton");
    }
    size_t Objects() const { return player->objects().size(); }
};

TEST_F(SceneNavigationTest, BackButtonReplacesEveryLoadedSceneByTheMenu)
{
    Load("Back");
    EXPECT_EQ(Objects(), 2u);
    auto buttons = BackButtons();
    ASSERT_EQ(buttons.size(), 2u);
    Press(buttons[0]);  // a pin named like the button is not the button
    EXPECT_EQ(player->sceneName(), "Back");
    Press(BackButtons()[1]);
    EXPECT_EQ(player->sceneName(), "Menu");
    // The menu, the account service, the profile and the settings overlays; nothing of "Back".
    EXPECT_EQ(player->objects().size(), 4u);
    EXPECT_EQ(player->FindObjectOfType<garden::ButtonNavigator>(), nullptr);
    EXPECT_NE(Find("ExploreButton"), nullptr);
    EXPECT_EQ(Find("TopBar"), nullptr);
}

TEST_F(SceneNavigationTest, LoadSceneMenuIsShowHomeMenu)
{
    Load("Back");
    auto* navigator = player->FindObjectOfType<garden::ButtonNavigator>();
    ASSERT_NE(navigator, nullptr);
    navigator->ShowHomeMenu();  // outside a frame: at once
    const std::string viaNavigator = player->sceneName();
    const size_t objects = Objects();
    Load("Back");
    garden::SceneChanger::LoadScene(*player, "Menu");
    EXPECT_EQ(viaNavigator, "Menu");
    EXPECT_EQ(player->sceneName(), "Menu");
    EXPECT_EQ(Objects(), objects);

    // The menu's explore button leads to "Map" (here the test screen), its back button back.
    Press(Find<ui::Button>("ExploreButton"));
    EXPECT_EQ(player->sceneName(), "Map");
    Press(BackButtons()[1]);
    EXPECT_EQ(player->sceneName(), "Menu");
}

TEST_F(SceneNavigationTest, ADisabledNavigatorDoesNotGoBackAndAnEnabledOneGoesOnce)
{
    Load("Back");
    auto* navigator = player->FindObjectOfType<garden::ButtonNavigator>();
    navigator->SetEnabled(false);
    Press(BackButtons()[1]);
    EXPECT_EQ(player->sceneName(), "Back");
    navigator->SetEnabled(true);
    navigator->SetEnabled(false);
    navigator->SetEnabled(true);
    EXPECT_EQ(BackButtons()[1]->clicked.SubscriberCount(), 1);
}

TEST_F(SceneNavigationTest, TheBackGestureOnAScreenGoesBackToTheMenu)
{
    Load("Back");
    bool handled = false;
    InFrame([&] { handled = panel.Back(); });
    EXPECT_TRUE(handled);
    EXPECT_EQ(player->sceneName(), "Menu");
}

TEST_F(SceneNavigationTest, ShopButtonOpensTheShopInTheExternalBrowser)
{
    StartPlayer(R"({"shop_host": "shop.anthemiongarden.gr"})");
    Load("Menu");
    auto* shop = Find<ui::Button>("ShopButton");
    EXPECT_EQ(shop->computedStyle().display, ui::Display::Flex);
    Press(shop);
    EXPECT_THAT(browser.opened(), ElementsAre("https://shop.anthemiongarden.gr/"));
    EXPECT_EQ(player->sceneName(), "Menu");
}

TEST_F(SceneNavigationTest, WithoutAShopHostTheShopButtonIsHidden)
{
    Load("Menu");
    EXPECT_EQ(Find<ui::Button>("ShopButton")->computedStyle().display, ui::Display::None);
    player->FindObjectOfType<garden::SceneChanger>()->LaunchEshopWebBrowser();
    EXPECT_TRUE(browser.opened().empty());
    EXPECT_TRUE(log.Has("SceneChanger: no web shop host is set (shop_host)")) << log.Dump();
}

TEST_F(SceneNavigationTest, ProfileToursAndEventsAreShownAndOpenTheOverlayAndTheBookingPages)
{
    // A configured site: the in-app browser opens only its https addresses.
    setenv("GARDEN_SERVER", "garden.test", 1);
    ASSERT_TRUE(garden::QuilloConfig::Init(engine::Configuration()).ok());
    unsetenv("GARDEN_SERVER");
    Load("Menu");
    for (const char* name : {"ProfileButton", "ToursButton", "EventsButton"}) {
        auto* button = Find<ui::Button>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->computedStyle().display, ui::Display::Flex) << name;
    }
    auto* overlay = Find("ProfileBackdrop");
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->IsShown());
    Press(Find<ui::Button>("ProfileButton"));
    EXPECT_TRUE(overlay->IsShown());
    // Nobody is signed in: each booking page opens at once, without a token.
    Press(Find<ui::Button>("ToursButton"));
    Press(Find<ui::Button>("EventsButton"));
    EXPECT_EQ(inAppBrowser.opened().size(), 2u);
}

}  // namespace
