/*
 * These tests send pointer events to a laid-out strip of pages and check what the manipulator does
 * with them: where the strip comes to rest, which page index is reported and which element holds
 * the finger. Build comes first in a test, because it creates the strip and the manipulator that
 * the other helpers use. A drag moves the strip while `functional` is set, and its release snaps
 * to a page, which goes through the same clamping and reporting as a direct SnapToChild call. The
 * snapped index, the strip's x and the recorded changes are checked together, since they must
 * agree.
 */
#include "media/carousel_manipulator.h"

#include "platform/engine/log.h"
#include "platform/ui/panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using garden::CarouselManipulator;

namespace {

constexpr float kPage = 1080;
constexpr int kFinger = 0;

// A full-panel viewer area holding a strip of `pages` pages of 1080 x 1920, laid out.
struct CarouselFixture : ::testing::Test
{
    ui::Panel panel;
    ui::Element* strip = nullptr;
    // Declared after the panel, so it is destroyed first, while the panel that owns the strip's
    // tree still exists.
    std::unique_ptr<CarouselManipulator> manipulator;
    std::vector<int> changes;
    engine::CaptureLog log;

    void Build(int pages) { Build(pages, kPage * static_cast<float>(pages)); }
    void Build(int pages, float stripWidth)
    {
        auto* area = panel.visualTree().Add(std::make_unique<ui::Element>("CarouselArea"));
        area->style().SetWidth(ui::Length::Percent(100));
        area->style().SetHeight(ui::Length::Percent(100));
        strip = area->Add(std::make_unique<ui::Element>("CarouselPanel"));
        strip->style().SetFlexDirection(ui::FlexDirection::Row);
        strip->style().SetWidth(ui::Length::Px(stripWidth));
        strip->style().SetHeight(ui::Length::Percent(100));
        for (int i = 0; i < pages; ++i) {
            auto* page = strip->Add(std::make_unique<ui::Element>());
            page->style().SetWidth(ui::Length::Px(kPage));
            // Without this the row would squeeze the pages into a narrower strip.
            // StripOfZeroWidthSnapsToFirstPage needs them to stay 1080 wide in a strip of width 0.
            page->style().SetFlexShrink(0);
        }
        panel.UpdateLayout();
        manipulator = std::make_unique<CarouselManipulator>(*strip);
        manipulator->MediaChanged.Add([this](int index) { changes.push_back(index); });
    }

    // One finger pressed at `from`, moved a little (still over the strip), then to `to`, and
    // released there.
    void Drag(ui::Vec2 from, ui::Vec2 to)
    {
        panel.PointerDown(kFinger, from);
        // Ten pixels along the unit vector: from {540, 960} towards {-900, 960} this is {530,
        // 960}. `from` and `to` must differ, or the length divided by is zero.
        panel.PointerMove(kFinger, from + (to - from) / (to - from).Length() * 10);
        panel.PointerMove(kFinger, to);
        panel.PointerUp(kFinger, to);
    }

    float stripX() const { return strip->translate().x; }
};

struct SnapCase
{
    // Negative travel pulls the strip left, towards later pages: -1700 / 1080 is 1.57 pages, which
    // snaps to page 2.
    float travel;  // horizontal finger travel from page 0
    int page;
};

std::ostream& operator<<(std::ostream& out, const SnapCase& c)
{
    return out << "travel " << c.travel << " -> page " << c.page;
}

class ReleaseSnap : public CarouselFixture, public ::testing::WithParamInterface<SnapCase>
{
};

TEST_P(ReleaseSnap, SnapsToNearestPageHalvesToEven)
{
    Build(4);
    manipulator->functional = true;
    Drag({540, 960}, {540 + GetParam().travel, 960});

    EXPECT_EQ(manipulator->MediaIndex(), GetParam().page);
    EXPECT_FLOAT_EQ(stripX(), -kPage * static_cast<float>(GetParam().page));
    // Page 0 is reported too, although the strip started there: the index is -1 until the first
    // snap, so landing on 0 counts as a change.
    EXPECT_EQ(changes, std::vector<int>{GetParam().page});
    EXPECT_EQ(panel.capturingElement(kFinger), nullptr);
}

// The two exact halves belong together. Rounding halves up would turn 2.5 into 3, and rounding
// them down would turn 1.5 into 1; rounding to even gives 2 for both.
INSTANTIATE_TEST_SUITE_P(Strip, ReleaseSnap,
                         ::testing::Values(SnapCase{-1700, 2},  // 1.57 pages
                                           SnapCase{-1620, 2},  // exactly 1.5: even neighbour
                                           SnapCase{-2700, 2},  // exactly 2.5: even neighbour
                                           SnapCase{-500, 0}, SnapCase{-600, 1},
                                           SnapCase{300, 0},      // pulled right past the first page
                                           SnapCase{-3900, 3},    // past the last page: 3.6
                                           SnapCase{-5200, 3}));  // far past it: 4.8, clamped

TEST_F(CarouselFixture, StripFollowsWholeTravelSincePressIncludingBeforeItWasHandedOver)
{
    Build(3);
    // Starts on page 1 with a y offset of 25, so that a drag or a snap that overwrote y would
    // show.
    strip->SetTranslate({-kPage, 25, 0});
    panel.PointerDown(kFinger, {600, 900});
    panel.PointerMove(kFinger, {560, 980});
    EXPECT_FLOAT_EQ(stripX(), -kPage) << "not functional yet";

    manipulator->functional = true;
    panel.PointerMove(kFinger, {500, 1010});
    // Measured from the press: 500 - 600 is -100. Counting from the previous move at 560 would
    // give -60.
    EXPECT_FLOAT_EQ(stripX(), -kPage - 100);
    EXPECT_FLOAT_EQ(strip->translate().y, 25) << "the strip moves horizontally only";
    EXPECT_EQ(panel.capturingElement(kFinger), strip);
    EXPECT_FLOAT_EQ(manipulator->targetStartPosition().x, -kPage);
    EXPECT_FLOAT_EQ(manipulator->pointerStartPosition().x, 600);

    panel.PointerUp(kFinger, {500, 1010});
    // Released at -1180, which is 1.09 pages, so it snaps back to page 1.
    EXPECT_FLOAT_EQ(stripX(), -kPage);
    EXPECT_FLOAT_EQ(strip->translate().y, 25);
    EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(CarouselFixture, TouchNotHandedOverChangesNothing)
{
    Build(3);
    Drag({540, 960}, {-900, 960});
    EXPECT_FLOAT_EQ(stripX(), 0);
    EXPECT_EQ(manipulator->MediaIndex(), -1);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(log.CountContaining("SnapToChild"), 0);

    // A tap while handed over never captures, so its release does not snap either.
    manipulator->functional = true;
    panel.PointerDown(kFinger, {540, 960});
    panel.PointerUp(kFinger, {540, 960});
    EXPECT_EQ(manipulator->MediaIndex(), -1);
    EXPECT_EQ(log.CountContaining("SnapToChild"), 0);
}

TEST_F(CarouselFixture, SnapToChildClampsAndReportsOnlyChanges)
{
    Build(3);
    // Three pages make 2 the last index. The log keeps the 7 that was asked for, while the index
    // and the position use the clamped 2.
    manipulator->SnapToChild(7);
    EXPECT_EQ(log.Count("SnapToChild: 7"), 1);
    EXPECT_FLOAT_EQ(stripX(), -2 * kPage);
    EXPECT_EQ(manipulator->MediaIndex(), 2);

    manipulator->SnapToChild(2);
    // Clamped to 0. The repeated snap to 2 before it reports nothing, which leaves just 2 and 0 in
    // `changes`.
    manipulator->SnapToChild(-4);
    EXPECT_FLOAT_EQ(stripX(), 0);
    EXPECT_EQ(changes, (std::vector<int>{2, 0}));
}

TEST_F(CarouselFixture, EmptyStripDoesNotSnap)
{
    Build(0);
    // An offset that no page has, so a snap to 0 would be seen to move the strip.
    strip->SetTranslate({-40, 0, 0});
    manipulator->SnapToChild(0);
    EXPECT_FLOAT_EQ(stripX(), -40);
    EXPECT_EQ(manipulator->MediaIndex(), -1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(CarouselFixture, StripOfZeroWidthSnapsToFirstPage)
{
    Build(2, 0);  // its pages stick out of it and take the touch
    manipulator->functional = true;
    Drag({540, 960}, {100, 960});
    EXPECT_EQ(manipulator->MediaIndex(), 0);
    EXPECT_FLOAT_EQ(stripX(), 0);
    EXPECT_EQ(changes, std::vector<int>{0});
}

TEST_F(CarouselFixture, DetachedManipulatorIgnoresTheStrip)
{
    Build(3);
    manipulator->functional = true;
    // `functional` stays set, so it is the detaching alone that keeps the drag from moving the
    // strip.
    manipulator->Detach();
    Drag({540, 960}, {-900, 960});
    EXPECT_FLOAT_EQ(stripX(), 0);
    EXPECT_EQ(panel.capturingElement(kFinger), nullptr);
    EXPECT_TRUE(changes.empty());
}

TEST_F(CarouselFixture, RootIsTheStripsParentAndOutlivingTheStripIsSafe)
{
    Build(2);
    EXPECT_EQ(manipulator->root(), strip->parent());
    // From here on the test asks only the manipulator, which has to notice for itself that its
    // target is gone.
    strip->RemoveFromParent();
    EXPECT_EQ(manipulator->target(), nullptr);
    manipulator->SnapToChild(1);
    EXPECT_TRUE(changes.empty());
    // Destroying the manipulator after its strip has gone is the last step under test, so it is
    // done here and not left to the fixture.
    manipulator.reset();
}

}  // namespace
