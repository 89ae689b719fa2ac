/*
 * These tests run the media viewer on a screen of its own and feed it fingers frame by frame,
 * checking the photo, the strip, the controls and the events that result. Most of them go through
 * Open, which shows the viewer, loads photos and snaps to a page. A one-finger touch is then
 * decided once: sideways it goes to the strip, up or down it moves the photo and fades the
 * controls, and on a zoomed photo it pans. Two fingers zoom. Helpers that leave the fingers down
 * let a test look at the state before the release settles it.
 */
#include "media/media_viewer.h"

#include "support/screen_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using garden::MediaViewer;
using garden::ScrollDirection;

namespace {

const std::vector<std::string> kPhotos = {"ginkgo_tree.jpg", "ginkgo_leaves.jpg", "ginkgo_autumn.jpg"};
constexpr ui::Vec2 kCentre{540, 960};
constexpr float kPage = 1080;

// The viewer on a full-panel screen of its own, with its events counted.
class MediaViewerTest : public ScreenFixture
{
protected:
    MediaViewer* viewer = nullptr;
    std::vector<int> changes;
    int wantsToHide = 0;
    int didShow = 0;
    int didHide = 0;

    void SetUp() override
    {
        // If the screen cannot be made, the assertion below fails in SetUp and gtest skips the
        // test body, so no test runs with a null viewer.
        engine::GameObject* screen = AddScreen("Viewer", GARDEN_TEST_DATA_DIR "/viewer.uxml");
        ASSERT_NE(screen, nullptr);
        viewer = screen->AddComponent<MediaViewer>();
        viewer->MediaChanged.Add([this](int index) { changes.push_back(index); });
        viewer->WantsToHide.Add([this] { ++wantsToHide; });
        viewer->DidShow.Add([this] { ++didShow; });
        viewer->DidHide.Add([this] { ++didHide; });
    }

    // Shows the viewer on `photos`, lets them be laid out and snaps to `index`.
    void Open(int index = 0, const std::vector<std::string>& photos = kPhotos)
    {
        viewer->Show();
        viewer->LoadMedia(photos);
        Step();
        // The snap comes after a Step because it needs laid-out pages to land on.
        viewer->SnapToChild(index);
        Step();
    }

    ui::Element* strip() const { return viewer->carouselPanel(); }
    ui::Element* page(int i) const { return strip()->ChildAt(i); }
    // The item is the page's first child and is what pans and zooms; the page itself keeps its
    // place in the strip.
    ui::Element* item(int i) const { return page(i)->ChildAt(0); }
    ui::Element* controls() const { return Find("MediaViewerControls"); }
    float opacity() const { return controls()->computedStyle().opacity; }
    float stripX() const { return strip()->translate().x; }
};

TEST_F(MediaViewerTest, ShowAndHideSwitchTheViewerAndItsControls)
{
    EXPECT_EQ(MediaViewer::Instance(), viewer);
    viewer->LoadMedia(kPhotos);
    Step();
    viewer->SnapToChild(0);
    // A 600 px downward drag is far past the 50 px that decide a direction, so the photo would
    // have moved had the viewer been listening.
    Drag(0, {540, 300}, {540, 900}, 4);
    EXPECT_EQ(item(0)->translate(), ui::Vec3()) << "touches count only once shown";
    EXPECT_EQ(controls()->computedStyle().display, ui::Display::None);

    viewer->Show();
    EXPECT_TRUE(log.Has("Show.."));
    EXPECT_EQ(didShow, 1);
    EXPECT_TRUE(viewer->enabled());
    EXPECT_EQ(controls()->computedStyle().display, ui::Display::Flex);

    viewer->Hide();
    EXPECT_TRUE(log.Has("hide.."));
    EXPECT_EQ(didHide, 1);
    EXPECT_FALSE(viewer->enabled());
    EXPECT_EQ(controls()->computedStyle().display, ui::Display::None);
}

TEST_F(MediaViewerTest, LoadMediaMakesOnePageOfPanelWidthPerPhoto)
{
    viewer->Show();
    viewer->LoadMedia({"ginkgo_tree.jpg", "rose", ".jpg"});
    // A second load appends: three pages and one more make four, and the strip grows to 4 * 1080 =
    // 4320.
    viewer->LoadMedia({"olive.tree.png"});
    Step();

    ASSERT_EQ(strip()->childCount(), 4);
    EXPECT_FLOAT_EQ(strip()->layout().width, 4 * kPage) << "all pages, also those loaded before";
    // Only the last extension is cut, so "olive.tree.png" keeps its inner dot and "rose" stays
    // whole. ".jpg" leaves an empty name, which still gets a page but logs the one warning.
    const char* pictures[] = {"ginkgo_tree", "rose", "", "olive.tree"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page(i)->layout(), (ui::Rect{kPage * static_cast<float>(i), 0, kPage, 1920})) << i;
        EXPECT_EQ(item(i)->name(), "GREY");
        EXPECT_EQ(item(i)->layout(), (ui::Rect{0, 0, kPage, 1920})) << i;
        EXPECT_EQ(page(i)->Q("photohere")->computedStyle().backgroundImage.path, pictures[i]) << i;
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("\".jpg\""), 1);

    EXPECT_FALSE(viewer->IsCarouselEmpty());
    viewer->ClearMedia();
    EXPECT_TRUE(viewer->IsCarouselEmpty());
}

TEST_F(MediaViewerTest, UnusablePageTemplateIsAnErrorAndLoadsNothing)
{
    // The first path names no template, and the second leads to one that lacks the photo element.
    // Both must give one error for the whole load, not one for each of the three photos.
    for (const char* asset : {"ui/media/no_such_page.uxml", "../tests/media/data/page_without_photo.uxml"}) {
        log.Clear();
        viewer->photoThumbAsset = asset;
        viewer->LoadMedia(kPhotos);
        EXPECT_TRUE(viewer->IsCarouselEmpty()) << asset;
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1) << log.Dump();
    }
    // The log is cleared at the start of each round, so this sees the second asset's messages
    // alone.
    EXPECT_EQ(log.CountContaining("has no element \"photohere\""), 1) << log.Dump();
}

struct GestureCase
{
    const char* name;
    std::vector<ui::Vec2> moves;  // finger positions from the press, one frame each
    ScrollDirection direction;
};

std::ostream& operator<<(std::ostream& out, const GestureCase& c)
{
    return out << c.name;
}

class GestureDecision : public MediaViewerTest, public ::testing::WithParamInterface<GestureCase>
{
};

// The finger goes through the listed offsets, and the direction and its effects are checked after
// the last one. One more move of -30 px then shows who owns the touch.
TEST_P(GestureDecision, DecidesOnceFirstAxisPassesFiftyPixels)
{
    Open(1);
    const ui::Vec2 press{540, 800};
    FingerDown(0, press);
    Step();
    for (ui::Vec2 move : GetParam().moves) {
        // Offsets count from the press and do not add up: {30, 10} then {60, 20} ends 60 px to the
        // right, not 90.
        FingerMove(0, press + move);
        Step();
    }
    const ui::Vec2 last = GetParam().moves.back();
    EXPECT_EQ(viewer->scrollDirection(), GetParam().direction);
    EXPECT_EQ(viewer->carouselManipulator()->functional, GetParam().direction == ScrollDirection::HORIZONTAL);
    // A vertical swipe takes the finger's y and drops its x: after {20, -60} the photo sits at (0,
    // -60).
    const ui::Vec3 expectedItem =
        GetParam().direction == ScrollDirection::VERTICAL ? ui::Vec3(0, last.y) : ui::Vec3();
    EXPECT_EQ(item(1)->translate(), expectedItem);

    // Handed to the strip, the strip follows the finger's whole travel from its next move on.
    FingerMove(0, press + last + ui::Vec2{-30, 0});
    Step();
    // For SixtyWithDrift this is -1080 + 60 - 30 = -1050, so the 60 px made before the hand-over
    // are not lost.
    const float expectedStrip =
        GetParam().direction == ScrollDirection::HORIZONTAL ? -kPage + last.x - 30 : -kPage;
    EXPECT_FLOAT_EQ(stripX(), expectedStrip);
}

// "Forty" shows that each axis is measured from the press. {40, 40} lies about 57 px away and the
// jump from {40, 0} to {-40, 0} covers 80, yet neither axis passes 50. When both pass in one frame
// the longer one wins, as in {-51, 52}, and a tie goes to vertical.
INSTANTIATE_TEST_SUITE_P(
    OneFinger, GestureDecision,
    ::testing::Values(GestureCase{"Forty",
                                  {{40, 0}, {-40, 0}, {0, 40}, {0, -40}, {40, 40}, {-40, -40}, {40, -40}},
                                  ScrollDirection::UNKNONW},
                      GestureCase{"SixtyWithDrift", {{30, 10}, {60, 20}}, ScrollDirection::HORIZONTAL},
                      GestureCase{"SixtyLeft", {{-60, 20}}, ScrollDirection::HORIZONTAL},
                      GestureCase{"SixtyBothWaysIsATie", {{30, 30}, {60, 60}}, ScrollDirection::VERTICAL},
                      GestureCase{"Up", {{20, -60}}, ScrollDirection::VERTICAL},
                      GestureCase{"DownPastDrift", {{-51, 52}}, ScrollDirection::VERTICAL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaViewerTest, ZoomedPhotoPansUntilASideGapShowsThenTheStripTakesOver)
{
    Open(1);
    Pinch(kCentre, 200, 300, 4);
    // Zoom grows by 0.01 for each pixel the fingers spread: 200 to 300 adds 1 to the starting
    // scale of 1.
    ASSERT_FLOAT_EQ(item(1)->scale(), 2);

    FingerDown(0, {200, 960});
    Step();
    // At scale 2 about its middle the 1080 px photo reaches 540 px past each side of the page.
    // After 500 px its left edge is still 40 px outside; after 600 px it is 60 px inside. The
    // direction is still BOTH then, as the gap takes effect on the next move.
    for (int k = 1; k <= 6; ++k) {
        FingerMove(0, {200 + 100 * static_cast<float>(k), 960 + 10 * static_cast<float>(k)});
        Step();
        EXPECT_EQ(item(1)->translate(), ui::Vec3(100 * static_cast<float>(k), 10 * static_cast<float>(k)))
            << k;
    }
    EXPECT_EQ(viewer->scrollDirection(), ScrollDirection::BOTH);

    // Moved 600 px the photo's left edge left the page's: the strip takes the touch.
    FingerMove(0, {900, 1030});
    Step();
    EXPECT_EQ(viewer->scrollDirection(), ScrollDirection::HORIZONTAL);
    // The move that hands over does not pan the photo as well; it stays at the 600 px it had
    // reached.
    EXPECT_EQ(item(1)->translate(), ui::Vec3(600, 60));
    FingerMove(0, {1000, 1040});
    Step();
    // The strip counts from the press at x = 200, so 1000 - 200 = 800 px, including the travel
    // that had panned the photo.
    EXPECT_FLOAT_EQ(stripX(), -kPage + 800);

    // Released 0.26 pages from page 0: it snaps there, and the photo left behind is unzoomed.
    LiftFingers();
    EXPECT_FLOAT_EQ(stripX(), 0);
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));
    EXPECT_TRUE(log.Has("PresentedMediaChanged: 0"));
    EXPECT_FLOAT_EQ(item(1)->scale(), 1);
    EXPECT_FLOAT_EQ(viewer->currentScale(), 1);
}

// The zoomed-in test compares the photo's float scale with the double 1.1: the float nearest 1.1
// lies just above it, so a photo pinched to it pans rather than starting a dismiss swipe.
TEST_F(MediaViewerTest, APhotoAtTheFloatNearestOnePointOnePans)
{
    Open(1);
    Pinch(kCentre, 200, 210, 2);
    // Compared exactly on purpose. EXPECT_FLOAT_EQ would also accept a float just below 1.1, for
    // which the drag would not pan.
    ASSERT_EQ(viewer->currentScale(), 1.1f);
    // 30 px is below the 50 px that decide a swipe, so BOTH can only come from the zoom. The
    // finger stays down so that the photo is read before the release.
    Drag(0, {540, 900}, {540, 930}, 3, false);
    EXPECT_EQ(viewer->scrollDirection(), ScrollDirection::BOTH);
    EXPECT_EQ(item(1)->translate(), ui::Vec3(0, 30));
    LiftFingers();
}

struct DismissCase
{
    // Travel in panel pixels, positive downwards.
    float dy;
    float opacity;
    bool wantsToHide;
};

std::ostream& operator<<(std::ostream& out, const DismissCase& c)
{
    return out << "dy " << c.dy << " -> opacity " << c.opacity << (c.wantsToHide ? ", wants to hide" : "");
}

class DismissSwipe : public MediaViewerTest, public ::testing::WithParamInterface<DismissCase>
{
};

// Opacity is 1 - |dy| / 1920, so 480 px either way gives 0.75. The request to hide needs downward
// travel of more than 960: exactly 960 does not ask, 1000 does, and 1200 upwards fades the
// controls without asking.
TEST_P(DismissSwipe, ControlsFadeWithTravelAndPastHalfTheScreenTheViewerAsksToHide)
{
    Open(0);
    // Starts near the edge opposite to the swipe, which keeps the longest ones on the 1920 px
    // panel: 200 + 1000 = 1200 and 1700 - 1200 = 500.
    const ui::Vec2 from{540, GetParam().dy > 0 ? 200.0f : 1700.0f};
    Drag(0, from, from + ui::Vec2{0, GetParam().dy}, 4, false);
    EXPECT_FLOAT_EQ(item(0)->translate().y, GetParam().dy);
    EXPECT_NEAR(opacity(), GetParam().opacity, 1e-5);
    // Checks whether the viewer asked at all, not how often, since the finger may spend more than
    // one frame past the limit.
    EXPECT_EQ(wantsToHide > 0, GetParam().wantsToHide);

    LiftFingers();
    EXPECT_FLOAT_EQ(opacity(), 1);
    EXPECT_EQ(item(0)->translate(), ui::Vec3()) << "the photo settles back over its page at once";
}

INSTANTIATE_TEST_SUITE_P(Vertical, DismissSwipe,
                         ::testing::Values(DismissCase{480, 0.75f, false}, DismissCase{960, 0.5f, false},
                                           DismissCase{1000, 1 - 1000 / 1920.0f, true},
                                           DismissCase{-480, 0.75f, false},
                                           DismissCase{-1200, 1 - 1200 / 1920.0f, false}));

TEST_F(MediaViewerTest, DismissTravelIsMeasuredAgainstTheScreenAlsoOnAScaledPanel)
{
    SetScreenSize(540, 960);  // the panel at half size
    Open(0);
    // A quarter of the screen: 240 screen pixels, 480 panel pixels.
    ScreenFingerDown(0, {270, 100});
    Step();
    for (float y : {160.0f, 220.0f, 280.0f, 340.0f}) {
        ScreenFingerMove(0, {270, y});
        Step();
    }
    // Photo travel and fade use different units here. The photo moves 480 panel pixels to stay
    // under the finger, while the fade is 240 / 960 = 0.25. Dividing 480 by 960 would give 0.5,
    // and 240 by 1920 would give 0.125.
    EXPECT_FLOAT_EQ(item(0)->translate().y, 480);
    EXPECT_NEAR(opacity(), 0.75, 1e-5);
    EXPECT_EQ(wantsToHide, 0);
    // 590 - 100 = 490 screen pixels, just past half of 960.
    ScreenFingerMove(0, {270, 590});
    Step();
    EXPECT_EQ(wantsToHide, 1);
}

struct SettleCase
{
    float span;  // finger distance after starting 400 apart
    float held;  // scale while the fingers are down
    float settled;
};

std::ostream& operator<<(std::ostream& out, const SettleCase& c)
{
    return out << "span 400 -> " << c.span << ": held " << c.held << ", settled " << c.settled;
}

class PinchSettle : public MediaViewerTest, public ::testing::WithParamInterface<SettleCase>
{
};

// Held scales follow 1 + 0.01 * (span - 400), kept between 0.9 and 3: 395 gives 0.95, 100 would
// give -2 and is held at 0.9, 800 would give 5 and is held at 3.
TEST_P(PinchSettle, ScaleBelowOneLastsOnlyWhileFingersAreDown)
{
    Open(0);
    Pinch(kCentre, 400, GetParam().span, 3, false);
    EXPECT_FLOAT_EQ(item(0)->scale(), GetParam().held);

    LiftFingers();
    EXPECT_FLOAT_EQ(item(0)->scale(), GetParam().settled);
    // More frames must not change the result. Growth goes in steps of 0.1 while the scale is below
    // 1, so 0.95 becomes 1.05 and stays there instead of growing on or being pulled back to 1.
    Step(5);
    EXPECT_FLOAT_EQ(item(0)->scale(), GetParam().settled);
    EXPECT_FLOAT_EQ(viewer->currentScale(), GetParam().settled);
}

INSTANTIATE_TEST_SUITE_P(Zoom, PinchSettle,
                         ::testing::Values(SettleCase{390, 0.9f, 1},       // one growth step
                                           SettleCase{395, 0.95f, 1.05f},  // one step overshoots 1
                                           SettleCase{100, 0.9f, 1},       // held at the lowest zoom
                                           SettleCase{800, 3, 3}));        // held at the highest

TEST_F(MediaViewerTest, PinchZoomsAboutTheFingers)
{
    Open(1);
    // Away from the middle of the page on purpose. Zooming to 2 about the middle {540, 960} would
    // carry the point under the fingers from {300, 500} to {60, 40}.
    const ui::Vec2 centre{300, 500};
    const ui::Vec2 under = item(1)->WorldToLocal(centre);
    Pinch(centre, 200, 300, 5);
    EXPECT_FLOAT_EQ(item(1)->scale(), 2);
    const ui::Vec2 now = item(1)->LocalToWorld(under);
    EXPECT_NEAR(now.x, centre.x, 0.01);
    EXPECT_NEAR(now.y, centre.y, 0.01);
}

TEST_F(MediaViewerTest, FingerLeftAfterPinchPansFromWhereThePhotoIs)
{
    Open(0);
    FingerDown(0, {540, 960});
    Step();
    FingerDown(1, {740, 960});
    Step();
    FingerMove(0, {440, 960});
    FingerMove(1, {840, 960});
    Step();
    // The fingers went from 200 px apart to 400, which is 1 + 200 * 0.01 = 3.
    ASSERT_FLOAT_EQ(item(0)->scale(), 3);
    const ui::Vec3 zoomed = item(0)->translate();

    FingerUp(1, {840, 960});
    Step(2);
    // Finger 0 was last at {440, 960}, so it moves by {30, 30}. Measured from its first press at
    // {540, 960} the pan would be {-70, 30} and the photo would jump.
    FingerMove(0, {470, 990});
    Step();
    EXPECT_EQ(item(0)->translate(), zoomed + ui::Vec3(30, 30));
}

TEST_F(MediaViewerTest, ShowingAgainAfterHidingDrivesTheStripWithOneFreshManipulator)
{
    Open(0);
    // 700 px to the left is 0.65 of a page, which snaps from page 0 to page 1.
    Drag(0, {900, 960}, {200, 960}, 7);
    ASSERT_EQ(changes, (std::vector<int>{0, 1}));

    viewer->Hide();
    viewer->ClearMedia();
    // Snaps to 1, the index the last showing ended on. It is reported again only because the new
    // showing starts without a current page.
    Open(1);
    EXPECT_EQ(changes, (std::vector<int>{0, 1, 1})) << "the first snap of a showing always reports";
    EXPECT_EQ(viewer->carouselManipulator()->target(), strip());

    log.Clear();
    Drag(0, {900, 960}, {200, 960}, 7);
    // If the manipulator of the first showing still listened to the strip, the release would be
    // logged twice.
    EXPECT_EQ(log.CountContaining("SnapToChild: "), 1) << log.Dump();
    EXPECT_EQ(changes.back(), 2);
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(MediaViewerTest, SecondViewerDestroysItself)
{
    engine::GameObject* other = AddScreen("Viewer2", GARDEN_TEST_DATA_DIR "/viewer.uxml");
    auto* second = other->AddComponent<MediaViewer>();
    EXPECT_TRUE(second->IsDestroyed());
    Step();
    EXPECT_EQ(MediaViewer::Instance(), viewer);

    // Once the registered viewer is destroyed, Instance is null; the second one, already
    // destroyed, does not take its place.
    player.Destroy(viewer);
    Step();
    EXPECT_EQ(MediaViewer::Instance(), nullptr);
}

TEST_F(MediaViewerTest, PageWithoutContentIsAnErrorAndStillReported)
{
    viewer->Show();
    strip()->Add(std::make_unique<ui::Element>("EmptyPage"));
    // LoadMedia is bypassed, so the strip gets its one-page width by hand; the snap needs it.
    strip()->style().SetWidth(ui::Length::Px(kPage));
    Step();
    viewer->SnapToChild(0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "_item IS NULL"), 1);
    EXPECT_EQ(changes, std::vector<int>{0});

    // Gestures on a page that has no item must pass quietly: the error count stays at the one
    // logged by the snap.
    Drag(0, {540, 300}, {540, 900}, 4);
    Pinch(kCentre, 200, 300, 3);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1) << log.Dump();
}

TEST_F(MediaViewerTest, PagesRemovedByOthersLeaveNoPhotoToActOn)
{
    Open(0);
    strip()->Clear();
    Step();
    Pinch(kCentre, 200, 300, 3);
    // 1200 px down is past half the screen and would ask to hide if there were still a photo to
    // swipe.
    Drag(0, {540, 300}, {540, 1500}, 4);
    EXPECT_EQ(wantsToHide, 0);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << log.Dump();
}

TEST(MediaComponents, RegisteredWithSceneSettings)
{
    engine::ComponentRegistry registry;
    garden::RegisterMediaComponents(registry);
    std::vector<engine::SettingsReader::Problem> problems;
    auto made = registry.Create(
        "MediaViewer",
        engine::Json{
            {"_zoomMultiplier", 0.02}, {"_minZoom", 0.5}, {"_maxZoom", 4}, {"photoThumbAsset", "ui/p.uxml"}},
        problems);
    ASSERT_NE(made, nullptr);
    // The reference form of dynamic_cast throws on a wrong type, so the checks below cannot run on
    // some other component.
    auto& viewer = dynamic_cast<MediaViewer&>(*made);
    EXPECT_FLOAT_EQ(viewer._zoomMultiplier, 0.02f);
    EXPECT_FLOAT_EQ(viewer._minZoom, 0.5f);
    EXPECT_FLOAT_EQ(viewer._maxZoom, 4);
    EXPECT_EQ(viewer.photoThumbAsset, "ui/p.uxml");

    // The key differs from `_maxZoom` only in case. An unknown setting makes Create return null
    // instead of being ignored, and the problem points to the key as a JSON pointer.
    EXPECT_EQ(registry.Create("MediaViewer", engine::Json{{"_maxzoom", 4}}, problems), nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].pointer.to_string(), "/_maxzoom");
}

}  // namespace
