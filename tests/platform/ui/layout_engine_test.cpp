// The layout pass, box by box: a container of 400 x 300 and its children.
#include "platform/ui/panel.h"
#include "platform/ui/text_element.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace ui {
namespace {

struct Child
{
    const char* style;
    const char* text = nullptr;  // a label with this text
};

struct LayoutCase
{
    const char* name;
    const char* container;  // added to the 400 x 300 box's style
    std::vector<Child> children;
    std::vector<Rect> expected;  // of each child, relative to the container
};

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
    Element* box = AddChild(
        panel.visualTree(), "box",
        std::string("position: absolute; left: 0; top: 0; width: 400px; height: 300px; ") + c.container);
    std::vector<Element*> children;
    for (const Child& child : c.children) {
        children.push_back(child.text ? AddChild<Label>(*box, "", child.style, child.text)
                                      : AddChild(*box, "", child.style));
    }
    panel.UpdateLayout();
    ASSERT_EQ(children.size(), c.expected.size());
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_TRUE(NearRect(children[i]->layout(), c.expected[i])) << c.name << ", child " << i;
    }
}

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
     {{0, 0, 266.667f, 300}, {266.667f, 0, 133.333f, 300}}},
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
     {{66.667f, 0, 100, 300}, {233.333f, 0, 100, 300}}},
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
     "flex-direction: row; flex-wrap: wrap",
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
    {"content size of a nested row",
     "align-items: flex-start",
     {{"flex-direction: row; padding: 5px"}},
     {{0, 0, 10, 10}}},
};

INSTANTIATE_TEST_SUITE_P(Layout, LayoutTable, ::testing::ValuesIn(kCases));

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
}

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
    EXPECT_TRUE(NearRect(seen[1], {0, 0, 1080, 60}));
}

}  // namespace
}  // namespace ui
