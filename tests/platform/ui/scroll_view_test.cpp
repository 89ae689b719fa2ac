// The scroll view: its scrollers' ranges, dragging and the wheel.
#include "platform/ui/scroll_view.h"

#include "platform/ui/panel.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// A horizontal strip of 400 x 100 holding five thumbnails of 200 x 100.
class HorizontalStrip : public ::testing::Test
{
protected:
    HorizontalStrip()
    {
        view =
            AddChild<ScrollView>(panel.visualTree(), "PhotosScrollView",
                                 "position: absolute; left: 100px; top: 100px; width: 400px; height: 100px",
                                 ScrollViewMode::Horizontal);
        for (int i = 0; i < 5; ++i) {
            thumbs.push_back(AddChild(*view, "thumb" + std::to_string(i), "width: 200px"));
        }
        panel.UpdateLayout();
    }
    Panel panel;
    ScrollView* view;
    std::vector<Element*> thumbs;
};

TEST_F(HorizontalStrip, TheRangeFollowsTheLaidOutSizes)
{
    Scroller& scroller = view->horizontalScroller();
    EXPECT_EQ(scroller.lowValue(), 0);
    EXPECT_EQ(scroller.highValue(), 600);
    EXPECT_TRUE(NearRect(thumbs[4]->layout(), {800, 0, 200, 100}));
    scroller.SetValue(1000);  // clamped
    EXPECT_EQ(scroller.value(), 600);
    EXPECT_TRUE(NearPoint(thumbs[4]->ChangeCoordinatesTo(*view, Vec2{0, 0}), {200, 0}));
    view->Remove(thumbs[4]);
    view->Remove(thumbs[3]);
    panel.UpdateLayout();
    EXPECT_EQ(scroller.highValue(), 200);
    EXPECT_EQ(scroller.value(), 200);
}

TEST_F(HorizontalStrip, ADragTakesThePointerAndScrolls)
{
    int thumbMoves = 0;
    int thumbClicks = 0;
    thumbs[0]->RegisterCallback<PointerMoveEvent>([&](PointerMoveEvent&) { ++thumbMoves; });
    thumbs[0]->RegisterCallback<ClickEvent>([&](ClickEvent&) { ++thumbClicks; });
    panel.PointerDown(0, {300, 150});
    panel.PointerMove(0, {295, 150});  // within the threshold: the thumbnail still has it
    panel.PointerMove(0, {250, 160});
    EXPECT_TRUE(view->HasPointerCapture(0));
    EXPECT_EQ(view->horizontalScroller().value(), 50);
    panel.PointerMove(0, {100, 160});
    panel.PointerUp(0, {100, 160});
    EXPECT_EQ(view->horizontalScroller().value(), 200);
    EXPECT_EQ(thumbMoves, 1);
    EXPECT_EQ(thumbClicks, 0);  // a drag is no tap

    panel.PointerDown(0, {300, 150});
    panel.PointerMove(0, {300, 100});  // vertical: not this view's business
    panel.PointerUp(0, {300, 100});
    EXPECT_EQ(view->horizontalScroller().value(), 200);
}

// A drag toward an edge the content rests at is left to the elements around the view, as a
// sheet dragged down from the top of its text; away from the edge the view takes it.
TEST_F(HorizontalStrip, ADragTowardTheEdgeItRestsAtStaysWithTheSurroundings)
{
    Element& around = panel.visualTree();
    int aroundMoves = 0;
    around.RegisterCallback<PointerMoveEvent>([&](PointerMoveEvent&) { ++aroundMoves; });
    struct Case
    {
        float start;
        float dx;
        bool taken;
        float after;
    } cases[] = {
        {0, 150, false, 0},       // at its start, pulled further toward it
        {0, -150, true, 150},     // at its start, pushed away
        {600, -150, false, 600},  // at its end, pushed further
        {600, 150, true, 450},   {300, 150, true, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + c.dx);
        view->horizontalScroller().SetValue(c.start);
        aroundMoves = 0;
        panel.PointerDown(0, {300, 150});
        panel.PointerMove(0, {300 + c.dx, 150});
        EXPECT_EQ(view->HasPointerCapture(0), c.taken);
        EXPECT_EQ(aroundMoves, c.taken ? 0 : 1);
        panel.PointerUp(0, {300 + c.dx, 150});
        EXPECT_EQ(view->horizontalScroller().value(), c.after);
    }
    // Content that fits never takes a drag.
    for (int i = 4; i >= 1; --i) {
        view->Remove(thumbs[size_t(i)]);
    }
    panel.UpdateLayout();
    panel.PointerDown(0, {300, 150});
    panel.PointerMove(0, {150, 150});
    EXPECT_FALSE(view->HasPointerCapture(0));
    panel.PointerUp(0, {150, 150});
}

TEST_F(HorizontalStrip, TheWheelScrollsAlongItsAxis)
{
    panel.Wheel({300, 150}, {0, 120});
    EXPECT_EQ(view->scrollOffset().x, 120);
    EXPECT_EQ(view->scrollOffset().y, 0);
}

TEST(ScrollView, VerticalContentIsAsWideAsTheView)
{
    Panel panel;
    auto* view = AddChild<ScrollView>(panel.visualTree(), "list", "height: 300px");
    Element* row = AddChild(*view, "row", "height: 1000px");
    panel.UpdateLayout();
    EXPECT_EQ(row->layout().width, 1080);
    EXPECT_EQ(view->verticalScroller().highValue(), 700);
    EXPECT_EQ(view->horizontalScroller().highValue(), 0);
}

}  // namespace
}  // namespace ui
