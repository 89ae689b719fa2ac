/*
 * Drives a toggle button through pointer clicks, setters, navigation submits and key presses, and
 * checks its value, its checked class and the change events it sends. A screen helper builds the
 * button inside a row on its own panel and records the changes, so a test acts and then compares
 * the record with the button's state. Key presses run as a table of cases over player and editor
 * panels; the last tests use a button with no panel and buttons declared in a document.
 */
#include "shell/toggle_button.h"

#include "platform/ui/document.h"
#include "platform/ui/panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using garden::ToggleButton;

namespace {

// A toggle button labelled "Herbs" in a panel row, with every value change it notifies and
// every click that reaches the row.
struct ToggleButtonScreen
{
    // The callbacks capture `this`, so a screen must stay where it was built; a copy or a move
    // would leave them writing to the old object.
    explicit ToggleButtonScreen(ui::PanelContext context) : panel(context)
    {
        row = panel.visualTree().Add(std::make_unique<ui::Element>("CategoryButtons"));
        row->style().SetFlexDirection(ui::FlexDirection::Row);
        row->RegisterCallback<ui::ClickEvent>([this](ui::ClickEvent&) { ++clicksAtRow; });
        button = row->Add(std::make_unique<ToggleButton>("Herbs"));
        button->RegisterValueChangedCallback(
            [this](ui::ChangeEvent<bool>& e) { changes.emplace_back(e.previousValue(), e.newValue()); });
        // Click aims at the centre of the button's world bounds, so layout has to run before the
        // first click.
        panel.UpdateLayout();
    }

    void Click()
    {
        const ui::Vec2 centre = button->worldBound().center();
        panel.PointerDown(0, centre);
        panel.PointerUp(0, centre);
    }

    bool checked() const { return button->HasClass(ToggleButton::checkedUssClassName); }

    ui::Panel panel;
    ui::Element* row = nullptr;
    ToggleButton* button = nullptr;
    std::vector<std::pair<bool, bool>> changes;
    int clicksAtRow = 0;
};

struct ToggleButtonFixture : ::testing::Test, ToggleButtonScreen
{
    ToggleButtonFixture() : ToggleButtonScreen(ui::PanelContext::Player) {}
};

TEST_F(ToggleButtonFixture, ANewButtonIsOffAndHoldsOnlyItsLabel)
{
    EXPECT_FALSE(button->value());
    EXPECT_TRUE(button->HasClass(ToggleButton::ussClassName));
    EXPECT_FALSE(checked());
    EXPECT_EQ(button->label(), "Herbs");

    ASSERT_EQ(button->hierarchyChildCount(), 1);
    EXPECT_EQ(button->HierarchyChildAt(0), button->labelElement());
    EXPECT_EQ(button->Q("", ui::BaseField<bool>::inputUssClassName), nullptr);
    // The input is kept, with its class, outside the tree.
    ASSERT_NE(button->input(), nullptr);
    EXPECT_TRUE(button->input()->HasClass(ToggleButton::inputUssClassName));
    EXPECT_EQ(button->input()->parent(), nullptr);

    // With no label text, the label element stays out of the hierarchy as the input does.
    ToggleButton unlabelled;
    EXPECT_EQ(unlabelled.hierarchyChildCount(), 0);
}

TEST_F(ToggleButtonFixture, AClickTurnsItOnOnceAndStopsThere)
{
    Click();
    EXPECT_TRUE(button->value());
    EXPECT_TRUE(checked());
    EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{false, true}}));
    // The row is the button's parent and counts clicks that bubble up to it, so zero means the
    // button stopped the click.
    EXPECT_EQ(clicksAtRow, 0);

    Click();
    EXPECT_FALSE(button->value());
    EXPECT_FALSE(checked());
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ToggleButtonFixture, TheNotifyingSetterAndTheSilentOneBothMoveTheClass)
{
    button->SetValue(true);
    button->SetValue(false);
    EXPECT_FALSE(checked());
    EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
    // Setting the value it already has tells nobody.
    button->SetValue(false);
    EXPECT_EQ(changes.size(), 2u);

    changes.clear();
    button->SetValueWithoutNotify(true);
    EXPECT_TRUE(checked());
    button->SetValueWithoutNotify(false);
    EXPECT_FALSE(checked());
    EXPECT_TRUE(changes.empty());
}

TEST_F(ToggleButtonFixture, ANavigationSubmitTogglesOnce)
{
    button->Focus();
    panel.Submit();
    EXPECT_TRUE(button->value());
    EXPECT_EQ(changes.size(), 1u);
}

// Keys reach the focused button. On a player panel its own key handling stays out; the panel's
// navigation turns the Return keys into one submit.
struct KeyCase
{
    const char* name;
    ui::PanelContext context;
    ui::KeyCode key;
    bool toggles;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in KeyCase's namespace;
// without it a failing case would print as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class ToggleButtonKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(ToggleButtonKeys, KeyDownTogglesOnlyOutsideThePlayer)
{
    // Built here rather than inherited, because the panel's context comes from the test parameter.
    ToggleButtonScreen f(GetParam().context);
    f.button->Focus();
    f.panel.KeyDown(GetParam().key);

    EXPECT_EQ(f.button->value(), GetParam().toggles);
    // The count catches a key handled twice: Return taken both as a key and as a submit would go
    // false, true, false and leave two changes where one is expected.
    EXPECT_EQ(f.changes.size(), GetParam().toggles ? 1u : 0u);
}

// Each case's name becomes the suffix of its test's name, so it must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, ToggleButtonKeys,
    ::testing::Values(KeyCase{"PlayerSpace", ui::PanelContext::Player, ui::KeyCode::Space, false},
                      KeyCase{"PlayerLetter", ui::PanelContext::Player, ui::KeyCode::A, false},
                      KeyCase{"PlayerReturnBySubmit", ui::PanelContext::Player, ui::KeyCode::Return, true},
                      KeyCase{"PlayerKeypadEnterBySubmit", ui::PanelContext::Player, ui::KeyCode::KeypadEnter,
                              true},
                      KeyCase{"EditorReturn", ui::PanelContext::Editor, ui::KeyCode::Return, true},
                      KeyCase{"EditorKeypadEnter", ui::PanelContext::Editor, ui::KeyCode::KeypadEnter, true},
                      KeyCase{"EditorSpace", ui::PanelContext::Editor, ui::KeyCode::Space, true},
                      KeyCase{"EditorLetter", ui::PanelContext::Editor, ui::KeyCode::A, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToggleButtonWithoutPanel, ReturnKeyToggles)
{
    // No panel means no navigation to turn Return into a submit, so here the button's own key
    // handling has to toggle it.
    ToggleButton button("Herbs");
    ui::KeyDownEvent key(ui::KeyCode::Return);
    button.SendEvent(key);
    EXPECT_TRUE(button.value());
    EXPECT_TRUE(key.isPropagationStopped());
}

TEST(ToggleButtonInDocuments, IsDeclaredByTypeNameWithLabelAndValue)
{
    ui::ElementFactory factory;
    garden::RegisterShellControls(factory);
    ui::DocumentLibrary library(factory);
    auto document = ui::DocumentTemplate::Parse(
        "filters.uxml", R"(<UXML><ToggleButton name="Herbs" label="Herbs" value="true"/></UXML>)", library);
    ASSERT_TRUE(document.ok()) << document.error().ToString();

    std::unique_ptr<ui::Element> instance = document.value()->Instantiate();
    auto* button = instance->Q<ToggleButton>("Herbs");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), "Herbs");
    EXPECT_TRUE(button->value());
    EXPECT_TRUE(button->HasClass(ToggleButton::checkedUssClassName));

    auto bad = ui::DocumentTemplate::Parse("filters.uxml", "<UXML>\n<ToggleButton value=\"maybe\"/></UXML>",
                                           library);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().where, "filters.uxml:2");
}

}  // namespace
