// The menu's sign-in badge as the account service switches it: a visitor's outline while nobody is
// signed in, the initials in a round badge while somebody is.
#include "account_fixture.h"

#include "platform/ui/document.h"
#include "platform/ui/text_element.h"
#include "platform/ui/ui_document.h"

namespace account::test {
namespace {

class MenuBadgeTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ui::InstallUi(player, panel);
        auto menu = player.Find<ui::DocumentLibrary>()->Template(player.AssetPath("ui/shell/menu.uxml"));
        ASSERT_TRUE(menu.ok()) << menu.error().ToString();
        player.CreateObject("Menu")->AddComponent(std::make_unique<ui::UIDocument>(menu.value()));
    }

    bool Shown(const char* name) const
    {
        const ui::Element* element = panel.visualTree().Q(name);
        EXPECT_NE(element, nullptr) << name;
        return element && element->IsShown();
    }
    std::string Initials() const
    {
        auto* label = dynamic_cast<const ui::TextElement*>(panel.visualTree().Q("UserInitialLetters"));
        EXPECT_NE(label, nullptr);
        return label ? label->text() : "?";
    }
    // The stored sign-in restore that runs when the service starts, to its end.
    void Restore()
    {
        ASSERT_TRUE(StepUntil([&] { return server->LoadLastLoggedInUserDone; }));
        Settle();
    }
};

TEST_F(MenuBadgeTest, SignInShowsTheInitialsAndSignOutTheOutlineAgain)
{
    Restore();
    EXPECT_TRUE(Shown("UserProfile"));
    EXPECT_FALSE(Shown("UserProfileLoggedIn"));
    EXPECT_FALSE(Shown("UserInitialLetters"));

    Register("ann@garden.test", "Ann-secret-1", "Ann", "Lee");
    ASSERT_NE(SignIn("ann@garden.test", "Ann-secret-1"), nullptr);
    EXPECT_FALSE(Shown("UserProfile"));
    EXPECT_TRUE(Shown("UserProfileLoggedIn"));
    EXPECT_TRUE(Shown("UserInitialLetters"));
    EXPECT_EQ(Initials(), "AL");

    server->SignOut();
    Settle();
    EXPECT_TRUE(Shown("UserProfile"));
    EXPECT_FALSE(Shown("UserProfileLoggedIn"));

    // Another visitor's initials replace the last ones, a letter of each name, not a byte.
    Register("eleni@garden.test", "Eleni-secret-2", "Ελένη", "Μάρκου");
    ASSERT_NE(SignIn("eleni@garden.test", "Eleni-secret-2"), nullptr);
    EXPECT_TRUE(Shown("UserProfileLoggedIn"));
    EXPECT_EQ(Initials(), "ΕΜ");
}

TEST_F(MenuBadgeTest, TheVisitorStoredLastShowsOnTheBadgeOnceRestored)
{
    Register("ann@garden.test", "Ann-secret-1", "Ann", "Lee");
    secrets.push_back("Ann-secret-1");
    credentials.Store({{"email", "ann@garden.test"}, {"password", "Ann-secret-1"}});
    Restore();
    ASSERT_NE(server->loggedInUser, nullptr);
    EXPECT_FALSE(Shown("UserProfile"));
    EXPECT_TRUE(Shown("UserProfileLoggedIn"));
    EXPECT_EQ(Initials(), "AL");
}

}  // namespace
}  // namespace account::test
