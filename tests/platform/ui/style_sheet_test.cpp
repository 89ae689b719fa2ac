// Style sheets: selectors, the order of rules, and errors with their lines.
#include "platform/ui/style_sheet.h"

#include "platform/ui/button.h"
#include "platform/ui/text_element.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Checks how sheet text is parsed, which elements a selector matches, which of several competing
// rules wins, and what a failed parse reports. The selector tests go from text through ParseOrFail
// to CollectMatches, which fills a vector of matched rules; the ordering test attaches shared
// sheets to elements and reads computedStyle(). The error tests call Parse or Read directly,
// because they need the failed result itself. ParseOrFail marks the test as failed on bad text but
// still returns a sheet parsed from empty text, so its caller can carry on.
StyleSheet ParseOrFail(const std::string& text)
{
    auto sheet = StyleSheet::Parse("sheet.uss", text);
    EXPECT_TRUE(sheet) << sheet.error().ToString();
    return sheet ? std::move(sheet).value() : StyleSheet::Parse("empty.uss", "").value();
}

// Screen > Drawer.panel > Row > Button#Close.round.big, and a Label.big beside Row.
class Selectors : public ::testing::Test
{
protected:
    Selectors()
    {
        drawer = screen.Add(std::make_unique<Element>("Drawer"));
        drawer->AddClass("panel");
        Element* row = drawer->Add(std::make_unique<Element>("Row"));
        close = row->Add(std::make_unique<Button>());
        close->SetName("Close");
        close->AddClass("round");
        close->AddClass("big");
        label = drawer->Add(std::make_unique<Label>());
        label->AddClass("big");
    }
    // Turns the selector into a rule with one declaration and asks whether that rule is collected
    // for the element. A selector that does not parse fails the test in ParseOrFail.
    bool Matches(const std::string& selector, const Element& element)
    {
        StyleSheet sheet = ParseOrFail(selector + " { width: 1px; }");
        std::vector<MatchedRule> matches;
        sheet.CollectMatches(element, 0, matches);
        return !matches.empty();
    }

    // Owns the whole tree, since Add takes each child as a unique_ptr. The pointers below refer
    // into it and are set in the constructor's body.
    Element screen{"Screen"};
    Element* drawer;
    Button* close;
    Label* label;
};

TEST_F(Selectors, MatchByTypeNameClassAndTheirCompounds)
{
    // Each selector is tried on the button, whose ancestors are Row, Drawer and Screen. '.panel >
    // Button' fails because Row stands between the two, while '.panel Button' allows the gap.
    // Three '* >' steps use up the three ancestors, so a fourth has nothing to match. '#Drawer * *
    // Button' needs two elements between Drawer and the button, and there is one.
    const std::pair<const char*, bool> cases[] = {
        {"Button", true},
        {"Label", false},
        {"#Close", true},
        {"#Open", false},
        {".round", true},
        {".round.big", true},
        {".round.small", false},
        {"Button#Close.big", true},
        {"Label.round", false},
        {"*", true},
        {".panel Button", true},
        {"#Screen .big", true},
        {"#Row > Button", true},
        {".panel > Button", false},
        {"#Screen > #Drawer > #Row > .round", true},
        {".panel #Row .big", true},
        {"#Row .panel Button", false},
        {"Label, .round", true},
        {".panel > #Row > Button", true},
        {"#Screen #Row > .round", true},
        {"#Screen > #Row .round", false},
        {"#Screen > * #Close", true},
        {"* > * > * > Button", true},
        {"* > * > * > * > Button", false},
        {"#Drawer * > Button", true},
        {"#Drawer * * Button", false},
    };
    for (const auto& [selector, expected] : cases) {
        EXPECT_EQ(Matches(selector, *close), expected) << selector;
    }
    EXPECT_TRUE(Matches(".panel > .big", *label));
    // Row is the label's sibling and not its ancestor, so the descendant selector must fail.
    EXPECT_FALSE(Matches("#Row .big", *label));
}

// Backtracking over the ancestors would try every way to place the compounds among 80 of them;
// this finishes only because each compound takes its nearest place.
TEST(DescendantSelectors, LongRulesOverDeepTreesMatchWithoutBacktracking)
{
    Element root("Root");
    Element* inner = &root;
    // Each pass nests one level deeper, so inner ends as the deepest of 80 elements of class 'a'
    // under Root.
    for (int i = 0; i < 80; ++i) {
        inner = inner->Add(std::make_unique<Element>());
        inner->AddClass("a");
    }
    std::string rule;
    for (int i = 0; i < 11; ++i) {
        rule += ".a ";
    }
    // Both rules share eleven '.a' compounds and differ in the outermost one. No element has class
    // 'z', so the first rule can fail only on its last requirement, which is the costly case for a
    // matcher that retries placements. The second finds Root and is rule 1, counting from zero.
    const StyleSheet sheet =
        ParseOrFail(".z " + rule + "{ width: 1px; }\n#Root " + rule + "{ height: 1px; }");
    std::vector<MatchedRule> matches;
    sheet.CollectMatches(*inner, 0, matches);
    ASSERT_EQ(matches.size(), 1u) << "only the rule under #Root matches";
    EXPECT_EQ(matches[0].order, 1u);
}

TEST(StyleSheetOrder, SpecificityThenOrderThenInnerSheets)
{
    // The values differ from rule to rule, so each result shows which rule supplied it. '#Item'
    // sets no height, which leaves that property to the two '.item' rules.
    auto outer = std::make_shared<StyleSheet>(ParseOrFail(R"(
        #Item { width: 3px; }
        .item { width: 2px; height: 2px; }
        VisualElement { width: 1px; height: 1px; opacity: 0.1; }
        .item { height: 4px; }
    )"));
    auto inner =
        std::make_shared<StyleSheet>(ParseOrFail(".item { height: 5px; } VisualElement { opacity: 0.2; }"));
    Element root;
    root.AddStyleSheet(outer);
    Element* box = root.Add(std::make_unique<Element>());
    Element* item = box->Add(std::make_unique<Element>("Item"));
    item->AddClass("item");
    EXPECT_EQ(item->computedStyle().width, Length::Px(3));   // the name beats the class and the type
    EXPECT_EQ(item->computedStyle().height, Length::Px(4));  // the later of two equal rules
    // Attached after the styles have been read, so the next read must take the new sheet into
    // account. Its rules have the same specificity as their outer rivals: height goes from 4px to
    // 5px, and opacity from 0.1 to 0.2.
    box->AddStyleSheet(inner);
    EXPECT_EQ(item->computedStyle().height, Length::Px(5));  // an inner sheet beats an outer one
    EXPECT_EQ(item->computedStyle().opacity, 0.2f);
}

struct SheetError
{
    const char* text;
    // Compared in full, as the file name, a colon and the line, counted from 1.
    const char* where;
    const char* message;  // a part of the message
};

TEST(StyleSheetErrors, NameTheFileAndLine)
{
    const SheetError cases[] = {
        {".a { width: 1px; }\n.b {\n  colour: red;\n}", "bad.uss:3", "unknown property 'colour'"},
        {".a {\n  width: 1px;\n  height: tall;\n}", "bad.uss:3", "bad value 'tall' for 'height'"},
        {".a { width: 1px;\n", "bad.uss:1", "no closing '}'"},
        {"/* a comment\nover lines */\n.a:hover { width: 1px; }", "bad.uss:3",
         "pseudo-classes are not supported"},
        {".a { width: 1px; }\n}\n", "bad.uss:2", "expected '{'"},
        {"\n\n/* never closed", "bad.uss:3", "unclosed comment"},
        {".a > { width: 1px; }", "bad.uss:1", "incomplete selector"},
        {".a { width 1px; }", "bad.uss:1", "expected 'property: value'"},
        {"\n.a, .b c!d { width: 1px; }", "bad.uss:2", "unexpected '!'"},
        {".a { .b { width: 1px; } }", "bad.uss:1", "nested '{'"},
        {".a {\n  display: contents;\n}", "bad.uss:2", "bad value 'contents' for 'display'"},
        {".a { width: 1px; }\n.b {\n  width: 1px;\n  position: static;\n}", "bad.uss:4",
         "bad value 'static' for 'position'"},
        {"\n.a { aspect-ratio: 1; }", "bad.uss:2", "unknown property 'aspect-ratio'"},
        {".a {\n\n  flex-wrap: wrap-reverse; }", "bad.uss:3", "bad value 'wrap-reverse' for 'flex-wrap'"},
        {".a {\n  align-self: baseline; }", "bad.uss:2", "bad value 'baseline' for 'align-self'"},
    };
    for (const SheetError& c : cases) {
        auto sheet = StyleSheet::Parse("bad.uss", c.text);
        // Stops the test if bad text parses, because the lines below read error(), which needs a
        // failed result.
        ASSERT_FALSE(sheet) << c.text;
        EXPECT_EQ(sheet.error().where, c.where) << c.text;
        EXPECT_NE(sheet.error().message.find(c.message), std::string::npos) << sheet.error().message;
    }
}

TEST(StyleSheetErrors, AMissingFileIsAnError)
{
    auto sheet = StyleSheet::Read("/no/such/dir/sheet.uss");
    ASSERT_FALSE(sheet);
    // With no text to point into, the place is the bare path without a line.
    EXPECT_EQ(sheet.error().where, "/no/such/dir/sheet.uss");
}

}  // namespace
}  // namespace ui
