// The standard on/off toggle.
#include "platform/ui/toggle.h"

#include "platform/ui/panel.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Checks that a click and a submit each flip a toggle, that its checked class follows the value,
// and that a silent set updates the class without calling the callback.
TEST(Toggle, ClickAndSubmitFlipItAndTheClassFollows)
{
    Panel panel;
    auto* toggle = AddChild<Toggle>(panel.visualTree(), "Beacons", "width: 200px; height: 80px", "Beacons");
    panel.UpdateLayout();
    std::vector<bool> values;
    toggle->RegisterValueChangedCallback([&](ChangeEvent<bool>& e) { values.push_back(e.newValue()); });
    EXPECT_FALSE(toggle->value());
    EXPECT_FALSE(toggle->HasClass(Toggle::checkedUssClassName));
    panel.PointerDown(0, {10, 10});
    panel.PointerUp(0, {10, 10});
    EXPECT_TRUE(toggle->value());
    EXPECT_TRUE(toggle->HasClass(Toggle::checkedUssClassName));
    EXPECT_EQ(panel.focusedElement(), toggle);
    // Submit names no target; it reaches the toggle because the click gave it focus.
    panel.Submit();
    EXPECT_FALSE(toggle->HasClass(Toggle::checkedUssClassName));
    toggle->SetValueWithoutNotify(true);
    EXPECT_TRUE(toggle->HasClass(Toggle::checkedUssClassName));
    // Two entries for three changes: the silent set in between is not reported.
    EXPECT_EQ(values, (std::vector<bool>{true, false}));
    EXPECT_NE(toggle->Q<Element>({}, Toggle::checkmarkUssClassName), nullptr);
}

}  // namespace
}  // namespace ui
