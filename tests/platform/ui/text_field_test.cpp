// Typing into a text field, its cursor, masking and limits.
#include "platform/ui/text_field.h"

#include "platform/ui/panel.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Drives a text field the way a player would, by sending text and keys to the panel, which passes
// them to the focused element. The fixture therefore focuses the field after adding it, and
// registers a callback that appends each reported new value to changes. The tests compare the
// field's value and shown text, and use changes to tell edits that notify from those that do not.
class TextFieldTest : public ::testing::Test
{
protected:
    TextFieldTest()
    {
        field = panel.visualTree().Add(std::make_unique<TextField>("E-mail"));
        field->RegisterValueChangedCallback(
            [this](ChangeEvent<std::string>& e) { changes.push_back(e.newValue()); });
        field->Focus();
    }
    Panel panel;
    TextField* field;
    std::vector<std::string> changes;
};

TEST_F(TextFieldTest, TypingEditsAtTheCursorWithOneChangePerEdit)
{
    // After 'my garde' the two left arrows put the cursor before 'd', so Delete leaves 'my gare'.
    // Home, End and the arrows move the cursor without reporting a change, hence four entries.
    panel.TextInput("garden");
    panel.KeyDown(KeyCode::Home);
    panel.TextInput("my ");
    panel.KeyDown(KeyCode::End);
    panel.KeyDown(KeyCode::Backspace);
    panel.KeyDown(KeyCode::LeftArrow);
    panel.KeyDown(KeyCode::LeftArrow);
    panel.KeyDown(KeyCode::Delete);
    EXPECT_EQ(field->value(), "my gare");
    EXPECT_EQ(changes, (std::vector<std::string>{"garden", "my garden", "my garde", "my gare"}));
}

TEST_F(TextFieldTest, KeysAtTheEdgesChangeNothing)
{
    panel.KeyDown(KeyCode::Backspace);
    panel.KeyDown(KeyCode::Delete);
    panel.TextInput("\n\t");  // one line only
    EXPECT_EQ(field->value(), "");
    EXPECT_TRUE(changes.empty());
}

TEST_F(TextFieldTest, CharactersCountAsCodePoints)
{
    // 'Ø' and 'é' take two bytes each in UTF-8. Delete must remove both bytes, and the cursor
    // index after 'é' is 1, not 2.
    panel.TextInput("Øre");
    panel.KeyDown(KeyCode::Home);
    panel.KeyDown(KeyCode::Delete);
    EXPECT_EQ(field->value(), "re");
    panel.TextInput("é");
    EXPECT_EQ(field->value(), "ére");
    EXPECT_EQ(field->cursorIndex(), 1);
}

TEST_F(TextFieldTest, APasswordShowsItsMaskAndKeepsItsValue)
{
    field->SetPasswordField(true);
    panel.TextInput("sécret");
    EXPECT_EQ(field->value(), "sécret");
    // Six marks for six characters, though the value has seven bytes.
    EXPECT_EQ(field->text(), "******");
    field->SetMaskChar("•");
    EXPECT_EQ(field->text(), "••••••");
    field->SetPasswordField(false);
    EXPECT_EQ(field->text(), "sécret");
}

TEST_F(TextFieldTest, SetValueWithoutNotifyTellsNobodyAndLimitsStopTyping)
{
    field->SetValueWithoutNotify("E-mail address");
    EXPECT_EQ(field->text(), "E-mail address");
    EXPECT_TRUE(changes.empty());
    field->SetValueWithoutNotify("");
    field->SetMaxLength(3);
    // Text over the limit is cut to what fits, not refused as a whole.
    panel.TextInput("abcd");
    EXPECT_EQ(field->value(), "abc");
    field->SetReadOnly(true);
    panel.KeyDown(KeyCode::Backspace);
    EXPECT_EQ(field->value(), "abc");
}

TEST_F(TextFieldTest, FocusPutsTheCursorAtTheEnd)
{
    field->Blur();
    field->SetValueWithoutNotify("abc");
    // Put at the start on purpose: if focusing did not move the cursor, typing would give 'dabc'.
    field->SetCursorIndex(0);
    field->Focus();
    panel.TextInput("d");
    EXPECT_EQ(field->value(), "abcd");
}

}  // namespace
}  // namespace ui
