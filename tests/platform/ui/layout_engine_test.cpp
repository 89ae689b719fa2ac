// The layout pass, box by box: a container of 400 x 300 and its children.
#include "platform/ui/panel.h"
#include "platform/ui/style_sheet.h"
#include "platform/ui/text_element.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ui {
namespace {

// One item of the container. Without a text it becomes a plain element, so the cases that need no
// measuring can give the style alone.
struct Child
{
    const char* style;
    const char* text = nullptr;  // a label with this text
};

// A row of the table. Children and expected rectangles are matched by index, so both lists need
// the same length and order, with a rectangle even for a child that is not shown: display: none
// expects all zeros.
struct LayoutCase
{
    const char* name;
    const char* container;  // added to the 400 x 300 box's style
    std::vector<Child> children;
    std::vector<Rect> expected;  // of each child, relative to the container
};

// GoogleTest prints the parameter through this, so a failure shows the case's name instead of the
// bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(LayoutTable, PlacesEveryChild)
{
    const LayoutCase& c = GetParam();
    Panel panel;
    // The case's style comes after the fixed part, so it can override it: "width: auto; height:
    // auto" turns the 400 x 300 box into one sized by its content. Being absolute at 0, 0, the box
    // is not stretched by the panel's root.
    Element* box = AddChild(
        panel.visualTree(), "box",
        std::string("position: absolute; left: 0; top: 0; width: 400px; height: 300px; ") + c.container);
    std::vector<Element*> children;
    for (const Child& child : c.children) {
        children.push_back(child.text ? AddChild<Label>(*box, "", child.style, child.text)
                                      : AddChild(*box, "", child.style));
    }
    panel.UpdateLayout();
    // Stops here on a case with unequal lists, before the loop reads past the end of expected.
    ASSERT_EQ(children.size(), c.expected.size());
    for (size_t i = 0; i < children.size(); ++i) {
        // layout() is relative to the parent's outer corner, so a border of 5 and a left padding
        // of 20 put a child at x 25.
        EXPECT_TRUE(NearRect(children[i]->layout(), c.expected[i])) << c.name << ", child " << i;
    }
}

// Some cases worked out. Grow 1 and 3 on two items of 100 split the free 200 into 50 and 150,
// giving 150 and 250. Shrinking is weighted by basis: 400 and 200 are 200 too wide, so they lose
// 133 and 67. An item stopped by its minimum leaves the rest to the others: 300 and 300 would
// become 200 each, but the first stops at 250 and the second gives up 150. Text is half the font
// size wide per character: "Hello" at 20px is 5 * 10 = 50.
const LayoutCase kCases[] = {
    {"column stacks and stretches",
     "",
     {{"height: 50px"}, {"height: 100px"}},
     {{0, 0, 400, 50}, {0, 50, 400, 100}}},
    {"row lines up and stretches",
     "flex-direction: row",
     {{"width: 100px"}, {"width: 100px"}},
     {{0, 0, 100, 300}, {100, 0, 100, 300}}},
    {"grow shares the free space",
     "flex-direction: row",
     {{"width: 100px; flex-grow: 1"}, {"width: 100px; flex-grow: 3"}},
     {{0, 0, 150, 300}, {150, 0, 250, 300}}},
    {"shrink takes by basis",
     "flex-direction: row",
     {{"width: 400px"}, {"width: 200px"}},
     {{0, 0, 267, 300}, {267, 0, 133, 300}}},
    {"shrink stops at min-width",
     "flex-direction: row",
     {{"width: 300px; min-width: 250px"}, {"width: 300px"}},
     {{0, 0, 250, 300}, {250, 0, 150, 300}}},
    {"grow stops at max-width",
     "flex-direction: row",
     {{"flex-grow: 1; max-width: 100px"}, {"flex-grow: 1"}},
     {{0, 0, 100, 300}, {100, 0, 300, 300}}},
    {"percent basis", "flex-direction: row", {{"flex-basis: 25%"}}, {{0, 0, 100, 300}}},
    {"justify center",
     "flex-direction: row; justify-content: center",
     {{"width: 100px"}, {"width: 100px"}},
     {{100, 0, 100, 300}, {200, 0, 100, 300}}},
    {"justify flex-end", "justify-content: flex-end", {{"height: 100px"}}, {{0, 200, 400, 100}}},
    {"justify space-between",
     "flex-direction: row; justify-content: space-between",
     {{"width: 100px"}, {"width: 100px"}, {"width: 100px"}},
     {{0, 0, 100, 300}, {150, 0, 100, 300}, {300, 0, 100, 300}}},
    {"justify space-around",
     "flex-direction: row; justify-content: space-around",
     {{"width: 100px"}, {"width: 100px"}},
     {{50, 0, 100, 300}, {250, 0, 100, 300}}},
    {"justify space-evenly",
     "flex-direction: row; justify-content: space-evenly",
     {{"width: 100px"}, {"width: 100px"}},
     {{67, 0, 100, 300}, {233, 0, 100, 300}}},
    {"align-items center and flex-end, align-self wins",
     "flex-direction: row; align-items: center",
     {{"width: 10px; height: 100px"}, {"width: 10px; height: 100px; align-self: flex-end"}},
     {{0, 100, 10, 100}, {10, 200, 10, 100}}},
    {"align-items flex-start keeps content width",
     "align-items: flex-start",
     {{"font-size: 20px", "Hello"}},
     {{0, 0, 50, 20}}},
    {"absolute by left and top",
     "",
     {{"position: absolute; left: 10px; top: 20px; width: 30px; height: 40px"}},
     {{10, 20, 30, 40}}},
    {"absolute by right and bottom",
     "",
     {{"position: absolute; right: 10px; bottom: 20px; width: 30px; height: 40px"}},
     {{360, 240, 30, 40}}},
    {"absolute between left and right",
     "",
     {{"position: absolute; left: 10px; right: 30px; top: 0; height: 10px"}},
     {{10, 0, 360, 10}}},
    {"absolute children leave the flow",
     "",
     {{"position: absolute; left: 0; top: 0; width: 5px; height: 5px"}, {"height: 50px"}},
     {{0, 0, 5, 5}, {0, 0, 400, 50}}},
    {"absolute in the padding box",
     "padding: 10px; border-width: 2px",
     {{"position: absolute; left: 0; top: 0; width: 50%; height: 10px"}},
     {{2, 2, 198, 10}}},
    {"percent sizes", "", {{"width: 50%; height: 25%"}}, {{0, 0, 200, 75}}},
    {"wrap onto a second line",
     "flex-direction: row; flex-wrap: wrap; align-content: flex-start",
     {{"width: 150px; height: 50px"}, {"width: 150px; height: 50px"}, {"width: 150px; height: 60px"}},
     {{0, 0, 150, 50}, {150, 0, 150, 50}, {0, 50, 150, 60}}},
    {"margins",
     "",
     {{"height: 50px; margin: 10px"}, {"height: 20px; margin-left: 5%"}},
     {{10, 10, 380, 50}, {20, 70, 380, 20}}},
    {"padding and border of the container",
     "padding: 10px 20px; border-width: 5px",
     {{"height: 50px"}},
     {{25, 15, 350, 50}}},
    {"row-reverse",
     "flex-direction: row-reverse",
     {{"width: 100px"}, {"width: 50px"}},
     {{300, 0, 100, 300}, {250, 0, 50, 300}}},
    {"column-reverse", "flex-direction: column-reverse", {{"height: 100px"}}, {{0, 200, 400, 100}}},
    {"relative offsets move only the box",
     "",
     {{"height: 50px; left: 5px; top: 5px"}, {"height: 50px"}},
     {{5, 5, 400, 50}, {0, 50, 400, 50}}},
    {"display none takes no room",
     "",
     {{"height: 50px; display: none"}, {"height: 50px"}},
     {{0, 0, 0, 0}, {0, 0, 400, 50}}},
    {"visibility hidden keeps its room",
     "",
     {{"height: 50px; visibility: hidden"}, {"height: 50px"}},
     {{0, 0, 400, 50}, {0, 50, 400, 50}}},
    {"stretch clamped by max-width", "", {{"height: 10px; max-width: 100px"}}, {{0, 0, 100, 10}}},
    {"text wraps at the width it gets",
     "align-items: flex-start",
     {{"font-size: 20px; width: 60px", "aaaa bbbb"}},
     {{0, 0, 60, 40}}},
    {"nowrap text stays on one line",
     "align-items: flex-start",
     {{"font-size: 20px; white-space: nowrap; width: 60px", "aaaa bbbb"}},
     {{0, 0, 60, 20}}},
    {"text items shrink and wrap in a row sized by its content",
     "flex-direction: row; width: 100px; height: auto; align-items: flex-start",
     {{"font-size: 20px", "aaaa bbbb"}, {"font-size: 20px", "aaaa bbbb"}},
     {{0, 0, 50, 40}, {50, 0, 50, 40}}},
    {"a column sized by its content is as wide as its widest text and stretches the rest to it",
     "width: auto; height: auto",
     {{"font-size: 20px", "abc"}, {"font-size: 20px", "abcdef"}},
     {{0, 0, 60, 20}, {0, 20, 60, 20}}},
    {"content size of a nested row",
     "align-items: flex-start",
     {{"flex-direction: row; padding: 5px"}},
     {{0, 0, 10, 10}}},
};

// The tests are numbered by their place in kCases, since no name generator is given; the case's
// name appears in the output through PrintTo.
INSTANTIATE_TEST_SUITE_P(Layout, LayoutTable, ::testing::ValuesIn(kCases));

// A box of a fixture: its style, its children, and the rectangle a browser gives it relative to
// its parent (whole pixels: browsers round edges, sizes are differences of rounded edges).
struct Box
{
    // Not owned: the text must live as long as the box, which string literals do. BrowserLayout
    // swaps in a longer style for the root and has to keep that string itself.
    const char* style;
    // Three equal items in 100 have edges at 33.3 and 66.7, which round to 33 and 67, so the
    // widths are 33, 34 and 33 and no gap appears.
    Rect expected;
    std::vector<Box> children = {};
};

// A tree of boxes under one name. Nesting lets a case check what content does to its parent: a
// height of 50% inside a box of content height counts as auto and gives 0, while the sibling of
// 20px gives the parent its 20.
struct BrowserCase
{
    const char* name;
    Box root;  // placed at the panel's top-left
};

void PrintTo(const BrowserCase& c, std::ostream* os)
{
    *os << c.name;
}

// Compares whole trees, because rounding depends on where a box stands on the panel. In the case
// 101 pixels wide the centred box runs from 25.5 to 75.5, rounded to 26 and 76. Its first child
// ends at 51, so it is 51 - 26 = 25 wide although its style says 25.5, and the second runs from 51
// to 76, also 25.
class BrowserLayout : public ::testing::TestWithParam<BrowserCase>
{
};

// Adds the box and then its children, depth first, and records each element with the box it came
// from. made holds pointers into the Box tree, so that tree must stay where it is, unchanged,
// until the comparison is done. The order gives the box number in a failure: 0 is the root, 1 its
// first child, then that child's own children before the second child.
void Build(Element& parent, const Box& box, std::vector<std::pair<Element*, const Box*>>& made)
{
    Element* element = AddChild(parent, "", box.style);
    made.emplace_back(element, &box);
    for (const Box& child : box.children) {
        Build(*element, child, made);
    }
}

TEST_P(BrowserLayout, AgreesBoxByBox)
{
    const BrowserCase& c = GetParam();
    Panel panel;
    // A copy, because the parameter is const and the root needs a longer style. made points into
    // this copy, and its style points into the string below, so both live until the end of the
    // test.
    Box root = c.root;
    const std::string style = std::string("position: absolute; left: 0; top: 0; ") + root.style;
    root.style = style.c_str();
    std::vector<std::pair<Element*, const Box*>> made;
    Build(panel.visualTree(), root, made);
    panel.UpdateLayout();
    for (size_t i = 0; i < made.size(); ++i) {
        // Tolerance 0: the expected rectangles are whole pixels and have to be matched exactly.
        EXPECT_TRUE(NearRect(made[i].first->layout(), made[i].second->expected, 0))
            << c.name << ", box " << i << " (" << made[i].second->style << ")";
    }
}

// Some cases worked out. Centred child: (110 - 60) / 2 = 25 and (100 - 40) / 2 = 30. Centred
// overflow: three items of 40 in 102 leave -18, so the first starts at -9; spaced around or evenly
// they start at 0 instead. Auto margins: 400 - 110 = 290 is split between two, so the first item
// stands at 145 and the second at 145 + 100 + 145 = 390. Row-reverse with margins: the first item
// fills 300 to 400, its left margin reaches 290, the second's right margin 285, so the second
// starts at 235.
const BrowserCase kBrowserCases[] = {
    // An absolute child without insets stands where the container's alignment puts a sole item.
    {"absolute child centred by justify-content and align-items",
     {"width: 110px; height: 100px; justify-content: center; align-items: center",
      {0, 0, 110, 100},
      {{"position: absolute; width: 60px; height: 40px", {25, 30, 60, 40}}}}},
    {"absolute child at the start of a row-reverse",
     {"width: 100px; height: 100px; flex-direction: row-reverse",
      {0, 0, 100, 100},
      {{"position: absolute; width: 10px; height: 10px", {90, 0, 10, 10}}}}},
    {"absolute child by align-self, in the content box",
     {"width: 100px; height: 100px; padding: 5px; flex-direction: row; justify-content: flex-end",
      {0, 0, 100, 100},
      {{"position: absolute; width: 10px; height: 10px; align-self: flex-end", {85, 85, 10, 10}},
       {"position: absolute; left: 0; width: 10px; height: 10px; align-self: center", {0, 45, 10, 10}}}}},
    {"absolute child at the end of a column-reverse, stretch taken as start",
     {"width: 100px; height: 100px; flex-direction: column-reverse",
      {0, 0, 100, 100},
      {{"position: absolute; width: 10px; height: 10px", {0, 90, 10, 10}}}}},

    // Percent sizes inside a box sized by its content count as auto while it is measured.
    {"percent width inside a growing item",
     {"width: 350px; height: 100px; flex-direction: row",
      {0, 0, 350, 100},
      {{"width: 100px", {0, 0, 100, 100}},
       {"flex-grow: 1", {100, 0, 150, 100}, {{"width: 100%", {0, 0, 150, 0}}}},
       {"width: 100px", {250, 0, 100, 100}}}}},
    {"three growing columns, the middle one holding percent widths",
     {"width: 640px; height: 100px; flex-direction: row",
      {0, 0, 640, 100},
      {{"flex-grow: 1", {0, 0, 213, 100}},
       {"flex-grow: 1",
        {213, 0, 214, 100},
        {{"width: 100%; height: 10px", {0, 0, 214, 10}}, {"width: 100%; height: 10px", {0, 10, 214, 10}}}},
       {"flex-grow: 1", {427, 0, 213, 100}}}}},
    {"percent height inside a box of content height counts as auto",
     {"width: 100px", {0, 0, 100, 20}, {{"height: 50%", {0, 0, 100, 0}}, {"height: 20px", {0, 0, 100, 20}}}}},

    // Measuring content honours min and max sizes.
    {"min-height of a child gives its parent height",
     {"width: 100px", {0, 0, 100, 50}, {{"min-height: 50px", {0, 0, 100, 50}}}}},
    {"max-height of a child limits its parent",
     {"width: 100px", {0, 0, 100, 100}, {{"height: 200px; max-height: 100px", {0, 0, 100, 100}}}}},
    {"min-width makes a wrapping row wrap and measure two lines",
     {"width: 100px; flex-direction: row; flex-wrap: wrap",
      {0, 0, 100, 100},
      {{"flex-basis: 50px; min-width: 55px; height: 50px", {0, 0, 55, 50}},
       {"flex-basis: 50px; min-width: 55px; height: 50px", {0, 50, 55, 50}}}}},
    {"growing items share what a min-width leaves",
     {"width: 100px; height: 100px; flex-direction: row",
      {0, 0, 100, 100},
      {{"flex-grow: 1; min-width: 60px", {0, 0, 60, 100}}, {"flex-grow: 1", {60, 0, 40, 100}}}}},
    {"growing items with a zero basis share what a min-width leaves",
     {"width: 100px; height: 100px; flex-direction: row",
      {0, 0, 100, 100},
      {{"flex-grow: 1; flex-basis: 0; min-width: 60px", {0, 0, 60, 100}},
       {"flex-grow: 1; flex-basis: 0", {60, 0, 40, 100}}}}},

    // A wrapping row sized by its content is as wide as the width available.
    {"wrapping row in a column takes the available width",
     {"width: 200px; height: 200px; align-items: flex-start",
      {0, 0, 200, 200},
      {{"flex-direction: row; flex-wrap: wrap",
        {0, 0, 200, 20},
        {{"width: 150px; height: 10px", {0, 0, 150, 10}}, {"width: 80px; height: 10px", {0, 10, 80, 10}}}}}}},
    {"row that cannot shrink overflows the width available",
     {"width: 200px; height: 200px; align-items: flex-start",
      {0, 0, 200, 200},
      {{"flex-direction: row",
        {0, 0, 230, 10},
        {{"width: 150px; height: 10px", {0, 0, 150, 10}},
         {"width: 80px; height: 10px", {150, 0, 80, 10}}}}}}},

    // One line and several follow align-content alike.
    {"one wrapped line at the start is as tall as its items",
     {"width: 150px; height: 100px; flex-direction: row; flex-wrap: wrap; align-content: flex-start",
      {0, 0, 150, 100},
      {{"width: 50px", {0, 0, 50, 0}}, {"width: 50px", {50, 0, 50, 0}}}}},
    {"one wrapped line stretched",
     {"width: 150px; height: 100px; flex-direction: row; flex-wrap: wrap",
      {0, 0, 150, 100},
      {{"width: 50px", {0, 0, 50, 100}}, {"width: 50px", {50, 0, 50, 100}}}}},
    {"two wrapped lines stretched",
     {"width: 150px; height: 100px; flex-direction: row; flex-wrap: wrap",
      {0, 0, 150, 100},
      {{"width: 60px", {0, 0, 60, 50}}, {"width: 60px", {60, 0, 60, 50}}, {"width: 60px", {0, 50, 60, 50}}}}},
    {"wrapped lines at the end",
     {"width: 150px; height: 100px; flex-direction: row; flex-wrap: wrap; align-content: flex-end",
      {0, 0, 150, 100},
      {{"width: 100px; height: 10px", {0, 80, 100, 10}}, {"width: 100px; height: 10px", {0, 90, 100, 10}}}}},
    {"wrapped lines centred",
     {"width: 150px; height: 100px; flex-direction: row; flex-wrap: wrap; align-content: center",
      {0, 0, 150, 100},
      {{"width: 100px; height: 10px", {0, 40, 100, 10}}, {"width: 100px; height: 10px", {0, 50, 100, 10}}}}},
    {"wrapped lines spaced between",
     {"width: 150px; height: 100px; flex-direction: row; flex-wrap: wrap; align-content: space-between",
      {0, 0, 150, 100},
      {{"width: 100px; height: 10px", {0, 0, 100, 10}}, {"width: 100px; height: 10px", {0, 90, 100, 10}}}}},
    {"wrapped lines spaced around",
     {"width: 150px; height: 100px; flex-direction: row; flex-wrap: wrap; align-content: space-around",
      {0, 0, 150, 100},
      {{"width: 100px; height: 10px", {0, 20, 100, 10}}, {"width: 100px; height: 10px", {0, 70, 100, 10}}}}},
    {"wrapped lines spaced evenly",
     {"width: 150px; height: 90px; flex-direction: row; flex-wrap: wrap; align-content: space-evenly",
      {0, 0, 150, 90},
      {{"width: 100px; height: 10px", {0, 23, 100, 10}}, {"width: 100px; height: 10px", {0, 57, 100, 10}}}}},
    {"lines taller than the container start at the start when spaced",
     {"width: 150px; height: 15px; flex-direction: row; flex-wrap: wrap; align-content: space-around",
      {0, 0, 150, 15},
      {{"width: 100px; height: 10px", {0, 0, 100, 10}}, {"width: 100px; height: 10px", {0, 10, 100, 10}}}}},

    // Overflowing items start at the start when spaced around or evenly.
    {"overflowing items spaced around",
     {"width: 102px; height: 10px; flex-direction: row; justify-content: space-around",
      {0, 0, 102, 10},
      {{"width: 40px; flex-shrink: 0", {0, 0, 40, 10}},
       {"width: 40px; flex-shrink: 0", {40, 0, 40, 10}},
       {"width: 40px; flex-shrink: 0", {80, 0, 40, 10}}}}},
    {"overflowing items spaced evenly",
     {"width: 102px; height: 10px; flex-direction: row; justify-content: space-evenly",
      {0, 0, 102, 10},
      {{"width: 40px; flex-shrink: 0", {0, 0, 40, 10}},
       {"width: 40px; flex-shrink: 0", {40, 0, 40, 10}},
       {"width: 40px; flex-shrink: 0", {80, 0, 40, 10}}}}},
    {"overflowing items centred overflow both sides",
     {"width: 102px; height: 10px; flex-direction: row; justify-content: center",
      {0, 0, 102, 10},
      {{"width: 40px; flex-shrink: 0", {-9, 0, 40, 10}},
       {"width: 40px; flex-shrink: 0", {31, 0, 40, 10}},
       {"width: 40px; flex-shrink: 0", {71, 0, 40, 10}}}}},

    // Whole pixels: neighbours share their rounded edges, children round on the panel.
    {"thirds of a row round without gaps",
     {"width: 100px; height: 10px; flex-direction: row",
      {0, 0, 100, 10},
      {{"flex-grow: 1", {0, 0, 33, 10}},
       {"flex-grow: 1", {33, 0, 34, 10}},
       {"flex-grow: 1", {67, 0, 33, 10}}}}},
    {"a child rounds where it stands on the panel",
     {"width: 101px; height: 10px; flex-direction: row; justify-content: center",
      {0, 0, 101, 10},
      {{"width: 50px; flex-direction: row",
        {26, 0, 50, 10},
        {{"width: 25.5px", {0, 0, 25, 10}}, {"width: 24.5px", {25, 0, 25, 10}}}}}}},

    // Gaps between items and between lines.
    {"column-gap between items of a row",
     {"width: 200px; height: 10px; flex-direction: row; column-gap: 10px",
      {0, 0, 200, 10},
      {{"width: 50px", {0, 0, 50, 10}},
       {"width: 50px", {60, 0, 50, 10}},
       {"width: 50px", {120, 0, 50, 10}}}}},
    {"gap shorthand: rows then columns, with wrapping",
     {"width: 110px; flex-direction: row; flex-wrap: wrap; gap: 5px 10px",
      {0, 0, 110, 25},
      {{"width: 50px; height: 10px", {0, 0, 50, 10}},
       {"width: 50px; height: 10px", {60, 0, 50, 10}},
       {"width: 50px; height: 10px", {0, 15, 50, 10}}}}},
    {"row-gap in a column leaves growing items less",
     {"width: 10px; height: 100px; gap: 20px",
      {0, 0, 10, 100},
      {{"flex-grow: 1", {0, 0, 10, 40}}, {"flex-grow: 1", {0, 60, 10, 40}}}}},
    {"gaps widen a row sized by its content",
     {"height: 10px; flex-direction: row; column-gap: 7px",
      {0, 0, 27, 10},
      {{"width: 10px", {0, 0, 10, 10}}, {"width: 10px", {17, 0, 10, 10}}}}},
    {"percent gaps refer to the content box",
     {"width: 200px; height: 10px; flex-direction: row; column-gap: 10%; justify-content: space-between",
      {0, 0, 200, 10},
      {{"width: 50px", {0, 0, 50, 10}}, {"width: 50px", {150, 0, 50, 10}}}}},

    // Auto margins take the free space before justify-content and alignment.
    {"margin auto centres across a column",
     {"width: 400px; height: 100px",
      {0, 0, 400, 100},
      {{"width: 100px; height: 10px; margin: 0 auto", {150, 0, 100, 10}}}}},
    {"margin-left auto pushes the rest of a row to the end",
     {"width: 400px; height: 10px; flex-direction: row; justify-content: center",
      {0, 0, 400, 10},
      {{"width: 50px", {0, 0, 50, 10}},
       {"width: 50px; margin-left: auto", {300, 0, 50, 10}},
       {"width: 50px", {350, 0, 50, 10}}}}},
    {"margin auto centres in both axes instead of stretching",
     {"width: 400px; height: 100px; flex-direction: row",
      {0, 0, 400, 100},
      {{"width: 100px; margin: auto", {145, 50, 100, 0}},
       {"width: 10px; height: 10px; margin: auto 0 0 0", {390, 90, 10, 10}}}}},
    {"margin auto of an overflowing item is 0",
     {"width: 100px; height: 10px; flex-direction: row",
      {0, 0, 100, 10},
      {{"width: 150px; flex-shrink: 0; margin-left: auto", {0, 0, 150, 10}}}}},
    {"margin auto centres an absolute box between its insets",
     {"width: 400px; height: 200px",
      {0, 0, 400, 200},
      {{"position: absolute; left: 0; right: 0; top: 0; bottom: 0; width: 100px; height: 50px; margin: auto",
        {150, 75, 100, 50}}}}},

    // A reversed row starts at its right, with each item's right margin first.
    {"row-reverse with margins",
     {"width: 400px; height: 10px; flex-direction: row-reverse",
      {0, 0, 400, 10},
      {{"width: 100px; margin-left: 10px", {300, 0, 100, 10}},
       {"width: 50px; margin-right: 5px", {235, 0, 50, 10}}}}},
};

INSTANTIATE_TEST_SUITE_P(Layout, BrowserLayout, ::testing::ValuesIn(kBrowserCases));

// The row has neither width nor height, so it takes both from its children plus the padding. The
// label "abcd" at 10px is 4 * 5 = 20 wide and 10 high.
TEST(LayoutEngine, ContainerSizedByNestedContent)
{
    Panel panel;
    Element* row =
        AddChild(panel.visualTree(), "row", "position: absolute; flex-direction: row; padding: 4px");
    AddChild<Label>(*row, "a", "font-size: 10px; margin-right: 6px", "abcd");
    AddChild(*row, "b", "width: 30px; height: 12px");
    panel.UpdateLayout();
    // 4 + (20 + 6) + 30 + 4 wide; 4 + max(10, 12) + 4 high.
    EXPECT_TRUE(NearRect(row->layout(), {0, 0, 64, 20}));
    EXPECT_TRUE(NearRect(row->ChildAt(1)->layout(), {30, 4, 30, 12}));
}

// Counts passes instead of looking at rectangles alone: layoutPasses() must go up by one for an
// UpdateLayout that finds something to lay out, however many changes came before it, and stay the
// same for one that finds nothing.
TEST(LayoutEngine, RunsOnlyWhenSomethingChanged)
{
    Panel panel;
    Element* box = AddChild(panel.visualTree(), "box", "height: 50px");
    panel.UpdateLayout();
    const int passes = panel.layoutPasses();
    panel.UpdateLayout();
    box->SetTranslate({10, 0, 0});  // transforms need no layout
    box->AddClass("no-sheet-uses-it");
    box->style().SetOpacity(0.5f);
    panel.UpdateLayout();
    EXPECT_EQ(panel.layoutPasses(), passes + 1);  // the class change asked for one (sheets may use it)
    panel.UpdateLayout();
    EXPECT_EQ(panel.layoutPasses(), passes + 1);
    box->style().SetHeight(Length::Px(80));
    panel.UpdateLayout();
    EXPECT_EQ(panel.layoutPasses(), passes + 2);
    EXPECT_EQ(box->layout().height, 80);
    box->style().SetHeight(Length::Px(80));  // the value it has
    // Setting an equal value must not ask for a layout, or a screen that writes the same styles
    // each frame would be laid out each frame.
    panel.UpdateLayout();
    EXPECT_EQ(panel.layoutPasses(), passes + 2);
    box->style().SetHeight(Length::Px(90));
    panel.UpdateLayout();
    EXPECT_EQ(panel.layoutPasses(), passes + 3);
    EXPECT_EQ(box->layout().height, 90);
}

// The listener hears of the first layout and of the change to 60, but not of setting 60 again, so
// two events are expected for three UpdateLayout calls.
TEST(LayoutEngine, GeometryChangedReachesListenersOnly)
{
    Panel panel;
    Element* box = AddChild(panel.visualTree(), "box", "height: 50px");
    std::vector<Rect> seen;
    box->RegisterCallback<GeometryChangedEvent>(
        [&](GeometryChangedEvent& e) { seen.push_back(e.newRect()); });
    panel.UpdateLayout();
    box->style().SetHeight(Length::Px(60));
    panel.UpdateLayout();
    box->style().SetHeight(Length::Px(60));
    panel.UpdateLayout();
    ASSERT_EQ(seen.size(), 2u);
    // The box has no width of its own: 1080 is the width of the panel, which stretches it.
    EXPECT_TRUE(NearRect(seen[1], {0, 0, 1080, 60}));
}

// A pass lays out only what changed: after every change of a random tree (sizes, paddings, texts,
// display, classes a sheet uses, children added and removed, the panel's size) each box is where
// a pass over the whole tree puts it, and a change inside one subtree leaves the others unvisited.
TEST(LayoutEngine, APassOverWhatChangedPlacesAsAFullPass)
{
    Panel panel;
    // Toggling .wide changes the element itself; toggling .big changes the Labels below it, so a
    // class change has to reach elements further down the tree.
    auto sheet =
        StyleSheet::Parse("test.uss", ".wide { width: 70%; padding: 5px; } .big Label { font-size: 40px; }");
    panel.visualTree().AddStyleSheet(std::make_shared<StyleSheet>(std::move(sheet).value()));
    // A fixed seed repeats the same tree and steps on each run with the same standard library, so
    // a step number in a failure can be reproduced.
    std::mt19937 random(17);
    // Gives 0 to n - 1; n must be at least 1, or the distribution's range is invalid.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // The calls of pick(6) below count on six entries here. Percentages and insets tie a box to
    // its parent's size, growing and wrapping tie it to its siblings, so a change often has to
    // spread beyond the element it was made on.
    const char* styles[] = {"flex-direction: row; flex-wrap: wrap; padding: 3px",
                            "position: absolute; left: 10%; top: 7px; width: 200px",
                            "flex-grow: 1; margin: 2px",
                            "height: 30%; padding-left: 10%",
                            "position: absolute; right: 5px; bottom: 0; width: 50%; height: 40px",
                            ""};
    // Live elements, with the root at index 0. rects() reads each entry, so an element has to
    // leave the list before it leaves the tree.
    std::vector<Element*> all{&panel.visualTree()};
    auto add = [&](Element& parent) {
        Element* made = pick(3) == 0 ? AddChild<Label>(parent, "", styles[pick(6)], "some words here")
                                     : AddChild(parent, "", styles[pick(6)]);
        all.push_back(made);
    };
    for (int i = 0; i < 120; ++i) {
        // Any element made so far can be the parent, labels and the root included, which gives
        // chains as well as wide levels.
        add(*all[static_cast<size_t>(pick(static_cast<int>(all.size())))]);
    }
    // Rectangles in the order of all; two results can be compared by index as long as all has not
    // changed between the calls.
    auto rects = [&] {
        std::vector<Rect> seen;
        for (Element* e : all) {
            seen.push_back(e->layout());
        }
        return seen;
    };
    panel.UpdateLayout();
    for (int step = 0; step < 300; ++step) {
        // Index 0 is left out, so the root itself is never picked. The range stays valid too:
        // children are only removed from an element other than the root, which itself stays in the
        // list, so all holds at least two entries.
        Element* e = all[static_cast<size_t>(1 + pick(static_cast<int>(all.size()) - 1))];
        // 0 to 6 are changes to one element; 7 falls to default and resizes the panel.
        switch (pick(8)) {
            case 0:
                e->style().SetWidth(Length::Px(static_cast<float>(20 + pick(300))));
                break;
            case 1:
                e->style().SetPaddingTop(Length::Px(static_cast<float>(pick(20))));
                break;
            case 2:
                // On an element that is no Label the step changes nothing, and the comparison
                // below still runs.
                if (auto* label = dynamic_cast<Label*>(e)) {
                    label->SetText(std::string(static_cast<size_t>(1 + pick(40)), 'w'));
                }
                break;
            case 3:
                // One time in three the element is hidden; otherwise it is shown, which also
                // brings back one hidden earlier.
                e->style().SetDisplay(pick(3) == 0 ? Display::None : Display::Flex);
                break;
            case 4:
                e->ToggleClass(pick(2) == 0 ? "wide" : "big");
                break;
            case 5:
                add(*e);
                break;
            case 6:
                if (e->childCount() > 0) {
                    Element* gone = e->ChildAt(pick(e->childCount()));
                    // Drops the removed child and everything below it while the subtree is still
                    // attached; after Remove those pointers must not be read again.
                    std::erase_if(all, [&](Element* x) { return gone->Contains(x); });
                    e->Remove(gone);
                }
                break;
            default:
                panel.SetScreenSize(900 + pick(400), 1600 + pick(400));
                break;
        }
        panel.UpdateLayout();
        const std::vector<Rect> changed = rects();
        // Marks the whole layout dirty with the tree untouched, so the second pass places the same
        // boxes without relying on kept results.
        panel.SetLayoutDirty();
        panel.UpdateLayout();
        const std::vector<Rect> full = rects();
        for (size_t i = 0; i < full.size(); ++i) {
            // Exact equality, without a tolerance, and ASSERT to stop at the first step that
            // differs: the full pass has by then replaced the differing rectangles, so later steps
            // would start from its results.
            ASSERT_EQ(changed[i], full[i]) << "step " << step << ", element " << i;
        }
    }
}

// A label that counts how often the layout measures it.
class CountedLabel : public Label
{
public:
    using Label::Label;
    // mutable, because MeasureContent is const.
    mutable int measures = 0;

protected:
    // Counts the call and hands back Label's own result, so the layout is the same as with a plain
    // Label.
    std::optional<Vec2> MeasureContent(float maxWidth) const override
    {
        ++measures;
        return Label::MeasureContent(maxWidth);
    }
};

// A text change in one box lays out that box's branch; a fixed box beside it, with its own text,
// is not laid out again until something in it changes or a whole pass is asked for.
TEST(LayoutEngine, AChangeLeavesTheBoxesBesideItAlone)
{
    Panel panel;
    Element* drawer = AddChild(panel.visualTree(), "drawer", "padding: 10px");
    auto* title = AddChild<Label>(*drawer, "title", "", "Rose");
    // Absolute and of fixed size, so nothing in the drawer can move or resize it and its pin has
    // no reason to be measured again.
    Element* map = AddChild(panel.visualTree(), "map", "position: absolute; width: 800px; height: 600px");
    auto* pin = AddChild<CountedLabel>(*map, "pin", "position: absolute; left: 10px; top: 20px", "pin");
    panel.UpdateLayout();
    // Only compared with later counts, so the test does not depend on how many times one pass
    // measures a label.
    const int measured = pin->measures;
    title->SetText("Rose of a longer name\nover two lines");
    panel.UpdateLayout();
    EXPECT_EQ(pin->measures, measured);
    // Padding of 10 above and below, and two lines of 32 each, the second from the line break in
    // the text.
    EXPECT_EQ(drawer->layout().height, 20 + 2 * 32);
    pin->SetText("pin of the rose");
    panel.UpdateLayout();
    EXPECT_GT(pin->measures, measured);
    // The new text has 15 characters, each 16 wide at the font size of 32.
    EXPECT_EQ(pin->layout().width, 15 * 16);
    const int again = pin->measures;
    // Nothing in the tree has changed here, so only the request for a whole pass can cause the
    // measuring.
    panel.SetLayoutDirty();
    panel.UpdateLayout();
    EXPECT_GT(pin->measures, again);
}

}  // namespace
}  // namespace ui
