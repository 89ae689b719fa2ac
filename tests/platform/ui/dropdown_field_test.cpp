// The dropdown: choices, index and value, and its menu.
#include "platform/ui/dropdown_field.h"

#include "platform/ui/panel.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/style_sheet.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Checks the dropdown from two sides: as a holder of a value, where choices, index and value have
// to agree, and as a control whose menu opens on a Panel. The menu tests put the field into a
// panel's tree, run a layout pass, open the menu by pointer or by OpenMenu, and find its items by
// querying the panel's tree for the item class. That works because an open menu hangs under the
// panel's root and not inside the field. Positions are read after one more layout pass.
TEST(DropdownField, IndexAndValueFollowEachOther)
{
    DropdownField dropdown("Country", {"Austria (+43)", "Greece (+30)", "Italy (+39)"});
    EXPECT_EQ(dropdown.index(), -1);
    EXPECT_EQ(dropdown.value(), "");
    std::vector<std::string> changes;
    dropdown.RegisterValueChangedCallback(
        [&](ChangeEvent<std::string>& e) { changes.push_back(e.newValue()); });
    dropdown.SetIndex(1);
    EXPECT_EQ(dropdown.value(), "Greece (+30)");
    dropdown.SetIndex(7);  // out of range: none
    EXPECT_EQ(dropdown.index(), -1);
    EXPECT_EQ(dropdown.value(), "");
    dropdown.SetValue("Italy (+39)");
    EXPECT_EQ(dropdown.index(), 2);
    dropdown.SetChoices({"Italy (+39)", "Spain (+34)"});  // the value stays, its index follows
    EXPECT_EQ(dropdown.index(), 0);
    // Italy is not among the new choices, so the index drops to -1. Neither SetChoices call
    // notifies: the list of changes ends with three entries, two from SetIndex and one from
    // SetValue.
    dropdown.SetChoices({"Spain (+34)"});
    EXPECT_EQ(dropdown.index(), -1);
    EXPECT_EQ(changes, (std::vector<std::string>{"Greece (+30)", "", "Italy (+39)"}));
}

TEST(DropdownField, TheMenuChoosesWithNotificationAndClosesBesideIt)
{
    Panel panel;
    auto* dropdown = AddChild<DropdownField>(panel.visualTree(), "PhoneCodeDropdown", "height: 100px", "",
                                             std::vector<std::string>{"Austria", "Greece", "Italy"}, 0);
    panel.UpdateLayout();
    int changes = 0;
    dropdown->RegisterValueChangedCallback([&](ChangeEvent<std::string>&) { ++changes; });
    // The field is 100px high at the top of the panel, so (10, 10) lies inside it; press and
    // release together open the menu.
    panel.PointerDown(0, {10, 10});
    panel.PointerUp(0, {10, 10});
    ASSERT_TRUE(dropdown->isMenuOpen());
    // Opening puts new labels into the tree, and their bounds are read below, so they need a
    // layout first.
    panel.UpdateLayout();
    auto items = panel.visualTree().Query<Label>({}, DropdownField::itemUssClassName);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0]->HasClass(DropdownField::selectedItemUssClassName));
    const Vec2 greece = items[1]->worldBound().center();
    EXPECT_GT(greece.y, 100);  // the list hangs under the field
    panel.PointerDown(0, greece);
    panel.PointerUp(0, greece);
    EXPECT_FALSE(dropdown->isMenuOpen());
    EXPECT_EQ(dropdown->index(), 1);
    // Counting began after construction with index 0, so a total of 1 means that choosing Greece
    // notified once and that opening and closing did not notify.
    EXPECT_EQ(changes, 1);

    panel.PointerDown(0, {10, 10});
    panel.PointerUp(0, {10, 10});
    panel.UpdateLayout();
    panel.PointerDown(0, {500, 1800});  // beside the list
    panel.PointerUp(0, {500, 1800});
    EXPECT_FALSE(dropdown->isMenuOpen());
    EXPECT_EQ(dropdown->index(), 1);
}

TEST(DropdownField, TheMenuTakesTheStyleSheetsOfItsFieldsDocument)
{
    Panel panel;
    Element* screen = AddChild(panel.visualTree(), "screen", "flex-grow: 1");
    // The sheet belongs to the screen, but the menu opens beside the screen, under the panel's
    // root. Its rules can reach the items only because the menu takes over the sheets of its
    // field.
    auto sheet = StyleSheet::Parse("menu.uss", ".dropdown-menu__item { font-size: 44px; color: #000056; }");
    ASSERT_TRUE(sheet.ok());
    screen->AddStyleSheet(std::make_shared<const StyleSheet>(std::move(sheet.value())));
    auto* dropdown =
        AddChild<DropdownField>(*screen, "d", "height: 100px", "", std::vector<std::string>{"a", "b"}, 0);
    panel.UpdateLayout();
    dropdown->OpenMenu();
    auto items = panel.visualTree().Query<Label>({}, DropdownField::itemUssClassName);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->computedStyle().fontSize, 44);
    // 0x56 is 86, so blue comes to about 0.337 on the scale from 0 to 1.
    EXPECT_NEAR(items[1]->computedStyle().color.b, 0x56 / 255.0f, 1e-3);
    EXPECT_EQ(dropdown->computedStyle().fontSize, panel.visualTree().computedStyle().fontSize)
        << "the field itself is not an item";
}

TEST(DropdownField, TheMenuOpensScrolledToTheChosenItem)
{
    Panel panel;
    std::vector<std::string> choices;
    for (int i = 0; i < 100; ++i) {
        choices.push_back("Country " + std::to_string(i));
    }
    auto* dropdown = AddChild<DropdownField>(panel.visualTree(), "d", "height: 100px", "", choices, 20);
    // Closes and reopens, since the scroll position is chosen for the item selected at opening.
    // The count stays at 100, not 200, because the earlier menu has left the tree; labels from an
    // earlier call are not to be used again. On the first call there is no menu to close.
    auto open = [&] {
        dropdown->CloseMenu();
        dropdown->OpenMenu();
        panel.UpdateLayout();
        auto items = panel.visualTree().Query<Label>({}, DropdownField::itemUssClassName);
        EXPECT_EQ(items.size(), 100u);
        return items;
    };
    panel.UpdateLayout();
    auto items = open();
    // Up from an item come the scroll view's content, its viewport and the scroll view itself. The
    // static_cast checks nothing, so the type name is asserted next.
    auto* list = static_cast<ScrollView*>(items[20]->parent()->parent()->parent());
    ASSERT_EQ(list->typeName(), "ScrollView");
    EXPECT_NEAR(items[20]->worldBound().y, list->worldBound().y, 1.0f) << "the chosen one heads the list";

    // Near the end the list scrolls as far as it goes: the last item at its bottom.
    dropdown->SetIndex(99);
    items = open();
    list = static_cast<ScrollView*>(items[99]->parent()->parent()->parent());
    EXPECT_NEAR(items[99]->worldBound().yMax(), list->worldBound().yMax(), 1.0f);

    // Nothing chosen: the list starts at its top.
    dropdown->SetIndex(-1);
    items = open();
    list = static_cast<ScrollView*>(items[0]->parent()->parent()->parent());
    EXPECT_EQ(list->scrollOffset().y, 0);
}

TEST(DropdownField, AnOpenMenuGoesWithItsField)
{
    Panel panel;
    Element* screen = AddChild(panel.visualTree(), "screen", "flex-grow: 1");
    auto* dropdown =
        AddChild<DropdownField>(*screen, "d", "height: 100px", "", std::vector<std::string>{"a", "b"}, 0);
    panel.UpdateLayout();
    dropdown->OpenMenu();
    // The screen and the open menu.
    ASSERT_EQ(panel.visualTree().childCount(), 2);
    // The screen still owns the dropdown while taken holds it, so the raw pointer stays valid off
    // the panel.
    std::unique_ptr<Element> taken = screen->RemoveFromParent();  // the screen leaves, the menu closes
    EXPECT_EQ(panel.visualTree().childCount(), 0);
    EXPECT_FALSE(dropdown->isMenuOpen());

    Element* back = panel.visualTree().Add(std::move(taken));
    dropdown->OpenMenu();
    back->Q<DropdownField>()->SetIndex(1);
    // A panel that goes away with the menu open takes everything with it.
}

}  // namespace
}  // namespace ui
