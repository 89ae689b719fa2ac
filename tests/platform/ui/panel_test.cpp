// The panel: screen mapping, picking, pointer routing with capture, clicks, pointer out, focus
// and keys.
#include "platform/ui/panel.h"

#include "platform/ui/button.h"
#include "platform/ui/text_field.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <set>

#include <string>
#include <vector>

namespace ui {
namespace {

struct ScreenCase
{
    const char* what;
    int width, height;
    Vec2 size;  // the panel's
    float scale;
};

TEST(PanelScreen, TakesTheScreensShapeWithItsShortSide1080AndFillsIt)
{
    const ScreenCase cases[] = {
        {"the phone", 1080, 1920, {1080, 1920}, 1},
        {"a 9:16 window", 540, 960, {1080, 1920}, 0.5f},
        {"a 9:16 window", 720, 1280, {1080, 1920}, 2.0f / 3},
        {"landscape", 1920, 1080, {1920, 1080}, 1},
        {"a small landscape window", 960, 540, {1920, 1080}, 0.5f},
        {"a laptop", 1366, 768, {1080 * 1366 / 768.0f, 1080}, 768 / 1080.0f},
        {"a square", 1000, 1000, {1080, 1080}, 1000 / 1080.0f},
        {"a tall strip", 1080, 3840, {1080, 3840}, 1},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Panel panel;
        panel.SetScreenSize(c.width, c.height);
        EXPECT_TRUE(NearPoint(panel.size(), c.size));
        EXPECT_FLOAT_EQ(panel.scaleFactor(), c.scale);
        // Screens lay out for a wide panel through its root's class.
        EXPECT_EQ(panel.visualTree().HasClass(Panel::kWideClass), c.size.x > c.size.y);
        // Every corner of the screen is a corner of the panel: no bars.
        const Vec2 screen{static_cast<float>(c.width), static_cast<float>(c.height)};
        EXPECT_TRUE(NearPoint(panel.ScreenTopLeftToPanel({0, 0}), {0, 0}));
        EXPECT_TRUE(NearPoint(panel.ScreenTopLeftToPanel(screen), c.size));
        EXPECT_TRUE(NearPoint(panel.ScreenToPanel({0, 0}), {0, c.size.y}));
        EXPECT_TRUE(NearPoint(panel.PanelToScreen({c.size.x, 0}), screen));  // origin bottom-left
        EXPECT_TRUE(NearPoint(panel.PanelToScreenTopLeft(c.size * 0.5f), screen * 0.5f));
    }
}

TEST(PanelScreen, NewShapeLaysTheTreeOutAgainAndAScreenWithoutAreaKeepsIt)
{
    Panel panel;
    Element* fill = AddChild(panel.visualTree(), "fill", "position: absolute; width: 100%; height: 100%");
    panel.UpdateLayout();
    EXPECT_EQ(fill->layout(), (Rect{0, 0, 1080, 1920}));
    panel.SetScreenSize(1920, 1080);
    EXPECT_TRUE(panel.layoutDirty());
    panel.UpdateLayout();
    EXPECT_EQ(fill->layout(), (Rect{0, 0, 1920, 1080}));
    panel.SetScreenSize(0, 0);  // a minimised window
    EXPECT_EQ(panel.size(), (Vec2{1920, 1080}));
    EXPECT_TRUE(panel.visualTree().HasClass(Panel::kWideClass));
    panel.SetScreenSize(1080, 1920);
    EXPECT_FALSE(panel.visualTree().HasClass(Panel::kWideClass));
}

class PanelTest : public ::testing::Test
{
protected:
    Element* Box(Element& parent, const std::string& name, float x, float y, float w, float h,
                 const std::string& more = "")
    {
        return AddChild(parent, name,
                        "position: absolute; left: " + std::to_string(x) + "px; top: " + std::to_string(y) +
                            "px; width: " + std::to_string(w) + "px; height: " + std::to_string(h) + "px; " +
                            more);
    }
    std::string PickName(Vec2 point)
    {
        Element* hit = panel.Pick(point);
        return hit ? hit->name() : "-";
    }
    // Logs the pointer events that reach `e` as their target.
    void Record(Element& e)
    {
        auto log = [this, &e](const char* what) {
            return [this, &e, what](PointerEvent& event) {
                if (event.phase() == PropagationPhase::AtTarget) {
                    events.push_back(e.name() + ":" + what);
                }
            };
        };
        e.RegisterCallback<PointerDownEvent>(log("down"));
        e.RegisterCallback<PointerMoveEvent>(log("move"));
        e.RegisterCallback<PointerUpEvent>(log("up"));
        e.RegisterCallback<PointerOutEvent>(log("out"));
        e.RegisterCallback<ClickEvent>(log("click"));
    }

    Panel panel;
    std::vector<std::string> events;
};

TEST_F(PanelTest, PicksTheTopmostElementThatCanBeHit)
{
    Element& root = panel.visualTree();
    Element* back = Box(root, "back", 0, 0, 500, 500);
    Box(*back, "child", 0, 0, 100, 100);
    Box(root, "front", 50, 50, 100, 100);  // drawn after: on top
    Box(root, "ignored", 0, 0, 500, 40)->SetPickingMode(PickingMode::Ignore);
    Element* hidden = Box(root, "hidden", 200, 0, 100, 100, "visibility: hidden");
    Box(*hidden, "shown", 0, 0, 50, 50, "visibility: visible");
    Box(root, "none", 300, 0, 100, 100, "display: none");
    Element* clip = Box(root, "clip", 0, 600, 100, 100, "overflow: hidden");
    Box(*clip, "clipped", 50, 50, 100, 100);
    Element* scaled = Box(root, "scaled", 600, 600, 100, 100);
    panel.UpdateLayout();
    scaled->SetScale(2);  // about its centre: covers 550..750

    EXPECT_EQ(PickName({10, 10}), "child");  // the ignored strip lets it through
    EXPECT_EQ(PickName({60, 60}), "front");
    EXPECT_EQ(PickName({210, 10}), "shown");  // a visible child of a hidden parent
    EXPECT_EQ(PickName({260, 60}), "back");   // the hidden parent itself is not hit
    EXPECT_EQ(PickName({310, 10}), "back");   // display none is not there at all
    EXPECT_EQ(PickName({80, 680}), "clipped");
    EXPECT_EQ(PickName({120, 720}), "-");  // outside the clip
    EXPECT_EQ(PickName({560, 560}), "scaled");
    EXPECT_EQ(PickName({760, 760}), "-");
    scaled->SetScale(0);
    EXPECT_EQ(PickName({650, 650}), "-");
}

TEST_F(PanelTest, CaptureRoutesAPointersEventsToTheCapturingElement)
{
    Element* drawer = Box(panel.visualTree(), "drawer", 0, 1000, 1080, 920);
    Element* handle = Box(*drawer, "handle", 0, 0, 1080, 100);
    Element* other = Box(panel.visualTree(), "other", 0, 0, 1080, 500);
    panel.UpdateLayout();
    for (Element* e : {drawer, handle, other}) {
        Record(*e);
    }
    std::vector<std::string> bubbled;
    panel.visualTree().RegisterCallback<PointerMoveEvent>(
        [&](PointerMoveEvent& e) { bubbled.push_back(e.target()->name()); });

    panel.SetTouchSlop(5000);  // no press here becomes a drag, which would end a capture taken at it
    panel.PointerDown(3, {10, 1010});
    drawer->CapturePointer(3);
    EXPECT_TRUE(drawer->HasPointerCapture(3));
    EXPECT_FALSE(drawer->HasPointerCapture(4));
    panel.PointerMove(3, {10, 100});  // over "other", but held by the drawer
    panel.PointerMove(4, {10, 100});  // another pointer is not held
    drawer->ReleasePointer(3);
    panel.PointerMove(3, {10, 200});
    drawer->CapturePointer(3);
    panel.PointerUp(3, {10, 300});
    EXPECT_FALSE(drawer->HasPointerCapture(3));                               // the capture ends with the up
    EXPECT_EQ(events, (std::vector<std::string>{"handle:down",                // pressed on the handle
                                                "handle:out", "drawer:move",  // captured: the drawer has it
                                                "other:move",                 // pointer 4
                                                "drawer:out", "other:move",   // released: picked again
                                                "other:out", "drawer:up",     // captured again for the up
                                                "drawer:out"}));
    EXPECT_EQ(bubbled, (std::vector<std::string>{"drawer", "other", "other"}));
}

TEST_F(PanelTest, ACaptureEndsWhenTheElementLeavesThePanel)
{
    Element* strip = Box(panel.visualTree(), "strip", 0, 0, 100, 100);
    Box(panel.visualTree(), "below", 0, 200, 100, 100);
    panel.UpdateLayout();
    panel.PointerDown(0, {10, 10});
    strip->CapturePointer(0);
    auto removed = strip->RemoveFromParent();
    EXPECT_EQ(panel.capturingElement(0), nullptr);
    Record(*panel.visualTree().Q("below"));
    panel.PointerUp(0, {10, 210});
    EXPECT_EQ(events, (std::vector<std::string>{"below:up", "below:out"}));
}

TEST_F(PanelTest, AClickNeedsThePressAndReleaseOnTheSameElement)
{
    Element* a = Box(panel.visualTree(), "a", 0, 0, 200, 200);
    Element* inner = Box(*a, "inner", 0, 0, 50, 50);
    Element* b = Box(panel.visualTree(), "b", 200, 0, 200, 200);
    Element* strip = Box(panel.visualTree(), "strip", 0, 300, 500, 100);
    Element* item = Box(*strip, "item", 0, 0, 100, 100);
    panel.UpdateLayout();
    int clicksA = 0, clicksInner = 0, clicksB = 0, clicksItem = 0;
    a->RegisterCallback<ClickEvent>([&](ClickEvent& e) { clicksA += e.target() == a; });
    inner->RegisterCallback<ClickEvent>([&](ClickEvent&) { ++clicksInner; });
    b->RegisterCallback<ClickEvent>([&](ClickEvent&) { ++clicksB; });
    item->RegisterCallback<ClickEvent>([&](ClickEvent&) { ++clicksItem; });

    const float slop = panel.touchSlop();
    panel.PointerDown(0, {100, 100});
    panel.PointerMove(0, {100 + slop, 100});
    panel.PointerUp(0, {100, 100 + slop});  // moved within the slop, released on the same element
    panel.PointerDown(0, {55, 55});
    panel.PointerUp(0, {45, 45});  // released inside it, on its child: still a's click
    panel.PointerDown(0, {45, 45});
    panel.PointerUp(0, {55, 55});  // pressed on the child, released beside it: none
    panel.PointerDown(0, {195, 100});
    panel.PointerUp(0, {205, 100});  // released on another element: none
    panel.PointerDown(0, {100, 100});
    panel.PointerMove(0, {100 + slop + 1, 100});
    panel.PointerUp(0, {100, 100});  // beyond the slop and back: a drag, not a click
    panel.PointerDown(0, {100, 100});
    panel.PointerUp(0, {100, 100 + slop + 1});  // released beyond the slop: none
    EXPECT_EQ(clicksA, 2);
    EXPECT_EQ(clicksInner, 0);
    EXPECT_EQ(clicksB, 0);

    // An element outside the pressed one that takes the pointer (a dragging strip) cancels it.
    panel.PointerDown(0, {10, 310});
    strip->CapturePointer(0);
    panel.PointerUp(0, {10, 310});
    panel.PointerDown(0, {10, 310});
    item->CapturePointer(0);  // the pressed element itself may hold it
    panel.PointerUp(0, {10, 310});
    EXPECT_EQ(clicksItem, 1);
}

// Beyond the touch slop a press is a drag: the control that took it lets go, and the move that
// made it a drag reaches the elements around the press, wherever the finger is by then.
TEST_F(PanelTest, BeyondTheTouchSlopTheControlLetsGoAndTheMoveGoesToThePressed)
{
    Element* strip = Box(panel.visualTree(), "strip", 0, 0, 1000, 200);
    Element* thumb = Box(*strip, "thumb", 0, 0, 100, 100);
    Box(panel.visualTree(), "below", 0, 500, 1000, 200);
    panel.UpdateLayout();
    std::vector<std::string> movesAtStrip;
    strip->RegisterCallback<PointerMoveEvent>([&](PointerMoveEvent& e) {
        movesAtStrip.push_back(e.target()->name() + (panel.IsDrag(0) ? " drag" : " press"));
    });
    panel.PointerDown(0, {50, 50});
    thumb->CapturePointer(0);
    panel.PointerMove(0, {50, 50 + panel.touchSlop()});
    EXPECT_EQ(panel.capturingElement(0), thumb);
    panel.PointerMove(0, {50, 600});  // over "below", far beyond the slop
    EXPECT_EQ(panel.capturingElement(0), nullptr);
    panel.PointerMove(0, {50, 610});
    EXPECT_EQ(movesAtStrip, (std::vector<std::string>{"thumb press", "thumb drag"}));
    panel.PointerUp(0, {50, 610});
    EXPECT_FALSE(panel.IsDrag(0));
}

// The top child is picked before its siblings, with few children and with many (the pick grid).
TEST_F(PanelTest, TheTopChildIsPickedAboveItsSiblingsWhoseOrderStays)
{
    for (int count : {3, 200}) {
        SCOPED_TRACE(count);
        Panel own;
        Element* parent = Box(own.visualTree(), "parent", 0, 0, 1000, 1000);
        for (int i = 0; i < count; ++i) {
            Box(*parent, "child" + std::to_string(i), 10 + static_cast<float>(i % 3), 10, 50, 50);
        }
        own.UpdateLayout();
        Element* first = parent->ChildAt(0);
        Element* last = parent->ChildAt(count - 1);
        for (int pick = 0; pick < 2; ++pick) {  // the grid is built at the second pick
            EXPECT_EQ(own.Pick({30, 30}), last);
        }
        parent->SetTopChild(first);
        for (int pick = 0; pick < 2; ++pick) {
            EXPECT_EQ(own.Pick({30, 30}), first);
        }
        EXPECT_EQ(parent->ChildAt(0), first);
        parent->SetTopChild(nullptr);
        EXPECT_EQ(own.Pick({30, 30}), last);
        parent->SetTopChild(first);
        auto removed = first->RemoveFromParent();
        EXPECT_EQ(parent->topChild(), nullptr);
    }
}

TEST_F(PanelTest, PointerOutWhenThePointerLeavesAnElementAndAfterItsUp)
{
    Element* viewport = Box(panel.visualTree(), "viewport", 0, 0, 1000, 1000);
    Element* map = Box(*viewport, "map", 0, 0, 1000, 1000);
    Element* pin = Box(*map, "pin", 100, 100, 50, 50);
    panel.UpdateLayout();
    for (Element* e : {viewport, map, pin}) {
        Record(*e);
    }
    std::vector<std::string> outsAtViewport;
    viewport->RegisterCallback<PointerOutEvent>(
        [&](PointerOutEvent& e) { outsAtViewport.push_back(e.target()->name()); });
    panel.PointerDown(1, {95, 95});
    panel.PointerMove(1, {105, 105});  // into a child: the map is left
    panel.PointerMove(1, {108, 108});  // within the touch slop of the press
    panel.PointerUp(1, {108, 108});
    // Pressed on the map and released inside it (on the pin): the map's click.
    EXPECT_EQ(events, (std::vector<std::string>{"map:down", "map:out", "pin:move", "pin:move", "pin:up",
                                                "map:click", "pin:out"}));
    EXPECT_EQ(outsAtViewport, (std::vector<std::string>{"map", "pin"}));  // out bubbles

    events.clear();
    panel.PointerDown(2, {500, 500});
    panel.PointerOut(2);  // the pointer left the panel
    EXPECT_EQ(events, (std::vector<std::string>{"map:down", "map:out"}));
}

TEST_F(PanelTest, EnterAndLeaveConcernTheElementWithAllItsDescendants)
{
    Element* viewport = Box(panel.visualTree(), "viewport", 0, 0, 1000, 1000);
    Element* map = Box(*viewport, "map", 0, 0, 1000, 500);
    Box(*map, "pin", 100, 100, 50, 50);
    Box(*viewport, "drawer", 0, 500, 1000, 500);
    panel.UpdateLayout();
    for (Element* e : {&panel.visualTree(), viewport, map, viewport->Q("pin"), viewport->Q("drawer")}) {
        e->RegisterCallback<PointerEnterEvent>([this, e](PointerEnterEvent& event) {
            EXPECT_EQ(event.target(), e);  // no bubbling
            events.push_back("enter " + e->name());
        });
        e->RegisterCallback<PointerLeaveEvent>(
            [this, e](PointerLeaveEvent&) { events.push_back("leave " + e->name()); });
    }
    panel.PointerDown(0, {10, 10});
    panel.PointerMove(0, {120, 120});  // onto the pin: the map still holds the pointer
    panel.PointerMove(0, {10, 600});   // onto the drawer
    panel.PointerUp(0, {10, 600});
    EXPECT_EQ(events, (std::vector<std::string>{"enter PanelRoot", "enter viewport", "enter map", "enter pin",
                                                "leave pin", "leave map", "enter drawer", "leave drawer",
                                                "leave viewport", "leave PanelRoot"}));
}

TEST_F(PanelTest, APressMovesTheFocusAndKeysGoToTheFocusedElement)
{
    auto* field =
        AddChild<TextField>(panel.visualTree(), "field", "position: absolute; width: 500px; height: 100px");
    Box(panel.visualTree(), "blank", 0, 500, 500, 100);
    panel.UpdateLayout();
    std::vector<std::string> seen;
    field->RegisterCallback<FocusInEvent>([&](FocusInEvent&) { seen.push_back("in"); });
    field->RegisterCallback<FocusOutEvent>([&](FocusOutEvent&) { seen.push_back("out"); });
    panel.PointerDown(0, {10, 10});
    panel.PointerUp(0, {10, 10});
    EXPECT_EQ(panel.focusedElement(), field);
    panel.TextInput("ab");
    panel.KeyDown(KeyCode::Backspace);
    EXPECT_EQ(field->value(), "a");
    panel.PointerDown(0, {10, 510});  // a press on nothing focusable takes the focus away
    EXPECT_EQ(panel.focusedElement(), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"in", "out"}));
    panel.TextInput("c");
    EXPECT_EQ(field->value(), "a");
}

TEST_F(PanelTest, ReturnSubmitsOnAPlayerPanelOnly)
{
    for (PanelContext context : {PanelContext::Player, PanelContext::Editor}) {
        Panel own(context);
        Button* button = own.visualTree().Add(std::make_unique<Button>("OK"));
        int clicked = 0;
        int keys = 0;
        button->clicked.Add([&] { ++clicked; });
        button->RegisterCallback<KeyDownEvent>([&](KeyDownEvent&) { ++keys; });
        button->Focus();
        own.KeyDown(KeyCode::Return);
        own.KeyDown(KeyCode::A);
        EXPECT_EQ(keys, 2);
        EXPECT_EQ(clicked, context == PanelContext::Player ? 1 : 0);
        own.Submit();
        EXPECT_EQ(clicked, context == PanelContext::Player ? 2 : 1);
    }
}

TEST_F(PanelTest, AHandlerThatRemovesThePressedElementEndsThePressQuietly)
{
    Element* card = Box(panel.visualTree(), "card", 0, 0, 500, 500);
    Button* close = AddChild<Button>(*card, "close", "width: 100px; height: 100px", "X");
    panel.UpdateLayout();
    int clicks = 0;
    close->clicked.Add([&] {
        ++clicks;
        card->RemoveFromParent();  // dropped at once, inside its own click
    });
    panel.PointerDown(0, {10, 10});
    panel.PointerUp(0, {10, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(panel.visualTree().childCount(), 0);
    panel.PointerDown(0, {10, 10});
    panel.PointerUp(0, {10, 10});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// Two overlays stacked over a screen, each closing itself on the back gesture.
class BackTest : public ::testing::Test
{
protected:
    BackTest()
    {
        screen = AddChild(panel.visualTree(), "screen", "position: absolute; width: 100%; height: 100%");
        drawer = AddChild(*screen, "drawer", "position: absolute; width: 100%; height: 50%");
        card = AddChild(panel.visualTree(), "card", "position: absolute; width: 50%; height: 50%");
        for (Element* e : {screen, drawer, card}) {
            panel.SetBackAction(*e, [this, e] {
                tried.push_back(e->name());
                if (!open.count(e->name())) {
                    return false;
                }
                open.erase(e->name());
                return true;
            });
        }
        panel.UpdateLayout();
    }

    Panel panel;
    Element* screen = nullptr;
    Element* drawer = nullptr;
    Element* card = nullptr;
    std::set<std::string> open{"screen", "drawer", "card"};
    std::vector<std::string> tried;
};

TEST_F(BackTest, TheTopmostShownElementWithSomethingToCloseTakesIt)
{
    EXPECT_TRUE(panel.Back());
    EXPECT_TRUE(panel.Back());
    EXPECT_TRUE(panel.Back());
    EXPECT_FALSE(panel.Back());
    // Later siblings before earlier ones, children before their parent; nothing to do passes on.
    EXPECT_EQ(tried, (std::vector<std::string>{"card", "card", "drawer", "card", "drawer", "screen", "card",
                                               "drawer", "screen"}));
}

TEST_F(BackTest, HiddenRemovedAndDestroyedElementsAreLeftOut)
{
    card->style().SetDisplay(Display::None);
    drawer->style().SetVisibility(Visibility::Hidden);
    EXPECT_TRUE(panel.Back());
    EXPECT_EQ(tried, (std::vector<std::string>{"screen"}));

    tried.clear();
    card->style().SetDisplay(Display::Flex);
    panel.SetBackAction(*card, {});
    auto gone = drawer->RemoveFromParent();
    gone.reset();
    EXPECT_FALSE(panel.Back());
    EXPECT_EQ(tried, (std::vector<std::string>{"screen"})) << "the screen has nothing left to close";
}

TEST_F(BackTest, EscapeGoesBackOnAPlayerPanelUnlessAHandlerStopsIt)
{
    panel.KeyDown(KeyCode::Escape);
    EXPECT_EQ(open.count("card"), 0u);
    panel.visualTree().RegisterCallback<KeyDownEvent>([](KeyDownEvent& e) { e.StopPropagation(); });
    panel.KeyDown(KeyCode::Escape);
    EXPECT_EQ(open.count("drawer"), 1u);

    Panel editor(PanelContext::Editor);
    Element* overlay = AddChild(editor.visualTree(), "overlay", "width: 10px; height: 10px");
    int backs = 0;
    editor.SetBackAction(*overlay, [&] { return ++backs > 0; });
    editor.UpdateLayout();
    editor.KeyDown(KeyCode::Escape);
    EXPECT_EQ(backs, 0);
}

}  // namespace
}  // namespace ui
