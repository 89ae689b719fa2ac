// The panel's revision: what counts as a change that can show on the screen (a frame drawn at a
// revision needs no drawing until it moves), and what does not.
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/text_element.h"
#include "platform/ui/text_field.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ui {
namespace {

// A panel with a shown subtree and a hidden (display none) one, laid out once.
struct Screen
{
    // Default screen size, which the cases rely on: setting 1080 by 1920 again must not count as a
    // change.
    Panel panel;
    // The pointers below are non-owning: the panel's tree holds the elements, so they are usable
    // only while the element is alive.
    Element* shown;
    TextElement* label;
    Image* image;
    TextField* field;
    Element* hidden;
    TextElement* hiddenLabel;

    Screen()
    {
        shown = AddChild(panel.visualTree(), "shown", "width: 500px; height: 500px");
        label = AddChild<TextElement>(*shown, "label", "");
        image = AddChild<Image>(*shown, "image", "width: 50px; height: 50px");
        field = AddChild<TextField>(*shown, "field", "");
        // Four characters, so the caret case can put the cursor at index 2, inside the text.
        field->SetValueWithoutNotify("rose");
        hidden = AddChild(panel.visualTree(), "hidden", "display: none");
        // Has no display style of its own; it is hidden through its parent, which is what the
        // cases about hidden subtrees depend on.
        hiddenLabel = AddChild<TextElement>(*hidden, "hidden label", "");
        // The values set from here on are the ones the "it has" cases set again. Changing one here
        // without its case turns a repeat into a real change.
        shown->SetTranslate({10, 0, 0});
        shown->AddClass("box");
        shown->SetTopChild(image);
        hidden->SetTranslate({10, 0, 0});
        hiddenLabel->SetText("before");
        // Comes last so that the setup leaves no layout work pending; otherwise the case with an
        // idle layout pass would have something to do.
        panel.UpdateLayout();
    }
};

struct RevisionCase
{
    const char* what;
    std::function<void(Screen&)> change;
    // True if the revision must differ after the change, false if it must stay the same.
    bool counts;
};

TEST(PanelRevision, CountsWhatCanShowAndNothingInsideHiddenSubtrees)
{
    const RevisionCase cases[] = {
        {"a translation",
         [](Screen& s) {
             // Differs from the 10 set by the constructor, so this is a real move.
             s.shown->SetTranslate({20, 0, 0});
         },
         true},
        {"the translation it has",
         [](Screen& s) {
             s.shown->SetTranslate({10, 0, 0});
         },
         false},
        {"an opacity", [](Screen& s) { s.label->style().SetOpacity(0.5f); }, true},
        {"a class", [](Screen& s) { s.label->AddClass("title"); }, true},
        {"a class it has", [](Screen& s) { s.shown->AddClass("box"); }, false},
        {"a text", [](Screen& s) { s.label->SetText("Rose Garden"); }, true},
        {"the text it has", [](Screen& s) { s.hiddenLabel->SetText("before"); }, false},
        {"a picture", [](Screen& s) { s.image->SetPicture(Picture("garden/map")); }, true},
        {"a picture's tint", [](Screen& s) { s.image->SetTint(Color::Black()); }, true},
        {"another top child", [](Screen& s) { s.shown->SetTopChild(s.label); }, true},
        {"no top child", [](Screen& s) { s.shown->SetTopChild(nullptr); }, true},
        {"the top child it has", [](Screen& s) { s.shown->SetTopChild(s.image); }, false},
        {"a top child that is not a child", [](Screen& s) { s.shown->SetTopChild(s.hiddenLabel); }, true},
        {"a child added", [](Screen& s) { s.shown->Add(std::make_unique<Element>()); }, true},
        {"a child removed", [](Screen& s) { s.shown->Remove(s.label); }, true},
        {"the caret moved", [](Screen& s) { s.field->SetCursorIndex(2); }, true},
        {"the focus", [](Screen& s) { s.field->Focus(); }, true},
        {"a new screen size", [](Screen& s) { s.panel.SetScreenSize(540, 960); }, true},
        {"the screen size it has", [](Screen& s) { s.panel.SetScreenSize(1080, 1920); }, false},
        {"a layout pass with nothing to do", [](Screen& s) { s.panel.UpdateLayout(); }, false},
        {"a hidden element shown", [](Screen& s) { s.hidden->style().SetDisplay(Display::Flex); }, true},
        {"a shown element hidden", [](Screen& s) { s.shown->style().SetDisplay(Display::None); }, true},
        // A class may display a hidden element, so it counts.
        {"a class on a hidden element", [](Screen& s) { s.hidden->AddClass("open"); }, true},
        {"a hidden element moved",
         [](Screen& s) {
             // A real change of value, from 10 to 30, yet it must not count, because the element
             // stays undisplayed wherever it is moved.
             s.hidden->SetTranslate({30, 0, 0});
         },
         false},
        {"a text inside a hidden element", [](Screen& s) { s.hiddenLabel->SetText("after"); }, false},
        {"a class inside a hidden element", [](Screen& s) { s.hiddenLabel->AddClass("title"); }, false},
        {"a top child inside a hidden element", [](Screen& s) { s.hidden->SetTopChild(s.hiddenLabel); },
         false},
        {"a child added to a hidden element", [](Screen& s) { s.hidden->Add(std::make_unique<Element>()); },
         false},
        {"a child removed from a hidden element", [](Screen& s) { s.hidden->Remove(s.hiddenLabel); }, false},
    };
    for (const RevisionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh screen for each case, since some changes remove elements or hide the subtree
        // that later cases use.
        Screen screen;
        // Read after the setup, so that the setup's own changes are not taken for the effect of
        // the case.
        const std::uint64_t before = screen.panel.revision();
        c.change(screen);
        // Tests for a difference, not its size; the next test pins how far the revision moves.
        EXPECT_EQ(screen.panel.revision() != before, c.counts);
    }
}

// Changes between two reads of the revision move it once, however many they are; a change after a
// read always moves it again, also when a change inside a hidden subtree came first.
TEST(PanelRevision, ChangesBetweenTwoReadsMoveItOnceAndEveryReadSeesThem)
{
    Screen screen;
    Panel& panel = screen.panel;
    // This read closes off the setup's changes, so the first change below moves the revision
    // again.
    const std::uint64_t start = panel.revision();
    for (int i = 1; i <= 50; ++i) {
        // Each step is a real change: the first goes from 10 to 1, and by the time i is 10 the
        // value is 9.
        screen.shown->SetTranslate({float(i), 0, 0});
    }
    screen.label->SetText("Rose Garden");
    screen.image->SetTint(Color::Black());
    // 52 changes on three elements (50 translations, a text and a tint) add up to one step, as
    // nothing read the revision in between.
    EXPECT_EQ(panel.revision(), start + 1);
    EXPECT_EQ(panel.revision(), start + 1) << "a read is no change";

    screen.label->SetText("Fern Walk");
    EXPECT_EQ(panel.revision(), start + 2);
    // Deliberately no read between this and the next change. If the hidden change used up the one
    // move allowed per read, the label's text would go unnoticed and the revision would stay at
    // start + 2.
    screen.hiddenLabel->SetText("after");
    screen.label->SetText("Lily Pond");
    EXPECT_EQ(panel.revision(), start + 3) << "a hidden change does not swallow the next";
}

}  // namespace
}  // namespace ui
