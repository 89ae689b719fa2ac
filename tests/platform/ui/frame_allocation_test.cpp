// Frames that lay out, resolve styles, dispatch and pick allocate nothing once their working
// vectors have grown: every allocation of this program goes through the counting operator new
// below (over-aligned ones aside: the UI has none).
#include "platform/ui/panel.h"
#include "platform/ui/style_sheet.h"
#include "platform/ui/text_element.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return std::malloc(size == 0 ? 1 : size);
}

// Out of line, so that the compiler does not pair the frees it sees with the news it sees.
[[gnu::noinline]] void Free(void* p)
{
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    Free(p);
}
void operator delete[](void* p) noexcept
{
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}

using namespace ui;

namespace {

// Allocations made by `frames` on this program's threads.
template <class F>
long AllocationsOf(F&& frames)
{
    g_allocations = 0;
    g_counting = true;
    frames();
    g_counting = false;
    return g_allocations;
}

const char* kSheet = R"(
    #Map { position: absolute; width: 2000px; height: 1700px; }
    .pin { position: absolute; width: 94px; height: 135px; background-image: url("pictures/markers/pin_unselected"); }
    .pin.chosen { background-image: url("pictures/markers/pin_selected"); }
    #Drawer { position: absolute; left: 0; right: 0; bottom: 0; padding: 20px; }
    #Drawer > Label { font-size: 40px; }
)";

// The map screen in small: a scaled, moved map of pins (with pictures from the sheet and a class
// that picks another one), hover handlers on them, a drawer of labels that listens for its
// geometry, and a mouse that hovers over everything.
struct MapScreen
{
    Panel panel;
    Element* map;
    Element* drawer;
    std::vector<Element*> pins;
    int entered = 0;
    int geometryChanges = 0;

    MapScreen()
    {
        auto sheet = StyleSheet::Parse("frames.uss", kSheet);
        panel.visualTree().AddStyleSheet(std::make_shared<StyleSheet>(std::move(sheet).value()));
        map = panel.visualTree().Add(std::make_unique<Element>("Map"));
        map->SetTransformOrigin({Length::Px(0), Length::Px(0)});
        std::mt19937 random(17);
        std::uniform_real_distribution<float> x(0, 1900), y(0, 1550);
        for (int i = 0; i < 300; ++i) {
            auto pin = std::make_unique<Element>();
            pin->AddClass("pin");
            pin->style().SetLeft(Length::Px(x(random)));
            pin->style().SetTop(Length::Px(y(random)));
            pin->SetTransformOrigin({Length::Px(47), Length::Px(135)});
            pin->RegisterCallback<PointerEnterEvent>([this](PointerEnterEvent&) { ++entered; });
            pins.push_back(map->Add(std::move(pin)));
        }
        drawer = panel.visualTree().Add(std::make_unique<Element>("Drawer"));
        for (int i = 0; i < 4; ++i) {
            drawer->Add(std::make_unique<Label>("Row"));
        }
        drawer->RegisterCallback<GeometryChangedEvent>([this](GeometryChangedEvent&) { ++geometryChanges; });
        panel.UpdateLayout();
    }

    // One round of frames: a pan, a pinch, pins moving, a pin chosen, colours and pictures
    // changing, the drawer's rows resizing; in each frame a layout pass and a mouse hovering
    // across the screen, some frames picking often enough for the pick index to be built.
    void Round()
    {
        for (int frame = 0; frame < 24; ++frame) {
            const float t = static_cast<float>(frame);
            map->SetTranslate({-10 * t, -6 * t, 0});
            if (frame % 6 < 3) {
                const float zoom = 1 + 0.05f * static_cast<float>(frame % 6);
                map->SetScale(zoom);
                for (Element* pin : pins) {
                    pin->SetScale(1 / zoom);
                }
            }
            Element* pin = pins[static_cast<size_t>(frame * 7) % pins.size()];
            pin->style().SetLeft(Length::Px(40 * t));
            pin->ToggleClass("chosen");
            pin->style().SetBackgroundColor(frame % 2 ? Color::White() : Color::Black());
            pin->style().SetBackgroundImageTint(frame % 3 ? Color::White() : Color::Black());
            static_cast<Label*>(drawer->ChildAt(frame % 4))->style().SetFontSize(frame % 2 ? 40.0f : 52.0f);
            panel.UpdateLayout();
            const int moves = frame % 4 == 0 ? 12 : 2;
            for (int i = 0; i < moves; ++i) {
                panel.PointerMove(0, {37.0f * static_cast<float>(i + frame), 61.0f * static_cast<float>(i)});
            }
        }
    }
};

TEST(FrameAllocations, SteadyFramesThatLayOutAndPickAllocateNothing)
{
    MapScreen screen;
    screen.Round();  // the working vectors grow to their sizes
    screen.Round();
    const int built = screen.panel.pickGridBuilds();
    const long allocations = AllocationsOf([&] {
        for (int i = 0; i < 3; ++i) {
            screen.Round();
        }
    });
    EXPECT_EQ(allocations, 0);
    // The frames did what they are meant to: hovers, geometry events, and picks by the index.
    EXPECT_GT(screen.entered, 0);
    EXPECT_GT(screen.geometryChanges, 0);
    EXPECT_GT(screen.panel.pickGridBuilds(), built);
}

}  // namespace
