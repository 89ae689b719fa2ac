#include "platform/ui/pick_grid.h"
#include "platform/ui/panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace ui;

namespace {

// What picking must find, by brute force over the whole tree: the last element in drawing order
// (parents before children, siblings in order) that is displayed with all its ancestors, visible,
// pickable, under the point, and inside the padding box of itself and every clipping ancestor.
Element* ExpectedPick(Panel& panel, Vec2 point)
{
    std::vector<Element*> order;
    std::function<void(Element&)> walk = [&](Element& e) {
        order.push_back(&e);
        for (Element* child : e.HierarchyChildren()) {
            walk(*child);
        }
    };
    walk(panel.visualTree());
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Element* e = *it;
        const ComputedStyle& s = e->computedStyle();
        bool hit = s.visibility == Visibility::Visible && e->pickingMode() == PickingMode::Position &&
                   e->ContainsPoint(e->WorldToLocal(point));
        for (Element* a = e; a && hit; a = a->parent()) {
            const ComputedStyle& as = a->computedStyle();
            hit = as.display != Display::None;
            if (hit && as.overflow == Overflow::Hidden) {
                const Rect& box = a->layout();
                const Rect padding{as.borderLeftWidth, as.borderTopWidth,
                                   box.width - as.borderLeftWidth - as.borderRightWidth,
                                   box.height - as.borderTopWidth - as.borderBottomWidth};
                hit = padding.Contains(a->WorldToLocal(point));
            }
        }
        if (hit) {
            return e;
        }
    }
    return nullptr;
}

Element* AddBox(Element& parent, std::mt19937& random, float extent)
{
    std::uniform_real_distribution<float> position(-50, extent);
    std::uniform_real_distribution<float> size(5, 120);
    auto box = std::make_unique<Element>();
    box->style().SetPosition(Position::Absolute);
    box->style().SetLeft(Length::Px(position(random)));
    box->style().SetTop(Length::Px(position(random)));
    box->style().SetWidth(Length::Px(size(random)));
    box->style().SetHeight(Length::Px(size(random)));
    return parent.Add(std::move(box));
}

// A scaled, turned map with hundreds of pins: some overlapping, some with children sticking out
// of them, some clipping, hidden, not displayed or not pickable; points everywhere give the same
// element with the index as without it, also after pins move, scale and leave.
TEST(PickGrid, FindsWhatABruteForceWalkFinds)
{
    std::mt19937 random(11);
    Panel panel;
    auto mapBox = std::make_unique<Element>("map");
    mapBox->style().SetPosition(Position::Absolute);
    mapBox->style().SetWidth(Length::Px(2000));
    mapBox->style().SetHeight(Length::Px(1700));
    mapBox->SetScale(0.7f);
    mapBox->SetRotate(8);
    mapBox->SetTranslate({-300, 40, 0});
    Element* map = panel.visualTree().Add(std::move(mapBox));
    std::vector<Element*> pins;
    for (int i = 0; i < 400; ++i) {
        Element* pin = AddBox(*map, random, 2000);
        switch (i % 9) {
            case 0:
                AddBox(*pin, random, 150);
                break;  // a child outside its pin
            case 1:
                pin->style().SetOverflow(Overflow::Hidden), AddBox(*pin, random, 60);
                break;
            case 2:
                pin->style().SetVisibility(Visibility::Hidden);
                break;
            case 3:
                pin->SetPickingMode(PickingMode::Ignore), AddBox(*pin, random, 60);
                break;
            case 4:
                pin->SetScale(1.6f);
                break;
            case 5:
                pin->SetRotate(30);
                break;
            case 6:
                pin->style().SetDisplay(Display::None);
                break;
            default:
                break;
        }
        pins.push_back(pin);
    }
    panel.UpdateLayout();

    auto compare = [&](const char* when) {
        std::uniform_real_distribution<float> x(-20, 1100), y(-20, 1940);
        for (int i = 0; i < 3000; ++i) {
            const Vec2 point{x(random), y(random)};
            ASSERT_EQ(panel.Pick(point), ExpectedPick(panel, point))
                << when << " at " << point.x << "," << point.y;
        }
    };
    compare("first");

    for (size_t i = 0; i < pins.size(); i += 7) {
        pins[i]->SetTranslate({35, -20, 0});
    }
    map->SetScale(1.3f);
    compare("after moving pins and zooming the map");

    for (size_t i = 0; i < pins.size(); i += 5) {
        pins[i]->style().SetLeft(Length::Px(900));
    }
    panel.UpdateLayout();
    compare("after a layout pass");

    for (size_t i = 3; i < pins.size(); i += 11) {
        pins[i]->RemoveFromParent();
    }
    compare("after pins left");
}

// Pins placed absurdly far away or at no number at all must not break picking of the others.
TEST(PickGrid, ChildrenFarOffOrAtNoNumberLeaveTheOthersPickable)
{
    std::mt19937 random(5);
    Panel panel;
    Element* map = panel.visualTree().Add(std::make_unique<Element>("map"));
    for (int i = 0; i < 200; ++i) {
        AddBox(*map, random, 1000);
    }
    const float far[] = {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::nanf("")};
    for (int i = 0; i < 200; i += 10) {
        map->HierarchyChildAt(i)->style().SetLeft(Length::Px(far[i / 10 % 4]));
        map->HierarchyChildAt(i + 1)->style().SetTop(Length::Px(far[(i / 10 + 1) % 4]));
    }
    panel.UpdateLayout();
    std::uniform_real_distribution<float> coordinate(-20, 1100);
    for (int i = 0; i < 2000; ++i) {
        const Vec2 point{coordinate(random), coordinate(random)};
        ASSERT_EQ(panel.Pick(point), ExpectedPick(panel, point)) << point.x << "," << point.y;
    }
}

// Thousands of pins crowding a map that zooms while they keep their size on the panel (scaled
// back about their tip), as the garden map does: picking stays exact at every zoom, also once
// the index is made of cells that each hold many pins.
TEST(PickGrid, CrowdedCounterScaledPinsStayExactAtEveryZoom)
{
    std::mt19937 random(3);
    Panel panel;
    Element* map = panel.visualTree().Add(std::make_unique<Element>("map"));
    map->style().SetPosition(Position::Absolute);
    map->style().SetWidth(Length::Px(900));
    map->style().SetHeight(Length::Px(700));
    map->SetTransformOrigin({Length::Px(0), Length::Px(0)});
    std::uniform_real_distribution<float> x(-47, 900), y(-135, 700);
    for (int i = 0; i < 3000; ++i) {
        auto pin = std::make_unique<Element>();
        pin->style().SetPosition(Position::Absolute);
        pin->style().SetLeft(Length::Px(x(random)));
        pin->style().SetTop(Length::Px(y(random)));
        pin->style().SetWidth(Length::Px(94));
        pin->style().SetHeight(Length::Px(135));
        pin->SetTransformOrigin({Length::Px(47), Length::Px(135)});
        map->Add(std::move(pin));
    }
    panel.UpdateLayout();
    for (float zoom : {1.0f, 1.7f, 3.0f, 1.1f}) {
        map->SetScale(zoom);
        map->SetTranslate({-120 * zoom, -90 * zoom, 0});
        for (Element* pin : map->Children()) {
            pin->SetScale(1 / zoom);
        }
        std::uniform_real_distribution<float> px(-20, 1100), py(-20, 1940);
        for (int i = 0; i < 2000; ++i) {
            const Vec2 point{px(random), py(random)};
            ASSERT_EQ(panel.Pick(point), ExpectedPick(panel, point))
                << "zoom " << zoom << " at " << point.x << "," << point.y;
        }
    }
}

}  // namespace

// The index of the map's pins holds through what moves none of them (colours, pictures, the map
// panned as a whole, a text resizing beside the map, a pass that moves nothing) and is built
// again after what does; picking stays exact either way.
TEST(PickGrid, IsBuiltAgainOnlyAfterChangesThatMoveWhatItHolds)
{
    std::mt19937 random(23);
    Panel panel;
    Element* map = panel.visualTree().Add(std::make_unique<Element>("map"));
    map->style().SetPosition(Position::Absolute);
    map->style().SetWidth(Length::Px(1800));
    map->style().SetHeight(Length::Px(1600));
    std::vector<Element*> pins;
    for (int i = 0; i < 300; ++i) {
        pins.push_back(AddBox(*map, random, 1700));
    }
    Element* drawer = panel.visualTree().Add(std::make_unique<Element>("drawer"));
    drawer->style().SetPosition(Position::Absolute);
    drawer->style().SetBottom(Length::Px(0));
    Element* title = drawer->Add(std::make_unique<Element>("title"));
    title->style().SetHeight(Length::Px(40));
    panel.UpdateLayout();

    auto pickEverywhere = [&](const std::string& when) {
        std::uniform_real_distribution<float> x(-20, 1100), y(-20, 1940);
        for (int i = 0; i < 1500; ++i) {
            const Vec2 point{x(random), y(random)};
            ASSERT_EQ(panel.Pick(point), ExpectedPick(panel, point))
                << when << " at " << point.x << "," << point.y;
        }
    };
    pickEverywhere("first");
    ASSERT_EQ(panel.pickGridBuilds(), 1);

    struct Case
    {
        const char* change;
        std::function<void()> apply;
        bool rebuilds;
    };
    const Case cases[] = {
        {"a pin's colour", [&] { pins[4]->style().SetBackgroundColor(Color::Black()); }, false},
        {"a pin's picture", [&] { pins[5]->style().SetBackgroundImage(Picture("pins/chosen")); }, false},
        {"a pin's opacity and tint",
         [&] {
             pins[6]->style().SetOpacity(0.5f);
             pins[6]->style().SetBackgroundImageTint(Color::Black());
         },
         false},
        {"a pin hidden (picking looks at it live)",
         [&] { pins[7]->style().SetVisibility(Visibility::Hidden); }, false},
        {"a pin made unpickable", [&] { pins[8]->SetPickingMode(PickingMode::Ignore); }, false},
        {"the map panned and zoomed as a whole",
         [&] {
             map->SetTranslate({-200, -100, 0});
             map->SetScale(1.2f);
         },
         false},
        {"a box beside the map resized by layout",
         [&] {
             title->style().SetHeight(Length::Px(90));
             panel.UpdateLayout();
         },
         false},
        {"a layout pass that moves nothing",
         [&] {
             panel.SetLayoutDirty();
             panel.UpdateLayout();
         },
         false},
        {"a pin moved by layout",
         [&] {
             pins[9]->style().SetLeft(Length::Px(500));
             panel.UpdateLayout();
         },
         true},
        {"a pin scaled", [&] { pins[10]->SetScale(2.5f); }, true},
        {"a pin translated",
         [&] {
             pins[11]->SetTranslate({40, 30, 0});
         },
         true},
        {"a pin turned", [&] { pins[12]->SetRotate(45); }, true},
        {"a pin not displayed", [&] { pins[13]->style().SetDisplay(Display::None); }, true},
        {"a pin displayed again", [&] { pins[13]->style().SetDisplay(Display::Flex); }, true},
        {"a child added to a pin", [&] { AddBox(*pins[14], random, 200); }, true},
        {"a pin clipping its child", [&] { pins[14]->style().SetOverflow(Overflow::Hidden); }, true},
        {"a pin's child moved by layout",
         [&] {
             pins[14]->HierarchyChildAt(0)->style().SetTop(Length::Px(-90));
             panel.UpdateLayout();
         },
         true},
        {"a pin added", [&] { pins.push_back(AddBox(*map, random, 1700)); }, true},
        {"a pin removed", [&] { pins[20]->RemoveFromParent(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const int before = panel.pickGridBuilds();
        c.apply();
        panel.UpdateLayout();
        pickEverywhere(c.change);
        EXPECT_EQ(panel.pickGridBuilds() - before, c.rebuilds ? 1 : 0);
    }
}

// A stale index is built once its pins held still for a few picks, whatever moves elsewhere
// meanwhile (the drawer, the map as a whole); picks between changes to the pins (a pinch) build
// nothing.
TEST(PickGrid, IsBuiltOnceItsOwnGeometryHeldStillForAFewPicks)
{
    std::mt19937 random(5);
    Panel panel;
    Element* map = panel.visualTree().Add(std::make_unique<Element>("map"));
    map->style().SetPosition(Position::Absolute);
    std::vector<Element*> pins;
    for (int i = 0; i < 200; ++i) {
        pins.push_back(AddBox(*map, random, 1000));
    }
    Element* drawer = panel.visualTree().Add(std::make_unique<Element>("drawer"));
    drawer->style().SetHeight(Length::Px(40));
    panel.UpdateLayout();
    const Vec2 point{500, 500};

    for (int frame = 0; frame < 20; ++frame) {
        pins[frame]->SetScale(1.5f);  // every frame of a pinch changes the pins
        ASSERT_EQ(panel.Pick(point), ExpectedPick(panel, point));
        ASSERT_EQ(panel.Pick(point), ExpectedPick(panel, point));
    }
    EXPECT_EQ(panel.pickGridBuilds(), 0);

    pins[0]->SetScale(1.2f);  // the pinch's last frame
    for (int pick = 1; pick <= PickGrid::kWalksBeforeBuilding + 1; ++pick) {
        drawer->style().SetHeight(Length::Px(float(40 + pick)));
        map->SetTranslate({float(pick), 0, 0});
        panel.UpdateLayout();
        ASSERT_EQ(panel.Pick(point), ExpectedPick(panel, point));
        EXPECT_EQ(panel.pickGridBuilds(), pick > PickGrid::kWalksBeforeBuilding ? 1 : 0) << pick;
    }
}
